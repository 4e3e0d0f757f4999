#!/usr/bin/env bash
# The code style and the naming rule over our own C and C++ files: clang-format (check only) with
# .clang-format, and clang-tidy with .clang-tidy against the compile commands of build/<name>.
# Usage: lint.sh [build name, default test]   (the build must exist, configured by scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/${1:-test}

mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c' ':!:fuzz/corpus/*' ':!:fuzz/regressions/*')
clang-format --dry-run --Werror "${files[@]}"

# clang-tidy reads the C++ sources the build compiles; headers are checked through them. The one C
# file is the ABI header's own check, compiled as strict C by the build.
[ -f "$build/compile_commands.json" ] || cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
mapfile -t sources < <(printf '%s\n' "${files[@]}" | grep -E '\.cpp$')
printf '%s\n' "${sources[@]}" |
    xargs -P "${EPT_JOBS:-$(nproc)}" -n 8 clang-tidy -p "$build" --quiet --warnings-as-errors='*' 2>/dev/null
