#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless under Xvfb with Mesa's
# software OpenGL. Extra arguments go to ctest (for example -L headless or -R tst_geometry).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build=${CORVANA_BUILD_DIR:-$root/build}
export LIBGL_ALWAYS_SOFTWARE=1
export QT_QPA_PLATFORM=xcb
# Tests that fail save what they grabbed here.
export CORVANA_TEST_OUTPUT=${CORVANA_TEST_OUTPUT:-$build/test-output}
mkdir -p "$CORVANA_TEST_OUTPUT"
cd "$build"
exec xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" \
    ctest --output-on-failure --timeout 600 "$@"
