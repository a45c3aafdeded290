#!/usr/bin/env python3
"""Pellam's repair against `ffmpeg -c copy` on the corpus's damaged copies, by the frames they keep.

  pellam_quality.py CORPUS PELLAM TARVIC WORKDIR [--cases]

For each damaged copy in CORPUS/manifest.jsonl that belongs in the table: the recoverable frames
(flv_frames.recoverable: header and body untouched, video from the next keyframe after the damage
on), how many of them Pellam's output holds and how many ffmpeg's copy holds, matched by the hash
of each frame's coded data as multisets. Prints one row per damage kind and per source and whether
every copy met "Pellam keeps >= 95 % and >= ffmpeg"; then per damage kind what Pellam's outputs
are: sound by tarvic, decoded by ffmpeg without an error, and whether its report's count of frames
left out says what was lost. --cases also prints every copy that missed the goal.
"""

import collections
import concurrent.futures
import json
import os
import re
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


def quiet(argv, **options):
    return subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, **options)


NOTHING_TO_REPAIR = 5  # pellam's exit code for a file that is already sound


def repair(pellam, damaged, output):
    """Pellam's exit code, its last report line and the count of frames it says it left out."""
    result = quiet([pellam, "repair", damaged, output])
    text = result.stdout.decode(errors="replace")
    lines = text.strip().splitlines()
    left_out = re.search(r"(\d+) (?:frames? )?left out", text)
    return result.returncode, lines[-1].strip() if lines else "", (
        int(left_out.group(1)) if left_out else None)


def ffmpeg_copy(damaged, output):
    quiet(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", damaged, "-c", "copy", "-f", "flv",
           output])


def output_checks(tarvic, output):
    """Whether the output is sound by tarvic and how many error lines ffmpeg's decoding prints."""
    if not os.path.exists(output):
        return None, None
    verdict = quiet([tarvic, "-n", "-f", output]).returncode
    decode = quiet(["ffmpeg", "-nostdin", "-v", "error", "-threads", "1", "-i", output, "-f", "null",
                    "-"])
    return verdict, len(decode.stdout.splitlines())


def measure(corpus, tools, work, entry, cache):
    pellam, tarvic = tools
    name = os.path.basename(entry["file"])
    damaged = os.path.join(corpus, entry["file"])
    pellam_out = os.path.join(work, "pellam", name)
    ffmpeg_out = os.path.join(work, "ffmpeg", name)
    code, report, said_left_out = repair(pellam, damaged, pellam_out)
    # A copy pellam finds sound it leaves as it is (exit 5, no output): the copy is its own repair.
    kept = damaged if code == NOTHING_TO_REPAIR else pellam_out
    ffmpeg_copy(damaged, ffmpeg_out)
    verdict, decode_errors = output_checks(tarvic, kept)
    tags = reference_tags(corpus, entry["sources"], cache)
    wanted = flv_frames.recoverable(tags, [tuple(r) for r in entry["ranges"]])
    every = flv_frames.frames(tags)
    # Frames whose tag header is still in the copy as it was, and that the copy does not end in:
    # the report has to count these.
    readable = [t for t in every if not header_touched(t, entry["ranges"]) and
                not (entry["kind"] == "cut" and flv_frames.touches(t, entry["ranges"]))]
    known = collections.Counter((t.type, t.payload_hash) for t in every)
    pellam_keys, ffmpeg_keys = output_keys(kept), output_keys(ffmpeg_out)
    case = {"name": name, "kind": entry["kind"], "source": os.path.basename(entry["sources"][0]),
            "recoverable": len(wanted), "pellam": flv_frames.kept_count(wanted, pellam_keys),
            "ffmpeg": flv_frames.kept_count(wanted, ffmpeg_keys),
            "foreign": sum(count for key, count in pellam_keys.items() if key not in known),
            "lost": len(every) - flv_frames.kept_count(every, pellam_keys),
            "lost_readable": len(readable) - flv_frames.kept_count(readable, pellam_keys),
            "said_left_out": said_left_out, "code": code, "report": report,
            "written": os.path.exists(kept), "verdict": verdict,
            "decode_errors": decode_errors}
    if met(case):  # only the outputs worth a look stay
        for path in (pellam_out, ffmpeg_out):
            if os.path.exists(path):
                os.remove(path)
    return case


def header_touched(tag, ranges):
    return any(start < tag.offset + 11 and tag.offset < end for start, end in ranges)


def met(case):
    return case["pellam"] >= GOAL * case["recoverable"] and case["pellam"] >= case["ffmpeg"]


def percent(part, whole):
    return "%.1f" % (100.0 * part / whole) if whole else "-"


def grouped(cases, column):
    groups = collections.OrderedDict()
    for case in cases:
        groups.setdefault(case[column], []).append(case)
    return groups


def sums(group):
    row = collections.Counter(copies=len(group))
    for case in group:
        for key in ("recoverable", "pellam", "ffmpeg", "foreign", "lost", "lost_readable",
                    "written"):
            row[key] += case[key]
        row["met"] += met(case)
        row["not_sound"] += case["verdict"] not in (None, 0)
        row["decode_failed"] += bool(case["decode_errors"])
        row["said_left_out"] += case["said_left_out"] or 0
        row["unparsed"] += case["said_left_out"] is None
        # A report that counts fewer frames left out than the input's readable frames the output
        # lacks says less than the truth (a damaged frame kept stands for its original).
        row["under_told"] += (case["said_left_out"] is not None and
                              case["said_left_out"] + case["foreign"] < case["lost_readable"])
    return row


def print_goal_table(cases, column, title):
    """One row per value of `column` (the damage kind or the source), then the sums."""
    header = "%-24s %6s %12s %12s %12s %8s %8s %9s" % (
        title, "copies", "recoverable", "pellam kept", "ffmpeg kept", "pellam%", "ffmpeg%",
        "met goal")
    print(header)
    print("-" * len(header))

    def line(label, row):
        print("%-24s %6d %12d %12d %12d %8s %8s %9s" % (
            label[:24], row["copies"], row["recoverable"], row["pellam"], row["ffmpeg"],
            percent(row["pellam"], row["recoverable"]),
            percent(row["ffmpeg"], row["recoverable"]), "%d/%d" % (row["met"], row["copies"])))

    for value, group in grouped(cases, column).items():
        line(value, sums(group))
    print("-" * len(header))
    totals = sums(cases)
    line("all", totals)
    return totals


def print_output_table(cases):
    header = "%-24s %7s %9s %9s %8s %8s %9s %9s %9s" % (
        "damage", "written", "tarvic>0", "decode", "foreign", "lost", "readable", "said lost",
        "said less")
    print(header)
    print("-" * len(header))

    def line(label, row):
        said = "%d" % row["said_left_out"] if not row["unparsed"] else "%d (%d ?)" % (
            row["said_left_out"], row["unparsed"])
        print("%-24s %7s %9d %9d %8d %8d %9d %9s %9s" % (
            label[:24], "%d/%d" % (row["written"], row["copies"]), row["not_sound"],
            row["decode_failed"], row["foreign"], row["lost"], row["lost_readable"], said,
            "%d/%d" % (row["under_told"], row["copies"])))

    for value, group in grouped(cases, "kind").items():
        line(value, sums(group))
    print("-" * len(header))
    line("all", sums(cases))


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
    if len(argv) < 5:
        print(__doc__.strip())
        return 2
    corpus, pellam, tarvic, work = argv[1:5]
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
        cases = list(pool.map(
            lambda entry: measure(corpus, (pellam, tarvic), work, entry, cache), entries))
    # Every copy's figures, for comparing two builds line by line.
    with open(os.path.join(work, "cases.jsonl"), "w") as file:
        for case in sorted(cases, key=lambda case: case["name"]):
            file.write(json.dumps(case, sort_keys=True) + "\n")
    sources = sorted({source for entry in entries for source in entry["sources"]})
    print("%d damaged copies of %d sources (%s), %.1f s" % (
        len(cases), len(sources), ", ".join(os.path.basename(s)[:-4] for s in sources),
        time.time() - started))
    print()
    cases.sort(key=lambda case: (make_corpus.KIND_ORDER[case["kind"]], case["name"]))
    totals = print_goal_table(cases, "kind", "damage")
    print()
    print_goal_table(sorted(cases, key=lambda case: case["source"]), "source", "source")
    print()
    print("every copy met \">= 95 %% and >= ffmpeg\": %s (%d of %d did)" % (
        "yes" if totals["met"] == totals["copies"] else "no", totals["met"], totals["copies"]))
    print()
    print("pellam's outputs:")
    print_output_table(cases)
    print("(written: an output kept; tarvic>0: outputs tarvic calls faulty; decode: outputs in which")
    print(" ffmpeg's decoding reports errors; foreign: output frames whose data matches no frame of")
    print(" the original; lost: frames of the original the output lacks; readable: those of them")
    print(" whose tag header is still in the copy as it was; said lost: the frames the report says")
    print(" it left out; said less: copies whose report says fewer than the readable ones lost,")
    print(" less the foreign frames kept.")
    print(" The outputs of the copies that missed the goal stay in %s," % work)
    print(" every copy's figures in its cases.jsonl)")
    if "--cases" in argv:
        print_misses(cases)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
