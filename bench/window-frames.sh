#!/usr/bin/env bash
# Turns each model in the real windows of fstl, every Corvana display mode and F3D, in one
# run, with the same left-drag strokes, under Xvfb and openbox with Mesa's software GL, and
# prints per program and model:
# - the median frame while turning (with quartiles and the number of frames): Mesa's HUD
#   writes every frame's time; the first stroke of each program and the first frame of each
#   stroke (which holds the pause before it) are not counted;
# - the time from the end of a stroke to the last frame it set going, the full picture at
#   rest (median and longest over the strokes);
# - the longest an input event waited for the window's event loop, from the answers to pings
#   sent every 20 ms from a stroke's start to the picture at rest ("none" for a window that
#   does not answer pings).
# Usage: bench/window-frames.sh [-s strokes] model.stl...   (CORVANA=path/to/corvana, default
# build/app/corvana). The models of the large-model figures: /work/models/bunny-1.1M.stl,
# bench/subdivide.py to level 4 of the bunny, bench/lithophane.py's default plate.
set -euo pipefail
strokes=4
if [ "${1:-}" = "-s" ]; then
    strokes=$2
    shift 2
fi
[ $# -gt 0 ] || { sed -n '2,15p' "$0" >&2; exit 2; }
models=()
for m in "$@"; do models+=("$(realpath "$m")"); done
root=$(cd "$(dirname "$0")/.." && pwd)
corvana=$(realpath "${CORVANA:-$root/build/app/corvana}")
work=$(mktemp -d)
display=:${WINDOW_FRAMES_DISPLAY:-79}
export DISPLAY=$display LIBGL_ALWAYS_SOFTWARE=1
results=$work/results

"${CC:-cc}" -O2 -o "$work/frame-watch" "$root/bench/frame-watch.c" -lX11
Xvfb "$display" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.2; done
xdotool getdisplaygeometry >/dev/null || { echo "Xvfb did not start on $display" >&2; exit 1; }
openbox >/dev/null 2>&1 &
sleep 1

# The processor time the process has used, in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }

# Waits until the program has used less than a twentieth of a second of processor time in
# each of two seconds running: its model read and drawn, whatever it shows meanwhile.
idle() {
    local quiet=0 before now
    before=$(ticks "$pid")
    for _ in $(seq 600); do
        sleep 1
        now=$(ticks "$pid")
        if [ $((now - before)) -lt 5 ]; then quiet=$((quiet + 1)); else quiet=0; fi
        before=$now
        [ $quiet -ge 2 ] && return 0
    done
    echo "the program never came to rest" >&2
}

# Corvana opens filling the 1600x1200 screen, which leaves its view about 1380x1013 pixels
# beside the panels; the other windows are sized to show the model in as many pixels.
# Starts a program with the HUD dumping into $work/$1, finds its window by the xdotool search
# arguments in $2 and gives it the size $3 (WIDTH HEIGHT, or empty to keep its own); sets
# $pid and $window.
start() {
    local name=$1 search=$2 size=$3
    shift 3
    mkdir -p "$work/$name"
    GALLIUM_HUD=frametime GALLIUM_HUD_PERIOD=0 GALLIUM_HUD_VISIBLE=false \
        GALLIUM_HUD_DUMP_DIR="$work/$name" "$@" >"$work/$name.log" 2>&1 &
    pid=$!
    # A program may show and close a window of its own while it starts.
    xdotool search --sync --onlyvisible $search >/dev/null
    idle
    window=$(xdotool search --onlyvisible $search | tail -1)
    if [ -n "$size" ]; then
        xdotool windowsize --sync "$window" $size windowmove --sync "$window" 0 0
    fi
    xdotool windowactivate --sync "$window"
    idle
}

# One stroke to the right and back from about the middle of every program's view, watched
# from before its start until the picture is at rest; the watch goes to $1.
stroke() {
    local dump
    dump=$(ls "$work/$name"/frametime* | head -1)
    "$work/frame-watch" "$window" "$dump" >"$1" &
    local watch=$!
    xdotool mousemove 800 660 mousedown 1
    for _ in $(seq 60); do xdotool mousemove_relative -- 6 1; sleep 0.01; done
    for _ in $(seq 60); do xdotool mousemove_relative -- -6 -1; sleep 0.01; done
    xdotool mouseup 1
    kill -USR1 $watch
    wait $watch
}

# Runs the strokes and adds the program's line to the results.
measure() {
    local label=$1 model=$2 n
    stroke "$work/warm-up"
    for n in $(seq "$strokes"); do stroke "$work/$name.$label.$n"; done
    cat "$work/$name.$label".* | awk -v label="$label" -v model="$(basename "$model")" '
        FNR == 1 { first = 1 }
        $1 == "frame" { if (!first) frame[++frames] = $3; first = 0 }
        $1 == "settle" { settle[++strokes] = $2 }
        $1 == "wait" { if ($2 == "none") none = 1; else if ($2 > wait) wait = $2 }
        function sort(a, n,   i, j, t) {
            for (i = 2; i <= n; ++i)
                for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
        }
        END {
            sort(frame, frames); sort(settle, strokes)
            printf "| %s | %s | ", model, label
            if (frames == 0) printf "no frames | | "
            else printf "%.0f | %.0f–%.0f | %d | ", frame[int((frames + 1) / 2)],
                        frame[int((frames + 3) / 4)], frame[int((3 * frames + 3) / 4)], frames
            printf "%.0f | %.0f | %s |\n", settle[int((strokes + 1) / 2)], settle[strokes],
                   none ? "none" : sprintf("%.0f", wait)
        }' >>"$results"
    tail -1 "$results"
}

stop() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
    sleep 1
}

began=$(date +%s)
for model in "${models[@]}"; do
    name=fstl
    start fstl "--class fstl" "1380 1040" fstl "$model"
    measure "fstl" "$model"
    stop

    name=corvana
    start corvana "--class corvana" "" "$corvana"
    xdotool key ctrl+o
    sleep 2
    xdotool type --delay 5 "$model"
    xdotool key Return
    for _ in $(seq 240); do
        case $(xdotool getwindowname "$window") in *"$(basename "$model")"*) break ;; esac
        sleep 0.5
    done
    idle
    # The menu's own accelerators: Visualization > Solid, Point, Mesh, then Blending on a solid.
    measure "Corvana solid" "$model"
    xdotool key alt+v p
    idle
    measure "Corvana points" "$model"
    xdotool key alt+v m
    idle
    measure "Corvana mesh" "$model"
    xdotool key alt+v s
    idle
    xdotool key alt+v b
    idle
    measure "Corvana blended solid" "$model"
    stop

    name=f3d
    start f3d "--name F3D" "" f3d --resolution 1380,1013 "$model"
    measure "F3D" "$model"
    stop
done

echo
echo "| model | program | moving frame, median ms | quartiles | frames | stroke end to rest, median ms | longest | longest input wait ms |"
echo "|---|---|---|---|---|---|---|---|"
cat "$results"
echo "run took $(($(date +%s) - began)) s, $strokes strokes each"
