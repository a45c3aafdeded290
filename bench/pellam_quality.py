#!/usr/bin/env python3
"""Pellam's repair against `ffmpeg -c copy` on the corpus's damaged copies, by the frames they keep.

  pellam_quality.py CORPUS PELLAM WORKDIR [--cases]

For each damaged copy in CORPUS/manifest.jsonl that belongs in the table: the recoverable frames
(flv_frames.recoverable: header and body untouched, video from the next keyframe after the damage
on), how many of them Pellam's output holds and how many ffmpeg's copy holds, matched by the hash
of each frame's coded data as multisets. Prints one row per damage kind and whether every copy met
"Pellam keeps >= 95 % and >= ffmpeg"; --cases also prints every copy that did not.
"""

import collections
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import flv_frames  # noqa: E402
import make_corpus  # noqa: E402

GOAL = 0.95


def reference_tags(corpus, sources, cache):
    """The tags of the sources one after the other, offsets counted across them."""
    tags, base = [], 0
    for source in sources:
        if source not in cache:
            with open(os.path.join(corpus, source), "rb") as file:
                data = file.read()
            cache[source] = (flv_frames.read_tags(data), len(data))
        source_tags, size = cache[source]
        tags += [tag._replace(offset=tag.offset + base, end=tag.end + base) for tag in source_tags]
        base += size
    return tags


def output_keys(path):
    if not os.path.exists(path):
        return collections.Counter()
    return flv_frames.frame_keys(flv_frames.read_file_tags(path))


def run_tools(pellam, damaged, pellam_out, ffmpeg_out):
    repair = subprocess.run([pellam, "repair", damaged, pellam_out], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", damaged, "-c", "copy", "-f", "flv",
                    ffmpeg_out], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    lines = repair.stdout.decode(errors="replace").strip().splitlines()
    return repair.returncode, lines[-1] if lines else ""


def measure(corpus, pellam, work, entry, cache):
    name = os.path.basename(entry["file"])
    pellam_out = os.path.join(work, "pellam", name)
    ffmpeg_out = os.path.join(work, "ffmpeg", name)
    code, report = run_tools(pellam, os.path.join(corpus, entry["file"]), pellam_out, ffmpeg_out)
    tags = reference_tags(corpus, entry["sources"], cache)
    wanted = flv_frames.recoverable(tags, [tuple(r) for r in entry["ranges"]])
    known = collections.Counter((t.type, t.payload_hash) for t in flv_frames.frames(tags))
    pellam_keys, ffmpeg_keys = output_keys(pellam_out), output_keys(ffmpeg_out)
    foreign = sum(count for key, count in pellam_keys.items() if key not in known)
    case = {"name": name, "kind": entry["kind"], "source": os.path.basename(entry["sources"][0]),
            "recoverable": len(wanted), "pellam": flv_frames.kept_count(wanted, pellam_keys),
            "ffmpeg": flv_frames.kept_count(wanted, ffmpeg_keys), "foreign": foreign,
            "code": code, "report": report}
    if met(case):  # only the outputs worth a look stay
        for path in (pellam_out, ffmpeg_out):
            if os.path.exists(path):
                os.remove(path)
    return case


def met(case):
    wanted = case["recoverable"]
    return case["pellam"] >= GOAL * wanted and case["pellam"] >= case["ffmpeg"]


def percent(part, whole):
    return "%.1f" % (100.0 * part / whole) if whole else "-"


def print_table(cases, column, title):
    """One row per value of `column` (the damage kind or the source), then the sums."""
    groups = collections.OrderedDict()
    for case in cases:
        groups.setdefault(case[column], []).append(case)
    header = "%-24s %6s %12s %12s %12s %8s %8s %9s %9s" % (
        title, "copies", "recoverable", "pellam kept", "ffmpeg kept", "pellam%", "ffmpeg%",
        "met goal", "foreign")
    print(header)
    print("-" * len(header))
    totals = collections.Counter()
    for value, group in groups.items():
        row = collections.Counter()
        for case in group:
            for key in ("recoverable", "pellam", "ffmpeg", "foreign"):
                row[key] += case[key]
            row["met"] += met(case)
        row["copies"] = len(group)
        totals.update(row)
        print_row(value, row)
    print("-" * len(header))
    print_row("all", totals)
    return totals


def print_row(label, row):
    print("%-24s %6d %12d %12d %12d %8s %8s %5d/%-3d %9d" % (
        label[:24], row["copies"], row["recoverable"], row["pellam"], row["ffmpeg"],
        percent(row["pellam"], row["recoverable"]), percent(row["ffmpeg"], row["recoverable"]),
        row["met"], row["copies"], row["foreign"]))


def print_misses(cases):
    misses = [case for case in cases if not met(case)]
    if not misses:
        return
    print()
    print("copies that missed the goal (pellam's exit code and last report line):")
    for case in misses:
        print("  %-52s %6d recoverable  pellam %6s%%  ffmpeg %6s%%  exit %d  %s" % (
            case["name"], case["recoverable"], percent(case["pellam"], case["recoverable"]),
            percent(case["ffmpeg"], case["recoverable"]), case["code"], case["report"][:80]))


def main(argv):
    if len(argv) < 4:
        print(__doc__.strip())
        return 2
    corpus, pellam, work = argv[1], argv[2], argv[3]
    for folder in ("pellam", "ffmpeg"):
        shutil.rmtree(os.path.join(work, folder), ignore_errors=True)
        os.makedirs(os.path.join(work, folder))
    with open(os.path.join(corpus, "manifest.jsonl")) as file:
        entries = [json.loads(line) for line in file if line.strip()]
    entries = [entry for entry in entries if entry["pellam"]]
    started = time.time()
    cache = {}
    jobs = min(8, os.cpu_count() or 2)
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        cases = list(pool.map(lambda entry: measure(corpus, pellam, work, entry, cache), entries))
    sources = sorted({source for entry in entries for source in entry["sources"]})
    print("%d damaged copies of %d sources (%s), %.1f s" % (
        len(cases), len(sources), ", ".join(os.path.basename(s)[:-4] for s in sources),
        time.time() - started))
    print()
    cases.sort(key=lambda case: (make_corpus.KIND_ORDER[case["kind"]], case["name"]))
    totals = print_table(cases, "kind", "damage")
    print()
    print_table(sorted(cases, key=lambda case: case["source"]), "source", "source")
    print()
    print("every copy met \">= 95 %% and >= ffmpeg\": %s (%d of %d did)" % (
        "yes" if totals["met"] == totals["copies"] else "no", totals["met"], totals["copies"]))
    print("(foreign: frames in pellam's outputs whose data matches no frame of the original;")
    print(" the outputs of the copies that missed the goal stay in %s)" % work)
    if "--cases" in argv:
        print_misses(cases)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
