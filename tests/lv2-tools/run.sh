#!/usr/bin/env bash
# The LV2 bundle in LV2 hosts nobody here wrote, Debian's lilv-utils: lv2ls finds the plug-in,
# lv2info lists its ports and its presets ("Default" and the twelve factory programs), lv2apply
# (which offers the plug-in no features) renders a file through it, with its ports at their
# defaults too, and lv2bench (which maps URIDs only) runs it in small and large blocks. Every check prints "ok - ..." or "not ok - ...", and the last line is
# "lv2-tools: N passed, M failed".
#
#   bash tests/lv2-tools/run.sh PATH/TO/Frizzet.lv2 PATH/TO/frizzet-host PATH/TO/Frizzet.so
#
# The bundle must be built without sanitizers (the tools cannot load such a build). frizzet-host
# and the VST 2 plug-in make the input file.
set -uo pipefail

URI=urn:mossglade:frizzet
PORTS=920
PRESETS=13

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    echo "ok - $what"
    passed=$((passed + 1))
  else
    echo "not ok - $what"
    failed=$((failed + 1))
  fi
}

if [ $# -ne 3 ] || [ ! -f "$1/manifest.ttl" ]; then
  echo "usage: bash tests/lv2-tools/run.sh PATH/TO/Frizzet.lv2 PATH/TO/frizzet-host PATH/TO/Frizzet.so" >&2
  exit 2
fi
for tool in lv2ls lv2info lv2apply lv2bench; do
  command -v $tool >/dev/null || { echo "not ok - $tool is installed (Debian package lilv-utils)"; exit 1; }
done

WORK=$(mktemp -d /tmp/frizzet-lv2-tools.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
# LV2 hosts take every entry of a folder in LV2_PATH for a bundle: a folder with the bundle alone.
mkdir -p "$WORK/lv2" "$WORK/library"
cp -r "$1" "$WORK/lv2/"
export LV2_PATH=$WORK/lv2 FZ_SK_PATH=$WORK/library

check "lv2ls finds $URI" grep -qx "$URI" <(lv2ls)

info=$WORK/info.txt
lv2info "$URI" >"$info" 2>"$WORK/info.err"
ports=$(grep -c '^	Port [0-9]*:$' "$info")
check "lv2info lists $PORTS ports (found $ports)" test "$ports" -eq "$PORTS"
check "lv2info shows the ports' symbols" grep -q 'Symbol: *stSHUF63$' "$info"
presets=$(sed -n '/^	Presets:/,/^$/p' "$info" | grep -c '^	 *[^ P]')
check "lv2info lists $PRESETS presets (found $presets)" test "$presets" -eq "$PRESETS"
check "lv2info lists the presets \"Default\" and \"Digicore Dice\"" \
  bash -c "grep -q '^	 *Default\$' '$info' && grep -q '^	 *Digicore Dice\$' '$info'"
check "lv2info shows the optional worker and the state interface" \
  bash -c "grep -q 'ext/worker#schedule' '$info' && grep -q 'ext/state#interface' '$info'"

"$2" render "$3" --seconds 1 --quiet --out "$WORK/in.wav" >/dev/null
check "lv2apply renders a file through the plug-in" \
  lv2apply -i "$WORK/in.wav" -o "$WORK/out.wav" -c trigger 3 -c stRTRG0 1 -c stRTRG1 2 -c stRTRG2 2 "$URI"
check "lv2apply's output has the input's length and differs from it" \
  bash -c "[ \$(stat -c %s '$WORK/out.wav') -eq \$(stat -c %s '$WORK/in.wav') ] && ! cmp -s '$WORK/in.wav' '$WORK/out.wav'"
# With every port at its default the plug-in plays its first factory program, not an empty pattern.
check "lv2apply with the ports at their defaults changes the input" \
  bash -c "lv2apply -i '$WORK/in.wav' -o '$WORK/fresh.wav' '$URI' && ! cmp -s '$WORK/in.wav' '$WORK/fresh.wav'"

for block in 1 4096; do
  check "lv2bench runs the plug-in in blocks of $block" \
    bash -c "lv2bench -b $block -n 48000 '$URI' 2>&1 | grep -Eq '^[0-9.e+-]+ +$URI\$'"
done

echo "lv2-tools: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
