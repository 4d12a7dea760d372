#!/usr/bin/env bash
# Counts the instructions of whole runs under callgrind, for one build or
# for two side by side: the first pass of the benchmark's 10 MB file (P
# through every collection), its rewrite with one inserted mean (ENTER M G
# F) and the CSV export of 100,000 site means; then the first pass, the
# rewrite and the export of the same file in the form the program writes
# (the rewrite of it by the first PROGRAM). The counts do
# not move with the load of the machine, so two builds can be compared to
# the percent where the timed benchmarks swing by ten.
#
#   bench/count_instructions.sh PROGRAM [OTHER-PROGRAM] [--generator=PATH]
#
#   --generator=PATH  bench/generate_data to make the files with (default:
#                     the one beside PROGRAM's build, else build/bench)
#
# Needs valgrind. Works in a fresh temporary directory, removed at the end.
# Exit status 0 when every run ended well, 2 otherwise.

set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
programs=()
generator=""
for argument in "$@"; do
    case "$argument" in
        --generator=*) generator=${argument#--generator=} ;;
        --help) sed -n '2,16p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "count_instructions.sh: unknown argument $argument (try --help)" >&2; exit 2 ;;
        *) programs+=("$(realpath "$argument")") ;;
    esac
done
fail() { echo "count_instructions.sh: $*" >&2; exit 2; }
(( ${#programs[@]} == 1 || ${#programs[@]} == 2 )) || fail "give one program, or two to compare"
command -v valgrind >/dev/null || fail "valgrind is missing (Debian: apt-get install valgrind)"
for program in "${programs[@]}"; do
    [[ -x "$program" ]] || fail "$program is not a program"
done
if [[ -z "$generator" ]]; then
    generator="$(dirname "${programs[0]}")/bench/generate_data"
    [[ -x "$generator" ]] || generator="$root/build/bench/generate_data"
fi
[[ -x "$generator" ]] || fail "no generator at $generator (build the target generate_data, or give --generator)"
generator=$(realpath "$generator")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# The same files as the timed benchmarks' 10 MB run, and a tenth of their export.
"$generator" --size-mb=10 --seed=2 --key-script=keys10.txt >data10.dat 2>/dev/null
"$generator" --med-records=100000 --seed=4 >med100k.dat 2>/dev/null
printf 'ENTER M G F\n' >keys_rewrite.txt
cp data10.dat norm10.dat
"${programs[0]}" --keys=keys_rewrite.txt norm10.dat >/dev/null 2>&1 || fail "${programs[0]} could not rewrite the 10 MB file"
rm -f norm10.dat.bak

# The instructions of one run, the program run from a directory of its own.
count() { # name, program, arguments...
    local name=$1 program=$2
    shift 2
    mkdir -p "$name"
    (cd "$name" && valgrind --tool=callgrind --callgrind-out-file=callgrind.out "$program" "$@" >out.txt 2>log.txt) ||
        fail "$name: the run failed (see its log below)
$(tail -5 "$name/log.txt")"
    grep -o 'Collected : [0-9]*' "$name/log.txt" | awk '{print $3}'
}

declare -A counts
for p in "${!programs[@]}"; do
    program=${programs[$p]}
    cp data10.dat "fp$p.dat"
    cp data10.dat "rw$p.dat"
    counts[fp,$p]=$(count "fp$p" "$program" "--keys=$work/keys10.txt" "$work/fp$p.dat")
    counts[rw,$p]=$(count "rw$p" "$program" "--keys=$work/keys_rewrite.txt" "$work/rw$p.dat")
    counts[ex,$p]=$(count "ex$p" "$program" "--export=$work/ex$p.csv" "$work/med100k.dat")
    cp norm10.dat "nrw$p.dat"
    counts[nfp,$p]=$(count "nfp$p" "$program" "--keys=$work/keys10.txt" "$work/norm10.dat")
    counts[nrw,$p]=$(count "nrw$p" "$program" "--keys=$work/keys_rewrite.txt" "$work/nrw$p.dat")
    counts[nex,$p]=$(count "nex$p" "$program" "--export=$work/nex$p.csv" "$work/norm10.dat")
done

declare -A names=([fp]="first pass, 10 MB file" [rw]="rewrite with one inserted mean" [ex]="CSV export, 100,000 site means"
    [nfp]="normalised: first pass" [nrw]="normalised: rewrite" [nex]="normalised: CSV export")
for run in fp rw ex nfp nrw nex; do
    if (( ${#programs[@]} == 1 )); then
        awk -v n="${names[$run]}" -v a="${counts[$run,0]}" 'BEGIN { printf "%-32s %8.1f M\n", n, a / 1e6 }'
    else
        awk -v n="${names[$run]}" -v a="${counts[$run,0]}" -v b="${counts[$run,1]}" \
            'BEGIN { printf "%-32s %8.1f M -> %8.1f M  %+6.1f %%\n", n, a / 1e6, b / 1e6, (b - a) * 100 / a }'
    fi
done
