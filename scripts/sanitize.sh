#!/usr/bin/env bash
# Builds the tests that need no display with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ (or $CORVANA_SANITIZE_BUILD_DIR) and runs them; extra arguments go to ctest.
# The install test is left out: it checks the package, not the code.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVANA_SANITIZE_BUILD_DIR:-$root/build-asan}
"$root/scripts/deps.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCORVANA_SANITIZE=ON -DCORVANA_BENCH=OFF
else
    # The list of tests below comes from the last configure, which must know every test.
    cmake "$build" >/dev/null
fi
cd "$build"
# Each test is the target of the same name; the window and its tests are not built.
mapfile -t tests < <(ctest -N -L headless -E '^tst_install$' | sed -n 's/^ *Test *#[0-9]*: //p')
cmake --build . --parallel "$(nproc)" --target "${tests[@]}"
exec ctest --output-on-failure --timeout 900 -L headless -E '^tst_install$' "$@"
