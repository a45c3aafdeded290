#!/usr/bin/env python3
"""The installed tarvic on a real tree: what -r finds and in which order, -j 1 against -j 8, -q,
--summary, the JSON Lines against the schema the README documents, exit codes of mixed sets, and
the manual page against --help. Usage: tarvic_cli_test.py BUILD_DIR SCRATCH_DIR"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAILED:", what)


def install(build, prefix):
    subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
    program = os.path.join(prefix, "bin", "tarvic")
    page = os.path.join(prefix, "share", "man", "man1", "tarvic.1")
    check(os.access(program, os.X_OK), "cmake --install puts bin/tarvic")
    check(os.path.isfile(page), "cmake --install puts share/man/man1/tarvic.1")
    return program, page


def make_tree(top):
    """A tree of sound and damaged files with hostile names; returns the root and the .flv paths -r must find."""
    sound = open(os.path.join(HERE, "testdata", "h264_aac.flv"), "rb").read()
    root = os.path.join(top, "rec").encode()
    outside = os.path.join(top, "outside").encode()
    for folder in (root, outside, root + b"/sub/deeper", root + b"/locked", root + b"/with space"):
        os.makedirs(folder, exist_ok=True)
    files = {
        b"a sound.flv": sound,
        b"\x83\x5c.flv": sound,  # Shift-JIS with a 0x5C trail byte
        "録画.flv".encode(): sound,
        b"LOUD.FLV": sound,
        b"cut.flv": sound[:-3],
        b"junk.Flv": b"hello, not a video",
        b"notes.txt": sound,
        b"flv": sound,
        b"sub/deeper/x.flv": sound,
        b"with space/y z.flv": sound[: len(sound) // 2],
        b"locked/hidden.flv": sound,
    }
    for name, data in files.items():
        with open(root + b"/" + name, "wb") as out:
            out.write(data)
    with open(outside + b"/away.flv", "wb") as out:
        out.write(sound)
    os.symlink(outside, root + b"/link to folder")
    os.symlink(outside + b"/away.flv", root + b"/alias.flv")
    expected = sorted(root + b"/" + name for name in files if name.lower().endswith(b".flv") and not name.startswith(b"locked/"))
    expected.append(root + b"/locked")  # reported where it sorts, as not judged
    return root, sorted(expected)


def as_unprivileged():
    # Root reads every folder: the unreadable one only exists for an ordinary user.
    if os.geteuid() == 0:
        os.setgid(65534)
        os.setuid(65534)


def run(program, *args):
    result = subprocess.run([program, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=as_unprivileged)
    return result.returncode, result.stdout


def verdict_paths(text):
    return [re.match(rb"verdict -?\d+: [^:]+: (.*)", line).group(1) for line in text.splitlines() if line.startswith(b"verdict ")]


def readme_schema():
    readme = open(os.path.join(HERE, "README.md"), encoding="utf-8").read()
    codes = {int(m.group(1)): (m.group(2), m.group(3), m.group(4)) for m in re.finditer(r"^\| (\d+) \| (info|warning|error) \| (\w+|\(none\)) \| [^|]+ \| `(\w+)` \|$", readme, re.M)}
    example = readme.split("```json\n", 1)[1].split("```", 1)[0]
    keywords = re.search(r"\| `verdict` \| string \| (.*) \|", readme).group(1)
    return codes, [json.loads(line) for line in example.splitlines()], re.findall(r"`(\w+)`", keywords)


FILE_KEYS = {"path", "exitCode", "verdict", "size", "findingsLeftOut", "findings"}
FINDING_KEYS = {"offset", "severity", "code", "keyword", "message"}
EXIT_OF = {"sound": 0, "not_flv": 1, "truncated": 2, "damaged_structure": 3, "duration_mismatch": 4, "no_media": 5,
           "timestamps_backwards": 6, "damaged_frame_data": 7, "unjudgeable": -1, "in_use": -3}


def check_json_lines(text, codes, keywords, with_summary):
    lines = [json.loads(line) for line in text.decode().splitlines()]
    files = lines[:-1] if with_summary else lines
    check(set(keywords) == set(EXIT_OF), "the README lists the verdict keywords")
    for entry in files:
        check(set(entry) == FILE_KEYS, "a file's keys %s" % sorted(entry))
        check(EXIT_OF.get(entry["verdict"]) == entry["exitCode"], "verdict %s goes with %d" % (entry["verdict"], entry["exitCode"]))
        for finding in entry["findings"]:
            check(set(finding) == FINDING_KEYS, "a finding's keys %s" % sorted(finding))
            documented = codes.get(finding["code"])
            check(documented is not None and documented[0] == finding["severity"], "code %s documented with its severity" % finding["code"])
            check(documented is not None and documented[2] == finding["keyword"], "code %s documented with its keyword" % finding["code"])
            if documented and documented[1] != "(none)":
                check(EXIT_OF[documented[1]] <= 0 or entry["exitCode"] > 0, "code %d's verdict shows" % finding["code"])
    if with_summary:
        summary = lines[-1]
        check(set(summary) == {"summary", "exitCode", "seconds"}, "the summary's keys")
        counts = summary["summary"]
        check(set(counts) == {"files"} | set(EXIT_OF), "the summary counts every verdict")
        check(counts["files"] == len(files) and sum(counts[k] for k in EXIT_OF) == len(files), "the summary adds up")
    return files


def check_manual_against_help(program, page):
    help_text = subprocess.run([program, "--help"], stdout=subprocess.PIPE, check=True).stdout.decode()
    roff = open(page, encoding="utf-8").read()
    plain = lambda s: s.replace("\\-", "-").replace("\\e", "\\").replace("\\&", "")
    pairs, lines, tagged = [], [], None
    # The JSON schema and the finding codes are the manual's own, beyond the help.
    for line in roff.split(".SH JSON LINES\n")[0].splitlines():
        if line.startswith(".B ") and tagged is not None:
            tagged = plain(line[3:])
        elif line == ".TP":
            tagged = ""
        elif not line.startswith("."):
            if tagged:
                pairs.append((tagged, plain(line)))
                tagged = None
            else:
                lines.append(plain(line))
    help_pairs = [(m.group(1), m.group(2)) for m in re.finditer(r"^ +(\S+(?: \S+)*)  +(\S.*)$", help_text, re.M)]
    man_pairs = [p for p in pairs if p[0].startswith("-") or re.fullmatch(r"-?\d", p[0])]
    check(man_pairs == help_pairs, "the manual's options and exit codes are the help's:\n%s\n%s" % (man_pairs, help_pairs))
    for line in lines[1:]:
        check(line in help_text or line.startswith("On Linux"), "manual line in --help: %r" % line)
    synopsis = re.search(r"^\.B (tarvic .*)$", roff, re.M).group(1)
    check("usage: " + plain(synopsis) + "\n" in help_text, "the synopsis is the help's")


def main():
    build, scratch = sys.argv[1], sys.argv[2]
    top = tempfile.mkdtemp(prefix="tarvic-cli-")
    os.chmod(top, 0o755)
    try:
        program, page = install(build, os.path.join(top, "prefix"))
        check_manual_against_help(program, page)
        root, expected = make_tree(top)
        os.chmod(root + b"/locked", 0)

        code, text = run(program, "-r", root)
        check(verdict_paths(text) == expected, "-r finds exactly the .flv files, in path order:\n%s\n%s" % (verdict_paths(text), expected))
        check(b"cannot read the folder" in text, "the unreadable folder is reported")
        check(code == 2, "the run's exit code is the highest fault's (%d)" % code)

        for extra in ([], ["--json"], ["-q"], ["--json", "-q"]):
            one = run(program, "-r", "-j", "1", *extra, root)
            eight = run(program, "-r", "-j", "8", *extra, root)
            check(one == eight, "-j 1 and -j 8 give the same bytes with %s" % extra)

        # Every finding line names its file first, PATH:OFFSET: severity: message, as grep wants it.
        for line in text.splitlines():
            if line.startswith(b"verdict ") or line.startswith(b"summary: "):
                continue
            match = re.match(rb"(.*):(\d+): (info|warning|error): \S", line)
            check(match is not None and match.group(1) in expected + [root + b"/locked"],
                  "a finding line begins with its file's path: %r" % line)

        code, text = run(program, "-r", "-q", "--summary", root)
        faulty = [p for p in verdict_paths(text)]
        check(all(not p.endswith(b"sound.flv") and b"LOUD" not in p for p in faulty) and len(faulty) == 4,
              "-q reports only what is not sound: %s" % faulty)
        summary = text.splitlines()[-1].decode()
        check(re.fullmatch(r"summary: 9 files: 5 sound, 1 not an FLV file, 2 truncated, 1 could not be judged; exit code 2; \d+\.\d\d s", summary) is not None,
              "the summary line: %s" % summary)

        codes, example, keywords = readme_schema()
        check(len(codes) >= 47, "the README documents the finding codes")
        manual = open(page, encoding="utf-8").read().split(".SH FINDING CODES\n")[1]
        manual_codes = {int(m.group(1)): (m.group(2), m.group(3)) for m in re.finditer(r"^\.B (\d+)\n(info|warning|error), [^,]+, keyword (\w+):", manual, re.M)}
        check(manual_codes == {code: (row[0], row[2]) for code, row in codes.items()},
              "the manual and the README list the same finding codes, severities and keywords")
        check_json_lines("\n".join(json.dumps(o) for o in example).encode(), codes, keywords, True)
        code, text = run(program, "-r", "--json", "--summary", root)
        files = check_json_lines(text, codes, keywords, True)
        check(len(files) == len(expected), "one JSON object per file")
        check(json.loads(text.splitlines()[-1])["exitCode"] == 2, "the summary's exit code")

        sound, cut, junk = (root + b"/" + n for n in (b"a sound.flv", b"cut.flv", b"junk.Flv"))
        missing, locked = root + b"/missing.flv", root + b"/locked"
        for args, wanted in (([sound, sound], 0), ([sound, cut, junk], 2), ([junk, sound], 1), ([sound, missing], 255),
                             (["-r", locked, sound], 255), ([missing, junk, cut], 2), ([root], 255)):
            check(run(program, "-n", *args)[0] == wanted, "exit code %d for %s" % (wanted, args))
    finally:
        for folder, _, _ in os.walk(top):
            os.chmod(folder, 0o755)
        shutil.rmtree(top, ignore_errors=True)
    if FAILURES:
        print("%d failed" % len(FAILURES))
        return 1
    print("tarvic_cli_test: all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
