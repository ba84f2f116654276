#!/usr/bin/env python3
"""Runs the import benchmark over generated projects and judges its goals.

Called by bench/run.sh after the build; see bench/README.md."""
import argparse
import json
import os
import platform
import subprocess
import sys
import time

GROWTH_LIMIT = 4.4      # four times the clips: at most this many times the time
MIN_MB_PER_S = 300.0    # whole import in-process, MB of project text per second
MAX_FLOOR_RATIO = 15.0  # whole import time / one plain pass over the bytes
MEMORY_FACTOR = 2.0     # peak memory: at most 2 x file ...
MEMORY_EXTRA_MB = 16.0  # ... + 16 MB (the rise during the import)
ZVHOST_MB_PER_S = 150.0  # zvhost import --json, MB of project text per second
ZVHOST_WC_RATIO = 35.0   # zvhost import --json / wc -l of the same file, same run
READABLE_SLACK = 1.10    # the readable view no slower than the JSON (10 % for noise)
TIMED_RUNS = 3           # external commands: the fastest of this many runs


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown"


def run_measured(cmd, stdout_path):
    """Runs cmd with stdout to a file; returns (status, seconds, peak RSS kB, stderr)."""
    with open(stdout_path, "wb") as out, open(stdout_path + ".err", "wb") as err:
        start = time.monotonic()
        proc = subprocess.Popen(cmd, stdout=out, stderr=err)
        _, status, usage = os.wait4(proc.pid, 0)
        seconds = time.monotonic() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
    with open(stdout_path + ".err") as f:
        err_text = f.read()
    return proc.returncode, seconds, usage.ru_maxrss, err_text


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--sizes", default="5000 20000 80000 320000")
    ap.add_argument("--versions", default="5 6")
    ap.add_argument("--seed", default="1")
    ap.add_argument("--min-time", default="0.3", help="benchmark_min_time in seconds")
    args = ap.parse_args()

    sizes = [int(s) for s in args.sizes.split()]
    versions = [int(v) for v in args.versions.split()]
    os.makedirs(args.data, exist_ok=True)
    vljgen = os.path.join(args.bin, "vljgen")
    bench = os.path.join(args.bin, "vlm_bench")
    zvhost = os.path.join(args.bin, "zvhost")

    # 1. Projects, deterministic for the seed.
    projects = []
    for v in versions:
        for n in sizes:
            base = os.path.join(args.data, "v%d-%d" % (v, n))
            p = {"version": v, "clips": n, "label": "v%d/%d" % (v, n), "file": base + ".vlj",
                 "media": base + ".media.json", "effects": base + ".effects.json"}
            if not os.path.exists(p["file"]):
                subprocess.run([vljgen, "-n", str(n), "-v", str(v), "-s", args.seed,
                                "-o", p["file"], "--media", p["media"], "--effects",
                                p["effects"]], check=True)
            p["bytes"] = os.path.getsize(p["file"])
            p["spec"] = "--project=%s,%s,%s,%s" % (p["label"], p["file"], p["media"],
                                                    p["effects"])
            projects.append(p)

    # 2. Floor, whole import and phases, all projects in one run.
    out_json = os.path.join(args.data, "vlm_bench.json")
    cmd = [bench] + [p["spec"] for p in projects] + [
        "--benchmark_min_time=%s" % args.min_time, "--benchmark_out=" + out_json,
        "--benchmark_out_format=json"]
    print("+ " + " ".join(cmd), flush=True)
    subprocess.run(cmd, check=True)
    with open(out_json) as f:
        results = {b["name"]: b for b in json.load(f)["benchmarks"]}

    def bench_ms(name):
        b = results.get(name) or results.get(name + "/manual_time")
        if b is None or b.get("error_occurred"):
            return None, (b or {}).get("error_message", "missing")
        return b["real_time"], b

    # 3. Peak memory: one fresh process per project; zvhost on the largest.
    for p in projects:
        status, _, rss, err = run_measured([bench, "--peak-rss", p["spec"]],
                                           os.path.join(args.data, "rss.out"))
        with open(os.path.join(args.data, "rss.out")) as f:
            line = f.read().strip()
        m = json.loads(line) if line.startswith("{") else {}
        p["rss_before_kb"] = m.get("rss_before_kb")
        p["peak_rss_kb"] = m.get("peak_rss_kb")
        p["rss_ok"] = status == 0
    # zvhost import --json (and the readable view) of every size, beside a line
    # count of the same file: each the fastest of TIMED_RUNS runs.
    def fastest(cmd):
        best = None
        for _ in range(TIMED_RUNS):
            status, seconds, rss, _ = run_measured(cmd, "/dev/null")
            if best is None or seconds < best[1]:
                best = (status, seconds, rss)
        return best
    for p in projects:
        cmd = [zvhost, "import", "--json", "--media", p["media"], "--effects", p["effects"],
               p["file"]]
        print("+ " + " ".join(cmd) + " > /dev/null", flush=True)
        _, p["wc_s"], _ = fastest(["wc", "-l", p["file"]])
        p["zvhost_status"], p["zvhost_s"], p["zvhost_rss_kb"] = fastest(cmd)
        readable = [c for c in cmd if c != "--json"]
        p["readable_status"], p["readable_s"], _ = fastest(readable)

    # 4. The table and the goals.
    lines = []
    say = lambda s="": lines.append(s)
    say("machine: %d cores (nproc), %s" % (os.cpu_count() or 0, cpu_model()))
    say("command: bench/run.sh --sizes \"%s\" --min-time %s" % (args.sizes, args.min_time))
    say()
    goals = []
    for v in versions:
        rows = [p for p in projects if p["version"] == v]
        say("version %d" % v)
        say("| clips | file MB | floor ms | import ms | MB/s | x floor | growth | load | comp |"
            " footage | layers | markers | rest | peak RSS MB | (peak-start)/file |"
            " wc -l ms | zvhost --json ms | MB/s | x wc | readable ms |")
        say("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
            "---:|---:|---:|---:|---:|")
        prev = None
        for p in rows:
            floor, _ = bench_ms("Floor/" + p["label"])
            imp, why = bench_ms("Import/" + p["label"])
            ph, phb = bench_ms("Phases/" + p["label"])
            mb = p["bytes"] / 1e6
            p["import_ms"] = imp
            if imp is None:
                say("| %d | %.1f | import failed: %s |" % (p["clips"], mb, why))
                goals.append(("v%d import of %d clips runs" % (v, p["clips"]), False, why))
                prev = None
                continue
            rate = mb / (imp / 1000.0)
            ratio = imp / floor if floor else float("inf")
            growth = imp / prev["import_ms"] if prev and prev.get("import_ms") else None
            phase = lambda k: ("%.1f" % (phb[k] * 1000.0)) if ph is not None else "-"
            peak = p.get("peak_rss_kb") or 0
            start = p.get("rss_before_kb") or 0
            p["zvhost_rate"] = mb / p["zvhost_s"] if p.get("zvhost_s") else 0.0
            p["zvhost_wc"] = p["zvhost_s"] / p["wc_s"] if p.get("wc_s") else float("inf")
            say("| %d | %.1f | %.2f | %.1f | %.0f | %.1f | %s | %s | %s | %s | %s | %s | %s |"
                " %.0f | %.2f | %.1f | %.0f | %.0f | %.1f | %.0f |" % (
                    p["clips"], mb, floor, imp, rate, ratio,
                    "%.2f" % growth if growth else "-", phase("load_s"), phase("comp_s"),
                    phase("footage_s"), phase("layers_s"), phase("markers_s"), phase("rest_s"),
                    peak / 1024.0, (peak - start) * 1024.0 / p["bytes"],
                    p["wc_s"] * 1e3, p["zvhost_s"] * 1e3, p["zvhost_rate"], p["zvhost_wc"],
                    p["readable_s"] * 1e3))
            p["rate"] = rate
            p["ratio"] = ratio
            p["growth"] = growth
            p["phases"] = phb
            prev = p
        say("(phases in ms; growth: import time / that of the size before, 4x the clips;"
            " external commands: the fastest of %d runs)" % TIMED_RUNS)
        say()
        ok = [p for p in rows if p.get("import_ms")]
        if ok:
            worst = min(ok, key=lambda p: p["rate"])
            goals.append(("v%d whole import >= %.0f MB/s at every size" % (v, MIN_MB_PER_S),
                          worst["rate"] >= MIN_MB_PER_S,
                          "slowest %.0f MB/s at %d clips" % (worst["rate"], worst["clips"])))
            worst = max(ok, key=lambda p: p["ratio"])
            goals.append(("v%d whole import <= %.0f x the floor" % (v, MAX_FLOOR_RATIO),
                          worst["ratio"] <= MAX_FLOOR_RATIO,
                          "worst %.1f x at %d clips" % (worst["ratio"], worst["clips"])))
            steps = [p for p in ok if p.get("growth")]
            if steps:
                worst = max(steps, key=lambda p: p["growth"])
                goals.append(("v%d growth <= %.1f on every step" % (v, GROWTH_LIMIT),
                              worst["growth"] <= GROWTH_LIMIT,
                              "worst %.2f up to %d clips" % (worst["growth"], worst["clips"])))
        # The MLT export (zvhost --mlt) against the JSON document of the same
        # import (zvhost --json): no slower at any size.
        outputs = []
        for p in rows:
            js, _ = bench_ms("Json/" + p["label"])
            ml, _ = bench_ms("Mlt/" + p["label"])
            if js and ml:
                outputs.append((p["clips"], js, ml))
                say("v%d %d clips: JSON document %.1f ms, MLT export %.1f ms (%.2f x)" % (
                    v, p["clips"], js, ml, ml / js))
        if outputs:
            worst = max(outputs, key=lambda o: o[2] / o[1])
            goals.append(("v%d MLT export no slower than the JSON document (10 %% slack)" % v,
                          all(o[2] <= o[1] * 1.10 for o in outputs),
                          "worst %.2f x at %d clips" % (worst[2] / worst[1], worst[0])))
            say()
        mem = [p for p in rows if p.get("peak_rss_kb")]
        if mem:
            def allowed_kb(p):
                return (MEMORY_FACTOR * p["bytes"] / 1024.0) + MEMORY_EXTRA_MB * 1024.0
            worst = max(mem, key=lambda p: (p["peak_rss_kb"] - p["rss_before_kb"]) / allowed_kb(p))
            rise = (worst["peak_rss_kb"] - worst["rss_before_kb"]) * 1024.0
            goals.append(("v%d peak memory <= %.0f x file + %.0f MB at every size" % (
                              v, MEMORY_FACTOR, MEMORY_EXTRA_MB),
                          all(p["peak_rss_kb"] - p["rss_before_kb"] <= allowed_kb(p) for p in mem),
                          "worst: a rise of %.0f MB at %d clips, %.0f MB allowed (%.1f MB of file)" % (
                              rise / 1e6, worst["clips"], allowed_kb(worst) * 1024.0 / 1e6,
                              worst["bytes"] / 1e6)))
        zv = [p for p in rows if p.get("zvhost_s")]
        if zv:
            worst = min(zv, key=lambda p: p["zvhost_rate"])
            goals.append(("v%d zvhost import --json >= %.0f MB/s at every size" % (
                              v, ZVHOST_MB_PER_S),
                          worst["zvhost_rate"] >= ZVHOST_MB_PER_S and
                          all(p["zvhost_status"] == 0 for p in zv),
                          "slowest %.0f MB/s at %d clips (%.2f s, exit %d, peak %.0f MB)" % (
                              worst["zvhost_rate"], worst["clips"], worst["zvhost_s"],
                              worst["zvhost_status"], worst["zvhost_rss_kb"] / 1024.0)))
            worst = max(zv, key=lambda p: p["zvhost_wc"])
            goals.append(("v%d zvhost import --json <= %.0f x wc -l of the same file" % (
                              v, ZVHOST_WC_RATIO),
                          worst["zvhost_wc"] <= ZVHOST_WC_RATIO,
                          "worst %.1f x at %d clips (wc -l %.1f ms)" % (
                              worst["zvhost_wc"], worst["clips"], worst["wc_s"] * 1e3)))
            worst = max(zv, key=lambda p: p["readable_s"] / p["zvhost_s"])
            goals.append(("v%d zvhost import (readable) no slower than --json (%.0f %% slack)" % (
                              v, (READABLE_SLACK - 1) * 100),
                          worst["readable_s"] <= READABLE_SLACK * worst["zvhost_s"] and
                          all(p["readable_status"] == 0 for p in zv),
                          "worst %.2f x at %d clips" % (worst["readable_s"] / worst["zvhost_s"],
                                                        worst["clips"])))
    # The share of effects: layers per clip, version 6 against version 5.
    for n in sizes:
        p5 = next((p for p in projects if p["version"] == 5 and p["clips"] == n), None)
        p6 = next((p for p in projects if p["version"] == 6 and p["clips"] == n), None)
        if p5 and p6 and p5.get("phases") and p6.get("phases"):
            l5, l6 = p5["phases"]["layers_s"], p6["phases"]["layers_s"]
            d5, d6 = p5["phases"]["load_s"], p6["phases"]["load_s"]
            say("%d clips: layers v5 %.1f ms, v6 %.1f ms (effects about %.1f ms, %.0f%% of the "
                "v6 import); load v5 %.1f ms, v6 %.1f ms" % (
                    n, l5 * 1e3, l6 * 1e3, (l6 - l5) * 1e3,
                    100.0 * (l6 - l5) / (p6["import_ms"] / 1e3), d5 * 1e3, d6 * 1e3))
    say()
    say("goals:")
    for name, passed, detail in goals:
        say("  %s  %s: %s" % ("PASS" if passed else "FAIL", name, detail))
    text = "\n".join(lines) + "\n"
    sys.stdout.write(text)
    with open(os.path.join(args.data, "results.md"), "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
