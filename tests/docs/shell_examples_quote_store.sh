#!/usr/bin/env bash
# In a shell, an unquoted TALVOREN.$$1 names another file: $$ expands to the
# shell's process number. Every shell example of the documentation must
# quote the temporary files' names in single quotes.
#   shell_examples_quote_store.sh SOURCE-DIR
set -euo pipefail
cd "$1"
status=0
# README code blocks marked sh, and the man page's example lines ($ prompts).
examples() {
  awk '/^```sh/ {on = 1; next} /^```/ {on = 0} on {print FILENAME ":" FNR ": " $0}' README.md examples/README.md
  grep -n '^\$ ' doc/talvoren.1 | sed 's|^|doc/talvoren.1:|'
}
while IFS= read -r line; do
  if printf '%s\n' "$line" | grep -Eq "(^|[^'])TALVOREN\.[\\]?\\\$"; then
    echo "unquoted temporary file name in a shell example: $line" >&2
    status=1
  fi
done < <(examples)
# The check must see the examples it is about.
if ! examples | grep -q "'TALVOREN\.\$\$1'"; then
  echo "no shell example names 'TALVOREN.\$\$1'" >&2
  status=1
fi
exit $status
