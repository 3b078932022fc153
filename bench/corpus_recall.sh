#!/bin/bash
# Measures, per format of the deep-scan corpus, how many of the addresses a person reading each
# file sees are harvested, and how many harvested addresses no person sees there ("wrong"), by
#   - sorvane-scan (raw scan, the default),
#   - sorvane-scan --deep (when the build has it; otherwise that column says so),
#   - rg -z -o -a REGEX FILE | sort -f -u, with the regular expression of bench/run-core.sh,
# once with the default settings and once with --numbers (rg has no such switch: the addresses
# with digits count for it in the second table only, and are never wrong for it).
#
#   bench/corpus_recall.sh BUILD_DIR [--corpus DIR] [--list]
#
# BUILD_DIR must hold bin/sorvane-scan. The corpus (default tests/decode/corpus) is described by
# its EXPECTED.tsv (see the README there). --list also prints every wrong harvest. The last
# section checks the manifest: the raw scan's wrong harvests must be exactly the fragment rows
# (exit status 1 if not, so a regenerated corpus cannot drift from its manifest unnoticed).
set -euo pipefail
export LC_ALL=C

usage() { echo "usage: $0 BUILD_DIR [--corpus DIR] [--list]" >&2; exit 2; }
[ $# -ge 1 ] || usage
scan=$(cd "$1" && pwd)/bin/sorvane-scan
shift
here=$(cd "$(dirname "$0")" && pwd)
corpus=$here/../tests/decode/corpus list=0
while [ $# -gt 0 ]; do
    case "$1" in
        --corpus) [ $# -ge 2 ] || usage; corpus=$2; shift ;;
        --list) list=1 ;;
        *) usage ;;
    esac
    shift
done
corpus=$(cd "$corpus" && pwd)
manifest=$corpus/EXPECTED.tsv
[ -x "$scan" ] || { echo "$0: $scan is missing; build it first" >&2; exit 1; }
[ -r "$manifest" ] || { echo "$0: $manifest is missing" >&2; exit 1; }
REGEX=$(sed -n "s/^REGEX='\(.*\)'\$/\1/p" "$here/run-core.sh")
[ -n "$REGEX" ] || { echo "$0: no REGEX line in $here/run-core.sh" >&2; exit 1; }
command -v rg >/dev/null || "$here/../scripts/install-deps" ripgrep
# rg -z runs these to decompress; without them it silently skips such files.
for pair in gzip:gzip bzip2:bzip2 xz:xz-utils zstd:zstd; do
    command -v "${pair%%:*}" >/dev/null || "$here/../scripts/install-deps" "${pair#*:}"
done

# Deep mode is there when sorvane-scan accepts --deep on an empty file.
empty=$(mktemp)
results=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$empty" "$results" "$errors"' EXIT
deep=0
"$scan" --deep "$empty" >/dev/null 2>&1 && deep=1

files=$(awk -F'\t' '!/^#/ && NF >= 4 && !seen[$1]++ { print $1 }' "$manifest")
for f in $files; do
    [ -f "$corpus/$f" ] || { echo "$0: $f is in the manifest but not in $corpus" >&2; exit 1; }
done
for path in "$corpus"/*; do
    name=${path##*/}
    case "$name" in EXPECTED.tsv | README.md) continue ;; esac
    grep -qxF "$name" <<<"$files" || echo "note: $name is not in the manifest and is not measured" >&2
done

# harvest TOOL FILE COMMAND...: one "TOOL<TAB>FILE<TAB>ADDRESS" line per distinct address found;
# for sorvane-scan, also a "TOOL-reports<TAB>FILE<TAB>N" line counting the standard-error lines
# that are not the file's own entry (problems reported by the deep scan).
harvest() {
    local tool=$1 file=$2
    shift 2
    { "$@" 2>"$errors" || true; } | sed "s|^|$tool\t$file\t|"
    printf '%s-reports\t%s\t%s\n' "$tool" "$file" "$(grep -cvE ' - (Scan Completed|Access Denied)$' "$errors" || true)"
}
for f in $files; do
    path=$corpus/$f
    harvest raw "$f" "$scan" "$path"
    harvest raw+n "$f" "$scan" --numbers "$path"
    if [ "$deep" = 1 ]; then
        harvest deep "$f" "$scan" --deep "$path"
        harvest deep+n "$f" "$scan" --deep --numbers "$path"
    fi
    { rg -z -o -a "$REGEX" "$path" || true; } | tr '[:upper:]' '[:lower:]' | sort -u | sed "s|^|rg\t$f\t|"
done >"$results"

echo "corpus: $corpus ($(wc -w <<<"$files") files)"
echo "sorvane-scan: $scan; deep mode: $([ "$deep" = 1 ] && echo measured || echo 'unavailable (this sorvane-scan has no --deep)')"
echo "rg: $(rg --version | sed -n 1p), rg -z -o -a '$REGEX' FILE | sort -f -u"

awk -F'\t' -v deep="$deep" -v list="$list" '
    FNR == NR {
        if ($0 ~ /^#/ || NF < 4) next
        file = $1; kind = $3; addr = $4
        if (!(file in fmt)) { fmt[file] = $2; if (!($2 in nfiles)) order[++nformats] = $2; nfiles[$2]++ }
        k = file SUBSEP addr
        if (kind == "seen") seen[k] = 1
        else if (kind == "seen-numbers") seenn[k] = 1
        else if (kind == "fragment") frag[k] = 1
        else if (kind == "fragment-numbers") fragn[k] = 1
        else { printf "unknown kind %s in the manifest\n", kind; bad = 1 }
        next
    }
    $1 ~ /-reports$/ { reports[substr($1, 1, length($1) - 8), $2] += $3; next }
    { got[$1, $2, $3] = 1; harvested[++nh] = $1 SUBSEP $2 SUBSEP $3 }

    # Tallies one harvested address of a tool (raw, raw+n, deep, deep+n, rg) in the table of its
    # settings (d: default, n: --numbers); rg, which has no such switch, counts in both.
    function tally(tool, file, addr,    col) {
        if (tool == "rg") { tally_in("d", "rg", file, addr); tally_in("n", "rg", file, addr); return }
        col = tool; sub(/\+n$/, "", col)
        tally_in(tool ~ /\+n$/ ? "n" : "d", col, file, addr)
    }
    function tally_in(tab, col, file, addr,    k, f) {
        k = file SUBSEP addr; f = fmt[file]
        if ((k in seen) || (tab == "n" && (k in seenn))) { found[tab, col, f]++; return }
        if (tab == "d" && col == "rg" && (k in seenn)) return # a digit address: not wrong for rg
        wrong[tab, col, f]++
        wrongs[++nw] = tab SUBSEP col SUBSEP file SUBSEP addr
    }
    function pct(a, b) { return b ? sprintf("%5.1f%%", 100 * a / b) : "    -" }
    function cell(tab, col, f) {
        if (col == "deep" && !deep) return sprintf(" %9s %6s", "-", "-")
        return sprintf(" %9s %6d", found[tab, col, f] + 0 "/" expect[tab, f], wrong[tab, col, f] + 0)
    }
    function table(tab, title,    i, f, col, mean) {
        print ""
        print title
        printf "%-15s %5s | %9s %6s | %9s %6s | %9s %6s\n", "format", "files", "raw", "wrong", "deep", "wrong", "rg", "wrong"
        for (i = 1; i <= nformats; i++) {
            f = order[i]
            printf "%-15s %5d |%s |%s |%s\n", f, nfiles[f], cell(tab, "raw", f), cell(tab, "deep", f), cell(tab, "rg", f)
            for (col in cols) {
                found[tab, col, "total"] += found[tab, col, f]; wrong[tab, col, "total"] += wrong[tab, col, f]
                if (expect[tab, f]) mean[col] += found[tab, col, f] / expect[tab, f]
            }
            expect[tab, "total"] += expect[tab, f]
        }
        printf "%-15s %5d |%s |%s |%s\n", "total", nfilesall, cell(tab, "raw", "total"), cell(tab, "deep", "total"), cell(tab, "rg", "total")
        printf "%-15s       | %16s | %16s | %16s\n", "found, of all", pct(found[tab, "raw", "total"], expect[tab, "total"]),
               deep ? pct(found[tab, "deep", "total"], expect[tab, "total"]) : "-", pct(found[tab, "rg", "total"], expect[tab, "total"])
        printf "%-15s       | %16s | %16s | %16s\n", "mean of formats", pct(mean["raw"], nformats),
               deep ? pct(mean["deep"], nformats) : "-", pct(mean["rg"], nformats)
    }
    END {
        if (bad) exit 1
        cols["raw"]; cols["deep"]; cols["rg"]
        for (k in seen) { split(k, p, SUBSEP); expect["d", fmt[p[1]]]++; expect["n", fmt[p[1]]]++; nseen++ }
        for (k in seenn) { split(k, p, SUBSEP); expect["n", fmt[p[1]]]++ }
        for (file in fmt) nfilesall++
        for (i = 1; i <= nh; i++) { split(harvested[i], p, SUBSEP); tally(p[1], p[2], p[3]) }
        table("d", "Default settings: found/seen addresses of letters only, and wrong harvests")
        table("n", "With --numbers: found/seen addresses, digits allowed, and wrong harvests")

        # Fragments: every one must be harvested by the raw scan; deep mode must harvest none.
        for (k in frag) { nfrag++; split(k, p, SUBSEP); if (got["raw", p[1], p[2]]) rawfrag++; if (got["deep", p[1], p[2]]) deepfrag++ }
        for (k in fragn) { nfragn++; split(k, p, SUBSEP); if (got["raw+n", p[1], p[2]]) rawfragn++; if (got["deep+n", p[1], p[2]]) deepfragn++ }
        print ""
        printf "listed fragments harvested: raw %d/%d, deep %s (default); raw %d/%d, deep %s (--numbers)\n",
               rawfrag, nfrag, deep ? deepfrag + 0 "/" nfrag : "-", rawfragn, nfragn, deep ? deepfragn + 0 "/" nfragn : "-"
        if (deep) {
            # Deep mode must find everything the raw scan finds (fragments aside).
            for (k in seen) { split(k, p, SUBSEP); if (got["raw", p[1], p[2]] && !got["deep", p[1], p[2]]) lost++ }
            for (k in seen) { split(k, p, SUBSEP); if (got["raw+n", p[1], p[2]] && !got["deep+n", p[1], p[2]]) lostn++ }
            for (k in seenn) { split(k, p, SUBSEP); if (got["raw+n", p[1], p[2]] && !got["deep+n", p[1], p[2]]) lostn++ }
            printf "seen addresses the raw scan finds and deep mode misses: %d (default), %d (--numbers)\n", lost, lostn
            for (k in reports) if (k ~ /^deep/) nrep += reports[k]
            printf "problems reported by the deep scan on standard error: %d line(s)\n", nrep
        }

        if (list) {
            print ""
            print "Wrong harvests (table d = default settings, n = --numbers):"
            for (i = 1; i <= nw; i++) {
                split(wrongs[i], p, SUBSEP)
                k = p[3] SUBSEP p[4]
                note = (p[1] == "d" && (k in frag)) || (p[1] == "n" && (k in fragn)) ? "listed fragment" : ""
                printf "  %s %-5s %-18s %-32s %s\n", p[1], p[2], p[3], p[4], note
            }
        }

        # The manifest check: raw wrong harvests == fragment rows, for both settings.
        diffs = 0
        for (i = 1; i <= nw; i++) {
            split(wrongs[i], p, SUBSEP)
            if (p[2] != "raw") continue
            k = p[3] SUBSEP p[4]
            if ((p[1] == "d" && !(k in frag)) || (p[1] == "n" && !(k in fragn))) {
                printf "manifest: raw scan%s harvests %s from %s, which is neither seen nor a fragment row\n",
                       p[1] == "n" ? " --numbers" : "", p[4], p[3]; diffs++
            }
        }
        for (k in frag) { split(k, p, SUBSEP); if (!got["raw", p[1], p[2]]) { printf "manifest: fragment %s of %s is not harvested by the raw scan\n", p[2], p[1]; diffs++ } }
        for (k in fragn) { split(k, p, SUBSEP); if (!got["raw+n", p[1], p[2]]) { printf "manifest: fragment-numbers %s of %s is not harvested by the raw scan --numbers\n", p[2], p[1]; diffs++ } }
        print ""
        print diffs ? "manifest check: " diffs " difference(s)" : "manifest check: the raw scan harvests exactly the listed fragments"
        exit diffs ? 1 : 0
    }
' "$manifest" "$results"
