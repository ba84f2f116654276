#!/usr/bin/env python3
"""The batch benchmark: zvhost batch over generated archives.

Called by bench/run.sh after the build (VLM_BENCH_BATCH=0 leaves it out); see
bench/README.md. Three measurements, each printed with its goal:

  1. An archive of 2,000 projects of 200 to 5,000 clips (log-uniform), some
     broken (truncated, hostile fixtures) and all with missing media, run at
     --jobs 1, 4, 8 and the machine's cores: projects per second and the
     speed-up over --jobs 1. Goal: at least 0.7 x J up to 8 jobs.
  2. The time per project beyond its import: 1,000 projects of one clip at
     --jobs 1, whose import is well under a millisecond; the batch's wall time
     per project is then its own cost (process start, plug-in load, the
     summary). Goal: under 5 ms.
  3. 100,000 small projects: the batch process's own peak memory against a
     tenth as many (goal: flat, the summary streamed, not held: under 2 x the
     smaller run's + 32 MB), and the index page of 100,000 rows opened in
     chromium: time to first paint, the screenshot's wall time less that of
     an empty page (goal: under 5 s).

The projects are hard links to a few dozen generated files, so the archive
costs little disk; the outputs are removed after each run."""
import argparse
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

SPEEDUP_FACTOR = 0.7
OVERHEAD_MS = 5.0
MEMORY_FACTOR = 2.0
MEMORY_EXTRA_KB = 32 * 1024
FIRST_PAINT_S = 5.0


def say(text=""):
    print(text, flush=True)


def vmhwm_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def run_batch(zvhost, plugin, out, archive, jobs, formats="json"):
    """zvhost batch over the archive; (exit status, seconds, the batch
    process's own peak resident memory in kB)."""
    shutil.rmtree(out, ignore_errors=True)
    cmd = [zvhost, "batch", "--plugin", plugin, "--out", out, "--formats", formats,
           "--jobs", str(jobs), archive]
    with open(os.devnull, "wb") as null:
        start = time.monotonic()
        proc = subprocess.Popen(cmd, stdout=null, stderr=null)
        peak = 0
        while proc.poll() is None:
            hwm = vmhwm_kb(proc.pid)
            if hwm:
                peak = max(peak, hwm)
            time.sleep(0.02)
        seconds = time.monotonic() - start
    return proc.returncode, seconds, peak


def generate(vljgen, path, clips, seed, version):
    subprocess.run([vljgen, "--clips", str(clips), "--seed", str(seed), "--version",
                    str(version), "-o", path], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def link_archive(sources, archive, count, folder_size=100):
    """count paths under archive, each a hard link to one of the sources."""
    shutil.rmtree(archive, ignore_errors=True)
    for i in range(count):
        folder = os.path.join(archive, "f%04d" % (i // folder_size))
        if i % folder_size == 0:
            os.makedirs(folder)
        os.link(sources[i % len(sources)], os.path.join(folder, "project-%06d.vlj" % i))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--source", required=True, help="the source tree (for the fixtures)")
    ap.add_argument("--projects", type=int, default=2000)
    ap.add_argument("--small", type=int, default=100000)
    ap.add_argument("--overhead-projects", type=int, default=1000)
    ap.add_argument("--parts", default="1,2,3", help="which measurements, such as 3")
    ap.add_argument("--smoke", action="store_true",
                    help="a run that only checks the script: figures printed, goals not judged")
    args = ap.parse_args()
    zvhost = os.path.join(args.bin, "zvhost")
    plugin = os.path.join(args.bin, "VlmImport.ZVX")
    vljgen = os.path.join(args.bin, "vljgen")
    work = os.path.join(args.data, "batch")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    cores = os.cpu_count() or 1
    results = []
    goals = []

    parts = set(args.parts.split(","))
    archive = os.path.join(work, "archive")
    out = os.path.join(work, "out")

    if "1" in parts:
        # 1. The archive of 2,000 projects.
        rng = random.Random(29)
        sources = []
        for k in range(48):
            clips = int(math.exp(rng.uniform(math.log(200), math.log(5000))))
            path = os.path.join(work, "src-%02d.vlj" % k)
            generate(vljgen, path, clips, 1000 + k, 5 if k % 3 else 6)
            sources.append(path)
        for k in range(4):  # truncated
            with open(sources[k], "rb") as f:
                data = f.read()
            path = os.path.join(work, "truncated-%d.vlj" % k)
            with open(path, "wb") as f:
                f.write(data[: len(data) * (k + 1) // 6])
            sources.append(path)
        fixtures = os.path.join(args.source, "tests", "corrupt", "fixtures")
        for name in sorted(os.listdir(fixtures)):
            if name.endswith(".vlj"):  # copied: links stay within the work folder
                sources.append(os.path.join(work, "hostile-" + name))
                shutil.copyfile(os.path.join(fixtures, name), sources[-1])
        link_archive(sources, archive, args.projects)
        size_mb = sum(os.path.getsize(s) for s in sources) / len(sources) / 1e6
        say("zvhost batch: %d projects (%d distinct files, %.2f MB on average), --formats json"
            % (args.projects, len(sources), size_mb))
        say("| jobs | seconds | projects/s | speed-up | goal |")
        say("|---:|---:|---:|---:|---:|")
        base = None
        for jobs in sorted(set([1, 4, 8, cores])):
            status, seconds, _ = run_batch(zvhost, plugin, out, archive, jobs)
            if status not in (0, 1):
                say("zvhost batch failed with status %d at --jobs %d" % (status, jobs))
                return 1
            rate = args.projects / seconds
            base = base or rate
            speedup = rate / base
            goal = SPEEDUP_FACTOR * jobs if jobs <= 8 else None
            line = "| %d | %.2f | %.1f | %.2f | %s |" % (
                jobs, seconds, rate, speedup, ">= %.1f" % goal if goal else "-")
            say(line)
            results.append(line)
            if goal and jobs > 1:
                goals.append(("speed-up at --jobs %d" % jobs, speedup >= goal,
                              "%.2f (goal >= %.1f)" % (speedup, goal)))
        shutil.rmtree(out, ignore_errors=True)

    if "2" in parts:
        # 2. The time per project beyond its import.
        tiny = os.path.join(work, "tiny.vlj")
        generate(vljgen, tiny, 1, 7, 5)
        link_archive([tiny], archive, args.overhead_projects)
        status, seconds, _ = run_batch(zvhost, plugin, out, archive, 1)
        per_ms = 1000.0 * seconds / args.overhead_projects
        say()
        say("time per project beyond its import (%d one-clip projects, --jobs 1): %.2f ms"
            % (args.overhead_projects, per_ms))
        goals.append(("time per project beyond its import", per_ms < OVERHEAD_MS,
                      "%.2f ms (goal < %.0f ms)" % (per_ms, OVERHEAD_MS)))

    if "3" in parts:
        # 3. 100,000 small projects: the batch's own memory, the index page.
        # A file holds at most 65,000 links on ext4: copies of the one project.
        smalls = []
        for k in range(args.small // 50000 + 1):
            smalls.append(os.path.join(work, "small-%d.vlj" % k))
            generate(vljgen, smalls[-1], 5, 11, 5)
        peaks = {}
        for count in (args.small // 10, args.small):
            link_archive(smalls, archive, count)
            status, seconds, peak = run_batch(zvhost, plugin, out, archive, cores)
            peaks[count] = peak
            say("%d small projects at --jobs %d: %.1f s, the batch's own peak %.1f MB"
                % (count, cores, seconds, peak / 1024.0))
        low, high = peaks[args.small // 10], peaks[args.small]
        limit = MEMORY_FACTOR * low + MEMORY_EXTRA_KB
        goals.append(("the batch's own memory at %d projects" % args.small, high <= limit,
                      "%.1f MB against %.1f MB at %d (goal <= %.1f MB)"
                      % (high / 1024.0, low / 1024.0, args.small // 10, limit / 1024.0)))
        index = os.path.join(out, "index.html")
        if shutil.which("chromium") and os.path.exists(index):
            def shot(page):
                profile = tempfile.mkdtemp()
                png = os.path.join(profile, "shot.png")
                start = time.monotonic()
                subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu",
                                "--user-data-dir=" + profile, "--screenshot=" + png,
                                "--window-size=1400,900", "file://" + page],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                seconds = time.monotonic() - start
                shutil.rmtree(profile, ignore_errors=True)
                return seconds
            empty = os.path.join(work, "empty.html")
            with open(empty, "w") as f:
                f.write("<!DOCTYPE html><title>empty</title>")
            blank = min(shot(empty) for _ in range(2))
            paint = min(shot(index) for _ in range(2)) - blank
            size = os.path.getsize(index) / 1e6
            say("index.html of %d rows (%.1f MB): first paint %.2f s in chromium"
                % (args.small, size, paint))
            goals.append(("index of %d rows, first paint" % args.small, paint < FIRST_PAINT_S,
                          "%.2f s (goal < %.0f s)" % (paint, FIRST_PAINT_S)))
        else:
            say("chromium is not installed: the index page's first paint is not measured")
        shutil.rmtree(out, ignore_errors=True)
        shutil.rmtree(archive, ignore_errors=True)

    say()
    say("Goals (batch)%s:" % (" (a smoke run: not judged)" if args.smoke else ""))
    lines = []
    for name, passed, detail in goals:
        verdict = "----" if args.smoke else ("PASS" if passed else "FAIL")
        lines.append("  %s  %s: %s" % (verdict, name, detail))
        say(lines[-1])
    with open(os.path.join(args.data, "results.md"), "a") as f:
        f.write("\n## zvhost batch\n\n" + "\n".join(results) + "\n\n" + "\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
