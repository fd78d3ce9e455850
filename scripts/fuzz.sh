#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ (or $CORVANA_FUZZ_BUILD_DIR) and runs each
# for a bounded time: the first argument in seconds, 60 by default; a second argument, a list
# of load, material, ply and off, runs those only. load feeds the STL loader, material the
# material reader and editor, ply and off corvana-reader's checks of what a PLY or OFF file
# declares. Each target's corpus grows in <build>/corpus/<target>; inputs that crash are saved in
# <build>/findings/<target>/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
targets=${2:-load material ply off}
build=${CORVANA_FUZZ_BUILD_DIR:-$root/build-fuzz}
"$root/scripts/deps.sh"
if ! command -v clang++ >/dev/null; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends clang
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCORVANA_FUZZ=ON \
        -DCORVANA_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
for target in $targets; do
    case $target in
    load) options=(-max_len=8192 -dict="$root/tools/fuzz/stl.dict") seeds=$root/tools/fuzz/seeds ;;
    material) options=(-max_len=256) seeds=$root/tools/fuzz/material-seeds ;;
    ply | off) options=(-max_len=4096 -dict="$root/tools/fuzz/$target.dict")
        seeds=$root/tools/fuzz/$target-seeds ;;
    *) echo "fuzz.sh: no fuzz target '$target' (load, material, ply or off)" >&2; exit 2 ;;
    esac
    cmake --build "$build" --target "fuzz_$target"
    mkdir -p "$build/corpus/$target" "$build/findings/$target"
    "$build/tools/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 "${options[@]}" \
        -artifact_prefix="$build/findings/$target/" "$build/corpus/$target" "$seeds"
done
