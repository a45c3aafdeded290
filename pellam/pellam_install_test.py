#!/usr/bin/env python3
"""cmake --install puts pellam and its manual page, whose forms and exit codes are the help's.
Usage: pellam_install_test.py BUILD_DIR SCRATCH_DIR"""
import os
import re
import shutil
import subprocess
import sys


def main():
    build, scratch = sys.argv[1], sys.argv[2]
    prefix = os.path.join(scratch, "prefix")
    shutil.rmtree(prefix, ignore_errors=True)
    subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
    program = os.path.join(prefix, "bin", "pellam")
    page_path = os.path.join(prefix, "share", "man", "man1", "pellam.1")
    failures = []
    if not os.access(program, os.X_OK):
        failures.append("cmake --install puts no bin/pellam")
    if not os.path.isfile(page_path):
        failures.append("cmake --install puts no share/man/man1/pellam.1")
    if failures:
        print("\n".join(failures))
        return 1
    help_text = subprocess.run([program, "--help"], capture_output=True, text=True, check=True).stdout
    help_forms = re.findall(r"^(?:usage: | {7})pellam (.+)$", help_text, re.M)
    help_codes = re.findall(r"^  (\d)  (.+)$", help_text, re.M)
    page = open(page_path, encoding="utf-8").read().replace("\\-", "-")
    page_forms = re.findall(r"^\.B pellam\n(.+)\n", page, re.M)
    page_codes = re.findall(r"^\.TP\n\.B (\d)\n(.+)\n", page, re.M)
    if not help_forms or help_forms != page_forms:
        failures.append("the manual's forms are the help's: %s / %s" % (page_forms, help_forms))
    if len(help_codes) != 6 or help_codes != page_codes:
        failures.append("the manual's exit codes are the help's: %s / %s" % (page_codes, help_codes))
    shutil.rmtree(prefix, ignore_errors=True)
    print("\n".join(failures) if failures else "pellam_install_test: passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
