#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz tree one after the other, each for the given
# seconds with its input limit, its dictionary (fuzz/<target>.dict) when there
# is one, and its corpus: the seeds kept in the repository (fuzz/seeds/<target>),
# which every run tries first, and what earlier runs kept in the tree
# (<tree>/corpus/<target>). Then prints how many inputs each one ran. A crash
# stops the run with the target's log; the input that crashed is left in the
# tree as <target>-crash-*.
# usage: fuzz/run.sh SECONDS [TREE [TARGET...]]   (TREE: build/fuzz)
set -euo pipefail
seconds="${1:?usage: fuzz/run.sh SECONDS [TREE [TARGET...]]}"
tree="${2:-build/fuzz}"
shift $(($# < 2 ? $# : 2))
source_dir="$(cd "$(dirname "$0")" && pwd)"
# Targets on the simulated machine start every input on a fresh one, whose
# files live under TMPDIR: in memory, where there is a /dev/shm, that is cheap.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    TMPDIR="$(mktemp -d /dev/shm/vrq-fuzz.XXXXXX)"
    export TMPDIR
    trap 'rm -rf "$TMPDIR"' EXIT
fi

total=0
while read -r target max_len; do
    [ $# -eq 0 ] || [[ " $* " == *" $target "* ]] || continue
    corpus="$tree/corpus/$target"
    log="$tree/fuzz/$target.log"
    mkdir -p "$corpus"
    options=(-max_len="$max_len" -max_total_time="$seconds" -print_final_stats=1
        -artifact_prefix="$tree/$target-")
    [ -f "$source_dir/$target.dict" ] && options+=(-dict="$source_dir/$target.dict")
    corpora=("$corpus")
    [ -d "$source_dir/seeds/$target" ] && corpora+=("$source_dir/seeds/$target")
    if ! "$tree/fuzz/$target" "${options[@]}" "${corpora[@]}" </dev/null >"$log" 2>&1; then
        tail -n 40 "$log"
        echo "$target: FAILED (log: $log)"
        exit 1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$target: $runs inputs in ${seconds}s"
    total=$((total + runs))
done <"$tree/fuzz/targets.txt"
echo "total: $total inputs"
