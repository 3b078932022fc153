#!/bin/bash
# Measures sorvane-scan --deep: its cost over the raw scan on plain text, and a compressed file
# against ripgrep's own decompression.
#
#   bench/run-deep.sh BUILD_DIR [--quick] [--data DIR] [--runs N]
#
# BUILD_DIR must hold bin/sorvane-scan, bin/sorvane-decode, bin/bench_gen and bin/bench_deepscan
# (this script builds nothing). Data as for run-core.sh (the same mixed.txt); mixed.txt.gz is made beside it with
# gzip -6 when missing. Each comparison runs N times (default 3), the two commands taking turns,
# and the medians are compared. Wall times suffer from other load on the machine; the CPU times
# (both processes of a deep scan counted) show what the work itself costs, and bench_deepscan
# shows how much of the worker's work did not overlap with the raw scan.
REGEX='[A-Za-z0-9._-]+@[A-Za-z0-9._-]+\.[A-Za-z]+'
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench-common.sh"
bench_setup "sorvane-scan sorvane-decode bench_gen bench_deepscan" "$@"

"$bin/bench_gen" "$data" $quick
mixed=$data/mixed.txt gz=$data/mixed.txt.gz
if [ ! -e "$gz" ]; then
    gzip -6 -c "$mixed" >"$gz.part" && mv "$gz.part" "$gz"
fi
cat "$mixed" "$gz" >/dev/null # warm the page cache

mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", b / 1e6 }'; }
q() { printf '%q' "$1"; }
scan=$(q "$bin/sorvane-scan")
echo "data: $data (mixed $(mb "$mixed") MB, mixed.gz $(mb "$gz") MB); runs: $runs; regex: $REGEX"
echo "rg: $(rg --version | sed -n 1p); cpu: $(nproc) cores; load: $(cut -d' ' -f1-3 /proc/loadavg)"

env="env -u LC_ALL -u LC_COLLATE -u LANGUAGE LANG=C.UTF-8"
compare "--deep vs raw, mixed" \
    "$env $scan --deep $(q "$mixed") >/dev/null 2>&1" \
    "$env $scan $(q "$mixed") >/dev/null 2>&1" cost 1.1
echo "  in-process scan runs (bench_deepscan):"
$env "$bin/bench_deepscan" "$mixed" "$runs" | sed 's/^/    /'
compare "--deep mixed.gz vs rg -z -o" \
    "$env $scan --deep $(q "$gz") >/dev/null 2>&1" \
    "LC_ALL=C rg -z -o -a '$REGEX' $(q "$gz") | cat >/dev/null" speed-up 1
compare "--deep mixed.gz vs rg -z | sort" \
    "$env $scan --deep $(q "$gz") >/dev/null 2>&1" \
    "LC_ALL=C rg -z -o -a '$REGEX' $(q "$gz") | LC_ALL=C sort -f -u >/dev/null" speed-up 1

# What the deep scan of the compressed file finds, against the raw scan of the plain one: the
# same list, plus whatever the compressed bytes themselves spell.
plain=$($env "$bin/sorvane-scan" "$mixed" 2>/dev/null | wc -l)
deep=$($env "$bin/sorvane-scan" --deep "$gz" 2>/dev/null | LC_ALL=C sort >"$memfile.deep"; wc -l <"$memfile.deep")
missing=$($env "$bin/sorvane-scan" "$mixed" 2>/dev/null | LC_ALL=C sort | LC_ALL=C comm -23 - "$memfile.deep" | wc -l)
echo "  addresses: raw scan of mixed $plain, deep scan of mixed.gz $deep, of these missing from it: $missing"
