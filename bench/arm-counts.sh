#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Frizzet's cost on ARM beside its peers, as guest instructions per frame under qemu-user (there
# is no ARM board here, and an exact count repeats where a time on a shared machine does not).
# One command: builds Frizzet for aarch64 and armhf (target Frizzet only), builds the counting
# qemu plug-in (bench/arm/insn-count.c, against the plug-in header of the installed qemu-user's
# own Debian source) and the bench host for each target, downloads and unpacks, never installs,
# the targets' builds of the peers (Debian's dpf-plugins-vst and lsp-plugins-vst), counts every
# state of bench/peers.sh and the peers at each block size, and prints the tables.
#
#   bash bench/arm-counts.sh            # about 10 minutes the first time, 3 after
#
# Runs as root (it installs what it needs with apt-get, adds the foreign architectures and, for
# the qemu source, a deb-src entry beside the system's Debian entries). Not part of CI.
# Environment: WORK (default build/arm-counts: builds, downloads and results), BLOCKS (default
# "32 256 2048"), AUDIO_SECONDS (default 8 measured after 1 unmeasured: whole loops of the 1, 2, 4
# and 8 s patterns), JOBS (default 4: qemu processes and compile jobs), ARCHS (default
# "arm64 armhf"). Writes WORK/ARCH/results.tsv and WORK/tables.md.
set -euo pipefail

cd "$(dirname "$0")/.."
root=$PWD
WORK=${WORK:-build/arm-counts}
export BLOCKS=${BLOCKS:-32 256 2048}
export AUDIO_SECONDS=${AUDIO_SECONDS:-8}
export JOBS=${JOBS:-4}
ARCHS=${ARCHS:-arm64 armhf}
mkdir -p "$WORK"
work=$(cd "$WORK" && pwd)

apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends qemu-user gcc g++ xz-utils binutils \
  cmake ninja-build g++-aarch64-linux-gnu g++-arm-linux-gnueabihf dpf-plugins-vst lsp-plugins-vst >/dev/null

# The counting plug-in, against the header of the installed qemu-user's source package.
plugin=$work/libinsn-count.so
if [ ! -f "$work/qemu-plugin/qemu-plugin.h" ]; then
  version=$(dpkg-query -W -f='${source:Version}' qemu-user)
  if ! apt-get source --download-only --print-uris "qemu=$version" >/dev/null 2>&1; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
        >/etc/apt/sources.list.d/frizzet-deb-src.sources
    else
      sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >/etc/apt/sources.list.d/frizzet-deb-src.list
    fi
    apt-get update >/dev/null
  fi
  mkdir -p "$work/qemu-source" "$work/qemu-plugin"
  (cd "$work/qemu-source" && apt-get source --download-only "qemu=$version" >/dev/null 2>&1)
  tar -xJf "$(ls "$work/qemu-source"/qemu_*.orig.tar.xz | head -1)" -C "$work/qemu-plugin" \
    --wildcards '*/include/qemu/qemu-plugin.h' --strip-components=3
fi
[ -f "$plugin" ] && [ "$plugin" -nt bench/arm/insn-count.c ] ||
  gcc -shared -fPIC -O2 -Wall -I "$work/qemu-plugin" -o "$plugin" bench/arm/insn-count.c

for arch in $ARCHS; do
  case $arch in
    arm64) preset=aarch64; triplet=aarch64-linux-gnu ;;
    armhf) preset=armhf; triplet=arm-linux-gnueabihf ;;
    *) echo "arm-counts.sh: ARCHS holds arm64 and armhf" >&2; exit 2 ;;
  esac
  build=$work/build-$preset
  [ -f "$build/CMakeCache.txt" ] || cmake --preset "$preset" -B "$build" -DFRIZZET_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j"$JOBS" --target Frizzet >/dev/null
  "$triplet-g++" -std=c++20 -O2 -Wall -I "$root" -o "$work/bench-host-$arch" bench/arm/bench-host.cpp -ldl
  libpath=$(bash bench/arm/unpack-peers.sh "$arch" "$work/peers-$arch" | tail -1)
  echo "counting $arch ..." >&2
  bash bench/arm/measure.sh "$arch" "$build/Frizzet.so" "$plugin" "$work/bench-host-$arch" \
    "$work/peers-$arch/root/usr/lib/vst" "$libpath" "$work/$arch"
done

# The tables: every measurement per target and block, then Frizzet's states against their peers.
for arch in $ARCHS; do awk -v arch="$arch" '{ print arch "\t" $0 }' "$work/$arch/results.tsv"; done | awk -F'\t' \
  -v blocks="$BLOCKS" -v archs="$ARCHS" -v seconds="$AUDIO_SECONDS" '
  function name(a) { return a == "arm64" ? "aarch64" : a }
  function cell(x) { return x == "" ? "-" : sprintf("%.1f", x) }
  function ratio(a, b) { return a == "" || b == "" || b <= 0 ? "-" : sprintf("%.2f", a / b) }
  {
    v[$1, $2, $3] = $4
    if (!($2 in seen)) { seen[$2]; order[++count] = $2 }
    if ($2 ~ /^program / && $7 != "") program[$2] = $7
  }
  END {
    nb = split(blocks, block, " "); na = split(archs, arch, " ")
    np = split("Ping Pong Pan|MaBitcrush|Soul Force|LSP Slapback Delay Stereo|MaPitchshift", peer, "|")
    for (p = 1; p <= np; ++p) isPeer[peer[p]]
    for (a = 1; a <= na; ++a) for (b = 1; b <= nb; ++b) {
      sum = 0; for (p = 1; p <= np; ++p) sum += v[arch[a], peer[p], block[b]]
      v[arch[a], "sum of the five peers", block[b]] = sum
    }
    order[++count] = "sum of the five peers"; isPeer["sum of the five peers"]
    printf "Guest instructions per frame (stereo, 48 kHz, %s s measured after 1 s)\n\n| plug-in, state |", seconds
    rule = "|---|"
    for (a = 1; a <= na; ++a) for (b = 1; b <= nb; ++b) { printf " %s b%s |", name(arch[a]), block[b]; rule = rule "---:|" }
    print "\n" rule
    for (i = 1; i <= count; ++i) {
      l = order[i]
      printf "| %s |", (l in isPeer) ? l : "Frizzet: " l ((l in program) ? " (" program[l] ")" : "")
      for (a = 1; a <= na; ++a) for (b = 1; b <= nb; ++b) printf " %s |", cell(v[arch[a], l, block[b]])
      printf "\n"
    }
    printf "\nFrizzet against its peers (instruction ratios)\n\n| Frizzet | against |"
    for (a = 1; a <= na; ++a) for (b = 1; b <= nb; ++b) printf " %s b%s |", name(arch[a]), block[b]
    print "\n|---|---|" substr(rule, 6)
    nq = split("nothing playing;Ping Pong Pan|Lofi alone;MaBitcrush|Delay alone;LSP Slapback Delay Stereo|" \
               "Stretcher alone;MaPitchshift|Distortion alone;Soul Force|all ten;sum of the five peers", pairs, "|")
    for (q = 1; q <= nq; ++q) {
      split(pairs[q], pair, ";")
      printf "| %s | %s |", pair[1], pair[2]
      for (a = 1; a <= na; ++a) for (b = 1; b <= nb; ++b)
        printf " %s |", ratio(v[arch[a], pair[1], block[b]], v[arch[a], pair[2], block[b]])
      printf "\n"
    }
  }' | tee "$work/tables.md"
