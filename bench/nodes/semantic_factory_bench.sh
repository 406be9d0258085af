#!/bin/sh
# The semantic node factory against the basic one over the PHP corpus, in one
# run: wall time of a one-thread parse of every file, and the peak memory of
# a run that keeps every tree. Not a test.
#   bench/nodes/semantic_factory_bench.sh [BUILD_DIR]
set -eu
build=${1:-build}
check="$build/bin/php-parsecheck"
list=$(mktemp)
trap 'rm -f "$list"' EXIT
for root in /usr/share/php /usr/share/wordpress /usr/share/mediawiki; do
    [ -d "$root" ] && find "$root" -name '*.php' -type f
done | sort > "$list"
echo "files: $(wc -l < "$list")"

# The best of five wall times of each, the two factories taking turns so
# that a busy machine slows both alike.
best() { # current best, new value
    if [ -z "$1" ] || [ "$2" -lt "$1" ]; then echo "$2"; else echo "$1"; fi
}
basic_ms=""; semantic_ms=""
for _ in 1 2 3 4 5; do
    basic_ms=$(best "$basic_ms" "$("$check" --list "$list" | tail -n 1 | sed 's/.*ms=//')")
    semantic_ms=$(best "$semantic_ms" "$("$check" --semantic --list "$list" | tail -n 1 | sed 's/.*ms=//')")
done
basic_kb=$(/usr/bin/time -f '%M' "$check" --keep --list "$list" 2>&1 >/dev/null | tail -n 1)
semantic_kb=$(/usr/bin/time -f '%M' "$check" --semantic --keep --list "$list" 2>&1 >/dev/null | tail -n 1)
echo "basic    ms=$basic_ms peak_kb=$basic_kb"
echo "semantic ms=$semantic_ms peak_kb=$semantic_kb"
awk -v bm="$basic_ms" -v sm="$semantic_ms" -v bk="$basic_kb" -v sk="$semantic_kb" \
    'BEGIN { printf "overhead: time %+.1f %%, memory %+.1f %%\n", (sm - bm) * 100 / bm, (sk - bk) * 100 / bk }'
