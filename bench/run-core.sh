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

usage() { echo "usage: $0 BUILD_DIR [--quick] [--data DIR] [--runs N]" >&2; exit 2; }
[ $# -ge 1 ] || usage
build=$(cd "$1" && pwd); shift
here=$(cd "$(dirname "$0")" && pwd)
quick="" data="" runs=3
while [ $# -gt 0 ]; do
    case "$1" in
        --quick) quick=--quick ;;
        --data) [ $# -ge 2 ] || usage; data=$2; shift ;;
        --runs) [ $# -ge 2 ] || usage; runs=$2; shift ;;
        *) usage ;;
    esac
    shift
done
if [ -z "$data" ]; then
    data=${SORVANE_BENCH_DATA:-$here/data}
    [ -n "$quick" ] && data=$data/quick
fi
bin=$build/bin
for tool in sorvane-scan bench_gen bench_scan; do
    [ -x "$bin/$tool" ] || { echo "$0: $bin/$tool is missing; build it first" >&2; exit 1; }
done
command -v rg >/dev/null || "$here/../scripts/install-deps" ripgrep
[ -x /usr/bin/time ] || "$here/../scripts/install-deps" time

"$bin/bench_gen" "$data" $quick
mixed=$data/mixed.txt dense=$data/dense.txt
cat "$mixed" "$dense" "$data"/many/*.txt "$data"/many-all.txt "$data"/remove-all.txt >/dev/null # warm the page cache

memfile=$(mktemp)
trap 'rm -f "$memfile" "$memfile.sets"' EXIT

# measure CMD: runs the shell command, prints "<wall seconds> <cpu seconds> <peak KiB>"; the CPU
# time (user + system, all processes of the command) is the figure least disturbed by other load.
measure() {
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f '%U %S %M' -o "$memfile" bash -c "$1" || { echo "$0: failed: $1" >&2; exit 1; }
    end=$(date +%s%N)
    tail -n 1 "$memfile" | awk -v w="$(( (end - start) / 1000 ))" '{ printf "%.4f %.2f %d\n", w / 1e6, $1 + $2, $3 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# compare LABEL OURS THEIRS KIND TARGET: both commands $runs times, taking turns; prints the
# median wall and CPU times and, for KIND "speed-up", theirs/ours (at least TARGET wanted), for
# KIND "cost", ours/theirs (at most TARGET wanted). The verdict is on wall time.
compare() {
    local label=$1 ours=$2 theirs=$3 kind=$4 target=$5 i w c m ow=() oc=() om=() tw=() tc=()
    for ((i = 0; i < runs; i++)); do
        read -r w c m < <(measure "$ours"); [ -n "${w:-}" ] || exit 1; ow+=("$w"); oc+=("$c"); om+=("$m")
        read -r w c m < <(measure "$theirs"); [ -n "${w:-}" ] || exit 1; tw+=("$w"); tc+=("$c")
    done
    local o t oc1 tc1 mem
    o=$(printf '%s\n' "${ow[@]}" | median)
    t=$(printf '%s\n' "${tw[@]}" | median)
    oc1=$(printf '%s\n' "${oc[@]}" | median)
    tc1=$(printf '%s\n' "${tc[@]}" | median)
    mem=$(printf '%s\n' "${om[@]}" | median)
    awk -v l="$label" -v o="$o" -v t="$t" -v oc="$oc1" -v tc="$tc1" -v m="$mem" -v k="$kind" -v g="$target" 'BEGIN {
        r = (k == "speed-up") ? t / o : o / t
        rc = (oc > 0 && tc > 0) ? ((k == "speed-up") ? tc / oc : oc / tc) : 0
        ok = (k == "speed-up") ? r >= g : r <= g
        printf "  %-33s wall %7.3f s vs %7.3f s  %-8s %5.2f (target %s %s) %-6s | cpu %6.2f s vs %6.2f s: %5.2f | peak %6.1f MB\n",
               l, o, t, k, r, (k == "speed-up") ? ">=" : "<=", g, ok ? "ok" : "MISSED", oc, tc, rc, m / 1024 }'
    last_mem_kib=$mem
}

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
