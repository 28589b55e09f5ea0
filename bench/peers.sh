#!/usr/bin/env bash
# Frizzet beside the single-purpose plug-ins it replaces, measured in one run with
# `frizzet-host bench`: Frizzet with nothing playing, each device alone on a full step row (a
# Start, then Holds), all ten devices and each factory program; the peers from Debian's
# dpf-plugins-vst and lsp-plugins-vst at their defaults; every one at each block size. Prints the
# CPU time per frame of each and the ratios of Frizzet's states to their peers as Markdown tables.
#
#   bash bench/peers.sh
#
# The machine may be busy with other work, so every measurement is repeated in ROUNDS rounds
# (each round goes through all of them once, peers beside the states they are compared with) and
# the median of the rounds is shown; each single measurement is itself the median of RUNS runs.
#
# Environment: BUILD_ROOT (default: build; the plug-in and frizzet-host are built in
# BUILD_ROOT/native-release unless there already), JOBS (default: the number of processors),
# ROUNDS (default 3), RUNS (default 5), SECONDS_PER_RUN (default 5: seconds of audio per run),
# BLOCKS (default "32 256 2048"), RATE (default 48000), PLUGIN (default: the Frizzet.so of that
# build; another build of the plug-in, for example an older version, is measured the same way).
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD_ROOT=${BUILD_ROOT:-build}
JOBS=${JOBS:-$(nproc)}
ROUNDS=${ROUNDS:-3}
RUNS=${RUNS:-5}
SECONDS_PER_RUN=${SECONDS_PER_RUN:-5}
BLOCKS=${BLOCKS:-32 256 2048}
RATE=${RATE:-48000}
DIR="$BUILD_ROOT/native-release"
HOST="$DIR/tools/frizzet-host"
PLUGIN=${PLUGIN:-$DIR/Frizzet.so}
VST=/usr/lib/vst

bash scripts/install-packages.sh cmake ninja-build g++ pkg-config libsndfile1-dev libcli11-dev \
  nlohmann-json3-dev libcairo2-dev dpf-plugins-vst lsp-plugins-vst >&2
if [ ! -f "$DIR/build.ninja" ]; then
  mkdir -p "$BUILD_ROOT"
  cmake --preset native-release -B "$DIR" >"$DIR.configure.log" 2>&1 || { cat "$DIR.configure.log"; exit 1; }
fi
cmake --build "$DIR" -j"$JOBS" --target Frizzet frizzet-host >&2

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# An empty library: the factory programs play as they are.
mkdir -p "$WORK/library"
export FZ_SK_PATH="$WORK/library"

# The measurements: "LABEL|PLUG-IN|OPTIONS", in the order run within a round.
TAGS=(MOD TAPE RTRG REV STRCH LOFI DIST GATE DLY SHUF)
NAMES=(Modulator "Tape Stop" Retrigger Reverser Stretcher Lofi Distortion Gater Delay Shuffler)
row() {  # the options that play one device on every step
  local tag=$1 s
  printf -- '--set st%s0=Start' "$tag"
  for s in $(seq 1 63); do printf -- ' --set st%s%d=Hold' "$tag" "$s"; done
}
alone() {  # alone TAG NAME
  echo "$2 alone|$PLUGIN|$(row "$1")"
}
all_rows=""
for tag in "${TAGS[@]}"; do all_rows+=" $(row "$tag")"; done

PEER_PINGPONG="Ping Pong Pan|$VST/PingPongPan-vst.so|"
PEER_BITCRUSH="MaBitcrush|$VST/MaBitcrush-vst.so|"
PEER_SOULFORCE="Soul Force|$VST/SoulForce-vst.so|"
PEER_SLAPBACK="LSP Slapback Delay Stereo|$VST/lsp-plugins/slap-delay-stereo.so|"
PEER_PITCHSHIFT="MaPitchshift|$VST/MaPitchshift-vst.so|"
MEASUREMENTS=(
  "$PEER_PINGPONG" "nothing playing|$PLUGIN|"
  "$PEER_BITCRUSH" "$(alone LOFI Lofi)"
  "$PEER_SOULFORCE" "$(alone DIST Distortion)"
  "$PEER_SLAPBACK" "$(alone DLY Delay)"
  "$PEER_PITCHSHIFT" "$(alone STRCH Stretcher)"
)
for i in "${!TAGS[@]}"; do
  case ${TAGS[$i]} in LOFI | DIST | DLY | STRCH) continue ;; esac
  MEASUREMENTS+=("$(alone "${TAGS[$i]}" "${NAMES[$i]}")")
done
MEASUREMENTS+=("all ten|$PLUGIN|$all_rows")
# "Programs: 12" is followed by lines "  NUMBER  NAME", numbers from 1 as --program takes them.
mapfile -t PROGRAMS < <("$HOST" info "$PLUGIN" 2>/dev/null |
  sed -n '/^Programs: /,/^Parameters: /{/^ *[0-9]\+  /p}' | sed -E 's/^ *[0-9]+  //')
for index in "${!PROGRAMS[@]}"; do
  MEASUREMENTS+=("program $((index + 1)): ${PROGRAMS[$index]}|$PLUGIN|--program $((index + 1))")
done

for entry in "$PEER_PINGPONG" "$PEER_BITCRUSH" "$PEER_SOULFORCE" "$PEER_SLAPBACK" "$PEER_PITCHSHIFT"; do
  IFS='|' read -r _ path _ <<<"$entry"
  [ -r "$path" ] || { echo "peers.sh: $path is missing (dpf-plugins-vst, lsp-plugins-vst)" >&2; exit 1; }
done

# One line "LABEL<TAB>BLOCK<TAB>NANOSECONDS" per measurement.
RESULTS="$WORK/results.tsv"
: >"$RESULTS"
for round in $(seq 1 "$ROUNDS"); do
  for block in $BLOCKS; do
    echo "== round $round of $ROUNDS, blocks of $block" >&2
    for entry in "${MEASUREMENTS[@]}"; do
      IFS='|' read -r label path options <<<"$entry"
      # shellcheck disable=SC2086  # the options are words
      if ! out=$("$HOST" bench "$path" --block "$block" --rate "$RATE" --runs "$RUNS" \
                   --seconds "$SECONDS_PER_RUN" $options 2>"$WORK/bench.err"); then
        cat "$WORK/bench.err" >&2
        exit 1
      fi
      ns=$(sed -nE 's/^CPU time per frame: ([0-9.]+) ns.*/\1/p' <<<"$out")
      printf '%s\t%s\t%s\n' "$label" "$block" "$ns" >>"$RESULTS"
    done
  done
done

# The median of the rounds of each measurement.
MEDIANS="$WORK/medians.tsv"
sort -t$'\t' -k1,1 -k2,2n -k3,3g "$RESULTS" | awk -F'\t' '
  function flush() {
    if (n == 0) return
    m = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    printf "%s\t%s\t%.6g\n", key1, key2, m
  }
  $1 != key1 || $2 != key2 { flush(); key1 = $1; key2 = $2; n = 0 }
  { v[++n] = $3 }
  END { flush() }' >"$MEDIANS"

printf '%s\n' "${MEASUREMENTS[@]}" | cut -d'|' -f1 >"$WORK/labels.txt"
awk -F'\t' -v blocks="$BLOCKS" -v rounds="$ROUNDS" -v runs="$RUNS" -v seconds="$SECONDS_PER_RUN" -v rate="$RATE" '
  FNR == NR { ns[$1, $2] = $3; next }
  { labels[++count] = $0 }
  function ratio(a, b) { return b > 0 ? sprintf("%.2f", a / b) : "-" }
  END {
    nb = split(blocks, block, " ")
    peers["Ping Pong Pan"]; peers["MaBitcrush"]; peers["Soul Force"]
    peers["LSP Slapback Delay Stereo"]; peers["MaPitchshift"]
    for (b = 1; b <= nb; ++b) {
      sum[b] = 0
      for (p in peers) sum[b] += ns[p, block[b]]
    }

    printf "CPU time of processReplacing per frame at %s Hz, ns (median of %s rounds, each the median of %s runs of %s s)\n\n", rate, rounds, runs, seconds
    header = "| plug-in, state |"; rule = "|---|"
    for (b = 1; b <= nb; ++b) { header = header " block " block[b] " |"; rule = rule "---:|" }
    print header; print rule
    for (i = 1; i <= count; ++i) {
      label = labels[i]
      line = "| " ((label in peers) ? label : "Frizzet: " label) " |"
      for (b = 1; b <= nb; ++b) line = line " " sprintf("%.1f", ns[label, block[b]]) " |"
      print line
    }
    line = "| sum of the five peers |"
    for (b = 1; b <= nb; ++b) line = line " " sprintf("%.1f", sum[b]) " |"
    print line

    printf "\nFrizzet against its peers (cost ratios; the target in the last column)\n\n"
    header = "| Frizzet | against |"; rule = "|---|---|"
    for (b = 1; b <= nb; ++b) { header = header " block " block[b] " |"; rule = rule "---:|" }
    print header " target |"; print rule "---|"
    n = split("nothing playing;Ping Pong Pan;at most 1.5|Lofi alone;MaBitcrush;at most 4|Distortion alone;Soul Force;at most 1.5|Delay alone;LSP Slapback Delay Stereo;at most 1.5|Stretcher alone;MaPitchshift;at most 1.5", pairs, "|")
    for (k = 1; k <= n; ++k) {
      split(pairs[k], pair, ";")
      line = "| " pair[1] " | " pair[2] " |"
      for (b = 1; b <= nb; ++b) line = line " " ratio(ns[pair[1], block[b]], ns[pair[2], block[b]]) " |"
      print line " " pair[3] " |"
    }
    line = "| all ten | sum of the five peers |"
    for (b = 1; b <= nb; ++b) line = line " " ratio(ns["all ten", block[b]], sum[b]) " |"
    print line " at most 1.0 at block 256 |"
    line = "| all ten | all ten at block 256 |"
    for (b = 1; b <= nb; ++b) line = line " " ratio(ns["all ten", block[b]], ns["all ten", 256]) " |"
    print line " at most 1.25 at block 32 |"
  }' "$MEDIANS" "$WORK/labels.txt"
