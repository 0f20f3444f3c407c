#!/usr/bin/env bash
# Builds the core and window tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in build/asan and runs whatever tests CTest finds.
# Only the test programs and what they link are built, at -O1.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
cd "$KARBEN_ROOT"

BUILD=$KARBEN_ROOT/build/asan
# GCC leaves float-cast-overflow out of "undefined"; TextToNumber turns
# doubles into Int32, so it is asked for by name.
CHECKS=address,undefined,float-cast-overflow
FLAGS="-fsanitize=$CHECKS -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS"

# The same environment for the build (CTest's test discovery runs the test
# programs) and for the tests. UBSan stops at the first fault.
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$KARBEN_ROOT/tests/sanitizer/lsan.supp:print_suppressions=0"

ensure_packages "${KARBEN_BASE_PACKAGES[@]}" || exit 1

start=$SECONDS
echo "-- Build ($BUILD)"
cmake -S "$KARBEN_ROOT" -B "$BUILD" -G Ninja \
    -DCMAKE_CXX_COMPILER=g++ \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="$FLAGS" \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DKARBEN_BUILD_BENCH=OFF >/dev/null || exit 1
# tests/all: every target under tests/ and what it links, not the program or tools.
cmake --build "$BUILD" --parallel "$(nproc)" --target tests/all || exit 1
built=$SECONDS

echo "-- Tests under ASan and UBSan"
ctest --test-dir "$BUILD" --output-on-failure --no-tests=error --parallel "$(nproc)" || exit 1
echo "-- Sanitizer leg: build $((built - start)) s, tests $((SECONDS - built)) s"
