#!/usr/bin/env bash
# Builds the STL loader's fuzz target with clang in build-fuzz/ (or $CORVANA_FUZZ_BUILD_DIR)
# and runs it for a bounded time: the first argument in seconds, 60 by default. The corpus
# grows in <build>/corpus; inputs that crash are saved in <build>/findings/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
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
cmake --build "$build" --target fuzz_load
mkdir -p "$build/corpus" "$build/findings"
exec "$build/tools/fuzz/fuzz_load" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -dict="$root/tools/fuzz/stl.dict" -artifact_prefix="$build/findings/" \
    "$build/corpus" "$root/tools/fuzz/seeds"
