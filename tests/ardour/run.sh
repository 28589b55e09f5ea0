#!/usr/bin/env bash
# Frizzet in Ardour 7, a real host: its VST 2 scanner indexes the plug-in, then two headless
# Ardour sessions (ardour7-lua with the "None (Dummy)" backend) use it and save, close and
# reopen the session; given the LV2 bundle too, two more sessions do the same with the LV2
# edition, and given the VST 3 bundle, its scanner indexes it and two more sessions repeat the VST 2
# edition's with the VST 3 one. Every check prints "ok - ..." or "not ok - ...", and the last line is
# "ardour: N passed, M failed" (or "ardour: skipped: REASON" where Ardour is not installed; in CI,
# where the variable CI is set, a missing Ardour is a failure instead).
#
#   bash tests/ardour/run.sh PATH/TO/Frizzet.so [WORK_FOLDER [PATH/TO/Frizzet.lv2 [PATH/TO/Frizzet.vst3]]]
#
# The plug-in must be built without sanitizers (Ardour cannot load such a build). Ardour's caches
# and settings go to a HOME of its own inside WORK_FOLDER (by default a new temporary folder),
# which also holds the copied plug-in, a small preset library and the session.
set -uo pipefail

SCRIPT_DIR=$(cd "$(dirname "$0")" && pwd)
ARDOUR_LIB=/usr/lib/ardour7
SCANNER=$ARDOUR_LIB/ardour-vst-scanner
VST3_SCANNER=$ARDOUR_LIB/ardour-vst3-scanner
LUA_SESSION=ardour7-lua
# Each Ardour run gets this long before it counts as hung.
RUN_TIMEOUT=300

passed=0
failed=0
ok() { echo "ok - $*"; passed=$((passed + 1)); }
not_ok() { echo "not ok - $*"; failed=$((failed + 1)); }
finish() {
  echo "ardour: $passed passed, $failed failed"
  exit $((failed == 0 ? 0 : 1))
}

if [ $# -lt 1 ] || [ ! -f "$1" ] || { [ $# -ge 3 ] && [ ! -f "$3/manifest.ttl" ]; } ||
   { [ $# -ge 4 ] && [ ! -d "$4/Contents" ]; }; then
  echo "usage: bash tests/ardour/run.sh PATH/TO/Frizzet.so [WORK_FOLDER [PATH/TO/Frizzet.lv2 [PATH/TO/Frizzet.vst3]]]" >&2
  exit 2
fi
PLUGIN_SOURCE=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
BUNDLE_SOURCE=${3:+$(cd "$3" && pwd)}
VST3_SOURCE=${4:+$(cd "$4" && pwd)}

if [ ! -x "$SCANNER" ] || ! command -v "$LUA_SESSION" >/dev/null; then
  if [ -n "${CI:-}" ]; then
    not_ok "Ardour 7 is installed ($SCANNER and $LUA_SESSION; Debian package ardour)"
    finish
  fi
  echo "ardour: skipped: Ardour 7 is not installed ($SCANNER, $LUA_SESSION; Debian package ardour)"
  exit 0
fi

WORK=${2:-$(mktemp -d /tmp/frizzet-ardour.XXXXXX)}
mkdir -p "$WORK" && WORK=$(cd "$WORK" && pwd)  # Ardour needs absolute paths
rm -rf "$WORK/home" "$WORK/vst" "$WORK/lv2" "$WORK/library" "$WORK/session" "$WORK/lv2-session" "$WORK/vst3-session"
mkdir -p "$WORK/home" "$WORK/vst" "$WORK/lv2" "$WORK/library/Sets"
echo "== ardour: working in $WORK"

# Ardour keeps its plug-in cache and settings below HOME (or the XDG folders when they are set).
export HOME=$WORK/home XDG_CACHE_HOME=$WORK/home/.cache XDG_CONFIG_HOME=$WORK/home/.config
# LV2 hosts take every entry of a folder in LV2_PATH for a bundle. The system's folder stays in
# the path: it holds Ardour's Reasonable Synth (Debian's ardour-lv2-plugins).
export LXVST_PATH=$WORK/vst LV2_PATH=$WORK/lv2:/usr/lib/lv2 FZ_SK_PATH=$WORK/library

# Ardour uses a cached scan only when the cache file is newer than the plug-in, in whole seconds:
# the copy gets an older time so that the scan made right after it counts.
PLUGIN=$WORK/vst/Frizzet.so
cp "$PLUGIN_SOURCE" "$PLUGIN"
touch -d '2 minutes ago' "$PLUGIN"

# --- The scanner -----------------------------------------------------------------------------
scan_log=$WORK/scan.log
if LD_LIBRARY_PATH=$ARDOUR_LIB timeout "$RUN_TIMEOUT" "$SCANNER" -f "$PLUGIN" >"$scan_log" 2>&1; then
  ok "the VST 2 scanner indexes $PLUGIN"
else
  not_ok "the VST 2 scanner indexes $PLUGIN (log: $scan_log)"
fi
# The scanner prints the unique ID "MgFz" with its bytes in memory order.
if grep -q "Found Plugin: 'zFgM' Frizzet" "$scan_log"; then
  ok "the scanner finds Frizzet with its unique ID"
else
  not_ok "the scanner finds Frizzet with its unique ID: $(tr '\n' ' ' <"$scan_log")"
fi
cache=$(grep -l 'name="Frizzet"' "$XDG_CACHE_HOME"/ardour7/vst/*.v2i 2>/dev/null | head -1)
if [ -n "$cache" ] && grep -q 'id="1298613882"' "$cache" && grep -q 'n_inputs="2" n_outputs="2"' "$cache" \
   && grep -q 'is_instrument="0"' "$cache" && grep -Eq 'n_midi_inputs="[1-9]' "$cache"; then
  ok "the scan cache records the ID, two inputs and outputs, MIDI input and an effect"
else
  not_ok "the scan cache records the ID, two inputs and outputs, MIDI input and an effect:" \
    "$(tr -s '\n' ' ' <"${cache:-/dev/null}")"
fi

# --- A small preset library: two banks, sorted "Alpha", "Sets / Bravo" --------------------------
# Each program marks itself through its Volume (MasterVolume) and the Modulator's Weight (the
# eleventh of the scene's parameter values); a four-beat grid and a Modulator Start on step 0.
bank_file() {  # bank_file NAME VOLUME: a bank of one program
  local scene="<ParameterValues>0 0 0 0 0 0 0 0 0 0 $2</ParameterValues>"
  scene+="<Sequencer><NumBeats>4</NumBeats><Sequence1>*+-</Sequence1></Sequencer>"
  printf '<Bank><Program0><Name>%s</Name><MasterVolume>%s</MasterVolume><Scene0>%s</Scene0></Program0></Bank>' \
    "$1" "$2" "$scene"
}
bank_file "Alpha One" 0.3 >"$WORK/library/Alpha.skbnk"
bank_file "Bravo One" 0.35 >"$WORK/library/Sets/Bravo.skbnk"

# --- The sessions ----------------------------------------------------------------------------
# Runs one Lua script in Ardour, passes its check lines on and counts them.
run_session() {  # run_session SCRIPT SESSION_FOLDER [EDITION]
  local script=$1 log=$WORK/${1%.lua}${3:+-$3}.log status
  timeout "$RUN_TIMEOUT" "$LUA_SESSION" "$SCRIPT_DIR/$script" "$2" ${3:+"$3"} >"$log" 2>&1
  status=$?
  while IFS= read -r line; do
    case $line in
      "ok - "*) echo "$line"; passed=$((passed + 1)) ;;
      "not ok - "*) echo "$line"; failed=$((failed + 1)) ;;
    esac
  done <"$log"
  if [ "$status" -ne 0 ] || ! grep -q "^session script finished$" "$log"; then
    not_ok "$script${3:+ ($3)} ran to its end in Ardour (status $status; log: $log)"
    grep -Ev '^(not )?ok - ' "$log" | tail -n 30
  fi
  # Every VST 2 instance reports the library it found on standard error. The LV2 edition writes
  # it to Ardour's log (log:log), which ardour7-lua does not print: its sessions load library
  # programs instead.
  local line="\[plugin\] Frizzet: Skitter library $WORK/library (2 banks, 2 programs)"
  case $script in
    lv2-*)
      if ! grep -q "\[plugin\] Frizzet: Skitter library" "$log"; then
        ok "$script: Frizzet writes its library line to Ardour's log, not to standard error"
      else
        not_ok "$script: Frizzet writes its library line to Ardour's log, not to standard error (log: $log)"
      fi
      ;;
    *)
      if grep -q "$line" "$log"; then
        ok "$script: Frizzet finds the preset library through FZ_SK_PATH"
      else
        not_ok "$script: Frizzet finds the preset library through FZ_SK_PATH (log: $log)"
      fi
      ;;
  esac
}

run_session create-session.lua "$WORK/session"
run_session reopen-session.lua "$WORK/session"
if [ -n "$BUNDLE_SOURCE" ]; then
  cp -r "$BUNDLE_SOURCE" "$WORK/lv2/"
  run_session lv2-create-session.lua "$WORK/lv2-session"
  run_session lv2-reopen-session.lua "$WORK/lv2-session"
fi
if [ -n "$VST3_SOURCE" ]; then
  # Ardour looks for VST 3 bundles in ~/.vst3 (among its folders) and uses the scan cache there,
  # kept by the bundle's absolute path; the library gets an older time, as the VST 2 copy does.
  mkdir -p "$HOME/.vst3"
  cp -r "$VST3_SOURCE" "$HOME/.vst3/"
  vst3_bundle=$HOME/.vst3/$(basename "$VST3_SOURCE")
  find "$vst3_bundle" -name '*.so' -exec touch -d '2 minutes ago' {} +
  vst3_log=$WORK/vst3-scan.log
  if LD_LIBRARY_PATH=$ARDOUR_LIB timeout "$RUN_TIMEOUT" "$VST3_SCANNER" -f "$vst3_bundle" >"$vst3_log" 2>&1 &&
     grep -q "Found Plugin: Frizzet" "$vst3_log"; then
    ok "the VST 3 scanner finds Frizzet in $vst3_bundle"
  else
    not_ok "the VST 3 scanner finds Frizzet in $vst3_bundle: $(tr '\n' ' ' <"$vst3_log")"
  fi
  # The class ID made from the VST 2 ID 'MgFz' and the name, stereo in and out, a MIDI input.
  vst3_cache=$(grep -l 'name="Frizzet"' "$XDG_CACHE_HOME"/ardour7/vst/*.v3i 2>/dev/null | head -1)
  if [ -n "$vst3_cache" ] && grep -q 'uid="5653544D67467A6672697A7A65740000"' "$vst3_cache" &&
     grep -q 'category="Fx"' "$vst3_cache" && grep -q 'n_inputs="2" n_outputs="2"' "$vst3_cache" &&
     grep -q 'n_midi_inputs="1"' "$vst3_cache"; then
    ok "the VST 3 scan cache records the class ID, an effect, two inputs and outputs and a MIDI input"
  else
    not_ok "the VST 3 scan cache records the class ID, an effect, two inputs and outputs and a MIDI input:" \
      "$(tr -s '\n' ' ' <"${vst3_cache:-/dev/null}")"
  fi
  run_session create-session.lua "$WORK/vst3-session" vst3
  run_session reopen-session.lua "$WORK/vst3-session" vst3
fi
finish
