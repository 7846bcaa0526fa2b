#!/bin/bash
# The daily Receive: a Receive of a Send made after `mktree --mutate 1` (about 1% of the files
# changed, some deleted, some new), timed against `cp -r STICK/DATA OUT && sync -f OUT` of the same
# data files.
#
# usage: bench/daily_receive_bench.sh [-n PAIRS] [-t TREE] [-s] [-o] [-r] PAXTREL [OTHER_PAXTREL]
#   PAXTREL        the binary prepared with and measured
#   OTHER_PAXTREL  a second binary (say main's, kept as a copy) measured in the same pairs
#   -n PAIRS       rounds of (Receive, peer), alternating which goes first (default 3)
#   -t TREE        a cached mktree tree, never modified (default /var/tmp/paxtrel-scale/tree-100000)
#   -s             also one Receive of each binary under `strace -c -f`: system calls per file
#   -r             reuse what an earlier run with the same WORK_DIR, tree and -o prepared (a 1M tree
#                  takes minutes to prepare): its saved image, HOMEs and stick
#   -o             B's files on a filesystem of their own, away from its HOME (as bench/scale.sh
#                  has them): replaced and deleted files then go to that filesystem's own Trash,
#                  which costs GIO a reading of the mount table for each file
#
# Two computers with temporary HOMEs: A sends a COPY of the tree, B receives into an ext4 image of
# its own (loop-mounted) that holds B's HOME too, as a home folder would, unless -o. The Transfer
# Disk is a tmpfs (a filesystem of its own). The first Send and Receive, `mktree --mutate 1` of the
# copy and the daily Send are done once; B's state (its image, its HOME) and the stick are then
# saved, and restored before every timed Receive, since a Receive changes its own state. The peer
# copies the same data files into a fresh ext4 image of the same size. Prints one row a binary:
# medians of wall and processor time (user + system), the highest peak memory, the load average
# of each pair.
# WORK_DIR (default /var/tmp/paxtrel-daily) holds it all. Run as root (mount).
set -eu

pairs=3
tree=/var/tmp/paxtrel-scale/tree-100000
strace_too=no
own_fs=no
reuse=no
while getopts "n:t:sor" opt; do
  case $opt in
    n) pairs=$OPTARG ;;
    t) tree=$OPTARG ;;
    s) strace_too=yes ;;
    o) own_fs=yes ;;
    r) reuse=yes ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { sed -n '6,18p' "$0" >&2; exit 2; }
bins=("$(realpath "$1")")
[ $# -ge 2 ] && bins+=("$(realpath "$2")")
[ -d "$tree" ] || { echo "no tree at $tree" >&2; exit 1; }

work=${WORK_DIR:-/var/tmp/paxtrel-daily}
mktree=${MKTREE:-/work/shared/tools/mktree}
log="$work/log"
files=$(find "$tree" -type f | wc -l)

unmount() { if mountpoint -q "$1"; then umount "$1"; fi; }
cleanup() {
  unmount "$work/bfs"
  unmount "$work/peerfs"
  unmount "$work/stickfs"
  rm -f "$work/b.img" "$work/peer.img"
}
trap cleanup EXIT

image_mb=$((files * 8 / 1000 + 1024))
make_ext4() { # image mountpoint
  unmount "$2"
  rm -f "$1"
  truncate -s "${image_mb}M" "$1"
  mkfs.ext4 -q -F -i 4096 -E lazy_itable_init=0,lazy_journal_init=0 "$1"
  mkdir -p "$2"
  mount -o loop "$1" "$2"
}

home_of() {
  if [ "$1" = B ] && [ "$own_fs" = no ]; then echo "$work/bfs/home-B"; else echo "$work/home-$1"; fi
}
# B's environment, for commands that cannot run a shell function (paths without spaces).
env_of_b() {
  local h
  h=$(home_of B)
  echo "HOME=$h XDG_CONFIG_HOME=$h/.config XDG_DATA_HOME=$h/.local"
}
data_of_b() { if [ "$own_fs" = no ]; then echo "$work/bfs/home-B/c2"; else echo "$work/bfs/c2"; fi; }

as() { # computer binary args...
  local home bin="$2"
  home=$(home_of "$1")
  shift 2
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local" "$bin" "$@"
}

setup_computer() { # computer source
  local home
  home=$(home_of "$1")
  rm -rf "$home"
  mkdir -p "$home"
  as "$1" "${bins[0]}" install --program-folder "$home/program" >>"$log" 2>&1
  as "$1" "${bins[0]}" drives set C F "$2" >>"$log"
  as "$1" "${bins[0]}" drives set A R "$work/stickfs/stick" >>"$log"
  as "$1" "${bins[0]}" settings set sourceDrives C >>"$log"
  as "$1" "${bins[0]}" settings set transferDrive A >>"$log"
  as "$1" "${bins[0]}" settings set sendReviewList false >>"$log"
  as "$1" "${bins[0]}" settings set recvWarnFileDeletion false >>"$log"
  as "$1" "${bins[0]}" settings set recvWarnFolderDeletion false >>"$log"
}

data_on() { find "$1/DATA" -type f -name '[0-9][0-9][0-9][0-9][0-9][0-9][0-9]' 2>/dev/null; }

prepare() {
  echo "preparing in $work ..." >&2
  cleanup
  rm -rf "$work"
  mkdir -p "$work/empty" "$work/stickfs"
  : >"$log"
  mount -t tmpfs -o "size=$((files * 8 / 1000 + 512))M,nr_inodes=$((files * 3))" none "$work/stickfs"
  mkdir -p "$work/stickfs/stick"
  : >"$work/stickfs/stick/.keep"
  make_ext4 "$work/b.img" "$work/bfs"
  cp -a "$tree" "$work/tree"
  setup_computer A "$work/empty"
  setup_computer B "$(data_of_b)"
  mkdir -p "$(data_of_b)"
  printf '\n' | as A "${bins[0]}" workgroup size 2 >>"$log" 2>&1 || true
  as A "${bins[0]}" workgroup join >>"$log" 2>&1
  as B "${bins[0]}" workgroup join >>"$log" 2>&1
  as A "${bins[0]}" scan >>"$log" 2>&1
  as A "${bins[0]}" drives set C F "$work/tree" >>"$log"
  as A "${bins[0]}" send >>"$log" 2>&1 </dev/null
  yes | as B "${bins[0]}" receive >>"$log" 2>&1
  # B's own database, so that every replaced file is checked for a change made on B.
  as B "${bins[0]}" scan >>"$log" 2>&1 || echo "B scan: status $?" >>"$log"
  "$mktree" --mutate 1 "$work/tree" 77 >>"$log" 2>&1
  as A "${bins[0]}" send >>"$log" 2>&1 </dev/null
  umount "$work/bfs"
  cp --sparse=always "$work/b.img" "$work/saved-b.img"
  [ "$own_fs" = no ] || cp -a "$work/home-B" "$work/saved-home-B"
  cp -a "$work/stickfs/stick" "$work/saved-stick"
  data_files=$(data_on "$work/saved-stick" | wc -l)
}

restore() {
  unmount "$work/bfs"
  cp --sparse=always "$work/saved-b.img" "$work/b.img"
  mount -o loop "$work/b.img" "$work/bfs"
  rm -rf "$work/stickfs/stick"
  if [ "$own_fs" = yes ]; then
    rm -rf "$work/home-B"
    cp -a "$work/saved-home-B" "$work/home-B"
  fi
  cp -a "$work/saved-stick" "$work/stickfs/stick"
  sync
}

# Runs "$@" under /usr/bin/time; prints "wall cpu peak_MB".
measure() {
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f '%U %S %M' -o "$work/time" "$@" >>"$log" 2>&1
  end=$(date +%s.%N)
  read -r user sys kib < <(tail -n 1 "$work/time")
  printf '%.3f %.2f %.1f\n' "$(echo "$end - $start" | bc)" "$(echo "$user + $sys" | bc)" \
    "$(echo "$kib / 1024" | bc -l)"
}

receive() { # binary
  restore
  # shellcheck disable=SC2046
  yes | measure env $(env_of_b) "$1" receive
  if [ -f "$(home_of B)/program/px_receive.jnl" ] ||
    [ -n "$(data_on "$work/stickfs/stick" | head -1)" ]; then
    echo "the Receive did not finish (see $log)" >&2
    exit 1
  fi
}

peer() {
  rm -rf "$work/stickfs/stick"
  cp -a "$work/saved-stick" "$work/stickfs/stick"
  sync
  make_ext4 "$work/peer.img" "$work/peerfs"
  measure bash -c 'cp -r "$1" "$2" && sync -f "$2"' copy "$work/stickfs/stick/DATA" "$work/peerfs/copy"
  unmount "$work/peerfs"
  rm -f "$work/peer.img"
}

if [ "$reuse" = yes ] && [ -f "$work/saved-b.img" ] && [ -d "$work/saved-stick" ]; then
  mount -t tmpfs -o "size=$((files * 8 / 1000 + 512))M,nr_inodes=$((files * 3))" none "$work/stickfs"
  mkdir -p "$work/bfs"
  data_files=$(data_on "$work/saved-stick" | wc -l)
else
  prepare
fi
echo "tree $tree: $files files; daily Send: $data_files data files" >&2
load() { cut -d' ' -f1 /proc/loadavg; }
results="$work/results"
: >"$results"
for ((i = 1; i <= pairs; i++)); do
  for b in "${!bins[@]}"; do
    if ((i % 2)); then
      echo "ours$b $(receive "${bins[$b]}") $(load)" >>"$results"
      echo "peer$b $(peer) $(load)" >>"$results"
    else
      echo "peer$b $(peer) $(load)" >>"$results"
      echo "ours$b $(receive "${bins[$b]}") $(load)" >>"$results"
    fi
  done
done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
printf '| binary | daily Receive | cpu | peak | cp -r + sync -f | cpu | ratio | data files | load |\n'
printf '|---|---|---|---|---|---|---|---|---|\n'
for b in "${!bins[@]}"; do
  ours=$(awk -v k="ours$b" '$1 == k { print $2 }' "$results" | median)
  ours_cpu=$(awk -v k="ours$b" '$1 == k { print $3 }' "$results" | median)
  peak=$(awk -v k="ours$b" '$1 == k { print $4 }' "$results" | sort -n | tail -1)
  theirs=$(awk -v k="peer$b" '$1 == k { print $2 }' "$results" | median)
  theirs_cpu=$(awk -v k="peer$b" '$1 == k { print $3 }' "$results" | median)
  loads=$(awk -v k="ours$b" '$1 == k { printf "%s ", $5 }' "$results")
  printf '| %s | %.3f s | %.2f s | %.1f MB | %.3f s | %.2f s | %.2f | %s | %s|\n' \
    "${bins[$b]}" "$ours" "$ours_cpu" "$peak" "$theirs" "$theirs_cpu" \
    "$(echo "$ours / $theirs" | bc -l)" "$data_files" "$loads"
done
echo "(medians of $pairs alternating pairs; every pair in $results)"

if [ "$strace_too" = yes ]; then
  for b in "${bins[@]}"; do
    restore
    # shellcheck disable=SC2046
    yes | env $(env_of_b) strace -c -f -o "$work/strace.txt" "$b" receive >>"$log" 2>&1
    total=$(awk '$NF == "total" { print $4 }' "$work/strace.txt")
    printf '%s: %s system calls, %.1f per data file\n' "$b" "$total" \
      "$(echo "$total / $data_files" | bc -l)"
    awk '$1 ~ /^[0-9.]+$/ && $NF != "total" { printf "  %-16s %8d  %5.1f per file\n", $NF, $4, $4 / n }' \
      n="$data_files" "$work/strace.txt" | sort -k2 -n -r | head -12
  done
fi
