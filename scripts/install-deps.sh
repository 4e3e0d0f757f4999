#!/usr/bin/env bash
# Installs what the build needs when any of it is missing: Debian packages by name, Node.js and npm
# where the npm command is missing, and the npm packages pinned in web/package-lock.json (three.js,
# which the build embeds into ept for the pages of `ept view`, and the Khronos glTF validator, which
# the tests of `ept play --format gltf` run). Debian's Python 3 with pybind11, numpy
# and pytest is for the Python module ept and its tests.
# Usage: install-deps.sh [fuzz]   (fuzz: also clang and its libFuzzer runtime, for scripts/fuzz.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libtinyobjloader-dev libcli11-dev zlib1g-dev nlohmann-json3-dev
          libmeshoptimizer-dev pybind11-dev python3-dev python3-numpy python3-pytest clang-format
          clang-tidy)
[ "${1:-}" = fuzz ] && packages+=(clang libclang-rt-14-dev)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
# Some machines bring npm with their own Node.js, outside Debian's packages: the command is what counts.
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

# npm ci only when an installed package is not the pinned one (three, which the build embeds; the glTF
# validator, which the tests run), so a build needs no network once done.
versions='const lock = require("./web/package-lock.json").packages;
    const wanted = ["three", "gltf-validator"];
    const installed = name => { try { return require(`./web/node_modules/${name}/package.json`).version } catch { return "" } };
    console.log(wanted.filter(name => installed(name) !== lock[`node_modules/${name}`].version)
                      .map(name => `${name} ${lock[`node_modules/${name}`].version}`).join(", "))'
outdated=$(node -e "$versions")
if [ -n "$outdated" ]; then
    echo "installing npm packages of web/: $outdated"
    npm ci --prefix web --no-audit --no-fund --loglevel=error
fi
