#!/bin/sh
# Runs a command in the terminal it was started in and records around it the
# terminal's settings before and after, its exit status and its standard
# error, so that a test can check that the terminal was put back.
# usage: recorded_run.sh OUTDIR WORKDIR COMMAND [ARGUMENT...]
out=$1
cd "$2" || exit 99
shift 2
# Ctrl-C reaches the whole foreground group: this shell must live on to
# record what follows, yet the program must get the signal's default
# disposition (an ignored SIGINT would be inherited, a caught one is not).
trap ':' INT
stty -g >"$out/stty-before" 2>/dev/null
"$@" 2>"$out/stderr"
status=$?
stty -g >"$out/stty-after" 2>/dev/null
echo "$status" >"$out/status.tmp" && mv "$out/status.tmp" "$out/status"
# Keep the terminal open so that its window or pane can still be read.
sleep 600
