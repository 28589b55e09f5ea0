#!/usr/bin/env bash
# The LV2 bundle in LV2 hosts nobody here wrote, Debian's lilv-utils: lv2ls finds both plug-ins
# (Frizzet and Frizzet Perform), lv2info lists the ports and presets of each ("Default" and the
# twelve factory programs), lv2apply (which offers the plug-in no features) renders a file
# through each, with its ports at their defaults too, where both must give the same bytes, and
# lv2bench (which maps URIDs only) runs each in small and large blocks. Every check prints "ok - ..." or "not ok - ...", and the last line is
# "lv2-tools: N passed, M failed".
#
#   bash tests/lv2-tools/run.sh PATH/TO/Frizzet.lv2 PATH/TO/frizzet-host PATH/TO/Frizzet.so
#
# The bundle must be built without sanitizers (the tools cannot load such a build). frizzet-host
# and the VST 2 plug-in make the input file.
set -uo pipefail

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

"$2" render "$3" --seconds 1 --quiet --out "$WORK/in.wav" >/dev/null

# The checks of one plug-in; its renders go to NAME-out.wav and NAME-fresh.wav.
plugin_checks() {  # plugin_checks NAME URI PORTS A_SYMBOL CONTROL VALUE...
  local name=$1 uri=$2 count=$3 symbol=$4
  shift 4
  local controls=()
  while [ $# -ge 2 ]; do
    controls+=(-c "$1" "$2")
    shift 2
  done
  check "lv2ls finds $uri" grep -qx "$uri" <(lv2ls)

  local info=$WORK/$name-info.txt ports presets
  lv2info "$uri" >"$info" 2>"$WORK/$name-info.err"
  ports=$(grep -c '^	Port [0-9]*:$' "$info")
  check "$name: lv2info lists $count ports (found $ports)" test "$ports" -eq "$count"
  check "$name: lv2info shows the ports' symbols" grep -q "Symbol: *$symbol\$" "$info"
  presets=$(sed -n '/^	Presets:/,/^$/p' "$info" | grep -c '^	 *[^ P]')
  check "$name: lv2info lists $PRESETS presets (found $presets)" test "$presets" -eq "$PRESETS"
  check "$name: lv2info lists the presets \"Default\" and \"Digicore Dice\"" \
    bash -c "grep -q '^	 *Default\$' '$info' && grep -q '^	 *Digicore Dice\$' '$info'"
  check "$name: lv2info shows the optional worker and the state interface" \
    bash -c "grep -q 'ext/worker#schedule' '$info' && grep -q 'ext/state#interface' '$info'"

  local out=$WORK/$name-out.wav fresh=$WORK/$name-fresh.wav
  check "$name: lv2apply renders a file through the plug-in" \
    lv2apply -i "$WORK/in.wav" -o "$out" "${controls[@]}" "$uri"
  check "$name: lv2apply's output has the input's length and differs from it" \
    bash -c "[ \$(stat -c %s '$out') -eq \$(stat -c %s '$WORK/in.wav') ] && ! cmp -s '$WORK/in.wav' '$out'"
  # With every port at its default the plug-in plays its first factory program, not an empty pattern.
  check "$name: lv2apply with the ports at their defaults changes the input" \
    bash -c "lv2apply -i '$WORK/in.wav' -o '$fresh' '$uri' && ! cmp -s '$WORK/in.wav' '$fresh'"

  local block
  for block in 1 4096; do
    check "$name: lv2bench runs the plug-in in blocks of $block" \
      bash -c "lv2bench -b $block -n 48000 '$uri' 2>&1 | grep -Eq '^[0-9.e+-]+ +$uri\$'"
  done
}

plugin_checks frizzet urn:mossglade:frizzet 920 stSHUF63 trigger 3 stRTRG0 1 stRTRG1 2 stRTRG2 2
plugin_checks perform urn:mossglade:frizzet:perform 49 volume_pc trigger 3 volume_pc 150 pan_pc -40
# The files' headers hold a time stamp of their own: the samples after them are compared.
check "Frizzet Perform at its defaults renders the samples Frizzet renders at its defaults" \
  cmp -s -i 100 "$WORK/frizzet-fresh.wav" "$WORK/perform-fresh.wav"

echo "lv2-tools: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
