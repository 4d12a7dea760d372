#!/usr/bin/env bash
# Builds the program in Release (when needed), generates the data files, runs
# the whole-process benchmarks with hyperfine, measures peak memory and runs
# the microbenchmarks; ends with a table of the ratios against the targets.
#
#   bench/run_benchmarks.sh [--full] [--runs=N] [--build-dir=DIR] [--no-micro]
#                           [--reference=PROGRAM]
#
#   --full           also generate the 1 GB file and measure the peak memory of
#                    its first pass (needs about 1.1 GB of free disk space in
#                    TMPDIR and roughly half a minute more)
#   --runs=N         runs per hyperfine command (default 10; at least 3)
#   --build-dir=DIR  Release build directory (default: build-release in the tree)
#   --no-micro       skip the microbenchmarks
#   --reference=PROGRAM  another build, timed beside this one in the same
#                    hyperfine runs on the normalised file (the form the
#                    program writes): first pass and rewrite within 0.80 of
#                    its time, the CSV export within 1.10
#
# Everything runs in a fresh temporary directory, removed at the end: the
# program leaves its temporary files in the current directory, and the
# rewrite replaces the data file it is given. Exit status 0 when every
# measured target is met, 1 when one is missed, 2 for a failure of the set-up.

set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
buildDir="$root/build-release"
full=0
runs=10
micro=1
reference=""

for argument in "$@"; do
    case "$argument" in
        --full) full=1 ;;
        --runs=*) runs=${argument#--runs=} ;;
        --build-dir=*) buildDir=${argument#--build-dir=} ;;
        --no-micro) micro=0 ;;
        --reference=*) reference=${argument#--reference=} ;;
        --help) sed -n '2,23p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "run_benchmarks.sh: unknown argument $argument (try --help)" >&2; exit 2 ;;
    esac
done
if [[ -n "$reference" && ! -x "$reference" ]]; then
    echo "run_benchmarks.sh: --reference needs a program to run: $reference" >&2
    exit 2
fi
if ! [[ "$runs" =~ ^[0-9]+$ ]] || (( runs < 3 )); then
    echo "run_benchmarks.sh: --runs needs a whole number of at least 3" >&2
    exit 2
fi

say() { printf '\n== %s\n' "$*"; }
fail() { echo "run_benchmarks.sh: $*" >&2; exit 2; }

# --- tools -----------------------------------------------------------------
missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
/usr/bin/time -v true >/dev/null 2>&1 || missing+=(time)
command -v cmake >/dev/null || missing+=(cmake)
[[ -e /usr/include/benchmark/benchmark.h ]] || missing+=(libbenchmark-dev)
if (( ${#missing[@]} > 0 )); then
    if [[ $(id -u) -eq 0 ]] && command -v apt-get >/dev/null; then
        say "installing ${missing[*]}"
        apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
    else
        fail "missing ${missing[*]}: install them (Debian: apt-get install ${missing[*]})"
    fi
fi

# --- build -----------------------------------------------------------------
buildType=""
if [[ -f "$buildDir/CMakeCache.txt" ]]; then
    buildType=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$buildDir/CMakeCache.txt")
fi
if [[ "$buildType" != "Release" ]]; then
    say "configuring a Release build in $buildDir"
    mkdir -p "$buildDir"
    cmake -S "$root" -B "$buildDir" -DCMAKE_BUILD_TYPE=Release -DTALVOREN_BENCH=ON >"$buildDir/bench-build.log" 2>&1 ||
        { tail -30 "$buildDir/bench-build.log"; fail "cmake could not configure $buildDir"; }
fi
say "building (log: $buildDir/bench-build.log)"
targets=(talvoren generate_data generate_magic_table)
(( micro )) && targets+=(micro_benchmarks)
cmake --build "$buildDir" --target "${targets[@]}" -j"$(nproc)" >"$buildDir/bench-build.log" 2>&1 ||
    { grep -m 20 -E 'error|Error' "$buildDir/bench-build.log"; fail "the build failed"; }
talvoren="$buildDir/talvoren"
generator="$buildDir/bench/generate_data"
tableGenerator="$buildDir/bench/generate_magic_table"
microBench="$buildDir/bench/micro_benchmarks"

# --- data ------------------------------------------------------------------
work=$(mktemp -d "${TMPDIR:-/tmp}/talvoren-bench.XXXXXX")
trap 'cd /; rm -rf "$work"' EXIT
cd "$work"

say "generating data files in $work"
"$generator" --size-mb=100 --seed=1 --key-script=keys100.txt >data100.dat
"$generator" --size-mb=10 --seed=2 --key-script=keys10.txt >data10.dat
"$generator" --med-records=1000000 --seed=4 >med1m.dat
"$tableGenerator" --rows=1000000 --seed=5 >sites1m.txt
if (( full )); then
    "$generator" --size-mb=1024 --seed=3 --key-script=keys1g.txt >data1g.dat
fi
printf 'ENTER M G F\n' >keys_rewrite.txt
printf 'F\n' >keys_finish.txt
cp "$root/examples/serra_geral.dat" typical.dat

# A run that stops early would be timed as a fast run; check each kind once.
"$talvoren" --keys=keys100.txt data100.dat >/dev/null 2>run.err ||
    fail "first pass of data100.dat ended with status $?: $(cat run.err)"
"$talvoren" --keys=keys_finish.txt typical.dat >/dev/null 2>run.err ||
    fail "start-up run ended with status $?: $(cat run.err)"
cp data100.dat rewrite.dat
"$talvoren" --keys=keys_rewrite.txt rewrite.dat >/dev/null 2>run.err ||
    fail "rewrite run ended with status $?: $(cat run.err)"
grep -q '^"MED" ' rewrite.dat || fail "the rewrite inserted no mean-pole line"
# The form the program writes: quoted tags, blank-separated items. The same
# collections, so the comma file's key script goes through it too.
mv rewrite.dat norm100.dat
rm -f rewrite.dat.bak 'TALVOREN.$$1' 'TALVOREN.$$2'
"$talvoren" --keys=keys100.txt norm100.dat >/dev/null 2>run.err ||
    fail "first pass of norm100.dat ended with status $?: $(cat run.err)"
"$talvoren" --import=sites1m.txt imported.dat 2>run.err ||
    fail "import of sites1m.txt ended with status $?: $(cat run.err)"

# Medians of a hyperfine JSON export, one a line, in command order.
medians() { grep -o '"median": *[0-9.eE+-]*' "$1" | sed 's/.*: *//'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
ratio3() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

hyper() {
    local json=$1
    shift
    hyperfine --shell=none --warmup 1 --runs "$runs" --style basic --export-json "$json" "$@"
}

# --- whole-process benchmarks ---------------------------------------------
# Without a shell, hyperfine sends the standard output of every command to
# /dev/null, so "cat data100.dat" here is `cat FILE > /dev/null`.
say "first pass, 100 MB, P through every collection, then F"
hyper first.json \
    "$talvoren --keys=keys100.txt data100.dat" \
    "wc -l data100.dat" \
    "cat data100.dat"
read -r firstTime wcTime catTime < <(medians first.json | paste -sd' ')

# The fresh copy is written to disk before the run starts: the run's own
# flush of the new content would otherwise also wait for the copy's pages.
say "rewrite, 100 MB, G then F (a fresh copy of the file, on disk, before each run)"
hyper rewrite.json \
    --prepare "sh -c 'cp data100.dat rewrite.dat && sync'" \
    "$talvoren --keys=keys_rewrite.txt rewrite.dat" \
    "wc -l data100.dat"
read -r rewriteTime rewriteWcTime < <(medians rewrite.json | paste -sd' ')

say "start-up on examples/serra_geral.dat, F at once"
hyper startup.json \
    "$talvoren --keys=keys_finish.txt typical.dat" \
    "/bin/true"
read -r startTime trueTime < <(medians startup.json | paste -sd' ')

say "CSV export of 1,000,000 site means"
hyper export.json \
    "$talvoren --export=polos.csv med1m.dat" \
    "wc -l med1m.dat"
read -r exportTime exportWcTime < <(medians export.json | paste -sd' ')

# The new file may not exist: each run of the import starts without it.
say "import of a MagIC sites table of 1,000,000 rows"
hyper import.json --prepare "rm -f imported.dat" "$talvoren --import=sites1m.txt imported.dat"
importTime=$(medians import.json)
say "CSV export of the file the import wrote"
hyper imported-export.json "$talvoren --export=imported.csv imported.dat"
importedExportTime=$(medians imported-export.json)
# The normalised file, each run beside the reference build when one is given
# (its median second), else beside `wc -l`.
normalOther=${reference:-wc}
normal() { # json, the program's arguments
    local json=$1
    shift
    local -a commands=("$talvoren $*")
    if [[ -n "$reference" ]]; then commands+=("$reference $*"); else commands+=("wc -l norm100.dat"); fi
    hyper "$json" "${prepare[@]}" "${commands[@]}"
}
prepare=()
say "normalised file: first pass, P through every collection, then F"
normal normal_first.json --keys=keys100.txt norm100.dat
read -r normalFirst normalFirstOther < <(medians normal_first.json | paste -sd' ')
say "normalised file: rewrite, G then F"
prepare=(--prepare "sh -c 'cp norm100.dat normal_rewrite.dat && sync'")
normal normal_rewrite.json --keys=keys_rewrite.txt normal_rewrite.dat
read -r normalRewrite normalRewriteOther < <(medians normal_rewrite.json | paste -sd' ')
prepare=()
say "normalised file: CSV export"
normal normal_export.json --export=polos.csv norm100.dat
read -r normalExport normalExportOther < <(medians normal_export.json | paste -sd' ')

# --- peak memory -----------------------------------------------------------
peakKb() {
    /usr/bin/time -v "$talvoren" --keys="$1" "$2" 2>&1 >/dev/null |
        sed -n 's/.*Maximum resident set size (kbytes): *//p'
}
say "peak memory of the first pass"
peak10=$(peakKb keys10.txt data10.dat)
echo "10 MB file: $peak10 kB"
peakNormal=$(peakKb keys100.txt norm100.dat)
echo "normalised 100 MB file: $peakNormal kB"
peak1g=""
if (( full )); then
    peak1g=$(peakKb keys1g.txt data1g.dat)
    echo "1 GB file: $peak1g kB"
fi

# --- microbenchmarks -------------------------------------------------------
if (( micro )); then
    say "microbenchmarks"
    "$microBench" --benchmark_min_time=0.2
fi

# --- summary ---------------------------------------------------------------
missed=0
row() { # name, measured, target, verdict
    printf '%-34s %14s   %-24s %s\n' "$1" "$2" "$3" "$4"
}
# Sets verdict to ok when value <= limit, else to MISSED (and notes the miss).
judge() {
    if awk -v x="$1" -v limit="$2" 'BEGIN { exit !(x <= limit) }'; then verdict=ok; else verdict=MISSED; missed=1; fi
}

say "summary ($(nproc) cores, $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -1), $(uname -sr))"
row "benchmark" "measured" "target" ""
firstRatio=$(ratio "$firstTime" "$wcTime")
rewriteRatio=$(ratio "$rewriteTime" "$rewriteWcTime")
startRatio=$(ratio "$startTime" "$trueTime")
judge "$firstRatio" 20
row "first pass 100 MB / wc -l" "${firstRatio}x" "<= 20x" "$verdict"
row "first pass 100 MB / cat" "$(ratio "$firstTime" "$catTime")x" "(reference)" ""
judge "$rewriteRatio" 30
row "rewrite 100 MB / wc -l" "${rewriteRatio}x" "<= 30x" "$verdict"
judge "$startRatio" 10
row "start-up / /bin/true" "${startRatio}x" "<= 10x" "$verdict"
exportRatio=$(ratio "$exportTime" "$exportWcTime")
judge "$exportRatio" 40
row "CSV export 1M site means / wc -l" "${exportRatio}x" "<= 40x" "$verdict"
importRatio=$(ratio "$importTime" "$importedExportTime")
judge "$(awk -v a="$importTime" -v b="$importedExportTime" 'BEGIN { printf "%.4f", a / b }')" 1.9999
row "import 1M rows / export of it" "${importRatio}x" "< 2x" "$verdict"
if [[ -n "$reference" ]]; then
    judge "$(ratio3 "$normalFirst" "$normalFirstOther")" 0.80
    row "normalised first pass / reference" "$(ratio3 "$normalFirst" "$normalFirstOther")" "<= 0.80" "$verdict"
    judge "$(ratio3 "$normalRewrite" "$normalRewriteOther")" 0.80
    row "normalised rewrite / reference" "$(ratio3 "$normalRewrite" "$normalRewriteOther")" "<= 0.80" "$verdict"
    judge "$(ratio3 "$normalExport" "$normalExportOther")" 1.10
    row "normalised export / reference" "$(ratio3 "$normalExport" "$normalExportOther")" "<= 1.10" "$verdict"
else
    row "normalised first pass / wc -l" "$(ratio "$normalFirst" "$normalFirstOther")x" "(--reference=PROGRAM)" ""
    row "normalised rewrite / wc -l" "$(ratio "$normalRewrite" "$normalRewriteOther")x" "(--reference=PROGRAM)" ""
    row "normalised export / wc -l" "$(ratio "$normalExport" "$normalExportOther")x" "(--reference=PROGRAM)" ""
fi
judge "$peak10" 16383
row "peak memory, first pass 10 MB" "$(ratio "$peak10" 1024) MB" "< 16 MB" "$verdict"
judge "$peakNormal" 16383
row "peak memory, normalised 100 MB" "$(ratio "$peakNormal" 1024) MB" "< 16 MB" "$verdict"
if [[ -n "$peak1g" ]]; then
    judge "$peak1g" 16383
    row "peak memory, first pass 1 GB" "$(ratio "$peak1g" 1024) MB" "< 16 MB" "$verdict"
    judge "$((peak1g - peak10))" 2048
    row "  1 GB less 10 MB" "$(ratio "$((peak1g - peak10))" 1024) MB" "<= 2 MB" "$verdict"
else
    row "peak memory, first pass 1 GB" "-" "< 16 MB, <= 10 MB + 2 MB" "(run with --full)"
fi
printf '\nmedians: first pass %.3f s, wc -l %.3f s, cat %.3f s; rewrite %.3f s; start-up %.4f s, /bin/true %.4f s; export %.3f s, wc -l %.3f s; import %.3f s, its export %.3f s\n' \
    "$firstTime" "$wcTime" "$catTime" "$rewriteTime" "$startTime" "$trueTime" "$exportTime" "$exportWcTime" \
    "$importTime" "$importedExportTime"
printf 'normalised file: first pass %.3f s, rewrite %.3f s, export %.3f s; beside them (%s) %.3f s, %.3f s, %.3f s\n' \
    "$normalFirst" "$normalRewrite" "$normalExport" "$normalOther" "$normalFirstOther" "$normalRewriteOther" "$normalExportOther"
exit "$missed"
