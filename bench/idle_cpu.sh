#!/bin/sh
# Processor time of the selection loop while a collection is on screen and
# no key is pressed: the program runs in its window under a private Xvfb
# (or, with --terminal, in a detached tmux pane), and the user and system
# time it takes in an idle stretch is read from /proc.
#
# usage: bench/idle_cpu.sh [--terminal] BINARY DATAFILE [SECONDS]
#   SECONDS defaults to 60. Prints the share of one core, in percent.
set -eu
mode=window
if [ "${1:-}" = --terminal ]; then mode=terminal; shift; fi
binary=$(realpath "$1")
data=$(realpath "$2")
seconds=${3:-60}
work=$(mktemp -d)
cp "$data" "$work/"
name=$(basename "$data")
ticks_per_second=$(getconf CLK_TCK)

cleanup() {
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
    [ -n "${server:-}" ] && kill "$server" 2>/dev/null
    [ "$mode" = terminal ] && tmux -L talvoren-bench kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

if [ "$mode" = window ]; then
    Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    server=$!
    for i in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    DISPLAY=:$(cat "$work/display")
    export DISPLAY
    (cd "$work" && exec "$binary" --display=window "$name" </dev/null >/dev/null 2>&1) &
    pid=$!
    timeout 20 xdotool search --sync --name TALVOREN >/dev/null
else
    tmux -L talvoren-bench -f /dev/null new-session -d -x 320 -y 50 \
        "cd '$work' && exec '$binary' --display=terminal '$name'"
    sleep 1
    pid=$(tmux -L talvoren-bench display-message -p -t 0 '#{pane_pid}') # the shell exec'd the program
fi
sleep 2 # the first pass and the first frames are not part of the idle time

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
before=$(cpu_ticks)
sleep "$seconds"
after=$(cpu_ticks)
awk -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$seconds" -v m="$mode" \
    'BEGIN { printf "%s: %.2f s of processor time in %d s idle: %.2f %% of one core\n", m, t / hz, s, 100 * t / hz / s }'
