#!/usr/bin/env bash
# Records the golden dumps and transform traces of tests/golden/expected/ from the build as it stands.
# Run it only when a change is meant to alter play (a new arena, new rules, a new script); a change that
# should not (a faster collision world, fewer allocations) must pass the golden test unchanged instead.
# Usage: scripts/record-goldens.sh [BUILD_FOLDER]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" -j"$(( $(nproc) < 6 ? $(nproc) : 6 ))" --target hundred-missions test_golden
HM_RECORD_GOLDENS=1 "$build/test_golden"
git status --short tests/golden/expected
