# Sourced by the benchmarks that time two shell commands in turn under GNU time (Debian's `time`).
# Expects `work` (a folder of the benchmark's own).

# Prints "wall cpu peak-KiB" of one run of a shell command.
timed() {
    /usr/bin/time -f '%e %U %S %M' -o "$work/time.txt" sh -c "$1" || true
    awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$work/time.txt"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# time_pair RUNS NAME_A COMMAND_A NAME_B COMMAND_B GOAL: A and B in turn RUNS times; prints each
# side's medians and the median of the pairs' wall-time ratios A/B, with GOAL (its highest value).
time_pair() {
    local runs=$1 name_a=$2 a=$3 name_b=$4 b=$5 goal=$6 side name aw ac am bw bc bm
    : >"$work/a.txt"
    : >"$work/b.txt"
    : >"$work/ratio.txt"
    for _ in $(seq "$runs"); do
        read -r aw ac am < <(timed "$a")
        read -r bw bc bm < <(timed "$b")
        echo "$aw $ac $am" >>"$work/a.txt"
        echo "$bw $bc $bm" >>"$work/b.txt"
        awk -v a="$aw" -v b="$bw" 'BEGIN { printf "%.3f\n", (b > 0 ? a / b : 0) }' >>"$work/ratio.txt"
    done
    local width=$((${#name_a} > ${#name_b} ? ${#name_a} : ${#name_b}))
    for side in a b; do
        name=$([[ $side == a ]] && echo "$name_a" || echo "$name_b")
        printf "%-${width}s  median wall %s s, cpu %s s, peak %s KiB\n" "$name" \
            "$(cut -d' ' -f1 "$work/$side.txt" | median)" "$(cut -d' ' -f2 "$work/$side.txt" | median)" \
            "$(cut -d' ' -f3 "$work/$side.txt" | median)"
    done
    echo "$name_a/$name_b wall-time ratio, median of $runs pairs: $(median <"$work/ratio.txt") (goal: at most $goal)"
}
