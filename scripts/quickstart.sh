#!/usr/bin/env bash
# The main job: install what is missing, build, and run ept.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh release -DEPT_TESTS=OFF
build/release/bin/ept plugins
