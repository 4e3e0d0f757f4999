#!/usr/bin/env bash
# Makes the README's picture of a page of `ept view`: docs/view.png, the page `ept demo` writes (its
# waving flag) run into a scratch folder, one frame of it as headless chromium draws it.
# Usage: screenshot.sh [OUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
output=${1:-docs/view.png}
scripts/install-deps.sh
scripts/install-browser.sh
scripts/build.sh test >/dev/null
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
build/test/bin/ept demo "$folder/demo" >/dev/null
mkdir -p "$(dirname "$output")"
python3 tests/app/view/browser/chromium.py screenshot "$folder/demo/flag.html" "$output" --frame 30 --size 960x540
