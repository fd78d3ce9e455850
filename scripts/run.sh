#!/usr/bin/env bash
# Installs what is missing, builds, and starts Corvana.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build=${CORVANA_BUILD_DIR:-$root/build}
if [ -z "${DISPLAY:-}" ]; then
    echo "No DISPLAY is set: starting Corvana on a virtual screen (xvfb-run)." >&2
    exec xvfb-run -a -s "-screen 0 1600x1000x24" "$build/app/corvana"
fi
exec "$build/app/corvana"
