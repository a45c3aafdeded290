#!/usr/bin/env bash
# scripts/run on a user's folder, twice, headless: the damaged files go to the user's own
# recycle bin (made by the script when it is missing), stay there across runs, and the
# sound file is never touched. Uses the build tree's Wine prefix; run it when no other
# Wine test runs.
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

# The bin's folder does not exist yet: the script must make it, or Wine would delete for good.
export XDG_DATA_HOME="$work/home/.local/share"
unset DISPLAY

run_once() {
  local log="$work/run-$1.log"
  bash "$root/scripts/run" "$work/videos" >"$log" 2>&1 || fail "run $1 ended with an error (see $log)"
  grep -q "削除=" "$log" || fail "run $1 printed no summary (see $log)"
  grep -q "put back: mv" "$log" || fail "run $1 did not say how to put the file back (see $log)"
  sed 's/^/  | /' "$log" | grep -v "^  | \(--\|\[\)" | tail -n 8
}

demo_bin="$root/build/run/demo-bin/Trash/files"
demo_before="$(ls -1A "$demo_bin" 2>/dev/null)"
run_once 1
trash="$XDG_DATA_HOME/Trash/files"
[ "$(ls -1A "$trash" 2>/dev/null | wc -l)" -eq 1 ] || fail "after run 1 the bin holds: $(ls -A "$trash" 2>/dev/null)"

# A second damaged file of the same name: the first one must still be in the bin afterwards.
head -c $((size / 3)) "$fixtures/h264_aac.flv" >"$work/videos/録画/cut off.flv"
run_once 2
[ "$(ls -1A "$trash" 2>/dev/null | wc -l)" -eq 2 ] || fail "after run 2 the bin holds: $(ls -A "$trash" 2>/dev/null)"
found_first=0
for file in "$trash"/*; do cmp -s "$file" "$work/first-cut.flv" && found_first=1; done
[ $found_first -eq 1 ] || fail "the file moved by run 1 is no longer in the bin"
[ ! -e "$work/videos/録画/cut off.flv" ] || fail "the damaged file is still in the folder"
cmp -s "$work/videos/録画/sound.flv" "$fixtures/h264_aac.flv" || fail "the sound file changed"
[ "$(ls -1A "$demo_bin" 2>/dev/null)" = "$demo_before" ] || fail "the demo bin changed in a run on a user's folder"

if [ $failures -ne 0 ]; then echo "run_script_test: FAILED"; exit 1; fi
rm -rf "$work"
echo "run_script_test: passed"
