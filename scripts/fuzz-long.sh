#!/usr/bin/env bash
# Long fuzzing runs that keep what they learn. Each target of fuzz/targets.txt runs for the given
# time (or number of executions) from its seeds and its own working corpus, which lives outside the
# repository and grows from run to run. Only with --merge-seeds is a minimised merge of the working
# corpus written back into the seed folder (inputs that add coverage to the seeds, nothing else).
#
#   bash scripts/fuzz-long.sh [--seconds S] [--runs N] [--jobs J] [--work DIR] [--merge-seeds] [TARGET...]
#
#   --seconds S     time per target (default 600)
#   --runs N        stop a target after N executions instead (per worker with --jobs)
#   --jobs J        parallel workers per target, libFuzzer's fork mode (default 1)
#   --work DIR      working corpora and logs (default: $XDG_CACHE_HOME/frizzet-fuzz, else
#                   ~/.cache/frizzet-fuzz)
#   --merge-seeds   afterwards, merge each working corpus into the target's seeds
#   TARGET...       some targets only (default: all)
#
# The fuzz build (clang, the fuzz preset) goes to BUILD_ROOT/fuzz (BUILD_ROOT defaults to build).
# At the end one line per target gives its executions and the edges covered.
set -euo pipefail

cd "$(dirname "$0")/.."
SOURCE_DIR=$(pwd)
BUILD_ROOT=${BUILD_ROOT:-build}
seconds=600
runs=""
jobs=1
work=${XDG_CACHE_HOME:-$HOME/.cache}/frizzet-fuzz
merge=0
chosen=()
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --merge-seeds) merge=1; shift ;;
    -h|--help) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz-long: unknown option $1" >&2; exit 2 ;;
    *) chosen+=("$1"); shift ;;
  esac
done
for number in "$seconds" "$jobs" ${runs:+"$runs"}; do
  [[ $number =~ ^[1-9][0-9]*$ ]] || { echo "fuzz-long: '$number' is not a whole number above 0" >&2; exit 2; }
done

targets=()
while read -r name seeds max_len; do
  [[ -z $name || $name == \#* ]] && continue
  if [ ${#chosen[@]} -eq 0 ] || [[ " ${chosen[*]} " == *" $name "* ]]; then
    targets+=("$name:$seeds:$max_len")
  fi
done <"$SOURCE_DIR/fuzz/targets.txt"
[ ${#targets[@]} -gt 0 ] || { echo "fuzz-long: no such target: ${chosen[*]}" >&2; exit 2; }

dir="$BUILD_ROOT/fuzz"
mkdir -p "$BUILD_ROOT" "$work"
cmake --preset fuzz -B "$dir" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
names=()
for entry in "${targets[@]}"; do names+=("${entry%%:*}"); done
cmake --build "$dir" -j"$(nproc)" --target "${names[@]}"
# The plug-in instances the targets make look for their library in an empty folder.
mkdir -p "$work/empty-library"

summary=()
for entry in "${targets[@]}"; do
  IFS=: read -r target seeds max_len <<<"$entry"
  fuzzer=$(find "$dir" -name "$target" -type f -perm -u+x | head -1)
  corpus="$work/$target/corpus"
  log="$work/$target/run.log"
  mkdir -p "$corpus"
  limits=(-max_len="$max_len" -print_final_stats=1 -artifact_prefix="$work/$target/")
  if [ -n "$runs" ]; then limits+=(-runs="$runs"); else limits+=(-max_total_time="$seconds"); fi
  [ "$jobs" -gt 1 ] && limits+=(-fork="$jobs")
  echo "== $target: ${runs:+$runs runs}${runs:-$seconds s} with $jobs worker(s); corpus $corpus, log $log"
  status=0
  FZ_SK_PATH="$work/empty-library" "$fuzzer" "${limits[@]}" "$corpus" "$SOURCE_DIR/$seeds" >"$log" 2>&1 \
    || status=$?
  # Executions from libFuzzer's last status line ("#EXECUTIONS ..."), in both modes.
  executions=$(grep -E '^#[0-9]+' "$log" | tail -1 | sed -E 's/^#([0-9]+).*/\1/' || true)
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log"
    # Edges covered by the seeds and the working corpus together, counted the same way in both modes.
  edges=$(FZ_SK_PATH="$work/empty-library" "$fuzzer" -runs=0 -max_len="$max_len" "$corpus" "$SOURCE_DIR/$seeds" 2>&1 \
    | sed -nE 's/.*INITED cov: ([0-9]+).*/\1/p' | tail -1 || true)
  summary+=("$(printf '%-24s FAILED (status %d): see %s' "$target" "$status" "$log")")
    continue
  fi
  if [ "$merge" -eq 1 ]; then
    FZ_SK_PATH="$work/empty-library" "$fuzzer" -merge=1 -max_len="$max_len" "$SOURCE_DIR/$seeds" "$corpus" \
      >"$work/$target/merge.log" 2>&1
    echo "== $target: $(grep -E 'MERGE-OUTER: [0-9]+ new files' "$work/$target/merge.log" | tail -1 || echo 'merged')"
  fi
  # Edges covered by the seeds and the working corpus together, counted the same way in both modes.
  edges=$(FZ_SK_PATH="$work/empty-library" "$fuzzer" -runs=0 -max_len="$max_len" "$corpus" "$SOURCE_DIR/$seeds" 2>&1 \
    | sed -nE 's/.*INITED cov: ([0-9]+).*/\1/p' | tail -1 || true)
  summary+=("$(printf '%-24s %12s executions %6s edges  corpus %s inputs' "$target" "${executions:-?}" \
    "${edges:-?}" "$(find "$corpus" -type f | wc -l)")")
done

echo
printf '%s\n' "${summary[@]}"
! printf '%s\n' "${summary[@]}" | grep -q FAILED
