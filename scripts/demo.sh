#!/usr/bin/env bash
# Builds the plug-in (native Release), describes it with the command-line host and renders the
# host's built-in drum loop through it into a WAVE file.
#
#   bash scripts/demo.sh
#
# Environment: BUILD_ROOT (default: build), JOBS (default: the number of processors).
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD_ROOT=${BUILD_ROOT:-build}
JOBS=${JOBS:-$(nproc)}
DIR="$BUILD_ROOT/native-release"

bash scripts/install-packages.sh cmake ninja-build g++
cmake --preset native-release -B "$DIR" -DFRIZZET_BUILD_TESTS=OFF -DFRIZZET_BUILD_BENCHMARKS=OFF
cmake --build "$DIR" -j"$JOBS" --target Frizzet frizzet-host

HOST="$DIR/tools/frizzet-host"
PLUGIN="$DIR/Frizzet.so"
echo
echo "== $HOST info $PLUGIN (first lines)"
"$HOST" info "$PLUGIN" >"$DIR/info.txt"
head -n 40 "$DIR/info.txt"
echo "... ($(wc -l <"$DIR/info.txt") lines in all: $DIR/info.txt)"
echo
echo "== $HOST render $PLUGIN"
"$HOST" render "$PLUGIN" --seconds 4 --tempo 120 --out "$BUILD_ROOT/frizzet-demo.wav"
