#!/usr/bin/env bash
# SIGKILL soak of the preference store (scripts/soak.py): plays the game headless, kills it N times at
# random moments and checks that every change older than 0.5 s survived and no store file was moved
# aside. Prints its figures; exits non-zero on any loss. Uses build-test/hundred-missions (built when
# missing), or the program in HM_BINARY.
#   scripts/soak.sh N [--no-idle] [--seed S] [--keep]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: scripts/soak.sh N [--no-idle] [--seed S] [--keep]" >&2
  exit 2
fi
binary=${HM_BINARY:-build-test/hundred-missions}
if [ -z "${HM_BINARY:-}" ] && [ ! -x "$binary" ]; then
  cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHM_WERROR=ON >/dev/null
  cmake --build build-test -j6 --target hundred-missions
fi
exec python3 scripts/soak.py --binary "$binary" "$@"
