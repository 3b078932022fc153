# Shared by the benchmark scripts (sourced, not run): their arguments, and the timing and
# comparison of whole commands.

# bench_setup "TOOL..." BUILD_DIR [--quick] [--data DIR] [--runs N]: sets build, bin, quick, data
# and runs from the arguments, checks that bin holds every TOOL, installs ripgrep and time when
# missing, and makes the scratch file memfile (removed with its siblings at exit). Needs $here,
# the folder of the benchmark scripts.
bench_setup() {
    local tools=$1 tool
    shift
    usage() { echo "usage: $0 BUILD_DIR [--quick] [--data DIR] [--runs N]" >&2; exit 2; }
    [ $# -ge 1 ] || usage
    build=$(cd "$1" && pwd); shift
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
    for tool in $tools; do
        [ -x "$bin/$tool" ] || { echo "$0: $bin/$tool is missing; build it first" >&2; exit 1; }
    done
    command -v rg >/dev/null || "$here/../scripts/install-deps" ripgrep
    [ -x /usr/bin/time ] || "$here/../scripts/install-deps" time
    memfile=$(mktemp)
    trap 'rm -f "$memfile" "$memfile".*' EXIT
}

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
