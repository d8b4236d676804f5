#!/bin/sh
# Runs velt-batch over hostile segment files in every output mode, each run under a memory
# limit and a timeout. A run fails the script when it dies of a signal, hangs, or exits with
# a failure but no message (or a message that names no reason).
#
# usage: run-hostile.sh VELT_BATCH FILES_DIR [MEMORY_KB] [SECONDS]
# The small files live in FILES_DIR; the big ones are generated here, into a temporary folder.
set -u
batch=$1
files=$2
memory=${3:-2000000}
seconds=${4:-60}

work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT INT TERM

header='Name,Match Name,Chromosome,Start Location,End Location,Centimorgans,Matching SNPs'

# A header line with thousands of trailing commas, then valid rows.
awk -v h="$header" 'BEGIN { s = h; for (i = 0; i < 5000; i++) s = s ","; print s;
    for (r = 0; r < 2000; r++) printf "Tess,N%d,%d,%d,%d,7.5,500\n", r % 300, r % 22 + 1, r * 10 + 1, r * 10 + 5000 }' \
    > "$work/wide-header.csv"
# Many identical rows: every row matches every other, the by-name list is rows squared.
awk -v h="$header" 'BEGIN { print h; for (r = 0; r < 600; r++) print "Tess,Same,1,100,90000,20,900" }' \
    > "$work/identical-rows.csv"
# Many blank lines after a header.
awk -v h="$header" 'BEGIN { print h; for (r = 0; r < 300000; r++) print "" }' > "$work/blank-lines.csv"
# One line of two million commas.
awk 'BEGIN { s = ","; while (length(s) < 2000000) s = s s; print s }' > "$work/comma-line.csv"
# Bytes that are no text at all (fixed seed, so a failure repeats).
awk 'BEGIN { srand(7); for (i = 0; i < 200000; i++) printf "%c", int(rand() * 256) }' > "$work/noise.csv"
# A folder and a missing file where a segment file is expected.
mkdir "$work/a-folder.csv"

failures=0
runs=0
check() { # file, then velt-batch's options
    file=$1
    shift
    runs=$((runs + 1))
    out="$work/out.csv"
    rm -f "$out"
    (ulimit -v "$memory"; exec timeout -s KILL "$seconds" "$batch" "$@" -o "$out" "$file") \
        > "$work/stdout" 2> "$work/stderr"
    status=$?
    reason=
    if [ "$status" -eq 137 ] || [ "$status" -eq 124 ]; then
        reason="hung (killed after ${seconds}s) or ran out of its memory"
    elif [ "$status" -gt 128 ]; then
        reason="died of signal $((status - 128))"
    elif [ "$status" -ne 0 ] && ! grep -q '[[:alnum:]]' "$work/stderr"; then
        reason="failed (status $status) without a message"
    elif grep -q -e 'Unknown error' -e 'std::bad_alloc' -e 'std::' "$work/stderr"; then
        reason="gave an unclear message: $(head -c 200 "$work/stderr")"
    fi
    if [ -n "$reason" ]; then
        failures=$((failures + 1))
        echo "FAIL: velt-batch $* $(basename "$file"): $reason"
    fi
}

for file in "$files"/*.csv "$work"/*.csv "$work/missing.csv"; do
    check "$file"
    check "$file" --output segment --row 1
    check "$file" --output chromosome --header
    check "$file" --output name --header
    check "$file" --output colors
    check "$file" --output name --format xlsx
done

echo "$runs runs, $failures failed"
[ "$failures" -eq 0 ]
