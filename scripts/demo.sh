#!/usr/bin/env bash
# The demo of the twelve factory programs: builds the plug-in (both editions: the VST 2 library and
# the LV2 bundle) and frizzet-host (native Release), renders the host's built-in drum loop through
# each program NN (counted from 1, as --program and hosts count) into build/demo/NN-name.wav, with
# a picture of each render beside it (NN-name.png), and prints one line per program.
#
#   bash scripts/demo.sh
#
# Environment: BUILD_ROOT (default: build), JOBS (default: the number of processors), SECONDS_EACH
# (default 8: four bars at 120 BPM).
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD_ROOT=${BUILD_ROOT:-build}
JOBS=${JOBS:-$(nproc)}
SECONDS_EACH=${SECONDS_EACH:-8}
DIR="$BUILD_ROOT/native-release"
DEMO="$BUILD_ROOT/demo"

bash scripts/install-packages.sh cmake ninja-build g++ pkg-config libsndfile1-dev libcli11-dev \
  nlohmann-json3-dev libcairo2-dev lv2-dev
mkdir -p "$BUILD_ROOT"
cmake --preset native-release -B "$DIR" -DFRIZZET_BUILD_TESTS=OFF -DFRIZZET_BUILD_BENCHMARKS=OFF >"$DIR.configure.log" 2>&1 \
  || { cat "$DIR.configure.log"; exit 1; }
cmake --build "$DIR" -j"$JOBS" --target Frizzet frizzet_lv2_bundle frizzet-host

HOST="$DIR/tools/frizzet-host"
PLUGIN="$DIR/Frizzet.so"
mkdir -p "$DEMO"
# The library search finds nothing here, so the factory programs play as they are.
EMPTY_LIBRARY=$(mktemp -d)
trap 'rm -rf "$EMPTY_LIBRARY"' EXIT
export FZ_SK_PATH=$EMPTY_LIBRARY

# "Programs: 12" is followed by lines "  NUMBER  NAME", numbers from 1 as --program takes them.
mapfile -t PROGRAMS < <("$HOST" info "$PLUGIN" 2>/dev/null |
  sed -n '/^Programs: /,/^Parameters: /{/^ *[0-9]\+  /p}' | sed -E 's/^ *[0-9]+  //')

echo
echo "== the built-in drum loop, $SECONDS_EACH s at 120 BPM, through each factory program"
for index in "${!PROGRAMS[@]}"; do
  name=${PROGRAMS[$index]}
  slug=$(tr '[:upper:]' '[:lower:]' <<<"$name" | sed -E 's/[^a-z0-9]+/-/g; s/^-+|-+$//g')
  number=$((index + 1))
  base=$(printf '%s/%02d-%s' "$DEMO" "$number" "$slug")
  if ! levels=$("$HOST" render "$PLUGIN" --program "$number" --seconds "$SECONDS_EACH" --tempo 120 --quiet \
                  --out "$base.wav" --picture "$base.png" 2>"$base.log"); then
    cat "$base.log"
    exit 1
  fi
  rm -f "$base.log"
  # "Output left: peak 0.5 (-6.0 dBFS), RMS 0.1 (-20.0 dBFS)": the dBFS figures of both channels.
  peak=$(sed -nE 's/^Output [a-z]+: peak [^(]*\(([^ ]+) dBFS\).*/\1/p' <<<"$levels" | paste -sd/)
  rms=$(sed -nE 's/.*RMS [^(]*\(([^ ]+) dBFS\).*/\1/p' <<<"$levels" | paste -sd/)
  printf '%-24s peak %-11s RMS %-11s %s\n' "$name" "$peak dBFS" "$rms dBFS" "$base.wav"
done
