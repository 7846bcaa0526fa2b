#!/usr/bin/env bash
# How Paxtrel scales with the size of a home folder, against the tools people use instead, in one
# run. For each size (default 100000, 300000 and 1000000 files; mktree --size-dist small, made
# once and kept in CACHE_DIR between runs) it prints one row for each job:
#
#   scan           `paxtrel scan` of the tree          against  find TREE -printf '%s %T@ %p\n'
#   compare        the compare walk alone of the tree's lists before and after mktree --mutate 1
#                  (scan_bench --compare)               against  LC_ALL=C comm -3 of the same lists
#   first Send     `paxtrel send` of the whole tree     against  cp -r TREE COPY && sync -f COPY
#   Receive 1      `paxtrel receive` of that Send       against  cp -r STICK/DATA OUT && sync -f OUT
#   daily Send     `paxtrel send` after mktree --mutate 1
#                                                       against  rsync -a --only-write-batch
#                                                                of the tree against the copy
#                                                                the first Receive made
#   Receive 2      `paxtrel receive` of the daily Send  against  cp -r STICK/DATA OUT && sync -f OUT
#
# as wall-clock time, processor time (user + system), time per file of the tree, the ratio to its
# peer (wall), the peak resident memory of the paxtrel process (/usr/bin/time %M) beside its goal,
# and the load average when the row ended. Closing lines give, per job, the time per file at the
# largest size over that at the smallest (the goal is at most 1.2) and the daily Send over the scan.
#
# Where each side writes, so that Paxtrel and its peer always write to the same kind of
# filesystem, and a copy of a million files is deleted by umount rather than by rm -r:
#   - the Transfer Drive (letter A) is a folder on a tmpfs of its own; the first Send's peer
#     copies into a fresh tmpfs of the same size, unmounted afterwards;
#   - computer 2's Source Drive (the Receive's target) is a fresh ext4 image, loop-mounted, made
#     for each size; each Receive's peer copies into another fresh ext4 image of the same size,
#     unmounted and removed afterwards. Both images live in CACHE_DIR.
# Both sides of the first Send read a warm tree: it is read whole before the peer and again before
# the Send. The Receive reads the tmpfs stick, always in memory.
#
# The scan and the compare are medians of RUNS pairs run alternately with their peers; the other
# jobs change their own state and run once, the peer first (Receive empties the Transfer Disk).
# Each size starts from fresh computers, the database of the sending computer made of an empty
# drive, so that the first Send sends the whole tree. The tree is mutated in place (with a new seed
# each run, kept in CACHE_DIR), so it drifts slowly but keeps its size.
#
#   bench/scale.sh [--sizes 100000,300000,1000000] [--runs 3] [--cache DIR] [--paxtrel BINARY]
#                  [--scan-bench BINARY] [--mktree PATH] [--light SIZES]
#
# Sizes named in --light get no cp peers (the rsync and comm peers stay).
#
# Needs root (mount), rsync, mkfs.ext4 and /usr/bin/time (bench/README.md). The machine's other
# work makes the figures noisy: compare ratios and processor times rather than wall times, and
# rerun a size whose ratio looks odd.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
sizes="100000,300000,1000000"
runs=3
light=""
cache=/var/tmp/paxtrel-scale
paxtrel="$here/../build-tests/paxtrel"
scan_bench="$here/../build-tests/scan_bench"
mktree="$here/../../shared/tools/mktree"
while [ $# -gt 0 ]; do
  case "$1" in
    --sizes) sizes="$2" ;;
    --runs) runs="$2" ;;
    --cache) cache="$2" ;;
    --paxtrel) paxtrel="$2" ;;
    --scan-bench) scan_bench="$2" ;;
    --light) light="$2" ;;
    --mktree) mktree="$2" ;;
    *)
      echo "usage: scale.sh [--sizes N,N] [--runs N] [--cache DIR] [--paxtrel BIN]" \
        "[--scan-bench BIN] [--mktree PATH] [--light N,N]" >&2
      exit 2
      ;;
  esac
  shift 2
done
[ -x "$paxtrel" ] || { echo "no paxtrel at $paxtrel: build it, or give --paxtrel" >&2; exit 2; }
[ -x "$scan_bench" ] || { echo "no scan_bench at $scan_bench: build it, or give --scan-bench" >&2; exit 2; }
[ -x "$mktree" ] || { echo "no mktree at $mktree: give --mktree" >&2; exit 2; }
for tool in rsync /usr/bin/time bc mkfs.ext4; do
  command -v "$tool" >/dev/null || { echo "scale.sh needs $tool (bench/README.md)" >&2; exit 2; }
done
paxtrel="$(realpath "$paxtrel")"
scan_bench="$(realpath "$scan_bench")"
exec </dev/null # a question no run answers is answered by end of input
mkdir -p "$cache"
cache="$(realpath "$cache")"
run="$cache/run"
stickfs="$cache/stickfs"   # the Transfer Disk: a tmpfs
targetfs="$cache/targetfs" # computer 2's Source Drive: an ext4 image
peerfs="$cache/peerfs"     # where a cp peer writes: a tmpfs or an ext4 image like Paxtrel's
log="$cache/last.log"
table="$cache/table.md"
perfile="$cache/perfile"
: >"$log"
: >"$perfile"

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
elapsed() { echo "$2 - $1" | bc; }
load() { cut -d' ' -f1 /proc/loadavg; }

unmount() {
  if mountpoint -q "$1"; then umount "$1"; fi
}
unmount_all() {
  unmount "$peerfs"
  unmount "$targetfs"
  unmount "$stickfs"
  rm -f "$cache/peer.img" "$cache/target.img"
}
trap unmount_all EXIT

# A fresh tmpfs at $1 with room for a copy of the tree of $2 small files. For the stick, a
# filesystem whose own cost (a stick's slow writes) is left out, so that what is measured is the
# programs' work.
make_tmpfs() {
  unmount "$1"
  mkdir -p "$1"
  mount -t tmpfs -o "size=$(($2 * 8 / 1000 + 512))M,nr_inodes=$(($2 * 3))" none "$1"
}

# A fresh ext4 image $1.img (sparse, in CACHE_DIR), loop-mounted at $1, with room and inodes for a
# copy of the tree of $2 small files. Removing a copy is then an umount and the removal of one file.
make_ext4() {
  local mnt="$1" img="$cache/$(basename "$1" fs).img"
  unmount "$mnt"
  rm -f "$img"
  truncate -s "$(($2 * 8 / 1000 + 1024))M" "$img"
  mkfs.ext4 -q -F -i 4096 -E lazy_itable_init=0,lazy_journal_init=0 "$img"
  mkdir -p "$mnt"
  mount -o loop "$img" "$mnt"
}
drop_ext4() {
  unmount "$1"
  rm -f "$cache/$(basename "$1" fs).img"
}

# Runs "$@" under /usr/bin/time: sets $seconds (wall), $cpu (user + system) and $peak_mb.
measure() {
  local start end
  start=$(now)
  /usr/bin/time -f '%U %S %M' -o "$run/time" "$@" <"${answers:-/dev/null}" >>"$log" 2>&1 ||
    { echo "failed: $* (see $log)" >&2; tail "$log" >&2; exit 1; }
  end=$(now)
  seconds=$(elapsed "$start" "$end")
  read -r user sys kib < <(tail -n 1 "$run/time")
  cpu=$(echo "$user + $sys" | bc)
  peak_mb=$(echo "$kib / 1024" | bc -l)
}

# Runs paxtrel as computer $1 ($run/home-$1) under measure. A question is answered yes, as the
# user would: the Receive asks before it updates a read-only file, which the daily change may
# have touched.
timed_paxtrel() {
  local who="$1"
  shift
  local home="$run/home-$who"
  answers="$run/answers" measure env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local" \
    "$home/program/paxtrel" "$@"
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

# The peers, as scripts of their own so that /usr/bin/time sees their processor time.
copy_and_sync=(bash -c 'cp -r "$1" "$2" && sync -f "$2"' copy)
find_tree=(bash -c 'find "$1" -printf "%s %T@ %p\n" >/dev/null' find)

# Reads every file of a tree, so that the program and its peer both find it in the page cache.
warm() { find "$1" -type f -exec cat {} + >/dev/null; }

# One row: job files ours ours_cpu peer_name peer peer_cpu peak goal; peer "-" when not measured.
# Also keeps the time per file of both sides for the closing lines.
row() {
  local us ratio=- peer_us=- peer_cell=- peer_cpu_cell=-
  us=$(echo "$3 * 1000000 / $2" | bc -l)
  if [ "$6" != - ]; then
    ratio=$(printf '%.2f' "$(echo "$3 / $6" | bc -l)")
    peer_us=$(echo "$6 * 1000000 / $2" | bc -l)
    peer_cell=$(printf '%.3f s' "$6")
    peer_cpu_cell=$(printf '%.2f s' "$7")
  fi
  printf '| %-10s | %7s | %9.3f s | %7.2f s | %7.2f | %-24s | %9s | %9s | %5s | %7.1f MB | %4s | %4s |\n' \
    "$1" "$2" "$3" "$4" "$us" "$5" "$peer_cell" "$peer_cpu_cell" "$ratio" "$8" "$9" "$(load)" |
    tee -a "$table"
  echo "$1|$2|$us|$peer_us|$(echo "$4 * 1000000 / $2" | bc -l)" >>"$perfile"
}

# Sets $peer and $peer_cpu: cp -r of the data files on the Transfer Disk into a fresh ext4 image
# like the Receive's target.
receive_peer() {
  peer=-
  peer_cpu=-
  [ "$copies" = yes ] || return 0
  make_ext4 "$peerfs" "$n"
  measure "${copy_and_sync[@]}" "$stick/DATA" "$peerfs/copy"
  peer=$seconds
  peer_cpu=$cpu
  drop_ext4 "$peerfs"
}

bench_size() {
  local n="$1" began
  began=$(now)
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
  echo "size $n ($files files): load average at start $(cut -d' ' -f1-3 /proc/loadavg)" |
    tee -a "$table.notes" >&2

  rm -rf "$run"
  mkdir -p "$run/empty"
  awk 'BEGIN { for (i = 0; i < 100000; i++) print "y" }' >"$run/answers"
  make_tmpfs "$stickfs" "$n"
  stick="$stickfs/stick"
  mkdir -p "$stick"
  : >"$stick/.keep" # an empty removable folder is an empty drive bay
  make_ext4 "$targetfs" "$n"
  local target="$targetfs/c2"
  mkdir -p "$target"

  # Computer 1 sends, computer 2 receives; both in a Work Group of two.
  setup_computer 1 "$run/empty" "$stick"
  setup_computer 2 "$target" "$stick"
  printf '\n' | paxtrel_as 1 workgroup size 2 || true
  paxtrel_as 1 workgroup join
  paxtrel_as 2 workgroup join

  # Scan: computer 1's database stays that of the empty drive; the timed scans rotate the lists
  # of a third computer, which later gives the compare its two lists.
  setup_computer 3 "$tree" "$stick"
  local ours=() ours_cpu=() theirs=() theirs_cpu=() peaks=() i
  scan_ours() {
    timed_paxtrel 3 scan
    ours+=("$seconds") ours_cpu+=("$cpu") peaks+=("$peak_mb")
  }
  scan_theirs() {
    measure "${find_tree[@]}" "$tree"
    theirs+=("$seconds") theirs_cpu+=("$cpu")
  }
  for i in $(seq "$runs"); do
    if [ $((i % 2)) -eq 1 ]; then
      scan_theirs
      scan_ours
    else
      scan_ours
      scan_theirs
    fi
  done
  local scan_median
  scan_median=$(printf '%s\n' "${ours[@]}" | median)
  row scan "$files" "$scan_median" "$(printf '%s\n' "${ours_cpu[@]}" | median)" "find -printf" \
    "$(printf '%s\n' "${theirs[@]}" | median)" "$(printf '%s\n' "${theirs_cpu[@]}" | median)" \
    "$(printf '%s\n' "${peaks[@]}" | sort -g | tail -n 1)" 32

  # Sizes named in --light get no cp peers.
  local copies=yes
  [[ ",$light," == *",$n,"* ]] && copies=no

  # First Send: the whole tree, as created; both sides read a warm tree.
  paxtrel_as 1 scan
  paxtrel_as 1 drives set C F "$tree"
  local peer=- peer_cpu=-
  if [ "$copies" = yes ]; then
    warm "$tree"
    make_tmpfs "$peerfs" "$n"
    measure "${copy_and_sync[@]}" "$tree" "$peerfs/copy"
    peer=$seconds
    peer_cpu=$cpu
    unmount "$peerfs"
  fi
  warm "$tree"
  timed_paxtrel 1 send
  row "first Send" "$files" "$seconds" "$cpu" "cp -r + sync -f" "$peer" "$peer_cpu" "$peak_mb" 64

  receive_peer
  timed_paxtrel 2 receive
  row "Receive 1" "$files" "$seconds" "$cpu" "cp -r + sync -f" "$peer" "$peer_cpu" "$peak_mb" 64

  # The daily change; rsync writes its batch of it against the copy computer 2 now holds.
  "$mktree" --mutate 1 "$tree" "$seed" >&2
  local batch="$stickfs/rsync-batch"
  measure rsync -a --delete --only-write-batch="$batch" "$tree/" "$target/"
  local daily_peer=$seconds daily_peer_cpu=$cpu changed
  changed=$(stat -c %s "$batch")
  rm -f "$batch" "$batch.sh"
  sync -f "$stickfs"

  # Compare: computer 3 scans the changed tree, so that its lists are the tree before and after
  # the change, as computer 1's daily Send will compare them; then only their walk is timed, in
  # three times as many pairs as the scan, since a walk takes a fraction of a second.
  paxtrel_as 3 scan
  local program3="$run/home-3/program" out
  out=$(/usr/bin/time -f '%M' -o "$run/time" "$scan_bench" --compare "$program3/FILELIST.C-1" \
    "$program3/FILELIST.C" --work "$run/compare" --runs $((runs < 3 ? 9 : runs * 3)) 2>>"$log")
  read -r _ c_wall c_cpu _ comm_wall comm_cpu _ c_lines _ c_kib <<<"$out"
  row compare "$files" "$c_wall" "$c_cpu" "comm -3" "$comm_wall" "$comm_cpu" \
    "$(echo "$c_kib / 1024" | bc -l)" -
  echo "  (compare: $c_lines action lines)" >&2
  rm -rf "$run/home-3"

  timed_paxtrel 1 send
  local daily=$seconds
  row "daily Send" "$files" "$seconds" "$cpu" "rsync --only-write-batch" "$daily_peer" \
    "$daily_peer_cpu" "$peak_mb" 32
  echo "daily $n $daily $scan_median" >>"$perfile.daily"
  echo "  (rsync batch $changed bytes; Transfer Disk data files: $(find "$stick/DATA" -type f | wc -l))" >&2

  receive_peer
  timed_paxtrel 2 receive
  row "Receive 2" "$files" "$seconds" "$cpu" "cp -r + sync -f" "$peer" "$peer_cpu" "$peak_mb" -

  unmount_all
  rm -rf "$run"
  echo "size $n: load average at end $(cut -d' ' -f1-3 /proc/loadavg), $(printf '%.0f' \
    "$(elapsed "$began" "$(now)")") s for the size" | tee -a "$table.notes" >&2
}

# Per job: time per file at the largest size over the smallest, Paxtrel's and its peer's.
closing_lines() {
  local first="${size_list[0]}" last="${size_list[${#size_list[@]} - 1]}" job
  [ "$first" != "$last" ] || return 0
  echo
  for job in scan compare "first Send" "Receive 1" "daily Send" "Receive 2"; do
    awk -F'|' -v job="$job" -v first="$first" -v last="$last" '
      $1 == job { us[$2] = $3; peer[$2] = $4; cpu[$2] = $5; files[$2] = $2 }
      END {
        for (f in files) { if (f + 0 <= first * 1.01 && f + 0 >= first * 0.9) a = f
                           if (f + 0 <= last * 1.01 && f + 0 >= last * 0.9) b = f }
        if (a == "" || b == "") exit
        r = us[b] / us[a]
        line = sprintf("time per file, %s: %.2f us at %d files, %.2f us at %d: %.2f x", job,
                       us[a], a, us[b], b, r)
        if (cpu[a] > 0) line = line sprintf(" (processor time %.2f x)", cpu[b] / cpu[a])
        if (peer[a] != "-" && peer[b] != "-")
          line = line sprintf(" (peer %.2f x)", peer[b] / peer[a])
        if (job == "scan" || job == "compare" || job == "first Send" || job == "Receive 1")
          line = line (r <= 1.2 ? "; goal at most 1.2: met" : "; goal at most 1.2: not met")
        print line
      }' "$perfile"
  done
  awk '{
    goal = ""
    if ($2 >= 900000) goal = ($3 / $4 <= 1.5) ? "; goal at most 1.5: met" : "; goal at most 1.5: not met"
    printf "daily Send over the scan alone at %d files: %.2f s / %.2f s = %.2f x%s\n", $2, $3, $4,
      $3 / $4, goal
  }' "$perfile.daily"
}

started=$(now)
: >"$perfile.daily"
: >"$table.notes"
{
  echo "| job        |   files |   Paxtrel   |    cpu    | us/file | peer                     | peer time | peer cpu  | ratio | peak memory | goal | load |"
  echo "|------------|---------|-------------|-----------|---------|--------------------------|-----------|-----------|-------|-------------|------|------|"
} | tee "$table"
IFS=, read -r -a size_list <<<"$sizes"
for n in "${size_list[@]}"; do bench_size "$n"; done
closing_lines | tee -a "$table"
echo | tee -a "$table"
cat "$table.notes" | tee -a "$table"
echo "whole run: $(printf '%.0f' "$(elapsed "$started" "$(now)")") s" | tee -a "$table"
