#!/bin/sh
# Runs talvoren under a private Xvfb, in its own window or in
# `xterm -ti vt340` (a terminal that draws sixel images), sends keys with
# xdotool and takes screenshots.
#
# usage: xvfb_session.sh window|xterm BINARY WORKDIR OUTDIR DATAFILE STEP...
#   key:NAME   an xdotool key name (Down, Return, f, ...)
#   shot:NAME  the window (or the whole screen for xterm) as OUTDIR/NAME.png
#              and as 8-bit RGB in OUTDIR/NAME.rgb, its size in OUTDIR/NAME.size
#   close      asks the window to close as a window manager's button does
#   destroy    destroys the window from outside (xdotool windowclose)
#   box:KEY    waits for the box of notices, takes shots of the window as
#              OUTDIR/under-box.* and of the box as OUTDIR/box.*, answers the
#              box with KEY and waits until it is gone
#   props      the window's properties as OUTDIR/props.txt
# Ends by waiting for the program; its exit status goes to OUTDIR/status.
set -u

# shot NAME WINDOW
shot() {
    import -window "$2" "$1.png"
    convert "$1.png" -format '%w %h' info: >"$1.size"
    convert "$1.png" -depth 8 "rgb:$1.rgb"
}

# The box's window, by its title; xdotool does not read the title it sets.
box_window() {
    xwininfo -root -tree | awk '/"Avisos/ {print $1; exit}'
}

# Waits until WINDOW is mapped: a window is listed, and has its title, before
# it can be shown, and focusing it then is an X error (BadMatch) that ends
# xdotool, so the keys after it would go nowhere. A loaded machine shows it.
wait_viewable() {
    for i in $(seq 200); do
        xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' && return 0
        sleep 0.1
    done
    echo "window $1 was never shown" >&2
    exit 95
}
mode=$1 binary=$2 workdir=$3 out=$4 data=$5
shift 5
here=$(cd "$(dirname "$0")" && pwd)
# Under the sanitizers, the X and SDL libraries keep allocations for the
# life of the process, which the leak check would report as the program's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

cleanup() {
    [ -n "${program:-}" ] && kill "$program" 2>/dev/null
    [ -n "${server:-}" ] && kill "$server" 2>/dev/null
    wait 2>/dev/null
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$out/display" >/dev/null 2>&1 &
server=$!
for i in $(seq 100); do [ -s "$out/display" ] && break; sleep 0.1; done
[ -s "$out/display" ] || { echo "Xvfb did not start" >&2; exit 90; }
DISPLAY=:$(cat "$out/display")
export DISPLAY

if [ "$mode" = window ]; then
    (cd "$workdir" && exec "$binary" --display=window "$data" </dev/null >"$out/stdout" 2>"$out/stderr"; ) &
    program=$!
    name=TALVOREN
else
    xterm -ti vt340 -geometry 120x20+0+0 -bg '#204080' -fg '#204080' -title talvoren-sixel \
        -e "$here/recorded_run.sh" "$out" "$workdir" "$binary" --display=terminal "$data" &
    program=$!
    name=talvoren-sixel
fi
window=$(timeout 20 xdotool search --sync --name "$name" | head -n 1)
[ -n "$window" ] || { echo "no window appeared" >&2; exit 91; }
wait_viewable "$window"
xdotool windowfocus --sync "$window"
sleep 1

for step in "$@"; do
    case $step in
    key:*)
        xdotool key "${step#key:}"
        sleep 0.5
        ;;
    shot:*)
        if [ "$mode" = window ]; then shot "$out/${step#shot:}" "$window"; else shot "$out/${step#shot:}" root; fi
        ;;
    box:*)
        for i in $(seq 200); do [ -n "$(box_window)" ] && break; sleep 0.1; done
        box=$(box_window)
        [ -n "$box" ] || { echo "no box of notices appeared" >&2; exit 94; }
        wait_viewable "$box"
        sleep 0.5
        shot "$out/under-box" "$window"
        shot "$out/box" "$box"
        xdotool windowfocus --sync "$box"
        xdotool key "${step#box:}"
        for i in $(seq 100); do [ -z "$(box_window)" ] && break; sleep 0.1; done
        xdotool windowfocus --sync "$window"
        sleep 1
        ;;
    destroy)
        xdotool windowclose "$window"
        ;;
    props)
        xprop -id "$window" >"$out/props.txt"
        ;;
    close)
        cc -o "$out/close_window" "$here/close_window.c" -lX11 || exit 92
        "$out/close_window" "$window"
        ;;
    esac
done

if [ "$mode" = window ]; then
    for i in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$program" 2>/dev/null; then echo "the program did not end" >&2; exit 93; fi
    wait "$program"
    echo $? >"$out/status"
    program=
else
    for i in $(seq 100); do [ -s "$out/status" ] && break; sleep 0.1; done
fi
