#!/usr/bin/env bash
# How fast a page of `ept view` plays a large cache in headless chromium, by the page's own clock
# (requestAnimationFrame), with software rendering: a made-up animation of about 100,000 points over
# 48 frames at 24 frames per second. Usage: view-playback.sh [POINTS] [FRAMES]
set -euo pipefail
cd "$(dirname "$0")/.."
points=${1:-100000}
frames=${2:-48}
scripts/install-deps.sh
scripts/install-browser.sh
scripts/build.sh test >/dev/null
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
build/test/bin/view_page_sample "$folder/cache.html" --points "$points" --frames "$frames" --rate 24 >/dev/null
echo "page: $(stat -c %s "$folder/cache.html") bytes for $points points over $frames frames"
python3 tests/app/view/browser/chromium.py measure "$folder/cache.html"
