#!/usr/bin/env bash
# Installs what the build needs on Debian 12, builds the native (AddressSanitizer and
# UndefinedBehaviorSanitizer), ThreadSanitizer, aarch64 and armhf configurations, runs every test
# in each (the ARM ones under qemu-user), makes the Debian packages for amd64, arm64 and armhf and
# checks them, runs the LV2 edition in Debian's lilv-utils and in jalv on a JACK server on the
# dummy driver, runs both editions in Ardour 7 (from the Release build the packages are made of)
# and runs each fuzz target (the state chunk reader, the bank file reader, parameter texts, event
# lists and sequences of host operations) for 20 seconds each.
#
#   bash scripts/test-all.sh
#
# Environment: BUILD_ROOT (default: build) holds one folder per configuration; JOBS (default: the
# number of processors) sets the build and test parallelism; FUZZ_SECONDS (default 20) is the
# time given to each fuzz target.
set -euo pipefail

cd "$(dirname "$0")/.."
SOURCE_DIR=$(pwd)
BUILD_ROOT=${BUILD_ROOT:-build}
JOBS=${JOBS:-$(nproc)}
FUZZ_SECONDS=${FUZZ_SECONDS:-20}
PRESETS=(native-debug native-tsan aarch64 armhf)
PACKAGES=(cmake ninja-build g++ g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user
          googletest libgtest-dev libbenchmark-dev clang libclang-rt-14-dev clang-format
          lsp-plugins-vst dpf-plugins-vst binutils locales
          libsndfile1-dev libcli11-dev nlohmann-json3-dev libcairo2-dev pkg-config
          dpkg-dev file lv2-dev sordi lilv-utils liblilv-dev libserd-dev swh-lv2)
# The packages are made from these builds (native-release is built for them alone), each with the
# Debian architecture of its target.
PACKAGE_BUILDS=(native-release:amd64 aarch64:arm64 armhf:armhf)
started=$(date +%s)
timings=()
note_time() {  # note_time LABEL SINCE
  timings+=("$(printf '%-28s %5d s' "$1" $(( $(date +%s) - $2 )))")
}

passed_total=0
failed_total=0
failed_presets=()

# The cross builds build frizzet-host against the target's own libraries, unpacked (never
# installed); prints the configure option that names them for a preset that needs them.
tool_libraries_option() {  # tool_libraries_option PRESET
  local arch folder
  case $1 in
    aarch64) arch=arm64 ;;
    armhf) arch=armhf ;;
    *) return 0 ;;
  esac
  folder="$BUILD_ROOT/target-tool-libraries/$arch"
  bash "$SOURCE_DIR/scripts/unpack-target-tool-libraries.sh" "$arch" "$folder" >&2 || return 1
  echo "-DFRIZZET_TARGET_LIBRARIES=$(cd "$folder" && pwd)"
}

# Builds and tests one configuration; test failures are counted, build failures stop the run.
build_and_test() {
  local preset=$1 dir="$BUILD_ROOT/$1" since option options=()
  since=$(date +%s)
  option=$(tool_libraries_option "$preset") || { echo "== $preset: the target's libraries could not be unpacked"; exit 1; }
  [ -z "$option" ] || options+=("$option")
  echo "== $preset: configure and build in $dir"
  cmake --preset "$preset" -B "$dir" -DFRIZZET_WARNINGS_AS_ERRORS=ON "${options[@]}" >"$dir.configure.log" 2>&1 \
    || { cat "$dir.configure.log"; echo "== $preset: configure failed"; exit 1; }
  cmake --build "$dir" -j"$JOBS"
  note_time "$preset build" "$since"

  since=$(date +%s)
  echo "== $preset: tests"
  local runner=() selection=()
  # ThreadSanitizer needs the classic address-space layout; without randomisation it always has it.
  # Its build runs the tests labelled as running more than one thread.
  if [ "$preset" = native-tsan ]; then
    selection=(-L threads)
    if setarch "$(uname -m)" -R true 2>/dev/null; then runner=(setarch "$(uname -m)" -R); fi
  fi
  local log="$dir.ctest.log" status=0
  "${runner[@]}" ctest --test-dir "$dir" --output-on-failure -j"$JOBS" "${selection[@]}" 2>&1 | tee "$log" || status=1
  note_time "$preset tests" "$since"

  local summary total failed
  summary=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1 || true)
  if [ -z "$summary" ]; then
    echo "== $preset: ctest gave no summary"
    failed_total=$((failed_total + 1))
    failed_presets+=("$preset")
    return
  fi
  failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$summary")
  total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$summary")
  passed_total=$((passed_total + total - failed))
  failed_total=$((failed_total + failed))
  if [ "$status" -ne 0 ] || [ "$failed" -ne 0 ]; then failed_presets+=("$preset"); fi
}

# The fuzz configuration is built with clang. Each target runs for a bounded time, starting from
# its seeds; new inputs go to a corpus of the build's own, so the seeds in the repository stay as
# they are. The plug-in instances the targets make look for their library in an empty folder.
fuzz_all() {
  local dir="$BUILD_ROOT/fuzz" since
  since=$(date +%s)
  echo "== fuzz: configure in $dir"
  cmake --preset fuzz -B "$dir" -DFRIZZET_WARNINGS_AS_ERRORS=ON >"$dir.configure.log" 2>&1 \
    || { cat "$dir.configure.log"; echo "== fuzz: configure failed"; exit 1; }
  # Each fuzz target with the folder of its seed inputs and its longest input.
  local targets=() name seeds max_len
  while read -r name seeds max_len; do
    [[ -z $name || $name == \#* ]] || targets+=("$name:$seeds:$max_len")
  done <"$SOURCE_DIR/fuzz/targets.txt"
  local names=()
  for entry in "${targets[@]}"; do names+=("${entry%%:*}"); done
  cmake --build "$dir" -j"$JOBS" --target "${names[@]}"
  mkdir -p "$dir/empty-library"
  # Each fuzzer runs on one processor, so JOBS of them run side by side.
  local running=0
  for entry in "${targets[@]}"; do
    local target seeds max_len
    IFS=: read -r target seeds max_len <<<"$entry"
    seeds="$SOURCE_DIR/$seeds"
    local fuzzer corpus="$dir/$target-corpus" log="$dir/$target.log"
    fuzzer=$(find "$dir" -name "$target" -type f -perm -u+x | head -1)
    mkdir -p "$corpus"
    echo "== fuzz: $FUZZ_SECONDS s of $target (log: $log)"
    (FZ_SK_PATH="$dir/empty-library" "$fuzzer" -max_total_time="$FUZZ_SECONDS" -max_len="$max_len" -print_final_stats=1 \
       -artifact_prefix="$dir/$target-" "$corpus" "$seeds" >"$log" 2>&1; echo $? >"$dir/$target.status") &
    running=$((running + 1))
    if [ "$running" -ge "$JOBS" ]; then
      wait -n
      running=$((running - 1))
    fi
  done
  wait
  for entry in "${targets[@]}"; do
    local target=${entry%%:*} log="$dir/${entry%%:*}.log"
    if [ "$(cat "$dir/$target.status" 2>/dev/null)" = 0 ]; then
      echo "== fuzz: $target: $(grep -E '^stat::number_of_executed_units' "$log" || tail -n 1 "$log")"
      passed_total=$((passed_total + 1))
    else
      tail -n 60 "$log"
      echo "== fuzz: $target failed; the input that failed is in $dir/"
      failed_total=$((failed_total + 1))
      failed_presets+=("fuzz $target")
    fi
  done
  note_time "fuzz" "$since"
}

# Frizzet in Ardour 7 from Debian's packages: its VST 2 and VST 3 scanners and two headless
# sessions with each edition (tests/ardour/run.sh). Ardour cannot load a sanitized build, so it gets the Release
# plug-ins that the packages are made of. Where Ardour cannot be installed the run says so and is
# skipped; in CI it fails.
ardour_stage() {
  local dir="$BUILD_ROOT/native-release" log="$BUILD_ROOT/ardour.log" since summary status=0
  since=$(date +%s)
  echo "== ardour: install Ardour 7, run the Release plug-in of $dir"
  bash "$SOURCE_DIR/scripts/install-packages.sh" ardour || echo "== ardour: the package ardour could not be installed"
  cmake --build "$dir" -j"$JOBS" --target Frizzet frizzet_lv2_bundle FrizzetVst3
  bash "$SOURCE_DIR/tests/ardour/run.sh" "$dir/Frizzet.so" "$BUILD_ROOT/ardour-work" "$dir/lv2/Frizzet.lv2" \
    "$dir/vst3/Frizzet.vst3" 2>&1 \
    | tee "$log" || status=1
  note_time "ardour" "$since"

  summary=$(grep -E '^ardour: ' "$log" | tail -1 || true)
  if [[ $summary == "ardour: skipped"* ]]; then return; fi
  if [ "$status" -eq 0 ] && [[ $summary == *" 0 failed" ]]; then
    passed_total=$((passed_total + 1))
  else
    failed_total=$((failed_total + 1))
    failed_presets+=("ardour")
  fi
}

# Builds the plug-in and frizzet-host natively without sanitizers, packs the package of each
# build, and checks them all; the checks count as tests.
package_all() {
  local dir="$BUILD_ROOT/native-release" out="$BUILD_ROOT/packages" since
  since=$(date +%s)
  echo "== packages: native-release build in $dir"
  cmake --preset native-release -B "$dir" -DFRIZZET_WARNINGS_AS_ERRORS=ON -DFRIZZET_BUILD_TESTS=OFF -DFRIZZET_BUILD_BENCHMARKS=OFF \
    >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; echo "== packages: configure failed"; exit 1; }
  cmake --build "$dir" -j"$JOBS" --target Frizzet frizzet_lv2_bundle FrizzetVst3 frizzet-host
  rm -rf "$out"
  mkdir -p "$out"
  local entry build arch runtime
  for entry in "${PACKAGE_BUILDS[@]}"; do
    build=${entry%%:*}
    arch=${entry#*:}
    # The cross builds' dependencies are read from the target's own runtime packages, unpacked.
    runtime="$BUILD_ROOT/target-runtime/$arch"
    if [ "$arch" != "$(dpkg --print-architecture)" ]; then
      bash "$SOURCE_DIR/scripts/unpack-target-runtime.sh" "$arch" "$runtime"
      runtime=$(cd "$runtime" && pwd)
    fi
    echo "== packages: cpack in $BUILD_ROOT/$build"
    (cd "$BUILD_ROOT/$build" && rm -rf packages && FRIZZET_TARGET_RUNTIME=$runtime cpack >cpack.log 2>&1) \
      || { cat "$BUILD_ROOT/$build/cpack.log"; echo "== packages: cpack failed in $build"; exit 1; }
    cp "$BUILD_ROOT/$build"/packages/*.deb "$out/"
  done
  local log="$out/check.log"
  bash "$SOURCE_DIR/tests/package/check-packages.sh" "$out"/*.deb 2>&1 | tee "$log" || true
  count_checks packages package-check "$log"
  note_time "packages" "$since"
}

# Adds the counts of a log's last line "PREFIX: N passed, M failed" to the totals (a missing line
# counts as one failure).
count_checks() {  # count_checks STAGE PREFIX LOG
  local summary failed
  summary=$(grep -E "^$2: [0-9]+ passed, [0-9]+ failed\$" "$3" | tail -1 || true)
  if [ -z "$summary" ]; then
    failed_total=$((failed_total + 1))
    failed_presets+=("$1")
    return
  fi
  passed_total=$((passed_total + $(sed -E 's/.*: ([0-9]+) passed.*/\1/' <<<"$summary")))
  failed=$(sed -E 's/.* ([0-9]+) failed$/\1/' <<<"$summary")
  failed_total=$((failed_total + failed))
  [ "$failed" -eq 0 ] || failed_presets+=("$1")
}

# The LV2 bundle of the Release build in Debian's lilv-utils (tests/lv2-tools/run.sh); the checks
# count as tests.
lv2_tools_stage() {
  local dir="$BUILD_ROOT/native-release" log="$BUILD_ROOT/lv2-tools.log" since
  since=$(date +%s)
  echo "== lv2-tools: lv2ls, lv2info, lv2apply and lv2bench on the bundle of $dir"
  bash "$SOURCE_DIR/tests/lv2-tools/run.sh" "$dir/lv2/Frizzet.lv2" "$dir/tools/frizzet-host" "$dir/Frizzet.so" 2>&1 \
    | tee "$log" || true
  count_checks lv2-tools lv2-tools "$log"
  note_time "lv2-tools" "$since"
}

# The LV2 bundle of the Release build in jalv on a JACK server on the dummy driver
# (tests/jalv/run.sh), both plug-ins, and a picture of Frizzet Perform in jalv.gtk3 under Xvfb;
# the checks count as tests. Where jalv or jackd2 cannot be installed the run says so and is
# skipped; in CI it fails.
jalv_stage() {
  local dir="$BUILD_ROOT/native-release" log="$BUILD_ROOT/jalv.log" since summary
  since=$(date +%s)
  echo "== jalv: install jalv and jackd2, run the bundle of $dir"
  bash "$SOURCE_DIR/scripts/install-packages.sh" jalv jackd2 xvfb x11-utils x11-apps netpbm ||
    echo "== jalv: the packages jalv, jackd2, xvfb, x11-utils, x11-apps and netpbm could not be installed"
  bash "$SOURCE_DIR/tests/jalv/run.sh" "$dir/lv2/Frizzet.lv2" "$BUILD_ROOT/jalv-perform.png" 2>&1 | tee "$log" || true
  note_time "jalv" "$since"
  summary=$(grep -E '^jalv: ' "$log" | tail -1 || true)
  if [[ $summary == "jalv: skipped"* ]]; then return; fi
  count_checks jalv jalv "$log"
}

# The tests of number reading run under a locale with a decimal comma; it is generated here.
make_test_locale() {
  if locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then return; fi
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  echo "== generating the de_DE.UTF-8 locale"
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "== could not generate de_DE.UTF-8"
}

bash "$SOURCE_DIR/scripts/install-packages.sh" "${PACKAGES[@]}"
make_test_locale
note_time "package check" "$started"
mkdir -p "$BUILD_ROOT"
for preset in "${PRESETS[@]}"; do
  build_and_test "$preset"
done
package_all
lv2_tools_stage
jalv_stage
ardour_stage
fuzz_all

echo
echo "== durations (JOBS=$JOBS)"
printf '%s\n' "${timings[@]}"
printf '%-28s %5d s\n' "total" $(( $(date +%s) - started ))
if [ ${#failed_presets[@]} -ne 0 ]; then
  echo "== failures in: ${failed_presets[*]}"
fi
echo "test-all: $passed_total passed, $failed_total failed"
[ "$failed_total" -eq 0 ]
