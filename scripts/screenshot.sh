#!/usr/bin/env bash
# Builds Corvana, starts it on a virtual screen with a window manager, opens a generated model
# through File > Open... as a user would, and saves a picture of the screen to
# docs/screenshot.png (or the path given as the first argument), then the model cut into
# slices and coloured by height with the legend beside it (-slices.png, -colours.png).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/screenshot.png}
"$root/scripts/deps.sh" --desktop-tools
"$root/scripts/build.sh"
build=${CORVANA_BUILD_DIR:-$root/build}

work=$(mktemp -d)
pids=()
cleanup() {
    # Newest first: Corvana and the window manager go before the X server they talk to.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# A trefoil knot drawn as a tube, facing the camera's start position on +X with Z up.
model=$work/trefoil.stl
perl -e '
    use strict; use warnings;
    my ($segments, $sides, $radius) = (360, 28, 0.45);
    my $pi = 4 * atan2(1, 1);
    sub curve { my $t = shift; my $r = 2 + cos(3 * $t);
        return (-sin(3 * $t), $r * cos(2 * $t), $r * sin(2 * $t)); }
    sub sub3 { return ($_[0] - $_[3], $_[1] - $_[4], $_[2] - $_[5]); }
    sub cross3 { return ($_[1] * $_[5] - $_[2] * $_[4], $_[2] * $_[3] - $_[0] * $_[5],
                         $_[0] * $_[4] - $_[1] * $_[3]); }
    sub unit3 { my $l = sqrt($_[0] ** 2 + $_[1] ** 2 + $_[2] ** 2) || 1;
        return map { $_ / $l } @_; }
    my @rings;
    for my $i (0 .. $segments - 1) {
        my $t = 2 * $pi * $i / $segments; my $h = 1e-3;
        my @p = curve($t); my @a = curve($t - $h); my @b = curve($t + $h);
        my @tangent = unit3(sub3(@b, @a));
        my @bend = map { $a[$_] + $b[$_] - 2 * $p[$_] } 0 .. 2;
        my @binormal = unit3(cross3(@tangent, @bend));
        my @normal = cross3(@binormal, @tangent);
        my @ring;
        for my $j (0 .. $sides - 1) {
            my $s = 2 * $pi * $j / $sides;
            push @ring, [map { $p[$_] + $radius * (cos($s) * $normal[$_] + sin($s) * $binormal[$_]) } 0 .. 2];
        }
        push @rings, \@ring;
    }
    my @facets;
    for my $i (0 .. $segments - 1) {
        my ($r0, $r1) = ($rings[$i], $rings[($i + 1) % $segments]);
        for my $j (0 .. $sides - 1) {
            my $k = ($j + 1) % $sides;
            push @facets, [$r0->[$j], $r1->[$k], $r1->[$j]], [$r0->[$j], $r0->[$k], $r1->[$k]];
        }
    }
    binmode STDOUT;
    print pack("a80", "trefoil knot"), pack("V", scalar @facets);
    for my $f (@facets) {
        my @n = unit3(cross3(sub3(@{$f->[1]}, @{$f->[0]}), sub3(@{$f->[2]}, @{$f->[0]})));
        print pack("f<3", @n), map({ pack("f<3", @$_) } @$f), pack("v", 0);
    }
' > "$model"

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
openbox &
pids+=($!)
export LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb
"$build/app/corvana" &
pids+=($!)

# Windows come and go while a search walks the window tree, which makes xdotool fail now and
# then; search again until the window is there.
find_window() {
    local id
    for _ in $(seq 150); do
        id=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n 1) && [ -n "$id" ] && {
            echo "$id"
            return 0
        }
        sleep 0.2
    done
    echo "No window found: $*" >&2
    return 1
}

window=$(find_window --classname corvana)
xdotool windowactivate --sync "$window"
sleep 1
xdotool key --clearmodifiers ctrl+o
dialog=$(find_window --name "Open Stl binary 3D file")
xdotool windowactivate --sync "$dialog"
sleep 0.5
xdotool type --delay 20 "$model"
xdotool key Return
find_window --name "trefoil.stl" >/dev/null
# Let a few frames of the view's repaint timer go by before taking the picture.
sleep 2
mkdir -p "$(dirname "$out")"
import -window root "$out"
echo "Saved $out"

# The tool bar buttons of the maximized window on this 1600x1000 screen.
press_tool() {
    xdotool windowactivate --sync "$window"
    xdotool mousemove --window "$window" "$1" 75 click 1
}
# Opens a tool dialog from the tool bar, closes it with OK and saves the screen as $3.
tool_picture() {
    press_tool "$1"
    xdotool windowactivate --sync "$(find_window --name "^$2\$")"
    xdotool key Return
    sleep 2
    import -window root "$3"
    echo "Saved $3"
}
tool_picture 826 Slice "${out%.png}-slices.png"
press_tool 777
tool_picture 888 Scientific "${out%.png}-colours.png"
