#!/usr/bin/env bash
# Send Files against cp on the same data, in one run, on one filesystem:
#   1. a first Send of 100k small files (mktree --size-dist small) onto a Transfer Drive bound to
#      a folder, against `cp -r TREE DEST && sync -f DEST`; goal: at most 1.0 times cp's time;
#   2. a Send of one 1 GiB file, against `cp FILE DEST && sync -f DEST`; goal: at most 1.0;
#   3. the peak memory (maximum resident set) of a first Send of 300k files; goal: 64 MB.
# Cases 1 and 2 also time the Send without its check file (PAXTREL_NO_CHECKSUMS=1): the cost of
# the checksums, exact times and bits, goal within 5 %. SEND_BENCH_FILES and SEND_BENCH_MB make
# the tree and the big file smaller for a quick look (which leaves case 3 out).
# The Send's time includes its scan and compare of the Source Drive. Each figure is the median of
# RUNS alternating pairs (default 3), Send and cp taking turns to go first, on a warm cache; with
# SEND_BENCH_COLD=1 the file data of the tree is dropped from the cache before every run (only
# those files' pages, with python3), as after a scan of a tree not read for a while. Each run
# starts after a sync, so that the writing of the run before does not fall into it; processor
# time (user + system) is given beside wall time, as the machine's other work disturbs it less.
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
# The processor time (user + system) of the last timed command, from /usr/bin/time.
cpu() { awk '{ print $1 + $2 }' "$work/cpu"; }

# Warms the files of $1 into the cache, or with SEND_BENCH_COLD drops them from it.
prepare_cache() {
  if [ -n "${SEND_BENCH_COLD:-}" ]; then
    python3 - "$1" <<'PY'
import os, sys
for root, _, files in os.walk(sys.argv[1]):
    for name in files:
        try:
            fd = os.open(os.path.join(root, name), os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK)
        except OSError:
            continue
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        os.close(fd)
PY
  else
    (cd "$1" && tar -cf - . | cat >/dev/null)
  fi
  sync
}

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
  prepare_cache "$source/tree"
  local start end
  start=$(now)
  /usr/bin/time -f '%U %S' -o "$work/cpu" env ${NO_CHECKSUMS:+PAXTREL_NO_CHECKSUMS=1} \
    "$program" send </dev/null >/dev/null 2>"$work/send.err" || { tail "$work/send.err"; exit 1; }
  end=$(now)
  mv "$source/tree" "$tree"
  echo "$(echo "$end - $start" | bc) $(cpu)"
}

time_cp() {
  local from="$1" dest="$work/copy"
  rm -rf "$dest"
  prepare_cache "$from"
  local start end
  start=$(now)
  /usr/bin/time -f '%U %S' -o "$work/cpu" sh -c 'cp -r "$1" "$2" && sync -f "$2"' - "$from" "$dest"
  end=$(now)
  rm -rf "$dest"
  echo "$(echo "$end - $start" | bc) $(cpu)"
}

# Alternating pairs of the Send and cp (each pair goes first in turn), and the Send without
# checksums after each pair, after a Send that only warms the cache.
compare() {
  local label="$1" tree="$2" i load
  time_first_send "$tree" >/dev/null
  for i in $(seq "$runs"); do
    load=$(cut -d' ' -f1 /proc/loadavg)
    if [ $((i % 2)) -eq 1 ]; then
      echo "cp $(time_cp "$tree")"
      echo "with $(time_first_send "$tree")"
    else
      echo "with $(time_first_send "$tree")"
      echo "cp $(time_cp "$tree")"
    fi
    echo "without $(NO_CHECKSUMS=1 time_first_send "$tree")"
    echo "load $load"
  done >"$work/times"
  awk '$1 == "with" { s = $2 } $1 == "cp" { c = $2 } $1 == "load" {
         printf "    pair: send %.3f s, cp+sync %.3f s, ratio %.2f, load %s\n", s, c, s / c, $2 }' \
    "$work/times"
  local ours theirs plain ourCpu theirCpu ratio
  ours=$(awk '$1 == "with" { print $2 }' "$work/times" | median)
  theirs=$(awk '$1 == "cp" { print $2 }' "$work/times" | median)
  plain=$(awk '$1 == "without" { print $2 }' "$work/times" | median)
  ourCpu=$(awk '$1 == "with" { print $3 }' "$work/times" | median)
  theirCpu=$(awk '$1 == "cp" { print $3 }' "$work/times" | median)
  ratio=$(awk '$1 == "with" { s = $2 } $1 == "cp" { c = $2 } $1 == "load" { print s / c }' \
    "$work/times" | median)
  printf '%-28s send %8.3f s (cpu %.2f s)   cp+sync %8.3f s (cpu %.2f s)   ratio %.2f   without checksums %8.3f s   cost %+.1f %%\n' \
    "$label" "$ours" "$ourCpu" "$theirs" "$theirCpu" "$ratio" "$plain" \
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
