#!/usr/bin/env bash
# scripts/run on a user's folder, twice, headless: the damaged files go to the user's own
# recycle bin (made by the script when it is missing), stay there across runs, and the
# sound file is never touched; every file is checked whatever its date; a folder is the
# caller's; a missing folder is refused; scripts/put-back puts a file back only where the
# name is free. Uses the build tree's Wine prefix; run it when no other Wine test runs.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$root/build/run-script-test"
rm -rf "$work"
mkdir -p "$work/videos/録画"
fixtures="$root/tarvic/testdata"
failures=0
fail() { echo "run_script_test: $*"; failures=$((failures + 1)); }

cp "$fixtures/h264_aac.flv" "$work/videos/録画/sound.flv"
size=$(stat -c %s "$fixtures/h264_aac.flv")
head -c $((size / 2)) "$fixtures/h264_aac.flv" >"$work/videos/録画/cut off.flv"
cp "$work/videos/録画/cut off.flv" "$work/first-cut.flv"
# Written years ago: only a check of every date finds it.
head -c $((size / 4)) "$fixtures/h264_aac.flv" >"$work/videos/old cut.flv"
touch -d 2019-05-01 "$work/videos/old cut.flv"

# The bin's folder does not exist yet: the script must make it, or Wine would delete for good.
export XDG_DATA_HOME="$work/home/.local/share"
unset DISPLAY

# The folder is named relative to the caller's current folder, not to the repository.
run_once() {
  local log="$work/run-$1.log"
  (cd "$work" && bash "$root/scripts/run" "videos/") >"$log" 2>&1 || fail "run $1 ended with an error (see $log)"
  grep -q "削除=" "$log" || fail "run $1 printed no summary (see $log)"
  grep -q "put back: .*scripts/put-back" "$log" || fail "run $1 did not say how to put the file back (see $log)"
  grep -q "date filter 全部" "$log" || fail "run $1 did not say it checks every date (see $log)"
  sed 's/^/  | /' "$log" | grep -v "^  | \(--\|\[\)" | tail -n 8
}

# What is not a folder is refused before anything runs.
for bad in "$work/no such folder" "--help" "-x"; do
  (cd "$work" && bash "$root/scripts/run" "$bad") >"$work/refused.log" 2>&1
  status=$?
  grep -q "^usage: scripts/run" "$work/refused.log" || fail "scripts/run '$bad' printed no usage"
  if [ "$bad" = "--help" ]; then
    [ $status -eq 0 ] || fail "scripts/run --help ended with $status"
  else
    [ $status -ne 0 ] || fail "scripts/run '$bad' ended with 0"
  fi
  grep -q "削除=" "$work/refused.log" && fail "scripts/run '$bad' ran a check"
done

demo_bin="$root/build/run/demo-bin/Trash/files"
demo_before="$(ls -1A "$demo_bin" 2>/dev/null)"
run_once 1
trash="$XDG_DATA_HOME/Trash/files"
[ "$(ls -1A "$trash" 2>/dev/null | wc -l)" -eq 2 ] || fail "after run 1 the bin holds: $(ls -A "$trash" 2>/dev/null)"
[ ! -e "$work/videos/old cut.flv" ] || fail "the damaged file of 2019 was not checked"

# A second damaged file of the same name: the first one must still be in the bin afterwards.
head -c $((size / 3)) "$fixtures/h264_aac.flv" >"$work/videos/録画/cut off.flv"
run_once 2
[ "$(ls -1A "$trash" 2>/dev/null | wc -l)" -eq 3 ] || fail "after run 2 the bin holds: $(ls -A "$trash" 2>/dev/null)"
found_first=0
for file in "$trash"/*; do cmp -s "$file" "$work/first-cut.flv" && found_first=1; done
[ $found_first -eq 1 ] || fail "the file moved by run 1 is no longer in the bin"
[ ! -e "$work/videos/録画/cut off.flv" ] || fail "the damaged file is still in the folder"
cmp -s "$work/videos/録画/sound.flv" "$fixtures/h264_aac.flv" || fail "the sound file changed"
[ "$(ls -1A "$demo_bin" 2>/dev/null)" = "$demo_before" ] || fail "the demo bin changed in a run on a user's folder"

# put-back refuses a taken name and leaves the file and its record in the bin; then, with the
# name free, it moves the file back and only then drops the record.
old_in_bin=""
for info in "$XDG_DATA_HOME/Trash/info"/*.trashinfo; do
  grep -q "old%20cut.flv$" "$info" && old_in_bin="$trash/$(basename "$info" .trashinfo)"
done
[ -n "$old_in_bin" ] || fail "no record in the bin says where 'old cut.flv' came from"
if [ -n "$old_in_bin" ]; then
  old_info="$XDG_DATA_HOME/Trash/info/$(basename "$old_in_bin").trashinfo"
  echo "a new file" >"$work/videos/old cut.flv"
  "$root/scripts/put-back" "$old_in_bin" 2>/dev/null && fail "put-back replaced a file that took the name"
  [ -e "$old_in_bin" ] && [ -e "$old_info" ] || fail "a refused put-back took the file or its record out of the bin"
  [ "$(cat "$work/videos/old cut.flv")" = "a new file" ] || fail "a refused put-back changed the file in the way"
  rm "$work/videos/old cut.flv"
  "$root/scripts/put-back" "$old_in_bin" >/dev/null || fail "put-back failed with the name free"
  cmp -s "$work/videos/old cut.flv" <(head -c $((size / 4)) "$fixtures/h264_aac.flv") || fail "put-back did not bring the file back whole"
  [ ! -e "$old_in_bin" ] && [ ! -e "$old_info" ] || fail "put-back left the file or its record in the bin"
fi

if [ $failures -ne 0 ]; then echo "run_script_test: FAILED"; exit 1; fi
rm -rf "$work"
echo "run_script_test: passed"
