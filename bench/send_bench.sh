#!/usr/bin/env bash
# Send Files against cp on the same data, in one run, on one filesystem:
#   1. a first Send of 100k small files (mktree --size-dist small) onto a Transfer Drive bound to
#      a folder, against `cp -r TREE DEST && sync -f DEST`; goal: at most 1.25 times cp's time;
#   2. a Send of one 1 GiB file, against `cp FILE DEST && sync -f DEST`; goal: at most 1.25;
#   3. the peak memory (maximum resident set) of a first Send of 300k files; goal: 64 MB.
# Cases 1 and 2 also time the Send without its check file (PAXTREL_NO_CHECKSUMS=1): the cost of
# the checksums, exact times and bits, goal within 5 %. SEND_BENCH_FILES and SEND_BENCH_MB make
# the tree and the big file smaller for a quick look (which leaves case 3 out).
# The Send's time includes its scan and compare of the Source Drive. Each figure is the median of
# RUNS runs (default 3) on a warm cache.
#
#   bench/send_bench.sh [PAXTREL_BINARY [WORK_DIR [RUNS]]]
#
# PAXTREL_BINARY defaults to the build beside this script (build-tests/paxtrel), mktree to
# shared/tools/mktree beside the repository, or $MKTREE.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
paxtrel="${1:-$here/../build-tests/paxtrel}"
[ -x "$paxtrel" ] || { echo "no paxtrel at $paxtrel: build it, or name it" >&2; exit 2; }
paxtrel="$(realpath "$paxtrel")"
work="${2:-/tmp/paxtrel-send-bench}"
runs="${3:-3}"
mktree="${MKTREE:-$here/../../shared/tools/mktree}"
[ -x "$mktree" ] || { echo "no mktree at $mktree: set MKTREE" >&2; exit 2; }
mkdir -p "$work"
work="$(realpath "$work")"

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# A computer of its own under $work/home-NAME, Source Drive C at $1, Transfer Drive A at $2.
setup_computer() {
  local name="$1" source="$2" stick="$3"
  home="$work/home-$name"
  rm -rf "$home"
  mkdir -p "$home"
  export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local"
  "$paxtrel" install --program-folder "$home/program" >/dev/null
  program="$home/program/paxtrel"
  "$program" drives set C F "$source" >/dev/null
  "$program" drives set A F "$stick" >/dev/null
  "$program" settings set sourceDrives C >/dev/null
  "$program" settings set transferDrive A >/dev/null
  "$program" settings set sendReviewList false >/dev/null
  mkdir -p "$stick"
  printf '\n' | "$program" workgroup size 2 >/dev/null 2>&1
  "$program" workgroup join >/dev/null 2>&1
}

# First Send of the tree $1: the database is made of an empty drive, then the tree appears.
time_first_send() {
  local tree="$1" source="$work/source" stick="$work/stick"
  rm -rf "$source" "$stick"
  mkdir -p "$source"
  setup_computer bench "$source" "$stick"
  "$program" scan >/dev/null 2>&1
  mv "$tree" "$source/tree"
  local start end
  start=$(now)
  env ${NO_CHECKSUMS:+PAXTREL_NO_CHECKSUMS=1} "$program" send </dev/null >/dev/null \
    2>"$work/send.err" || { tail "$work/send.err"; exit 1; }
  end=$(now)
  mv "$source/tree" "$tree"
  echo "$end - $start" | bc
}

time_cp() {
  local from="$1" dest="$work/copy"
  rm -rf "$dest"
  local start end
  start=$(now)
  cp -r "$from" "$dest"
  sync -f "$dest"
  end=$(now)
  rm -rf "$dest"
  echo "$end - $start" | bc
}

# The Sends with and without checksums take turns, after a Send that only warms the cache.
compare() {
  local label="$1" tree="$2" ours theirs plain i
  time_first_send "$tree" >/dev/null
  for i in $(seq "$runs"); do
    if [ $((i % 2)) -eq 1 ]; then
      echo "with $(time_first_send "$tree")"
      echo "without $(NO_CHECKSUMS=1 time_first_send "$tree")"
    else
      echo "without $(NO_CHECKSUMS=1 time_first_send "$tree")"
      echo "with $(time_first_send "$tree")"
    fi
  done >"$work/times"
  ours=$(awk '$1 == "with" { print $2 }' "$work/times" | median)
  plain=$(awk '$1 == "without" { print $2 }' "$work/times" | median)
  theirs=$(for _ in $(seq "$runs"); do time_cp "$tree"; done | median)
  printf '%-28s send %8.3f s   cp+sync %8.3f s   ratio %.2f   without checksums %8.3f s   cost %+.1f %%\n' \
    "$label" "$ours" "$theirs" "$(echo "$ours / $theirs" | bc -l)" "$plain" \
    "$(echo "($ours / $plain - 1) * 100" | bc -l)"
}

files="${SEND_BENCH_FILES:-100000}"
tree100k="$work/tree$files"
[ -d "$tree100k" ] || "$mktree" --size-dist small "$tree100k" "$files" 1 >/dev/null
compare "$files small files" "$tree100k"

megabytes="${SEND_BENCH_MB:-1024}"
big="$work/big$megabytes"
if [ ! -f "$big/one.bin" ]; then
  mkdir -p "$big"
  head -c "$((megabytes * 1048576))" /dev/urandom >"$big/one.bin"
fi
compare "one $megabytes MiB file" "$big"

# A quick look (a smaller tree) leaves out the memory case.
[ -z "${SEND_BENCH_FILES:-}" ] || exit 0

tree300k="$work/tree300k"
[ -d "$tree300k" ] || "$mktree" --size-dist small "$tree300k" 300000 2 >/dev/null
source="$work/source" stick="$work/stick"
rm -rf "$source" "$stick"
mkdir -p "$source"
setup_computer memory "$source" "$stick"
"$program" scan >/dev/null 2>&1
mv "$tree300k" "$source/tree"
/usr/bin/time -f '%M' -o "$work/rss" "$program" send </dev/null >/dev/null 2>"$work/send.err"
mv "$source/tree" "$tree300k"
printf '%-28s peak memory %.1f MB (goal 64 MB)\n' "first Send of 300k files" \
  "$(echo "$(cat "$work/rss") / 1024" | bc -l)"
rm -rf "$source" "$stick" "$work/copy"
