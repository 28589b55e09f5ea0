#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Counts the guest instructions per frame of Frizzet's bench states and of the peer plug-ins for
# one ARM target under qemu-user: one run of bench-host per state and block size, counted by the
# insn-count plug-in between the host's two marks. Counts are exact and repeatable, so one run
# each is enough and the machine's load does not matter.
#
#   bash bench/arm/measure.sh ARCH FRIZZET.so PLUGIN.so HOST PEERS LIBPATH OUT
#
# ARCH is arm64 or armhf, PLUGIN.so the built counting plug-in, HOST the bench host built for the
# target, PEERS the unpacked peers' usr/lib/vst, LIBPATH their library path. Environment: BLOCKS,
# AUDIO_SECONDS, JOBS (see arm-counts.sh). Writes OUT/results.tsv: label, block, instructions per
# frame, output RMS, change RMS, program name.
set -euo pipefail

arch=$1 frizzet=$2 plugin=$3 host=$4 peers=$5 libpath=$6 out=$7
case $arch in
  arm64) qemu=qemu-aarch64; sysroot=/usr/aarch64-linux-gnu ;;
  armhf) qemu=qemu-arm; sysroot=/usr/arm-linux-gnueabihf ;;
  *) echo "measure.sh: ARCH is arm64 or armhf" >&2; exit 2 ;;
esac
mkdir -p "$out/library" "$out/runs"
rm -f "$out"/runs/*
if [ "$arch" = armhf ]; then
  # One peer finds its core library by listing a folder with the 32-bit readdir; under qemu-user
  # on a 64-bit host, ext4's directory offsets overflow it (an ARM kernel hands a 32-bit process
  # small ones), so the peers run from a copy on tmpfs, whose offsets are small.
  shm=$(mktemp -d -p /dev/shm frizzet-arm-peers.XXXXXX)
  trap 'rm -rf "$shm"' EXIT
  cp -r "$peers" "$shm/vst"
  peers=$shm/vst
fi

# "LABEL|PLUG-IN|OPTION|VALUE|...": the measurements, the states of bench/peers.sh.
TAGS=(MOD TAPE RTRG REV STRCH LOFI DIST GATE DLY SHUF)
NAMES=(Modulator "Tape Stop" Retrigger Reverser Stretcher Lofi Distortion Gater Delay Shuffler)
fullRow() {  # one device on every step: a Start, then 63 Holds
  printf -- '|--set|%s 1=@Start' "$1"
  for step in $(seq 2 64); do printf -- '|--set|%s %d=@Hold' "$1" "$step"; done
}
MEASUREMENTS=(
  "Ping Pong Pan|$peers/PingPongPan-vst.so"
  "MaBitcrush|$peers/MaBitcrush-vst.so"
  "Soul Force|$peers/SoulForce-vst.so"
  "LSP Slapback Delay Stereo|$peers/lsp-plugins/slap-delay-stereo.so"
  "MaPitchshift|$peers/MaPitchshift-vst.so"
  "nothing playing|$frizzet"
)
allTen=""
for i in "${!TAGS[@]}"; do
  MEASUREMENTS+=("${NAMES[$i]} alone|$frizzet$(fullRow "${TAGS[$i]}")")
  allTen+=$(fullRow "${TAGS[$i]}")
done
MEASUREMENTS+=("all ten|$frizzet$allTen")
for program in $(seq 0 11); do MEASUREMENTS+=("program $program|$frizzet|--program|$program"); done

measure() {  # measure KEY LABEL BLOCK PLUG-IN [OPTIONS...]
  local key=$1 label=$2 block=$3 path=$4
  shift 4
  local run=$out/runs/$key
  if ! "$qemu" -L "$sysroot" -E "FZ_SK_PATH=$out/library" -E "LD_LIBRARY_PATH=$libpath" \
    -plugin "$plugin,out=$run.count" "$host" "$path" --block "$block" --seconds "$AUDIO_SECONDS" "$@" \
    >"$run.out" 2>"$run.err"; then
    echo "measure.sh: $arch, $label at block $block failed:" >&2
    tail -5 "$run.err" >&2
    return 0
  fi
  awk -v label="$label" -v block="$block" '
    FILENAME ~ /count$/ && $1 == "mark" { mark[$2] = $3 }
    FILENAME ~ /out$/ && $1 == "frames" { frames = $2 }
    FILENAME ~ /out$/ && $1 == "output_rms" { rms = $2 }
    FILENAME ~ /out$/ && $1 == "change_rms" { change = $2 }
    FILENAME ~ /out$/ && $1 == "program" { sub(/^program /, ""); program = $0 }
    END { printf "%s\t%s\t%.2f\t%s\t%s\t%s\n", label, block, (mark[1] - mark[0]) / frames, rms, change, program }' \
    "$run.count" "$run.out" >"$run.tsv"
}

running=0 n=0
for block in $BLOCKS; do
  for entry in "${MEASUREMENTS[@]}"; do
    IFS='|' read -r -a fields <<<"$entry"
    n=$((n + 1))
    measure "$(printf '%03d' "$n")" "${fields[0]}" "$block" "${fields[1]}" "${fields[@]:2}" &
    running=$((running + 1))
    if [ "$running" -ge "$JOBS" ]; then wait -n; running=$((running - 1)); fi
  done
done
wait
cat "$out"/runs/*.tsv >"$out/results.tsv"
