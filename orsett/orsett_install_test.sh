#!/usr/bin/env bash
# cmake --install puts orsett and its manual page beside tarvic's, and the page reads without
# a warning and lists what the installed orsett's --help lists.
#   orsett_install_test.sh BUILD_DIR SCRATCH_DIR
set -euo pipefail
build="$1"
prefix="$2/prefix"
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
failed=0
check() { if ! eval "$1"; then echo "FAILED: $2"; failed=1; fi; }
for program in tarvic orsett; do
  check "[ -x '$prefix/bin/$program' ]" "cmake --install puts bin/$program"
  check "[ -f '$prefix/share/man/man1/$program.1' ]" "cmake --install puts share/man/man1/$program.1"
done
page="$prefix/share/man/man1/orsett.1"
warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)"
check "[ -z \"\$warnings\" ]" "orsett.1 reads without warnings: $warnings"
rendered="$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null)"
help="$("$prefix/bin/orsett" --help)"
# Each option row of the help (its names) is an entry of the page.
while IFS= read -r names; do
  check "grep -qF -- '$names' <<<\"\$rendered\"" "orsett.1 lists $names"
done < <(sed -n 's/^  \(-[^ ,]*\(, -[^ ]*\)\?\) .*/\1/p' <<<"$help")
check "grep -q 'EXIT STATUS' <<<\"\$rendered\"" "orsett.1 has EXIT STATUS"
check "[ \"\$('$prefix/bin/orsett' --version)\" = \"\$(sed -n 's/^\\.TH ORSETT 1 \"\" \"\\(orsett [^\"]*\\)\".*/\\1/p' '$page')\" ]" \
  "orsett.1 names the installed version"
if [ $failed -ne 0 ]; then exit 1; fi
echo "orsett_install_test: passed"
