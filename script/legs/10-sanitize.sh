#!/usr/bin/env bash
# Builds the core and window tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (preset asan, build/asan) and runs whatever tests
# CTest finds. Only the test programs and what they link are built, at -O1;
# the sanitizer options are the preset's environment, for the build (CTest's
# test discovery runs the test programs) and for the tests.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
cd "$KARBEN_ROOT"

ensure_packages "${KARBEN_BASE_PACKAGES[@]}" "${KARBEN_TEST_PACKAGES[@]}"

start=$SECONDS
echo "-- Build (build/asan)"
build_preset asan
built=$SECONDS

echo "-- Tests under ASan and UBSan"
ctest --preset asan --parallel "$KARBEN_JOBS"
echo "-- Sanitizer leg: build $((built - start)) s, tests $((SECONDS - built)) s"
