#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz/ with clang's libFuzzer, AddressSanitizer and UndefinedBehavior-
# Sanitizer (into build-fuzz, no window front-end) and runs them all at once for SECONDS each (default 60).
# Each runs on its own working corpus (build-fuzz/corpus/NAME, kept between runs) seeded from
# tests/fuzz/corpus/NAME, with tests/fuzz/NAME.dict when there is one. A finding fails the run; the input
# that caused it is saved as build-fuzz/findings/NAME-crash-... (replay: build-fuzz/fuzz_NAME FILE).
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh [SECONDS]  (a whole number of seconds per target, default 60)" >&2
  exit 2
fi
scripts/setup.sh --clang
runtime_dir=$(clang++ -print-runtime-dir)
if [ ! -f "$runtime_dir/libclang_rt.fuzzer-$(uname -m).a" ]; then
  echo "fuzz: clang's libFuzzer is missing from $runtime_dir" >&2
  exit 1
fi

build=build-fuzz
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHM_WERROR=ON \
  -DHM_FUZZ=ON -DHM_BUILD_DESKTOP=OFF -DHM_BUILD_TESTS=OFF -DHM_BUILD_BENCH=OFF >/dev/null
targets=()
for src in tests/fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
cmake --build "$build" -j6 --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/findings" "$build/logs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
pids=()
for name in "${targets[@]}"; do
  mkdir -p "$build/corpus/$name"
  seeds=("tests/fuzz/corpus/$name")
  [ "$name" = runner_script ] && seeds+=(tests/scripts)  # the sample scripts are good seeds as well
  dict=()
  [ -f "tests/fuzz/$name.dict" ] && dict=("-dict=tests/fuzz/$name.dict")
  "$build/fuzz_$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$name-" "${dict[@]}" "$build/corpus/$name" "${seeds[@]}" \
    >"$build/logs/$name.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  name=${targets[$i]}
  log="$build/logs/$name.log"
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    corpus=$(find "$build/corpus/$name" -type f | wc -l)
    echo "fuzz: $name: ${runs:-?} runs in ${seconds} s (${rate:-?}/s), corpus $corpus, nothing found"
  else
    failed=1
    echo "fuzz: $name: FOUND A FAULT (log: $log; input: $build/findings/$name-*)"
    grep -E "ERROR|SUMMARY|runtime error|Test unit written" "$log" | head -20 || tail -40 "$log"
  fi
done
exit $failed
