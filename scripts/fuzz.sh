#!/usr/bin/env bash
# Runs the libFuzzer targets of fuzz/targets.txt, built with clang in build/fuzz.
#   fuzz.sh TARGET SECONDS [libFuzzer options...]  one target for that long; new inputs are kept in
#                                                  build/fuzz/corpus/TARGET, findings in
#                                                  build/fuzz/findings/TARGET
#   fuzz.sh --ci                                   every target for the runs fuzz/targets.txt gives
#                                                  it, with seed 1, from its seeds and regressions
#   fuzz.sh --list                                 the target names
set -euo pipefail
cd "$(dirname "$0")/.."

targets() { grep -E '^[a-z]' fuzz/targets.txt; }

if [ "${1:-}" = --list ]; then
    targets | cut -d' ' -f1
    exit 0
fi
if [ $# -lt 1 ] || { [ "$1" != --ci ] && [ $# -lt 2 ]; }; then
    echo "usage: $0 TARGET SECONDS [libFuzzer options...] | --ci | --list" >&2
    exit 2
fi

scripts/install-deps.sh fuzz
names=$(targets | cut -d' ' -f1)
if [ "$1" != --ci ] && ! grep -qx "$1" <<<"$names"; then
    echo "fuzz.sh: $1: no such target (fuzz.sh --list names them)" >&2
    exit 2
fi
# The module file and the command line are not fuzzed; only the fuzz programs are built.
cmake -S . -B build/fuzz -G Ninja -DEPT_FUZZ=ON -DEPT_TESTS=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/fuzz --parallel "${EPT_JOBS:-$(nproc)}" --target $(sed 's/^/fuzz_/' <<<"$names")

# Leaks show as the targets' own check; libFuzzer's leak detection would flag the host's caches.
options=(-max_len=4096 -timeout=10 -rss_limit_mb=2048 -detect_leaks=0 -print_final_stats=1)
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Every input becomes a file; in memory that costs a third of the time it costs on disk.
[ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm

run() {  # run NAME WORK_CORPUS FINDINGS OPTIONS...
    local name=$1 work=$2 findings=$3
    shift 3
    mkdir -p "$work" "$findings"
    "build/fuzz/bin/fuzz_$name" "${options[@]}" -artifact_prefix="$findings/" "$@" \
        "$work" "fuzz/corpus/$name" $( [ -d "fuzz/regressions/$name" ] && echo "fuzz/regressions/$name" )
}

if [ "$1" = --ci ]; then
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    status=0
    while read -r name runs; do
        echo "== fuzz $name: $runs runs, seed 1"
        if ! run "$name" "$scratch/$name" "build/fuzz/findings/$name" -runs="$runs" -seed=1 \
                >"$scratch/$name.log" 2>&1; then
            tail -n 60 "$scratch/$name.log" >&2
            echo "fuzz.sh: $name: found something (the input is above and in build/fuzz/findings/$name)" >&2
            status=1
        else
            grep -E '^(Done|stat::number_of_executed_units)' "$scratch/$name.log" || true
        fi
    done < <(targets)
    exit $status
fi

name=$1 seconds=$2
shift 2
run "$name" "build/fuzz/corpus/$name" "build/fuzz/findings/$name" -max_total_time="$seconds" "$@"
