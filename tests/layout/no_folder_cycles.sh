#!/usr/bin/env bash
# The folders of src/ are layered: no folder includes a header of a folder
# that, directly or through others, includes one of its own back. Lists
# every folder that reaches itself, with the includes that lead out of it.
#   no_folder_cycles.sh SOURCE-DIR
set -euo pipefail
cd "$1/src"
folders=$(find . -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)
# One line "from to" for every include of another folder's header.
edges=$(for from in $folders; do
  grep -rhoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_0-9]+/' "$from" |
    sed -E 's/.*"([a-z_0-9]+)\/$/\1/' | sort -u | while read -r to; do
      if [ "$to" != "$from" ] && [ -d "$to" ]; then echo "$from $to"; fi
    done
done)
# The check must see what it is about: several folders, and includes
# between them.
if [ "$(echo "$folders" | wc -l)" -lt 2 ] || [ -z "$edges" ]; then
  echo "no folders or no includes between them found under $1/src" >&2
  exit 2
fi
# The folders each folder reaches, followed until nothing new is found.
echo "$edges" | awk '
  { reach[$1 " " $2] = 1; out[$1] = out[$1] " " $2; node[$1] = 1; node[$2] = 1 }
  END {
    changed = 1
    while (changed) {
      changed = 0
      for (pair in reach) {
        split(pair, p, " ")
        for (m in node) {
          if ((p[2] " " m) in reach && !((p[1] " " m) in reach)) { reach[p[1] " " m] = 1; changed = 1 }
        }
      }
    }
    status = 0
    for (n in node) {
      if ((n " " n) in reach) {
        printf "src/%s includes folders that include it back; it includes:%s\n", n, out[n] > "/dev/stderr"
        status = 1
      }
    }
    exit status
  }'
