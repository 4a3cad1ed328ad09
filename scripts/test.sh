#!/usr/bin/env bash
# Builds everything (warnings as errors) and runs the whole test suite through CTest, then the checks
# that keep running beside it: a 20 s fuzz run of each target of tests/fuzz/ (when clang and its libFuzzer
# are installed; scripts/fuzz.sh) and a 20-kill SIGKILL soak of the store (scripts/soak.sh).
#   scripts/test.sh             the suite, the fuzz smoke run and the short soak (what CI runs)
#   scripts/test.sh --sanitize  the suite built with AddressSanitizer and UndefinedBehaviorSanitizer in
#                               build-sanitize (clang): every test that needs no window, then the window
#                               tests with the suppressions of tests/sanitizers/ and no leak check
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-}
if [ -n "$mode" ] && [ "$mode" != --sanitize ]; then
  echo "usage: scripts/test.sh [--sanitize]" >&2
  exit 2
fi
scripts/setup.sh ${mode:+--clang}
jobs=$(nproc)
window_tests='^(Desktop|ArenaWindow)'

if [ "$mode" = --sanitize ]; then
  # clang: GCC 12's instrumentation reports a null `this` on calls through pointers to member functions
  # that have none, and warns of uninitialised reads inside the standard library's std::regex.
  cmake -S . -B build-sanitize -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHM_WERROR=ON \
    -DHM_SANITIZE=ON -DHM_BUILD_BENCH=OFF >/dev/null
  cmake --build build-sanitize -j"$jobs"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
  status=0
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -E "$window_tests" || status=1
  # The window tests: undefined behaviour in Debian's ImGui back-end is suppressed (tests/sanitizers/
  # ubsan.supp), and leaks are not checked: the system's D-Bus library and Mesa's llvmpipe driver keep a
  # few small blocks to the end, and the driver's frames (code it loads at run time) show as
  # "<unknown module>", which no suppression can name. The headless tests above check the game for leaks.
  UBSAN_OPTIONS="$UBSAN_OPTIONS:suppressions=$PWD/tests/sanitizers/ubsan.supp" ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" \
    ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -R "$window_tests" || status=1
  exit $status
fi

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHM_WERROR=ON >/dev/null
cmake --build build-test -j"$jobs"
ctest --test-dir build-test --output-on-failure -j"$jobs"

if command -v clang++ >/dev/null && [ -f "$(clang++ -print-runtime-dir)/libclang_rt.fuzzer-$(uname -m).a" ]; then
  scripts/fuzz.sh 20
else
  echo "test: clang++ with libFuzzer is not installed: the fuzz smoke run is skipped (scripts/setup.sh --clang installs it)"
fi
HM_BINARY=build-test/hundred-missions scripts/soak.sh 20

# The web build: the wasm headless runner under Node prints the same dumps as the native one.
scripts/web.sh --test --native build-test/hundred-missions
