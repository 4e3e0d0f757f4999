#!/usr/bin/env bash
# The main job: install what is missing, build, and run ept demo: OBJ frames to point files, a
# saved scene with a track, played-back frames and a view page, in a fresh temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh release -DEPT_TESTS=OFF -DEPT_PYTHON=ON
build/release/bin/ept plugins
build/release/bin/ept demo
