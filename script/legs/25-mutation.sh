#!/usr/bin/env bash
# Breaks the file layer's error handling one change at a time (a condition
# negated, a call or a flag reset dropped) in a copy of the tree under
# build/mutation, rebuilds only the core test program and checks that its
# tests fail each time. Any change the tests miss fails the leg, unless
# tools/mutate-fileio.py lists it as one no test can see, with the reason.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
cd "$KARBEN_ROOT"

ensure_packages g++ cmake ninja-build libgtest-dev python3 git

start=$SECONDS
status=0
python3 tools/mutate-fileio.py --jobs "$KARBEN_JOBS" || status=$?
echo "-- Mutation leg: $((SECONDS - start)) s on $KARBEN_JOBS jobs"
exit "$status"
