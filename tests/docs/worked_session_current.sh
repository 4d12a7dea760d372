#!/usr/bin/env bash
# The README's first session must do what it says: its key script, run on a
# copy of the example, leaves in the data file the mean-pole line that the
# README shows, right after the site record it names, and the table of
# --export-means holds that mean.
#   worked_session_current.sh PROGRAM SOURCE-DIR
set -euo pipefail
program=$1
source_dir=$2
readme=$source_dir/README.md
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

keys=$(sed -n "s/^printf '\(.*\)\\\\n' > sessao.txt$/\1/p" "$readme")
line=$(awk '/^## Mean poles/ {on = 1} on && /^"MED"/ {print; exit}' "$readme")
[ -n "$keys" ] || { echo "no key script of the first session in the README" >&2; exit 1; }
[ -n "$line" ] || { echo "no mean-pole line in the README's Mean poles" >&2; exit 1; }

cp "$source_dir/examples/serra_geral.dat" "$scratch/meus.dat"
cd "$scratch"
printf '%s\n' "$keys" > sessao.txt
"$program" --keys=sessao.txt meus.dat > /dev/null
if ! grep -a -A1 '^"SIT" 1200 ' meus.dat | tr -d '\r' | grep -qxF "$line"; then
  echo "the session did not leave $line after SIT 1200" >&2
  exit 1
fi
fields=$(printf '%s' "$line" | sed 's/^"MED" \([^,]*\),\([^ ]*\) \([^ ]*\) \([^,]*\),\([^ ]*\) \([^ ]*\) "\(.*\)"$/\1,\2,\3,\4,\5,\6/')
if ! "$program" --export-means=- meus.dat | grep -qF ",1200,-29.5,-53.333332,$fields,"; then
  echo "--export-means does not give the mean $fields" >&2
  exit 1
fi
