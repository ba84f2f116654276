#!/usr/bin/env python3
"""Where the whole import's time goes, phase by phase, plug-in against host.

Runs `vlm_bench` under `perf record --call-graph dwarf` for the `Import`
benchmark of one generated project and attributes every sample taken inside
the import callback to

  - a phase: the first of the importer's steps found on its stack (reading
    the file through the host, LoadProject, NewCompAndMasterFolder,
    AddFootageToPWp, ConvertTrackClipsToLayers, AddTimelineMarkersToComp,
    FinishImport), else "other";
  - an owner: the plug-in when the innermost frame that is the plug-in's or
    the host's is the plug-in's (the benchmark links the plug-in in), the host
    when it is the substitute host's (libZelvcore1.so); what the C library
    and the kernel do for either counts for it; "neither" when the stack
    could not be unwound to either.

Prints a table of milliseconds per import and per clip. Needs perf
(linux-perf) and a built bench preset (bench/run.sh builds it and writes the
projects).

    bench/profile_phases.py --project v5/80000 [--seconds 3]
"""
import argparse
import collections
import os
import re
import subprocess
import sys
import tempfile

PHASES = [
    ("read", "FILE_NRead"),
    ("load", "Vlm_Importer::LoadProject"),
    ("comp", "Vlm_Importer::NewCompAndMasterFolder"),
    ("footage", "Vlm_Importer::AddFootageToPWp"),
    ("layers", "Vlm_Importer::ConvertTrackClipsToLayers"),
    ("markers", "AddTimelineMarkersToComp"),
    ("rest", "FinishImport"),
]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--project", default="v5/80000", help="vN/CLIPS of a generated project")
    ap.add_argument("--bin", default=os.path.join(root, "build/bench/bin"))
    ap.add_argument("--data", default=os.path.join(root, "build/bench/bench-data"))
    ap.add_argument("--seconds", type=float, default=3.0)
    args = ap.parse_args()

    version, clips = args.project.split("/")
    stem = os.path.join(args.data, "%s-%s" % (version, clips))
    spec = "--project=%s,%s.vlj,%s.media.json,%s.effects.json" % (args.project, stem, stem, stem)
    with tempfile.TemporaryDirectory() as tmp:
        data = os.path.join(tmp, "perf.data")
        bench = subprocess.run(
            ["perf", "record", "-q", "-F", "1999", "--call-graph", "dwarf,16384", "-o", data,
             os.path.join(args.bin, "vlm_bench"), spec, "--benchmark_filter=^Import/",
             "--benchmark_min_time=%g" % args.seconds, "--benchmark_format=json"],
            check=True, stdout=subprocess.PIPE, text=True).stdout
        script = subprocess.run(["perf", "script", "-i", data, "-F", "period,ip,sym,dso"],
                                check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                text=True).stdout
    import json
    runs = json.loads(bench)["benchmarks"][0]
    iterations = runs["iterations"]
    ms_per_import = runs["real_time"] if runs["time_unit"] == "ms" else None

    table = collections.defaultdict(collections.Counter)
    inside = 0
    for sample in script.split("\n\n"):
        frames = [l.strip() for l in sample.strip().split("\n") if l.strip()]
        if len(frames) < 2:
            continue
        stack = "\n".join(frames[1:])
        if "vlm::ImportProject" not in stack:
            continue
        inside += 1
        owner = "other"
        for f in frames[1:]:
            if "libZelvcore1" in f:
                owner = "host"
                break
            if "vlm_bench" in f:
                owner = "plug-in"
                break
        phase = "other"
        for name, marker in PHASES:
            if marker in stack:
                phase = name
                break
        table[phase][owner] += 1

    if inside == 0:
        sys.exit("no samples inside the import: is perf allowed to record (perf_event_paranoid)?")
    ms_per_sample = (ms_per_import or 0.0) / (inside / iterations) if ms_per_import else 0.0
    n = int(clips)
    print("%s, %d imports of %.1f ms, %d samples in the import" % (
        args.project, iterations, ms_per_import or 0.0, inside))
    print("| phase | plug-in ms | host ms | neither ms | plug-in us/clip | host us/clip | share |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for name, _ in PHASES + [("other", None)]:
        c = table.get(name)
        if not c:
            continue
        per_import = {k: v / iterations * ms_per_sample for k, v in c.items()}
        plug = per_import.get("plug-in", 0.0)
        host = per_import.get("host", 0.0)
        neither = per_import.get("other", 0.0)
        print("| %s | %.1f | %.1f | %.1f | %.2f | %.2f | %.0f %% |" % (
            name, plug, host, neither, plug * 1e3 / n, host * 1e3 / n,
            100.0 * sum(c.values()) / inside))


if __name__ == "__main__":
    main()
