#!/usr/bin/env bash
# Installs Debian's chromium for the browser tests of `ept view`'s pages, unless a chromium is
# already there: EPT_CHROMIUM, or chromium / chromium-browser on PATH. Only the tests need it.
set -euo pipefail

[ -n "${EPT_CHROMIUM:-}" ] && [ -x "$EPT_CHROMIUM" ] && exit 0
command -v chromium >/dev/null 2>&1 && exit 0
command -v chromium-browser >/dev/null 2>&1 && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing: chromium"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq chromium
