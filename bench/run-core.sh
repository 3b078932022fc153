#!/bin/bash
# Measures the harvesting core and sorvane-scan against ripgrep (+ sort) on generated data.
#
#   bench/run-core.sh BUILD_DIR [--quick] [--data DIR] [--runs N]
#
# BUILD_DIR must hold bin/sorvane-scan, bin/bench_gen and bin/bench_scan (this script builds
# nothing). Data goes to DIR, else $SORVANE_BENCH_DATA, else bench/data (bench/data/quick with
# --quick); it is generated when missing. Each comparison runs N times (default 3), the two
# commands taking turns, and the medians are compared. The sorvane side runs under
# LANG=C.UTF-8 and LANG=en_US.UTF-8; the ripgrep side always under LC_ALL=C (its fastest).
#
# The e-mail regular expression given to rg -o -a:
REGEX='[A-Za-z0-9._-]+@[A-Za-z0-9._-]+\.[A-Za-z]+'
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench-common.sh"
bench_setup "sorvane-scan bench_gen bench_scan" "$@"

"$bin/bench_gen" "$data" $quick
mixed=$data/mixed.txt dense=$data/dense.txt
cat "$mixed" "$dense" "$data"/many/*.txt "$data"/many-all.txt "$data"/remove-all.txt >/dev/null # warm the page cache

mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", b / 1e6 }'; }
scan=$(printf '%q' "$bin/sorvane-scan")
rgsort="rg -o -a '$REGEX'"
echo "data: $data (mixed $(mb "$mixed") MB, dense $(mb "$dense") MB); runs: $runs; regex: $REGEX"
echo "rg: $(rg --version | sed -n 1p); cpu: $(nproc) cores"

for lang in C.UTF-8 en_US.UTF-8; do
    env="env -u LC_ALL -u LC_COLLATE -u LANGUAGE LANG=$lang"
    echo "LANG=$lang"
    compare "scan alone, mixed vs rg -o" \
        "$env $(printf '%q' "$bin/bench_scan") scan $(printf '%q' "$mixed") 1 >/dev/null" \
        "LC_ALL=C $rgsort $(printf '%q' "$mixed") | cat >/dev/null" speed-up 4
    compare "sorvane-scan, mixed vs rg|sort" \
        "$env $scan $(printf '%q' "$mixed") >/dev/null 2>&1" \
        "LC_ALL=C $rgsort $(printf '%q' "$mixed") | LC_ALL=C sort -f -u >/dev/null" speed-up 2
    compare "sorvane-scan, dense vs rg|sort" \
        "$env $scan $(printf '%q' "$dense") >/dev/null 2>&1" \
        "LC_ALL=C $rgsort $(printf '%q' "$dense") | LC_ALL=C sort -f -u >/dev/null" speed-up 1.5
    awk -v m="$last_mem_kib" -v f="$(stat -c %s "$dense")" \
        'BEGIN { r = m * 1024 / f; printf "  %-36s %.2f x the dense file (%.1f MB / %.1f MB) (target <= 2.5) %s\n",
                 "sorvane-scan peak memory, dense", r, m * 1024 / 1e6, f / 1e6, r <= 2.5 ? "ok" : "MISSED" }'
    many=$(printf '%q ' "$data"/many/f*.txt)
    compare "sorvane-scan, many files vs one" \
        "$env $scan $many >/dev/null 2>&1" \
        "$env $scan $(printf '%q' "$data/many-all.txt") >/dev/null 2>&1" cost 2
    # Whole processes: add+remove over add at most 3 means the removal cost at most 2 adds.
    compare "sorvane-scan, add+remove vs add" \
        "$env $scan $(printf '%q' "$data/many-all.txt") --remove $(printf '%q' "$data/remove-all.txt") >/dev/null 2>&1" \
        "$env $scan $(printf '%q' "$data/many-all.txt") >/dev/null 2>&1" cost 3
    echo "  in-process scan run (bench_scan sets):"
    $env "$bin/bench_scan" sets "$data" "$runs" | sed 's/^/    /' | tee "$memfile.sets"
    tail -n 1 "$memfile.sets" | tr ' ' '\n' | awk -F= '
        $1 == "many_ratio" { printf "  %-33s %.2f (target <= 2) %s\n", "in-process, many files / one", $2, $2 <= 2 ? "ok" : "MISSED" }
        $1 == "remove_ratio" { printf "  %-33s %.2f (target <= 2) %s\n", "in-process, remove / add", $2, $2 <= 2 ? "ok" : "MISSED" }'
done
