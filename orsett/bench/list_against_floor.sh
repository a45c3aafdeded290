#!/usr/bin/env bash
# Orsett.exe --list on a tree against its floor: orsett -r's time plus what Wine costs to open each
# file once and read its first bytes. Run by scripts/bench-orsett inside scripts/wine-run.
# Usage: list_against_floor.sh TREE WINDOWS_ORSETT_FOLDER LINUX_SECONDS SCRATCH
set -uo pipefail
tree="$(winepath -w "$1")"
wine "$2/orsett_open_floor_bench.exe" "$tree" | tee "$4/floor.txt"
best=""
for run in 1 2 3; do
  start=$(date +%s.%N)
  wine "$2/Orsett.exe" --list "$tree" 1 >"$4/wine-list.txt" 2>/dev/null
  status=$?
  seconds=$(echo "$(date +%s.%N) - $start" | bc)
  if [ -z "$best" ] || [ "$(echo "$seconds < $best" | bc)" = 1 ]; then best=$seconds; fi
done
wine_part=$(awk '/open\+read/ { print $4 }' "$4/floor.txt")
floor=$(echo "$3 + $wine_part" | bc)
printf 'orsett -r %.3f s + Wine opening and reading each file once %.3f s = floor %.3f s\n' \
  "$3" "$wine_part" "$floor"
printf 'Orsett.exe --list %.3f s (exit %s): %.2fx the floor\n' "$best" "$status" \
  "$(echo "$best / $floor" | bc -l)"
