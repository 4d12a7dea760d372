#!/usr/bin/env bash
# The pictures at the top of the README must be what the program draws now:
# they are made again into a scratch directory and compared byte for byte.
#   readme_pictures_current.sh PROGRAM SOURCE-DIR
set -euo pipefail
program=$1
source_dir=$2
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
"$source_dir/scripts/make-readme-pictures" "$program" "$fresh"
status=0
for picture in plot-screen.png mean-report.png; do
  if ! cmp -s "$fresh/$picture" "$source_dir/doc/images/$picture"; then
    echo "doc/images/$picture is not what the program draws now; run scripts/make-readme-pictures" >&2
    status=1
  fi
done
exit $status
