#!/usr/bin/env bash
# Installs Debian's Blender for the headless tests of the Blender add-on (blender/), unless a
# blender is already on PATH. Only the tests need it: the build packs the add-on without it.
set -euo pipefail

command -v blender >/dev/null 2>&1 && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing: blender"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq blender
