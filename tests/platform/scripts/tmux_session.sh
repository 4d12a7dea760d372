#!/bin/sh
# Runs talvoren in a detached tmux pane of a given size, sends keys with
# send-keys and reads the screen back with capture-pane.
#
# usage: tmux_session.sh COLUMNS ROWS BINARY WORKDIR OUTDIR DATAFILE STEP...
#   key:NAME       a tmux key name (Down, Enter, C-c, f, ...)
#   capture:NAME   the pane with its colours as OUTDIR/NAME.txt
#   resize:CxR     the window made C columns by R rows
# Ends by waiting for the program; its exit status goes to OUTDIR/status,
# the terminal settings before and after it to OUTDIR/stty-before and -after.
set -u
columns=$1 rows=$2 binary=$3 workdir=$4 out=$5 data=$6
shift 6
here=$(cd "$(dirname "$0")" && pwd)
socket=talvoren-test-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null' EXIT

printf 'set-option -g status off\n' >"$out/tmux.conf"
tmux -L "$socket" -f "$out/tmux.conf" new-session -d -x "$columns" -y "$rows" -s run \
    "$here/recorded_run.sh '$out' '$workdir' '$binary' --display=terminal '$data'" || exit 90
sleep 1.5

for step in "$@"; do
    case $step in
    key:*)
        tmux -L "$socket" send-keys -t run "${step#key:}"
        sleep 0.5
        ;;
    resize:*)
        size=${step#resize:}
        tmux -L "$socket" resize-window -t run -x "${size%x*}" -y "${size#*x}"
        sleep 0.5
        ;;
    capture:*)
        tmux -L "$socket" capture-pane -p -e -t run >"$out/${step#capture:}.txt"
        ;;
    esac
done
for i in $(seq 100); do [ -s "$out/status" ] && break; sleep 0.1; done
