#!/usr/bin/env bash
# Unpacks each Debian package and checks what it holds: the files in their places (the VST 2
# plug-in and the LV2 bundle), built for the package's architecture, the control fields, and
# dependencies on the target's own runtime packages with versions (never the cross toolchain's
# -cross packages). The amd64 package's frizzet-host then describes and renders through the amd64
# plug-in, and lv2ls finds the amd64 bundle, all from the unpacked tree.
#
#   bash tests/package/check-packages.sh frizzet_VERSION_ARCH.deb...
#
# Ends with the line "package-check: N passed, N failed"; exits non-zero when a check failed.
set -uo pipefail

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@" >/dev/null 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what"
  fi
}

# The machine field readelf shows for each Debian architecture.
machine_of() {
  case $1 in
    amd64) echo "Advanced Micro Devices X86-64" ;;
    arm64) echo "AArch64" ;;
    armhf) echo "ARM" ;;
  esac
}

elf_is() {  # elf_is FILE ARCH
  local header
  header=$(readelf -h "$1") || return 1
  grep -q "Machine: *$(machine_of "$2")\$" <<<"$header" || return 1
  # armhf: the hard-float calling convention.
  [ "$2" != armhf ] || grep -q "hard-float ABI" <<<"$header"
}

depends_on() {  # depends_on DEPENDS PACKAGE: PACKAGE with a minimum version
  grep -Eq "(^|, )$2 \(>= [0-9][^)]*\)(,|$)" <<<"$1"
}

no_cross_packages() { ! grep -q -- "-cross" <<<"$1"; }

renders() {  # renders TREE: the unpacked tool through the unpacked plug-in
  local tree=$1 library info render status=1
  library=$(mktemp -d)
  if info=$(FZ_SK_PATH=$library "$tree/usr/bin/frizzet-host" info "$tree/usr/lib/vst/Frizzet.so") &&
     render=$(FZ_SK_PATH=$library "$tree/usr/bin/frizzet-host" render "$tree/usr/lib/vst/Frizzet.so" \
                --seconds 0.25 --out "$tree/render.wav"); then
    grep -q "^Parameters: 911$" <<<"$info" && grep -q "^Output right: peak [0-9]" <<<"$render" &&
      [ -s "$tree/render.wav" ] && status=0
  fi
  rm -rf "$library"
  return $status
}

lists_lv2() {  # lists_lv2 TREE: the unpacked bundle as an LV2 host finds it
  LV2_PATH=$1/usr/lib/lv2 lv2ls 2>/dev/null | grep -qx "urn:mossglade:frizzet"
}

for deb in "$@"; do
  name=$(basename "$deb")
  arch=${name##*_}
  arch=${arch%.deb}
  echo "== $name"
  tree=$(mktemp -d)
  check "$name unpacks" dpkg-deb -x "$deb" "$tree"
  check "$name is the package frizzet" test "$(dpkg-deb -f "$deb" Package)" = frizzet
  check "$name has the version of its file name" test "$(dpkg-deb -f "$deb" Version)" = "$(cut -d_ -f2 <<<"$name")"
  check "$name is for $arch" test "$(dpkg-deb -f "$deb" Architecture)" = "$arch"
  check "$name has a description" test -n "$(dpkg-deb -f "$deb" Description)"
  check "$name has the copyright file" test -s "$tree/usr/share/doc/frizzet/copyright"
  # Debian names the MIT licence's text Expat.
  check "$name's copyright file gives the MIT licence of LICENSE" \
    grep -qx "License: Expat" "$tree/usr/share/doc/frizzet/copyright"
  check "$name installs Frizzet.so in /usr/lib/vst" test -f "$tree/usr/lib/vst/Frizzet.so"
  check "$name: Frizzet.so is built for $arch" elf_is "$tree/usr/lib/vst/Frizzet.so" "$arch"
  bundle=$tree/usr/lib/lv2/Frizzet.lv2
  for file in Frizzet.so manifest.ttl frizzet.ttl presets.ttl; do
    check "$name installs $file in /usr/lib/lv2/Frizzet.lv2" test -s "$bundle/$file"
  done
  check "$name: the LV2 Frizzet.so is built for $arch" elf_is "$bundle/Frizzet.so" "$arch"
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "   Depends: $depends"
  check "$name depends on libc6 with a version" depends_on "$depends" libc6
  check "$name depends on libstdc++6 with a version" depends_on "$depends" "libstdc\\+\\+6"
  check "$name names no -cross package" no_cross_packages "$depends"
  if [ -e "$tree/usr/bin/frizzet-host" ]; then
    check "$name: frizzet-host is built for $arch" elf_is "$tree/usr/bin/frizzet-host" "$arch"
    for library in libsndfile1 libcairo2; do
      check "$name depends on $library with a version" depends_on "$depends" "$library"
    done
  fi
  if [ "$arch" = amd64 ]; then
    check "$name installs frizzet-host in /usr/bin" test -x "$tree/usr/bin/frizzet-host"
    if [ "$(dpkg --print-architecture)" = amd64 ]; then
      check "$name: the unpacked frizzet-host describes and renders through the unpacked plug-in" renders "$tree"
      if command -v lv2ls >/dev/null; then
        check "$name: lv2ls finds the unpacked LV2 bundle" lists_lv2 "$tree"
      fi
    fi
  fi
  rm -rf "$tree"
done

echo "package-check: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
