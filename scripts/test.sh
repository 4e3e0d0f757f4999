#!/usr/bin/env bash
# The whole test suite, in the normal build and in an AddressSanitizer + UndefinedBehaviorSanitizer
# build, then a short pass of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/install-browser.sh  # for the browser test of `ept view`'s pages, which the normal build runs
scripts/install-blender.sh  # for the headless tests of the Blender add-on, in the normal build too
jobs=${EPT_JOBS:-$(nproc)}

# The benchmarks are compiled here, not run, so they cannot rot between the changes that measure with them.
scripts/build.sh test -DEPT_BENCHMARKS=ON
# The code style and the naming rule, over the compile commands of that build.
scripts/lint.sh test
ctest --test-dir build/test --output-on-failure --parallel "$jobs"

# The 100,000-file test measures time against writing the files, which the sanitizers would only slow.
scripts/build.sh sanitize -DEPT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/sanitize --output-on-failure --parallel "$jobs" --label-exclude slow

# A short fuzz pass of every target, the same work on any machine.
scripts/fuzz.sh --ci
