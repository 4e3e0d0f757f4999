#!/usr/bin/env bash
# Installs Debian's Blender for the headless tests of the Blender add-on (blender/), and Xvfb for
# the test that draws its panel in Blender's window, unless they are already on PATH. Only the
# tests need them: the build packs the add-on without them.
set -euo pipefail

missing=()
command -v blender >/dev/null 2>&1 || missing+=(blender)
command -v xvfb-run >/dev/null 2>&1 || missing+=(xvfb xauth)
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
