#!/usr/bin/env bash
# Installs what is missing, builds, and makes a Debian package with CPack:
# build/corvana_<version>_<arch>.deb (or in $CORVANA_BUILD_DIR). Install it with
#   sudo apt-get install ./build/corvana_<version>_<arch>.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build=${CORVANA_BUILD_DIR:-$root/build}
cd "$build"
cpack -G DEB
ls "$build"/corvana_*.deb
