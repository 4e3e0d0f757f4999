#!/usr/bin/env bash
# Makes the README's picture of a page of `ept view`: docs/view.png, a made-up animation (a torus
# whose tube swells in a wave that runs round it) written by the host's page writer, one frame of
# it as headless chromium draws it. Usage: screenshot.sh [OUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
output=${1:-docs/view.png}
scripts/install-deps.sh
scripts/install-browser.sh
scripts/build.sh test >/dev/null
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
build/test/bin/view_page_sample "$folder/torus.html" --points 2400 --frames 48 --rate 24 >/dev/null
mkdir -p "$(dirname "$output")"
python3 tests/browser/chromium.py screenshot "$folder/torus.html" "$output" --frame 22 --size 960x540
