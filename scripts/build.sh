#!/usr/bin/env bash
# Configures and builds into build/<name>. Usage: build.sh <name> [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
name=$1; shift
cmake -S . -B "build/$name" -G Ninja "$@" >/dev/null
cmake --build "build/$name" --parallel "${EPT_JOBS:-$(nproc)}"
