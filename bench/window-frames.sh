#!/usr/bin/env bash
# Frame times of the real windows turning a model: fstl, every Corvana display mode, F3D, and
# fstl again, in one run, with the same left-drag strokes, under Xvfb and openbox with Mesa's
# software GL. Mesa's HUD writes every frame's time; the first stroke of each program and the
# first frame of each stroke (which holds the pause before it) are not counted.
# Usage: bench/window-frames.sh model.stl [strokes]   (CORVANA=path/to/corvana, default build/app/corvana)
set -euo pipefail
model=$(realpath "$1")
strokes=${2:-4}
root=$(cd "$(dirname "$0")/.." && pwd)
corvana=$(realpath "${CORVANA:-$root/build/app/corvana}")
work=$(mktemp -d)
display=:${WINDOW_FRAMES_DISPLAY:-79}
export DISPLAY=$display LIBGL_ALWAYS_SOFTWARE=1

Xvfb "$display" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.2; done
xdotool getdisplaygeometry >/dev/null || { echo "Xvfb did not start on $display" >&2; exit 1; }
openbox >/dev/null 2>&1 &
sleep 1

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
    window=$(xdotool search --sync --onlyvisible $search | head -1)
    if [ -n "$size" ]; then
        xdotool windowsize --sync "$window" $size windowmove --sync "$window" 0 0
    fi
    xdotool windowactivate --sync "$window"
    sleep 2
}

frames() { cat "$work/$1"/frametime* 2>/dev/null | wc -l; }

# One stroke to the right and back from about the middle of every program's view.
stroke() {
    xdotool mousemove 800 660 mousedown 1
    for _ in $(seq 60); do xdotool mousemove_relative -- 6 1; sleep 0.01; done
    for _ in $(seq 60); do xdotool mousemove_relative -- -6 -1; sleep 0.01; done
    xdotool mouseup 1
    sleep 0.5
}

# Runs the strokes and prints the median, first and third quartile of the counted frames.
measure() {
    local name=$1 label=$2 counted=$work/$1.$2.counted
    stroke
    : >"$counted"
    for _ in $(seq "$strokes"); do
        local before
        before=$(frames "$name")
        stroke
        cat "$work/$name"/frametime* | tail -n +"$((before + 2))" >>"$counted"
    done
    sort -g "$counted" | awk -v label="$label" '
        { v[NR] = $1 }
        END { if (NR == 0) { printf "%-22s no frames\n", label; exit }
              printf "%-22s median %8.1f ms  quartiles %8.1f %8.1f  frames %d\n", label,
                     v[int((NR + 1) / 2)], v[int((NR + 3) / 4)], v[int((3 * NR + 3) / 4)], NR }'
}

stop() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; sleep 1; }

fstlRun() {
    start "fstl$1" "--class fstl" "1380 1040" fstl "$model"
    sleep 5
    measure "fstl$1" "fstl solid ($1)"
    stop
}

fstlRun before

start corvana "--class corvana" "" "$corvana"
xdotool key ctrl+o
sleep 2
xdotool type --delay 5 "$model"
xdotool key Return
for _ in $(seq 120); do
    case $(xdotool getwindowname "$window") in *"$(basename "$model")"*) break ;; esac
    sleep 0.5
done
sleep 3
# The menu's own accelerators: Visualization > Solid, Point, Mesh, then Blending on a solid.
measure corvana "corvana solid"
xdotool key alt+v p
sleep 2
measure corvana "corvana points"
xdotool key alt+v m
sleep 2
measure corvana "corvana mesh"
xdotool key alt+v s
sleep 1
xdotool key alt+v b
sleep 3
measure corvana "corvana blended solid"
stop

start f3d "--name F3D" "" f3d --resolution 1380,1013 "$model"
sleep 5
measure f3d "f3d default"
stop

fstlRun after
