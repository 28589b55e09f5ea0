#!/usr/bin/env bash
# The LV2 bundle in jalv (Debian's console host) on a JACK server of its own: jackd on the dummy
# driver under a server name no one else uses, started and stopped here. Frizzet loads in Host
# mode; with jack_transport rolling and no timebase master (so jalv sends frames and speed, no
# beat) the Step output moves, and Active falls back to 0 when the transport stops. jalv runs in
# real time, so every check waits for its outcome with a generous deadline and reads the outputs
# through jalv's "monitors" command. Every check prints "ok - ..." or "not ok - ...", and the last
# line is "jalv: N passed, M failed", or "jalv: skipped (...)" where jalv or JACK is missing.
#
#   bash tests/jalv/run.sh PATH/TO/Frizzet.lv2
#
# The bundle must be built without sanitizers (jalv cannot load such a build).
set -uo pipefail

URI=urn:mossglade:frizzet
DEADLINE=60  # seconds for each outcome; a loaded machine takes far less

if [ $# -ne 1 ] || [ ! -f "$1/manifest.ttl" ]; then
  echo "usage: bash tests/jalv/run.sh PATH/TO/Frizzet.lv2" >&2
  exit 2
fi
for tool in jalv jackd jack_wait jack_transport stdbuf; do
  if ! command -v $tool >/dev/null; then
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
mkfifo "$WORK/commands"
stdbuf -oL jalv -c trigger=0 -n frizzet "$URI" <"$WORK/commands" >"$WORK/jalv.out" 2>"$WORK/jalv.err" &
jalv_pid=$!
exec 3>"$WORK/commands"

# The value of an output port as the next "monitors" answer shows it, or "" if none came.
monitor() {  # monitor SYMBOL
  local lines
  lines=$(wc -l <"$WORK/jalv.out")
  echo monitors >&3 || return
  local tries
  for ((tries = 0; tries < 50; tries++)); do
    local value
    value=$(tail -n +"$((lines + 1))" "$WORK/jalv.out" | sed -n "s/^\(> \)*$1 = \([-0-9.]*\)\$/\2/p" | tail -1)
    if [ -n "$value" ]; then
      echo "$value"
      return
    fi
    sleep 0.1
  done
}

# Waits until the output port's value passes the test (an awk condition on v); 0 if it did.
wait_for() {  # wait_for SYMBOL CONDITION
  local end=$((SECONDS + DEADLINE)) value
  while [ $SECONDS -lt $end ]; do
    kill -0 "$jalv_pid" 2>/dev/null || return 1
    value=$(monitor "$1")
    if [ -n "$value" ] && awk -v v="$value" "BEGIN { exit !($2) }"; then return 0; fi
  done
  return 1
}

wait_for step "v == 1"
report "jalv loads $URI with Step at 1" $?
transport stop
wait_for active "v == 0"
report "Host mode stands while the transport is stopped" $?

transport play
wait_for step "v > 1"
report "Host mode plays on a rolling transport without a timebase master: Step moves" $?
wait_for active "v == 1"
report "Active is 1 while the transport rolls" $?

transport stop
wait_for active "v == 0"
report "Active returns to 0 when the transport stops" $?

exec 3>&-
end=$((SECONDS + DEADLINE))
while kill -0 "$jalv_pid" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.1; done
wait "$jalv_pid" 2>/dev/null
status=$?
jalv_pid=""
report "jalv exits at the end of its commands (status $status)" "$status"

if [ "$failed" -ne 0 ]; then
  echo "== jalv's errors:"
  cat "$WORK/jalv.err"
fi
echo "jalv: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
