#!/usr/bin/env bash
# The pictures and sound examples of docs/guide.md: builds the plug-in and frizzet-host (native
# Release, as scripts/demo.sh does) and renders the host's built-in drum loop through each device
# alone, and through the Randomizer, into docs/guide/NN-device.flac (4 s, 44.1 kHz, 16 bits) with
# its picture (NN-device.png), and writes the step grid of each factory program into
# docs/guide/programs.txt. Each example starts from the parameters' own defaults (an empty pattern,
# every device at its default settings); its pattern and settings are in the table below, typed as
# the plug-in shows them, and the commands are printed as they run.
#
#   bash scripts/guide-media.sh
#
# Environment: BUILD_ROOT (default: build), JOBS (default: the number of processors).
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD_ROOT=${BUILD_ROOT:-build}
JOBS=${JOBS:-$(nproc)}
DIR="$BUILD_ROOT/native-release"
MEDIA=docs/guide

bash scripts/install-packages.sh cmake ninja-build g++ pkg-config libsndfile1-dev libcli11-dev \
  nlohmann-json3-dev libcairo2-dev lv2-dev python3
mkdir -p "$BUILD_ROOT"
cmake --preset native-release -B "$DIR" >"$DIR.configure.log" 2>&1 || { cat "$DIR.configure.log"; exit 1; }
cmake --build "$DIR" -j"$JOBS" --target Frizzet frizzet-host

HOST="$DIR/tools/frizzet-host"
PLUGIN="$DIR/Frizzet.so"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# The library search finds nothing here, so no library program is loaded.
export FZ_SK_PATH=$WORK
mkdir -p "$MEDIA"

# The parameters' own defaults (a fresh instance plays the first factory program, and so does a
# render without --program): every parameter a host may automate but Bank, Program and the
# triggers is set to its default, continuous values by their plain value, the others by the text
# they show.
"$HOST" info "$PLUGIN" --json >"$WORK/info.json" 2>/dev/null
mapfile -t DEFAULTS < <(python3 - "$WORK/info.json" <<'PY'
import json, sys
triggers = {"bank", "program", "randscene", "randpat", "mutate", "clear"}
for p in json.load(open(sys.argv[1]))["parameters"]:
    if not p["automatable"] or p["id"] in triggers or p["id"].startswith("lrand"):
        continue
    shown = p["default"]["display"]
    print("--set")
    print(f'{p["id"]}={shown}' if p["choices"] or shown.isdigit() else f'{p["id"]}={p["default"]["value"]!r}')
PY
)
"$HOST" render "$PLUGIN" --quiet --levels-only --seconds 0.01 "${DEFAULTS[@]}" --save-preset "$WORK/defaults.fxp" >/dev/null

# A copy of the defaults under another program name (the title of the picture): the name field of
# a program file is 28 bytes from byte 28 on.
named_defaults() {  # named_defaults NAME FILE
  python3 - "$WORK/defaults.fxp" "$1" "$2" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[28:56] = sys.argv[2].encode()[:27].ljust(28, b"\0")
open(sys.argv[3], "wb").write(data)
PY
}

# One example a line: number, file name, title, device tag (for the step row), the 16 steps of its
# row (four beats of four steps; X Start, = Hold, . Off), then its settings.
EXAMPLES=(
  "01|modulator|Modulator alone|MOD|........X=======|Modulator Freq=12 Hz"
  "02|tape-stop|Tape Stop alone|TAPE|....X===....X===|Tape Stop Play Mode=Stop|Tape Stop Slow Down=1/4"
  "03|retrigger|Retrigger alone|RTRG|......X=....X===|Retrigger Decay=30%"
  "04|reverser|Reverser alone|REV|........X=======|Reverser Time=1/4"
  "05|stretcher|Stretcher alone|STRCH|........X=======|Stretcher Speed=50%|Stretcher Grain=60 ms"
  "06|lofi|Lofi alone|LOFI|........X=======|Lofi Rate=2.0 kHz|Lofi Bits=4 bit"
  "07|distortion|Distortion alone|DIST|........X=======|Distortion Dist Mode=Fold|Distortion Drive=24 dB"
  "08|gater|Gater alone|GATE|........X=======|Gater Step Time=1/16"
  "09|delay|Delay alone|DLY|X=......X=......|Delay Feedback=70%|Delay Spread=-100%"
  "10|shuffler|Shuffler alone|SHUF|........X=======|Shuffler Shuffle=70%|Shuffler Reverse=30%|Shuffler Min Time=1/16"
  "11|randomizer|Randomizer|RND|X=X=X=X=X=X=X=X=|Seed=777"
)

for example in "${EXAMPLES[@]}"; do
  IFS='|' read -r -a fields <<<"$example"
  number=${fields[0]} name=${fields[1]} title=${fields[2]} tag=${fields[3]} row=${fields[4]}
  arguments=()
  for step in $(seq 0 15); do
    case ${row:$step:1} in
      X) arguments+=(--set "st$tag$step=Start") ;;
      =) arguments+=(--set "st$tag$step=Hold") ;;
    esac
  done
  settings=("${fields[@]:5}")
  for setting in "${settings[@]}"; do arguments+=(--set "$setting"); done
  base="$MEDIA/$number-$name"
  named_defaults "$title" "$WORK/$name.fxp"
  echo "$base: $tag row $row, $(IFS=,; echo "${settings[*]}")"
  "$HOST" render "$PLUGIN" --quiet --preset "$WORK/$name.fxp" "${arguments[@]}" --seconds 4 --rate 44100 \
    --bit-depth 16 --out "$base.flac" --picture "$base.png" | sed 's/^/  /'
done

# The factory programs' step grids, as `frizzet-host pattern` prints them.
: >"$MEDIA/programs.txt"
for number in $(seq 1 12); do
  "$HOST" pattern "$PLUGIN" --program "$number" 2>/dev/null >>"$MEDIA/programs.txt"
  echo >>"$MEDIA/programs.txt"
done
du -ch "$MEDIA"/* | tail -1
