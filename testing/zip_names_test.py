#!/usr/bin/env python3
"""Reads a zip's names back as two kinds of unzipper do, and fails unless both see the right names.

  zip_names_test.py            zips a small Japanese tree with scripts/zip-folder and checks it
  zip_names_test.py ZIP GUIDE  checks the release zip: its names, and that the guide inside is
                               GUIDE (UTF-8, LF) as Shift-JIS with CRLF
One reader follows the zip standard (flag 0x800 means UTF-8, no flag means CP437); the other is
the Japanese Explorer or archiver: no flag means CP932. A name is right when both agree with it.
"""
import os
import struct
import subprocess
import sys
import tempfile
import zipfile

UTF8_FLAG = 0x800
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def central_names(path):
    """(raw name bytes, flags) of every central directory entry, read without zipfile."""
    data = open(path, "rb").read()
    end = data.rfind(b"PK\x05\x06")
    assert end >= 0, "no end of central directory"
    count, size, offset = struct.unpack_from("<HII", data, end + 10)
    found, at = [], offset
    for _ in range(count):
        assert data[at:at + 4] == b"PK\x01\x02", "broken central directory"
        flags = struct.unpack_from("<H", data, at + 8)[0]
        name_length, extra_length, comment_length = struct.unpack_from("<HHH", data, at + 28)
        found.append((data[at + 46:at + 46 + name_length], flags))
        at += 46 + name_length + extra_length + comment_length
    return found


def names_as_japanese_windows_reads_them(path):
    return [raw.decode("utf-8" if flags & UTF8_FLAG else "cp932", errors="replace") for raw, flags in central_names(path)]


def names_as_the_standard_reads_them(path):
    with zipfile.ZipFile(path) as archive:
        return [info.filename for info in archive.infolist()]


def check_names(path, wanted, others_allowed=False):
    """Both readers must see every wanted name (and, unless others_allowed, nothing else)."""
    failures = []
    for reader in (names_as_the_standard_reads_them, names_as_japanese_windows_reads_them):
        seen = reader(path)
        missing = sorted(set(wanted) - set(seen))
        extra = sorted(set(seen) - set(wanted))
        if missing or (extra and not others_allowed):
            failures.append(f"{reader.__name__}: {seen} instead of {wanted}")
    if names_as_the_standard_reads_them(path) != names_as_japanese_windows_reads_them(path):
        failures.append("the two readers see different names")
    for raw, flags in central_names(path):
        if not raw.isascii() and not flags & UTF8_FLAG:
            failures.append(f"{raw!r} is not ASCII and has no UTF-8 flag")
    return failures


def check_small_tree():
    with tempfile.TemporaryDirectory() as temporary:
        top = os.path.join(temporary, "Norvane-試験")
        os.makedirs(os.path.join(top, "ソ表"))
        for name in ("使い方.txt", "Tarvic.exe", os.path.join("ソ表", "録画.flv")):
            with open(os.path.join(top, name), "wb") as f:
                f.write(name.encode())
        target = os.path.join(temporary, "out.zip")
        subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "zip-folder"), top, target], check=True)
        wanted = ["Norvane-試験/", "Norvane-試験/Tarvic.exe", "Norvane-試験/使い方.txt",
                  "Norvane-試験/ソ表/", "Norvane-試験/ソ表/録画.flv"]
        failures = check_names(target, wanted)
        with zipfile.ZipFile(target) as archive:
            if archive.read("Norvane-試験/ソ表/録画.flv") != "ソ表/録画.flv".encode():
                failures.append("a file's content changed")
        return failures


def check_release(path, guide):
    top = os.path.basename(path)[:-len(".zip")]
    # The sibling tools join the release as they ship; these three are always in it.
    wanted = [top + "/", top + "/Norvane.exe", top + "/Tarvic.exe", top + "/使い方.txt"]
    failures = check_names(path, wanted, others_allowed=True)
    expected = open(guide, encoding="utf-8").read().replace("\n", "\r\n").encode("cp932")
    with zipfile.ZipFile(path) as archive:
        names = archive.namelist()
        if top + "/使い方.txt" not in names or archive.read(top + "/使い方.txt") != expected:
            failures.append("the guide in the zip is not the guide as Shift-JIS with CRLF")
    return failures


def main():
    failures = check_release(sys.argv[1], sys.argv[2]) if len(sys.argv) == 3 else check_small_tree()
    for failure in failures:
        print("zip_names_test: " + failure)
    print("zip_names_test: " + ("FAILED" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
