#!/usr/bin/env bash
# Checks that two builds of the program behave alike to the byte: the screen
# (PNG) and text record of every collection of generated files, in the comma
# form the generator writes and in the form the program's rewrite gives them,
# with entries marked, means shown and saved, the polarity filters switched,
# the data file each run rewrites, and the exports of every file (site poles
# as CSV and MagIC, saved means). Made for checking a speed-up against the
# build before it.
#
#   bench/compare_builds.sh REFERENCE_BINARY NEW_BINARY [--size-mb=N]
#
# Exit status 0 when every output is the same, 1 when one differs (the first
# differences are listed), 2 for a failure of the set-up.

set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
(( $# >= 2 )) || { sed -n '2,11p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 2; }
reference=$(realpath "$1")
candidate=$(realpath "$2")
sizeMb=10
for argument in "${@:3}"; do
    case "$argument" in
        --size-mb=*) sizeMb=${argument#--size-mb=} ;;
        *) echo "compare_builds.sh: unknown argument $argument" >&2; exit 2 ;;
    esac
done
generator="$root/build-release/bench/generate_data"
[[ -x "$generator" ]] || generator="$(dirname "$candidate")/bench/generate_data"
[[ -x "$generator" ]] || { echo "compare_builds.sh: build bench/generate_data first" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/talvoren-compare.XXXXXX")
trap 'cd /; rm -rf "$work"' EXIT
mkdir -p "$work/data"

"$generator" --size-mb="$sizeMb" --seed=5 >"$work/data/large.dat"
"$generator" --size-mb=1 --seed=6 >"$work/data/small.dat"
# The same files as the program writes them: rewritten by the reference
# build with one saved mean.
for name in large small; do
    cp "$work/data/$name.dat" "$work/data/${name}_normalised.dat"
    (cd "$work/data" && printf 'ENTER M G F\n' >keys.txt && "$reference" --keys=keys.txt "${name}_normalised.dat" >/dev/null &&
        rm -f keys.txt "${name}_normalised.dat.bak") ||
        { echo "compare_builds.sh: the reference build could not rewrite $name.dat" >&2; exit 2; }
done
cp "$root"/examples/*.dat "$work/data/"
for file in "$root"/tests/e2e/data/*/*.dat; do
    [[ -f "$file" ]] && cp "$file" "$work/data/$(basename "$(dirname "$file")")_$(basename "$file")"
done

# Key scripts: snapshots of every screen along the way.
collections() { grep -ci '^"\{0,1\}col' "$1" || true; }
walk() { # file, per-collection keys before P, filter key at the start
    local n
    n=$(collections "$1")
    {
        [[ -n "$3" ]] && printf '%s\n' "$3"
        for ((i = 0; i <= n; i++)); do
            printf 'SNAP s%d.png SNAPTEXT s%d.txt %s SNAP m%d.png SNAPTEXT m%d.txt P\n' "$i" "$i" "$2" "$i" "$i"
        done
        printf 'F\n'
    }
}

runOne() { # binary, outdir, data file, key script
    local out=$2
    mkdir -p "$out"
    cp "$3" "$out/data.dat"
    (cd "$out" && "$1" --keys="$4" data.dat >stdout.txt 2>stderr.txt; echo "status $?" >status.txt)
    rm -f "$out/TALVOREN.\$\$1" "$out/TALVOREN.\$\$2"
}

exportAll() { # binary, outdir, data file
    local out=$2 kind
    mkdir -p "$out"
    cp "$3" "$out/data.dat"
    for kind in polos.csv polos.magic medias.csv; do
        local option=--export
        [[ $kind == medias.csv ]] && option=--export-means
        (cd "$out" && "$1" "$option=$kind" --format="${kind##*.}" data.dat >"$kind.stdout" 2>"$kind.stderr"
            echo "status $?" >"$kind.status")
    done
}

differences=0
for data in "$work"/data/*.dat; do
    name=$(basename "$data" .dat)
    for variant in plain marks reversed; do
        case $variant in
            plain) walk "$data" "" "" >"$work/keys.txt" ;;
            marks) walk "$data" "ENTER DOWN ENTER DOWN DOWN ENTER M ESC G" "" >"$work/keys.txt" ;;
            reversed) walk "$data" "ENTER ENTER M ESC" "R" >"$work/keys.txt" ;;
        esac
        runOne "$reference" "$work/ref/$name-$variant" "$data" "$work/keys.txt"
        runOne "$candidate" "$work/new/$name-$variant" "$data" "$work/keys.txt"
        if ! diff -rq "$work/ref/$name-$variant" "$work/new/$name-$variant" >"$work/diff.txt"; then
            differences=1
            echo "DIFFERENT: $name ($variant)"
            head -5 "$work/diff.txt"
        else
            echo "same: $name ($variant), $(find "$work/new/$name-$variant" -type f | wc -l) files"
        fi
        rm -rf "$work/ref/$name-$variant" "$work/new/$name-$variant"
    done
    exportAll "$reference" "$work/ref/$name-exports" "$data"
    exportAll "$candidate" "$work/new/$name-exports" "$data"
    if ! diff -rq "$work/ref/$name-exports" "$work/new/$name-exports" >"$work/diff.txt"; then
        differences=1
        echo "DIFFERENT: $name (exports)"
        head -5 "$work/diff.txt"
    else
        echo "same: $name (exports), $(find "$work/new/$name-exports" -type f | wc -l) files"
    fi
    rm -rf "$work/ref/$name-exports" "$work/new/$name-exports"
done
exit "$differences"
