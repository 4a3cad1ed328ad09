#!/usr/bin/env bash
# Builds everything (warnings as errors) and runs the whole test suite through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHM_WERROR=ON >/dev/null
cmake --build build-test -j"$jobs"
ctest --test-dir build-test --output-on-failure -j"$jobs"

# The web build: the wasm headless runner under Node prints the same dumps as the native one.
scripts/web.sh --test --native build-test/hundred-missions
