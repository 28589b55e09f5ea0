#!/usr/bin/env bash
# frizzet-host of a cross build under the emulator, with the target's own libraries (libsndfile,
# cairo and theirs) from the unpacked folder: the parameter listing, a render into a file with a
# picture, a bank that the library reads back, and a bad input refused. Every check prints
# "ok - ..." or "not ok - ..."; the status is the number of failed checks.
#
#   bash tests/tool/emulated-tool.sh TOOL PLUGIN EMULATOR [EMULATOR OPTIONS...]
set -uo pipefail

tool=$1
plugin=$2
shift 2
emulator=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/empty" "$work/library"
export FZ_SK_PATH=$work/empty

failed=0
check() {  # check DESCRIPTION STATUS
  if [ "$2" -eq 0 ]; then echo "ok - $1"; else echo "not ok - $1"; failed=$((failed + 1)); fi
}
host() { "${emulator[@]}" "$tool" "$@"; }

host --version >"$work/version" 2>&1
grep -qE '[0-9]+\.[0-9]+\.[0-9]+' "$work/version"
check "--version prints the version" $?

host info "$plugin" >"$work/info" 2>&1
grep -q '^Programs: 12$' "$work/info" && grep -q '^Parameters: 911$' "$work/info"
check "info lists the twelve programs and 911 parameters" $?

host render "$plugin" --program "Glossy Gate" --seconds 2 --quiet --out "$work/gate.flac" \
  --picture "$work/gate.png" >"$work/levels" 2>&1
status=$?
[ "$status" -eq 0 ] && [ -s "$work/gate.flac" ] && [ "$(head -c 4 "$work/gate.flac")" = fLaC ] &&
  [ "$(head -c 4 "$work/gate.png" | tail -c 3)" = PNG ]
check "render writes a FLAC file and a PNG picture" $?

# A bank of the same program in Host mode, read back by the library through the worker, renders
# what the factory program renders (the transport plays from beat 0, where Free starts too).
host bank "$plugin" --out "$work/library/Set.skbnk" --program "Glossy Gate" --set trigger=Host >/dev/null 2>&1 &&
  host render "$plugin" --library "$work/library" --library-bank Set --library-program 1 --seconds 2 --quiet \
    --levels-only >"$work/library-levels" 2>&1
check "a bank written by bank loads from the library" $?
host render "$plugin" --program "Glossy Gate" --seconds 2 --quiet --levels-only >"$work/program-levels" 2>&1
cmp -s "$work/library-levels" "$work/program-levels"
check "the library program renders as the factory program" $?

host render "$plugin" --input "$work/missing.wav" --out "$work/out.wav" >/dev/null 2>&1
status=$?
[ "$status" -eq 2 ] && [ ! -e "$work/out.wav" ]
check "a missing input exits 2 and writes nothing" $?

echo "tool_emulated: $failed failed"
exit "$failed"
