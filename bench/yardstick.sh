#!/usr/bin/env bash
# yardstick.sh BUILD_DIR YARDSTICK_DIR [ROWS] [RUNS]
#
# Times velt-batch against lean plain-C++ programs doing the same jobs on the same
# generated file, in turns, and prints the medians and the ratio. Absolute times on a shared
# machine drift; the ratio of runs taken side by side holds.
#   - the processed table: velt-batch --output table against YARDSTICK_DIR/limit.cpp (the
#     peak memory should stay within 4 times the file)
#   - the by-chromosome list: velt-batch --output chromosome against limit_bychr.cpp (on a
#     tenth of the rows: the list grows with the square of the segments per chromosome)
# The yardsticks are built into BUILD_DIR/yardstick and are no part of the program.
set -euo pipefail

build=${1:?usage: yardstick.sh BUILD_DIR YARDSTICK_DIR [ROWS] [RUNS]}
sticks=${2:?usage: yardstick.sh BUILD_DIR YARDSTICK_DIR [ROWS] [RUNS]}
rows=${3:-1000000}
runs=${4:-3}
batch=$build/tools/velt-batch/velt-batch
gen=$build/tools/gensegments
work=$build/yardstick
mkdir -p "$work"

for s in limit limit_bychr; do
    [ "$work/$s" -nt "$sticks/$s.cpp" ] || g++ -O2 -std=c++20 -o "$work/$s" "$sticks/$s.cpp"
done

# The yardsticks read no doubled quotes inside a name: such lines are left out for both.
make_file() {
    local n=$1 out=$2
    [ -s "$out" ] || "$gen" --rows "$n" --seed 7 | grep -v '""' >"$out"
}
make_file "$rows" "$work/table.csv"
make_file "$((rows / 10))" "$work/bychr.csv"

# One run: prints "seconds peak-KB" (user+system CPU time, which a busy machine disturbs least).
measure() {
    /usr/bin/time -f "%U %S %M" -o "$work/time.txt" "$@" >/dev/null 2>&1
    awk '{ printf "%.3f %d\n", $1 + $2, $3 }' "$work/time.txt"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

compare() {
    local title=$1 file=$2 stick=$3
    shift 3
    local a=() b=() ratios=() peak=0
    for ((i = 0; i < runs; i++)); do
        read -r ta ma < <(measure "$batch" "$@" "$file" -o "$work/out.csv")
        read -r tb _ < <(measure "$work/$stick" "$file")
        a+=("$ta")
        b+=("$tb")
        ratios+=("$(awk -v x="$ta" -v y="$tb" 'BEGIN { printf "%.2f", x / y }')")
        ((ma > peak)) && peak=$ma
    done
    local bytes
    bytes=$(stat -c %s "$file")
    printf '%s (%s, %d runs)\n' "$title" "$(basename "$file")" "$runs"
    printf '  velt-batch  %8.3f s CPU (median)\n' "$(printf '%s\n' "${a[@]}" | median)"
    printf '  yardstick   %8.3f s CPU (median)\n' "$(printf '%s\n' "${b[@]}" | median)"
    printf '  ratio       %8.2f x   (median of the pairs; target at most 3)\n' "$(printf '%s\n' "${ratios[@]}" | median)"
    printf '  peak memory %8.1f x the file (%d MB)\n' \
        "$(awk -v k="$peak" -v b="$bytes" 'BEGIN { print k * 1024 / b }')" "$((peak / 1024))"
}

compare "Processed table" "$work/table.csv" limit
compare "By-chromosome list" "$work/bychr.csv" limit_bychr --output chromosome
