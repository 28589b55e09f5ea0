#!/usr/bin/env bash
# The LV2 bundle in jalv (Debian's console host) on a JACK server of its own: jackd on the dummy
# driver under a server name no one else uses, started and stopped here. Each of the bundle's two
# plug-ins (Frizzet and Frizzet Perform) loads in Host mode; with jack_transport rolling and no
# timebase master (so jalv sends frames and speed, no beat) the Step output moves, and Active
# falls back to 0 when the transport stops. Their presets are listed and applied, a control is
# set, and the tempo port drives Free mode. jalv runs in real time, so every check waits for its
# outcome with a generous deadline and reads the ports through jalv's "monitors" and "controls"
# commands. Every check prints "ok - ..." or "not ok - ...", and the last
# line is "jalv: N passed, M failed", or "jalv: skipped (...)" where jalv or JACK is missing.
#
#   bash tests/jalv/run.sh PATH/TO/Frizzet.lv2 [SCREENSHOT.png]
#
# With SCREENSHOT.png, jalv.gtk3 then shows Frizzet Perform's generic window under Xvfb and the
# picture of the screen is written there (Debian's xvfb, x11-utils, x11-apps and netpbm); the
# checks wait for the window to be mapped and drawn.
#
# The bundle must be built without sanitizers (jalv cannot load such a build).
set -uo pipefail

FULL_URI=urn:mossglade:frizzet
PERFORM_URI=urn:mossglade:frizzet:perform
DEADLINE=60  # seconds for each outcome; a loaded machine takes far less

if [ $# -lt 1 ] || [ $# -gt 2 ] || [ ! -f "$1/manifest.ttl" ]; then
  echo "usage: bash tests/jalv/run.sh PATH/TO/Frizzet.lv2 [SCREENSHOT.png]" >&2
  exit 2
fi
for tool in jalv jackd jack_wait jack_transport stdbuf; do
  if ! command -v $tool >/dev/null; then
    # In CI, where the variable CI is set, a missing host is a failure.
    if [ -n "${CI:-}" ]; then
      echo "not ok - $tool is installed (Debian packages jalv and jackd2)"
      echo "jalv: 0 passed, 1 failed"
      exit 1
    fi
    echo "jalv: skipped ($tool is not installed: Debian packages jalv and jackd2)"
    exit 0
  fi
done

passed=0
failed=0
report() {  # report DESCRIPTION STATUS
  if [ "$2" -eq 0 ]; then
    echo "ok - $1"
    passed=$((passed + 1))
  else
    echo "not ok - $1"
    failed=$((failed + 1))
  fi
}

WORK=$(mktemp -d /tmp/frizzet-jalv.XXXXXX)
jackd_pid=""
jalv_pid=""
finish() {
  exec 3>&-
  [ -n "$jalv_pid" ] && kill "$jalv_pid" 2>/dev/null && wait "$jalv_pid" 2>/dev/null
  [ -n "$jackd_pid" ] && kill "$jackd_pid" 2>/dev/null && wait "$jackd_pid" 2>/dev/null
  rm -rf "$WORK"
}
trap finish EXIT

# A client must never start a server of its own (that would be one on the sound card).
export JACK_NO_START_SERVER=1 JACK_DEFAULT_SERVER="frizzet-jalv-$$-$RANDOM"
mkdir -p "$WORK/lv2" "$WORK/library"
cp -r "$1" "$WORK/lv2/"
export LV2_PATH=$WORK/lv2 FZ_SK_PATH=$WORK/library

jackd --no-realtime -d dummy -r 48000 -p 256 >"$WORK/jackd.log" 2>&1 &
jackd_pid=$!
jack_wait -w -t "$DEADLINE" >/dev/null 2>&1
report "jackd runs on the dummy driver as $JACK_DEFAULT_SERVER" $?
if [ "$failed" -ne 0 ]; then
  cat "$WORK/jackd.log"
  echo "jalv: $passed passed, $failed failed"
  exit 1
fi

transport() {  # transport COMMAND: one jack_transport command, without becoming timebase master
  printf '%s\nquit\n' "$1" | jack_transport >/dev/null 2>&1
}

# jalv reads its commands from a pipe held open here; its answers go to a file, a line at a time.
start_jalv() {  # start_jalv NAME URI CONTROL=VALUE...
  local name=$1 uri=$2
  shift 2
  local controls=()
  for control in "$@"; do controls+=(-c "$control"); done
  rm -f "$WORK/commands"
  mkfifo "$WORK/commands"
  OUT=$WORK/$name.out
  ERR=$WORK/$name.err
  stdbuf -oL jalv "${controls[@]}" -n "$name" "$uri" <"$WORK/commands" >"$OUT" 2>"$ERR" &
  jalv_pid=$!
  exec 3>"$WORK/commands"
}

# Closes jalv's commands and waits for it to end; 0 if it exited cleanly.
stop_jalv() {
  exec 3>&-
  local end=$((SECONDS + DEADLINE)) status
  while kill -0 "$jalv_pid" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.1; done
  wait "$jalv_pid" 2>/dev/null
  status=$?
  jalv_pid=""
  return $status
}

# The value of a port as the next answer to COMMAND ("monitors" for the outputs, "controls" for
# the inputs) shows it, or "" if none came.
read_port() {  # read_port COMMAND SYMBOL
  local lines
  lines=$(wc -l <"$OUT")
  echo "$1" >&3 || return
  local tries
  for ((tries = 0; tries < 50; tries++)); do
    local value
    value=$(tail -n +"$((lines + 1))" "$OUT" | sed -n "s/^\(> \)*$2 = \([-0-9.]*\)\$/\2/p" | tail -1)
    if [ -n "$value" ]; then
      echo "$value"
      return
    fi
    sleep 0.1
  done
}

# Waits until the port's value passes the test (an awk condition on v); 0 if it did.
wait_port() {  # wait_port COMMAND SYMBOL CONDITION
  local end=$((SECONDS + DEADLINE)) value
  while [ $SECONDS -lt $end ]; do
    kill -0 "$jalv_pid" 2>/dev/null || return 1
    value=$(read_port "$1" "$2")
    if [ -n "$value" ] && awk -v v="$value" "BEGIN { exit !($3) }"; then return 0; fi
  done
  return 1
}
wait_for() { wait_port monitors "$@"; }

# 0 if the next COUNT answers all show the output port at VALUE. Used only where the value, were
# the plug-in wrong, changes many times faster than jalv answers.
holds() {  # holds SYMBOL VALUE COUNT
  local k value
  for ((k = 0; k < $3; k++)); do
    value=$(read_port monitors "$1")
    [ "$value" = "$2" ] || return 1
  done
  return 0
}

# Host mode with the transport rolling and stopped, as jalv sends it without a timebase master.
host_mode_checks() {  # host_mode_checks LABEL
  wait_for step "v == 1"
  report "$1: jalv loads it with Step at 1" $?
  transport stop
  wait_for active "v == 0"
  report "$1: Host mode stands while the transport is stopped" $?
  transport play
  wait_for step "v > 1"
  report "$1: Host mode plays on a rolling transport without a timebase master: Step moves" $?
  wait_for active "v == 1"
  report "$1: Active is 1 while the transport rolls" $?
  transport stop
  wait_for active "v == 0"
  report "$1: Active returns to 0 when the transport stops" $?
}

# The presets jalv lists, then one applied over a control set before. jalv's console leaves its
# own control values as they were when it applies a preset, so the outcome is read from what
# plays: at Beats 6 Step never passes 24, and the preset's state (Beats 8 and Divisions 4, 32
# steps) brings the steps beyond it back. Free mode must run.
preset_checks() {  # preset_checks LABEL PRESET_PREFIX
  local lines listed
  lines=$(wc -l <"$OUT")
  echo presets >&3
  local end=$((SECONDS + DEADLINE))
  listed=0
  while [ $SECONDS -lt $end ] && [ "$listed" -lt 13 ]; do
    sleep 0.1
    listed=$(tail -n +"$((lines + 1))" "$OUT" | grep -c "^\(> \)*$2" || true)
  done
  [ "$listed" -eq 13 ]
  report "$1: jalv lists its 13 presets, \"Default\" among them" $?
  tail -n +"$((lines + 1))" "$OUT" | grep -q "^\(> \)*$2default (Default)\$"
  report "$1: \"Default\" is listed under its name" $?
  echo "set beats 6" >&3
  wait_port controls beats "v == 6"
  report "$1: a control set through jalv holds its value" $?
  # jalv's console reads a preset's URI only up to a "-": the one named without one.
  echo "preset $2default" >&3
  wait_for step "v > 24"
  report "$1: applying \"Default\" restores its state: the steps beyond 24 of Beats 8 play again" $?
}

# Free mode at the tempo port: at 2 BPM with two steps to a beat a step lasts 15 s, so Step holds
# while jalv answers many times (at the 120 BPM it would run at without the port, a step lasts
# 250 ms); at 999 BPM it moves. (The sequencer takes a tempo of 1 BPM or less for none.)
tempo_checks() {  # tempo_checks LABEL
  wait_for step "v == 1"
  holds step 1.000000 20
  report "$1: at 2 BPM on the tempo port Free mode holds its first step" $?
  echo "set bpm 999" >&3
  wait_for step "v > 1"
  report "$1: at 999 BPM on the tempo port Free mode moves" $?
}

plugin_checks() {  # plugin_checks LABEL NAME URI PRESET_PREFIX
  start_jalv "$2" "$3" trigger=0
  host_mode_checks "$1"
  # jalv offers log:log: the plug-in's line about its library comes through it, without the
  # "[plugin] " of the plug-in's own standard error.
  grep -qx "Frizzet: Skitter library $WORK/library (0 banks, 0 programs)" "$ERR"
  report "$1: its library line comes through jalv's log" $?
  stop_jalv
  report "$1: jalv exits at the end of its commands (status $?)" $?
  start_jalv "$2-free" "$3" trigger=3 divs=2 bpm=2
  tempo_checks "$1"
  preset_checks "$1" "$4"
  stop_jalv
  report "$1: jalv exits at the end of its commands (status $?)" $?
}

plugin_checks Frizzet frizzet "$FULL_URI" "$FULL_URI:preset:"
plugin_checks "Frizzet Perform" perform "$PERFORM_URI" "$PERFORM_URI:preset:"

# jalv.gtk3's generic window for Frizzet Perform on a screen of Xvfb's, photographed once the
# window is mapped.
screenshot() {  # screenshot FILE
  local display=":$((100 + RANDOM % 800))" end gui_pid xvfb_pid
  Xvfb "$display" -screen 0 1280x2400x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
  xvfb_pid=$!
  end=$((SECONDS + DEADLINE))
  until DISPLAY=$display xdpyinfo >/dev/null 2>&1 || [ $SECONDS -ge $end ]; do sleep 0.2; done
  DISPLAY=$display jalv.gtk3 -n perform-gui "$PERFORM_URI" >"$WORK/gui.out" 2>"$WORK/gui.err" &
  gui_pid=$!
  local mapped=1
  end=$((SECONDS + DEADLINE))
  while [ $SECONDS -lt $end ] && kill -0 "$gui_pid" 2>/dev/null; do
    if DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep -q "Frizzet Perform"; then
      mapped=0
      break
    fi
    sleep 0.2
  done
  local size
  size=$(DISPLAY=$display xwininfo -root -tree 2>/dev/null | sed -n 's/.*"Frizzet Perform".* \([0-9]*x[0-9]*\)+.*/\1/p' | head -1)
  report "jalv.gtk3 maps a window for Frizzet Perform under Xvfb (${size:-size unknown})" $mapped
  if [ $mapped -eq 0 ]; then
    # The window is mapped before GTK has drawn its controls: wait until the picture holds more
    # than the empty screen's one colour.
    local colours=1
    end=$((SECONDS + DEADLINE))
    while [ $SECONDS -lt $end ] && [ "$colours" -lt 3 ]; do
      DISPLAY=$display xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null >"$WORK/screen.pnm"
      colours=$(ppmhist -noheader "$WORK/screen.pnm" 2>/dev/null | wc -l)
      sleep 0.5
    done
    pnmtopng "$WORK/screen.pnm" >"$1" 2>/dev/null
    [ "$colours" -ge 3 ]
    report "the picture of its window is drawn ($colours colours, $1)" $?
  fi
  kill "$gui_pid" 2>/dev/null
  wait "$gui_pid" 2>/dev/null
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
}
if [ $# -eq 2 ]; then
  missing=""
  for tool in jalv.gtk3 Xvfb xwininfo xdpyinfo xwd xwdtopnm ppmhist pnmtopng; do
    command -v $tool >/dev/null || missing="$missing $tool"
  done
  if [ -z "$missing" ]; then
    screenshot "$2"
  else
    echo "# no screenshot, missing:$missing (Debian packages jalv, xvfb, x11-utils, x11-apps, netpbm)"
  fi
fi

if [ "$failed" -ne 0 ]; then
  for errors in "$WORK"/*.err; do
    echo "== jalv's errors ($(basename "$errors")):"
    cat "$errors"
  done
fi
echo "jalv: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
