#!/usr/bin/env bash
# How Paxtrel scales with the size of a home folder, against the tools people use instead, in one
# run. For each size (default 100000, 300000 and 1000000 files; mktree --size-dist small, made
# once and kept in CACHE_DIR between runs) it prints one row for each job:
#
#   scan           `paxtrel scan` of the tree          against  find TREE -printf '%s %T@ %p\n'
#   first Send     `paxtrel send` of the whole tree     against  cp -r TREE STICK/x && sync -f
#   Receive 1      `paxtrel receive` of that Send       against  cp -r STICK/DATA OUT && sync -f
#   daily Send     `paxtrel send` after mktree --mutate 1
#                                                       against  rsync -a --only-write-batch
#                                                                of the tree against the copy
#                                                                the first Receive made
#   Receive 2      `paxtrel receive` of the daily Send  against  cp -r STICK/DATA OUT && sync -f
#
# as wall-clock time, the ratio to its peer, and the peak resident memory of the paxtrel process
# (/usr/bin/time %M). Both sides do the same work: the Send writes to the Transfer Drive and the
# Receive writes to the Source Drive, and both make their writes durable, so each peer ends with
# sync -f of what it wrote.
#
# The Transfer Drive (letter A) is a folder on a tmpfs of its own, the
# Source Drives folders on the filesystem of CACHE_DIR. The scan is the median of RUNS pairs run
# alternately with find; the other jobs change their own state and run once, the peer first
# (Receive empties the Transfer Disk). Each size starts from a cold start of nothing: fresh
# computers, the database of the sending computer made of an empty drive, so that the first Send
# sends the whole tree. The tree is mutated in place (with a new seed each run, kept in
# CACHE_DIR), so it drifts slowly but keeps its size.
#
#   bench/scale.sh [--sizes 100000,300000,1000000] [--runs 3] [--cache DIR] [--paxtrel BINARY]
#                  [--light SIZES]
#
# Sizes named in --light get no cp peers (the rsync peer stays): on a machine that is slow to
# make and delete files, cp -r of a million files and the removal of the copies take the better
# part of an hour.
#
# Needs root (mount), rsync and /usr/bin/time (bench/README.md). The machine's other work makes the
# figures noisy: compare ratios, not times, and rerun a size whose ratio looks odd.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
sizes="100000,300000,1000000"
runs=3
light=""
cache=/var/tmp/paxtrel-scale
paxtrel="$here/../build-tests/paxtrel"
mktree="$here/../../shared/tools/mktree"
while [ $# -gt 0 ]; do
  case "$1" in
    --sizes) sizes="$2" ;;
    --runs) runs="$2" ;;
    --cache) cache="$2" ;;
    --paxtrel) paxtrel="$2" ;;
    --light) light="$2" ;;
    --mktree) mktree="$2" ;;
    *) echo "usage: scale.sh [--sizes N,N] [--runs N] [--cache DIR] [--paxtrel BIN] [--light N,N]" >&2; exit 2 ;;
  esac
  shift 2
done
[ -x "$paxtrel" ] || { echo "no paxtrel at $paxtrel: build it, or give --paxtrel" >&2; exit 2; }
[ -x "$mktree" ] || { echo "no mktree at $mktree: give --mktree" >&2; exit 2; }
for tool in rsync /usr/bin/time bc; do
  command -v "$tool" >/dev/null || { echo "scale.sh needs $tool (bench/README.md)" >&2; exit 2; }
done
paxtrel="$(realpath "$paxtrel")"
exec </dev/null # a question no run answers is answered by end of input
mkdir -p "$cache"
cache="$(realpath "$cache")"
run="$cache/run"
stickfs="$cache/stickfs"
log="$cache/last.log"
: >"$log"

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
elapsed() { echo "$2 - $1" | bc; }

unmount_stick() {
  if mountpoint -q "$stickfs"; then umount "$stickfs"; fi
}
trap unmount_stick EXIT

# A fresh tmpfs at $stickfs with room for $1 small files: a filesystem of its own, whose own
# cost (a stick's slow writes) is left out, so that what is measured is the programs' work.
make_stick() {
  local files="$1"
  unmount_stick
  mkdir -p "$stickfs"
  mount -t tmpfs -o "size=$((files * 8 / 1000 + 512))M,nr_inodes=$((files * 3))" none "$stickfs"
}

# Runs paxtrel as computer $1 ($run/home-$1), timing it: sets $seconds and $peak_mb.
timed_paxtrel() {
  local who="$1"
  shift
  local home="$run/home-$who" start end
  start=$(now)
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local" \
    /usr/bin/time -f '%M' -o "$run/rss" "$home/program/paxtrel" "$@" </dev/null \
    >>"$log" 2>&1 || { echo "paxtrel $* failed as computer $who (see $log)" >&2; tail "$log" >&2; exit 1; }
  end=$(now)
  seconds=$(elapsed "$start" "$end")
  peak_mb=$(echo "$(tail -n 1 "$run/rss") / 1024" | bc -l)
}

paxtrel_as() {
  local who="$1"
  shift
  local home="$run/home-$who"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local" \
    "$home/program/paxtrel" "$@" >>"$log" 2>&1
}

# A computer of its own: Source Drive C at $2, Transfer Drive A at $3.
setup_computer() {
  local who="$1" source="$2" stick="$3" home="$run/home-$1"
  rm -rf "$home"
  mkdir -p "$home"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local" \
    "$paxtrel" install --program-folder "$home/program" >>"$log" 2>&1
  paxtrel_as "$who" drives set C F "$source"
  paxtrel_as "$who" drives set A R "$stick"
  paxtrel_as "$who" settings set sourceDrives C
  paxtrel_as "$who" settings set transferDrive A
  paxtrel_as "$who" settings set sendReviewList false
  # Nobody answers: the deletions of the daily Send are received without a question.
  paxtrel_as "$who" settings set recvWarnFileDeletion false
  paxtrel_as "$who" settings set recvWarnFolderDeletion false
}

timed() {
  local start end
  start=$(now)
  "$@" >/dev/null
  end=$(now)
  elapsed "$start" "$end"
}

copy_and_sync() { cp -r "$1" "$2" && sync -f "$2"; }

# Reads every file of a tree, so that the program and its peer both find it in the page cache.
warm() { find "$1" -type f -exec cat {} + >/dev/null; }

row() { # job size ours peer_name peer peak; peer "-" when not measured
  if [ "$5" = - ]; then
    printf '| %-10s | %9s | %8.2f s | %-24s | %10s | %5s | %7.1f MB |\n' "$1" "$2" "$3" "$4" \
      - - "$6" | tee -a "$cache/table.md"
    return
  fi
  printf '| %-10s | %9s | %8.2f s | %-24s | %8.2f s | %5.2f | %7.1f MB |\n' "$1" "$2" "$3" "$4" \
    "$5" "$(echo "$3 / $5" | bc -l)" "$6" | tee -a "$cache/table.md"
}

# Sets $peer: cp -r of the data files on the Transfer Disk into the Receive's filesystem.
receive_peer() {
  peer=-
  [ "$copies" = yes ] || return 0
  peer=$(timed copy_and_sync "$stick/DATA" "$run/copy")
  rm -rf "$run/copy"
  sync -f "$run"
}

bench_size() {
  local n="$1"
  local tree="$cache/tree-$n"
  if [ ! -d "$tree" ]; then
    echo "making the tree of $n files (once) ..." >&2
    rm -rf "$tree.tmp"
    "$mktree" --size-dist small "$tree.tmp" "$n" 22 >&2
    mv "$tree.tmp" "$tree"
  fi
  local seedfile="$cache/seed-$n" seed=100
  [ -f "$seedfile" ] && seed=$(cat "$seedfile")
  echo $((seed + 1)) >"$seedfile"
  local files
  files=$(find "$tree" -type f | wc -l)

  rm -rf "$run"
  mkdir -p "$run/empty" "$run/c2"
  make_stick "$n"
  stick="$stickfs/stick"
  mkdir -p "$stick"
  : >"$stick/.keep" # an empty removable folder is an empty drive bay

  # Computer 1 sends, computer 2 receives; both in a Work Group of two.
  setup_computer 1 "$run/empty" "$stick"
  setup_computer 2 "$run/c2" "$stick"
  printf '\n' | paxtrel_as 1 workgroup size 2 || true
  paxtrel_as 1 workgroup join
  paxtrel_as 2 workgroup join

  # Scan: computer 1's database stays that of the empty drive; the timed scans rotate the lists
  # of a third computer.
  setup_computer 3 "$tree" "$stick"
  local ours=() theirs=() peaks=() i
  for i in $(seq "$runs"); do
    if [ $((i % 2)) -eq 1 ]; then
      theirs+=("$(timed find "$tree" -printf '%s %T@ %p\n')")
      timed_paxtrel 3 scan
    else
      timed_paxtrel 3 scan
      theirs+=("$(timed find "$tree" -printf '%s %T@ %p\n')")
    fi
    ours+=("$seconds")
    peaks+=("$peak_mb")
  done
  row scan "$files" "$(printf '%s\n' "${ours[@]}" | median)" "find -printf" \
    "$(printf '%s\n' "${theirs[@]}" | median)" "$(printf '%s\n' "${peaks[@]}" | sort -g | tail -n 1)"
  rm -rf "$run/home-3"

  # Sizes named in --light get no cp peers.
  local copies=yes
  [[ ",$light," == *",$n,"* ]] && copies=no

  # First Send: the whole tree, as created.
  paxtrel_as 1 scan
  paxtrel_as 1 drives set C F "$tree"
  local peer=-
  if [ "$copies" = yes ]; then
    warm "$tree"
    peer=$(timed copy_and_sync "$tree" "$stickfs/copy")
    rm -rf "$stickfs/copy"
    sync -f "$stickfs"
  fi
  timed_paxtrel 1 send
  row "first Send" "$files" "$seconds" "cp -r + sync -f" "$peer" "$peak_mb"

  receive_peer
  timed_paxtrel 2 receive
  row "Receive 1" "$files" "$seconds" "cp -r + sync -f" "$peer" "$peak_mb"

  # Daily Send: one percent changed; rsync writes its batch of the same change against the copy
  # computer 2 now holds.
  "$mktree" --mutate 1 "$tree" "$seed" >&2
  local batch="$stickfs/rsync-batch"
  peer=$(timed rsync -a --delete --only-write-batch="$batch" "$tree/" "$run/c2/")
  local changed
  changed=$(stat -c %s "$batch")
  rm -f "$batch" "$batch.sh"
  sync -f "$stickfs"
  timed_paxtrel 1 send
  row "daily Send" "$files" "$seconds" "rsync --only-write-batch" "$peer" "$peak_mb"
  echo "  (rsync batch $changed bytes; Transfer Disk data files: $(find "$stick/DATA" -type f | wc -l))" >&2

  receive_peer
  timed_paxtrel 2 receive
  row "Receive 2" "$files" "$seconds" "cp -r + sync -f" "$peer" "$peak_mb"

  unmount_stick
  rm -rf "$run"
}

{
  echo "| job        |     files |  Paxtrel   | peer                     |    peer    | ratio | peak memory |"
  echo "|------------|-----------|------------|--------------------------|------------|-------|-------------|"
} | tee "$cache/table.md"
IFS=, read -r -a size_list <<<"$sizes"
for n in "${size_list[@]}"; do bench_size "$n"; done
