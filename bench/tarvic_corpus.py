#!/usr/bin/env python3
"""Tarvic's verdicts on the corpus: every sound file should be 0, every damaged copy above 0.

  tarvic_corpus.py CORPUS TARVIC [--cases]

Prints each sound file with a non-zero verdict and its findings (false positives: Norvane would
recycle a playable recording), then per damage kind how many copies got a non-zero verdict and
which verdicts; --cases also lists the damaged copies judged sound.
"""

import collections
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_corpus  # noqa: E402


def verdicts(tarvic, folder):
    """tarvic's JSON object per file under folder, by file name."""
    jobs = str(min(8, os.cpu_count() or 2))
    result = subprocess.run([tarvic, "-r", "-j", jobs, "--json", folder], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    found = {}
    for line in result.stdout.decode(errors="replace").splitlines():
        try:
            record = json.loads(line)
        except ValueError:
            continue
        if "path" in record:
            found[os.path.basename(record["path"])] = record
    return found


def print_false_positives(sound):
    faulty = sorted((name, record) for name, record in sound.items() if record["exitCode"] != 0)
    print("%d sound files, %d judged 0, %d not (false positives):" % (
        len(sound), len(sound) - len(faulty), len(faulty)))
    for name, record in faulty:
        print("  %s: exit %d (%s)" % (name, record["exitCode"], record["verdict"]))
        for finding in record["findings"]:
            if finding["severity"] != "info":
                print("      %10d %-7s code %2d  %s" % (finding["offset"], finding["severity"],
                                                       finding["code"], finding["message"]))
        if record.get("findingsLeftOut"):
            print("      (%d more findings left out)" % record["findingsLeftOut"])
    return len(faulty)


def print_detection(corpus, sound, damaged, show_cases):
    """Per damage kind: copies, those judged non-zero, and the exit codes. A copy of a source that
    is itself judged non-zero tells nothing about the damage: it is counted apart."""
    with open(os.path.join(corpus, "manifest.jsonl")) as file:
        entries = [json.loads(line) for line in file if line.strip()]
    by_kind = collections.OrderedDict()
    for entry in sorted(entries, key=lambda entry: make_corpus.KIND_ORDER[entry["kind"]]):
        by_kind.setdefault(entry["kind"], []).append(entry)
    header = "%-24s %6s %9s %11s  %s" % ("damage", "copies", "non-zero", "source > 0",
                                         "verdicts of the others (exit code: copies)")
    print(header)
    print("-" * len(header))
    missed, totals = [], collections.Counter()
    for kind, group in by_kind.items():
        codes, row = collections.Counter(), collections.Counter(copies=len(group))
        for entry in group:
            if any(source_faulty(sound, source) for source in entry["sources"]):
                row["source_faulty"] += 1
                continue
            record = damaged.get(os.path.basename(entry["file"]))
            code = record["exitCode"] if record else "?"
            codes[code] += 1
            row["caught"] += code not in (0, "?")
            if code == 0:
                missed.append(entry["file"])
        totals.update(row)
        print("%-24s %6d %9d %11d  %s" % (kind, row["copies"], row["caught"], row["source_faulty"],
                                          ", ".join("%s: %d" % (code, count) for code, count in
                                                    sorted(codes.items(), key=str))))
    print("-" * len(header))
    print("%-24s %6d %9d %11d" % ("all", totals["copies"], totals["caught"],
                                  totals["source_faulty"]))
    if show_cases and missed:
        print()
        print("damaged copies judged sound:")
        for path in missed:
            print("  " + os.path.basename(path))


def source_faulty(sound, source):
    record = sound.get(os.path.basename(source))
    return record is not None and record["exitCode"] != 0


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip())
        return 2
    corpus, tarvic = argv[1], argv[2]
    started = time.time()
    sound = verdicts(tarvic, os.path.join(corpus, "sound"))
    damaged = verdicts(tarvic, os.path.join(corpus, "damaged"))
    seconds = time.time() - started
    print_false_positives(sound)
    print()
    print_detection(corpus, sound, damaged, "--cases" in argv)
    print()
    print("tarvic on %d files: %.2f s" % (len(sound) + len(damaged), seconds))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
