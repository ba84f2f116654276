#!/usr/bin/env python3
"""Runs the import benchmark over generated projects and judges its goals.

Called by bench/run.sh after the build; see bench/README.md. Every figure is
set against the floor (bench/floor_reader.h) measured in the same run."""
import argparse
import json
import os
import platform
import shutil
import statistics
import subprocess
import sys
import time

FLOOR_PARSE_RATIO = 2.0   # whole import in-process / the floor's parse, at every size
FLOOR_PROCESS_RATIO = 3.0  # zvhost import --json / the floor as a whole process
GROWTH_PER_MB = 1.15      # time per MB of the import, each 4x step / the step before
MEMORY_FACTOR = 2.0       # rise of peak memory during the import: at most 2 x file ...
MEMORY_EXTRA_MB = 16.0    # ... + 16 MB
WINE_RATIO = 1.5          # zvhost.exe under wine / native zvhost
WINE_SIZES = (20000, 80000)


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown"


def run_measured(cmd, env=None):
    """Runs cmd, output thrown away; returns (status, seconds, peak RSS kB)."""
    with open(os.devnull, "wb") as null:
        start = time.monotonic()
        proc = subprocess.Popen(cmd, stdout=null, stderr=null, env=env)
        _, status, usage = os.wait4(proc.pid, 0)
        seconds = time.monotonic() - start
    return os.waitstatus_to_exitcode(status), seconds, usage.ru_maxrss


def alternated(commands, runs):
    """Runs the commands `runs` times in alternating order, A B C, C B A,
    A B C ... (a process runs faster after one that freed much memory, so no
    command always follows the same one); for each the median seconds, the
    first failing status and the largest peak, and a function giving the
    ratio of two commands taken run by run: (median, lowest, highest)."""
    times = [[] for _ in commands]
    status = [0 for _ in commands]
    peak = [0 for _ in commands]
    for r in range(runs):
        order = range(len(commands)) if r % 2 == 0 else reversed(range(len(commands)))
        for k in order:
            cmd, env = commands[k]
            s, seconds, rss = run_measured(cmd, env)
            times[k].append(seconds)
            status[k] = status[k] or s
            peak[k] = max(peak[k], rss)
    def ratio(a, b):
        pairs = [x / y for x, y in zip(times[a], times[b])]
        return statistics.median(pairs), min(pairs), max(pairs)
    return [statistics.median(t) for t in times], status, peak, ratio


def wine_setup(data):
    """A wine prefix of its own, headless, with one server for the whole run;
    the environment for zvhost.exe, or None when there is no wine."""
    if shutil.which("wine") is None or shutil.which("wineserver") is None:
        return None
    env = dict(os.environ)
    env.update({"WINEPREFIX": os.path.join(data, "wine-prefix"), "WINEARCH": "win32",
                "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
                "DISPLAY": "", "LC_ALL": "en_US.UTF-8"})
    env.pop("LANG", None)
    env.pop("LANGUAGE", None)
    os.makedirs(env["WINEPREFIX"], exist_ok=True)
    subprocess.run(["wineserver", "-p"], env=env, check=False)
    subprocess.run(["wineboot", "-i"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    return env


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--win-bin", default="", help="the windows build's bin (zvhost.exe)")
    ap.add_argument("--sizes", default="5000 20000 80000 320000 1280000")
    ap.add_argument("--versions", default="5 6")
    ap.add_argument("--seed", default="1")
    ap.add_argument("--min-time", default="0.3", help="benchmark_min_time in seconds")
    ap.add_argument("--repetitions", type=int, default=3,
                    help="repetitions of each in-process benchmark (medians are used)")
    ap.add_argument("--runs", type=int, default=5,
                    help="runs of each whole process (3 above 80000 clips)")
    args = ap.parse_args()

    sizes = [int(s) for s in args.sizes.split()]
    versions = [int(v) for v in args.versions.split()]
    os.makedirs(args.data, exist_ok=True)
    vljgen = os.path.join(args.bin, "vljgen")
    bench = os.path.join(args.bin, "vlm_bench")
    floor = os.path.join(args.bin, "vlj_floor")
    zvhost = os.path.join(args.bin, "zvhost")
    zvhost_exe = os.path.join(args.win_bin, "zvhost.exe") if args.win_bin else ""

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

    # 2. Line count, floor, whole import and phases, all projects in one run.
    out_json = os.path.join(args.data, "vlm_bench.json")
    cmd = [bench] + [p["spec"] for p in projects] + [
        "--benchmark_min_time=%s" % args.min_time, "--benchmark_out=" + out_json,
        "--benchmark_out_format=json", "--benchmark_repetitions=%d" % args.repetitions]
    if args.repetitions > 1:
        # Every repetition still goes to the file, for the spread of the pairs.
        cmd.append("--benchmark_display_aggregates_only=true")
    print("+ " + " ".join(cmd), flush=True)
    subprocess.run(cmd, check=True)
    with open(out_json) as f:
        results = {}
        spread = {}  # run name -> (lowest, highest) paired ratio over every repetition
        for b in json.load(f)["benchmarks"]:
            name = b.get("run_name", b["name"])
            if b.get("run_type") != "aggregate":
                if "floor_ratio_lo" in b:
                    lo, hi = spread.get(name, (b["floor_ratio_lo"], b["floor_ratio_hi"]))
                    spread[name] = (min(lo, b["floor_ratio_lo"]), max(hi, b["floor_ratio_hi"]))
                if args.repetitions > 1:
                    continue
            # With repetitions: the median of each (its name ends in _median).
            elif b.get("aggregate_name") != "median":
                continue
            results[name] = b
        for name, (lo, hi) in spread.items():
            if name in results:
                results[name] = dict(results[name], floor_ratio_lo=lo, floor_ratio_hi=hi)

    def bench_ms(name):
        b = results.get(name) or results.get(name + "/manual_time")
        if b is None or b.get("error_occurred"):
            return None, (b or {}).get("error_message", "missing")
        return b["real_time"], b

    # 3. Peak memory and the layers made: one fresh process per project.
    for p in projects:
        out = subprocess.run([bench, "--peak-rss", p["spec"]], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True)
        line = out.stdout.strip()
        m = json.loads(line) if line.startswith("{") else {}
        p["rss_before_kb"] = m.get("rss_before_kb")
        p["peak_rss_kb"] = m.get("peak_rss_kb")
        p["layers"] = m.get("layers", -1)
        p["peak_result"] = m.get("result", out.returncode)

    # 4. Whole processes, in turn: the floor, zvhost import --json, and (20000
    # and 80000 clips) zvhost.exe under wine; medians, ratios pair by pair.
    wine_env = wine_setup(args.data) if zvhost_exe and os.path.exists(zvhost_exe) else None
    for p in projects:
        zv = [zvhost, "import", "--json", "--media", p["media"], "--effects", p["effects"],
              p["file"]]
        commands = [([floor, p["file"]], None), (zv, None), (["wc", "-l", p["file"]], None)]
        if wine_env is not None and p["clips"] in WINE_SIZES:
            commands.append((["wine", zvhost_exe] + zv[1:], wine_env))
        runs = args.runs if p["clips"] <= 80000 else min(args.runs, 3)
        print("+ %s > /dev/null (%d runs each, in turn with the floor%s)" % (
            " ".join(zv), runs, " and zvhost.exe" if len(commands) > 3 else ""), flush=True)
        if len(commands) > 3:
            run_measured(commands[3][0], wine_env)  # the first wine run loads the libraries
        medians, status, peaks, ratio = alternated(commands, runs)
        p["floor_s"], p["zvhost_s"], p["wc_s"] = medians[0], medians[1], medians[2]
        p["floor_status"], p["zvhost_status"] = status[0], status[1]
        p["zvhost_rss_kb"] = peaks[1]
        p["zvhost_floor"], p["zvhost_floor_lo"], p["zvhost_floor_hi"] = ratio(1, 0)
        if len(commands) > 3:
            p["wine_s"], p["wine_status"] = medians[3], status[3]
            p["wine_native"], p["wine_lo"], p["wine_hi"] = ratio(3, 1)

    # 5. The tables and the goals.
    lines = []
    say = lambda s="": lines.append(s)
    say("machine: %d cores (nproc), %s" % (os.cpu_count() or 0, cpu_model()))
    say("command: bench/run.sh --sizes \"%s\" --min-time %s --repetitions %d --runs %d" % (
        args.sizes, args.min_time, args.repetitions, args.runs))
    say()
    goals = []
    for v in versions:
        rows = [p for p in projects if p["version"] == v]
        say("version %d, in-process (ms)" % v)
        say("| clips | file MB | layers | lines | floor | import | ÷ floor (paired) | ms/MB | growth of"
            " ms/MB | load | footage | layers | rest | peak rise ÷ file | ÷ floor, lowest to highest pair |")
        say("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|")
        prev = None
        for p in rows:
            lines_ms, _ = bench_ms("Lines/" + p["label"])
            floor_ms, _ = bench_ms("Floor/" + p["label"])
            imp, why = bench_ms("Import/" + p["label"])
            ph, phb = bench_ms("Phases/" + p["label"])
            mb = p["bytes"] / 1e6
            p["import_ms"] = imp
            if imp is None or floor_ms is None:
                say("| %d | %.1f | import failed: %s |" % (p["clips"], mb, why))
                goals.append(("v%d import of %d clips runs" % (v, p["clips"]), False, why))
                prev = None
                continue
            p["per_mb"] = imp / mb
            # Import / floor taken pair by pair inside the Import benchmark.
            p["floor_ratio"] = why.get("floor_ratio", imp / floor_ms)
            p["growth"] = p["per_mb"] / prev["per_mb"] if prev else None
            phase = lambda k: ("%.1f" % (phb[k] * 1000.0)) if ph is not None else "-"
            rest = ("%.1f" % ((phb["comp_s"] + phb["markers_s"] + phb["rest_s"]) * 1000.0)
                    if ph is not None else "-")
            p["rise_kb"] = (p.get("peak_rss_kb") or 0) - (p.get("rss_before_kb") or 0)
            spread = ("%.2f–%.2f" % (why["floor_ratio_lo"], why["floor_ratio_hi"])
                      if "floor_ratio_lo" in why else "-")
            say("| %d | %.1f | %d | %.1f | %.1f | %.1f | %.2f | %.2f | %s | %s | %s | %s | %s |"
                " %.2f | %s |" % (
                    p["clips"], mb, p["layers"], lines_ms, floor_ms, imp, p["floor_ratio"],
                    p["per_mb"], "%.2f" % p["growth"] if p["growth"] else "-",
                    phase("load_s"), phase("footage_s"), phase("layers_s"), rest,
                    p["rise_kb"] * 1024.0 / p["bytes"], spread))
            prev = p
        say()
        say("version %d, whole processes (ms, medians; ratios pair by pair: median, lowest to"
            " highest pair; runs in alternating order)" % v)
        say("| clips | wc -l | floor | zvhost --json | ÷ floor | spread | peak MB |"
            " zvhost.exe (wine) | ÷ native | spread |")
        say("|---:|---:|---:|---:|---:|---|---:|---:|---:|---|")
        for p in rows:
            say("| %d | %.1f | %.1f | %.1f | %.2f | %.2f–%.2f | %.0f | %s | %s | %s |" % (
                p["clips"], p["wc_s"] * 1e3, p["floor_s"] * 1e3, p["zvhost_s"] * 1e3,
                p["zvhost_floor"], p["zvhost_floor_lo"], p["zvhost_floor_hi"],
                p["zvhost_rss_kb"] / 1024.0,
                "%.1f" % (p["wine_s"] * 1e3) if "wine_s" in p else "-",
                "%.2f" % p["wine_native"] if p.get("wine_native") else "-",
                "%.2f–%.2f" % (p["wine_lo"], p["wine_hi"]) if p.get("wine_native") else "-"))
        say()

        made = [p for p in rows]
        wrong = [p for p in made if p["layers"] != p["clips"] + 1 or p["peak_result"] != 0]
        goals.append(("v%d every generated clip becomes a layer (clips + the markers layer)" % v,
                      not wrong,
                      "; ".join("%d clips: %d layers, result %s" % (
                          p["clips"], p["layers"], p["peak_result"]) for p in wrong) or
                      "%d sizes" % len(made)))
        ok = [p for p in rows if p.get("import_ms")]
        if ok:
            worst = max(ok, key=lambda p: p["floor_ratio"])
            goals.append(("v%d in-process import <= %.0f x the floor's parse at every size" % (
                              v, FLOOR_PARSE_RATIO),
                          worst["floor_ratio"] <= FLOOR_PARSE_RATIO,
                          "worst %.2f x at %d clips" % (worst["floor_ratio"], worst["clips"])))
            steps = [p for p in ok if p.get("growth")]
            if steps:
                worst = max(steps, key=lambda p: p["growth"])
                goals.append(("v%d time per MB grows <= %.2f x per 4x step" % (v, GROWTH_PER_MB),
                              worst["growth"] <= GROWTH_PER_MB,
                              "worst %.2f x up to %d clips" % (worst["growth"], worst["clips"])))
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
            worst = max(mem, key=lambda p: p["rise_kb"] / allowed_kb(p))
            goals.append(("v%d peak memory <= %.0f x file + %.0f MB at every size" % (
                              v, MEMORY_FACTOR, MEMORY_EXTRA_MB),
                          all(p["rise_kb"] <= allowed_kb(p) for p in mem),
                          "worst: a rise of %.0f MB at %d clips, %.0f MB allowed" % (
                              worst["rise_kb"] / 1024.0, worst["clips"],
                              allowed_kb(worst) / 1024.0)))
        worst = max(rows, key=lambda p: p["zvhost_floor"])
        goals.append(("v%d zvhost import --json <= %.0f x the floor process at every size" % (
                          v, FLOOR_PROCESS_RATIO),
                      worst["zvhost_floor"] <= FLOOR_PROCESS_RATIO and
                      all(p["zvhost_status"] == 0 and p["floor_status"] == 0 for p in rows),
                      "worst %.2f x at %d clips (pairs %.2f to %.2f)" % (
                          worst["zvhost_floor"], worst["clips"], worst["zvhost_floor_lo"],
                          worst["zvhost_floor_hi"])))
        wine = [p for p in rows if p["clips"] in WINE_SIZES]
        if wine and all(p.get("wine_native") for p in wine):
            worst = max(wine, key=lambda p: p["wine_native"])
            goals.append(("v%d zvhost.exe under wine <= %.1f x native zvhost at %s clips" % (
                              v, WINE_RATIO, " and ".join(str(p["clips"]) for p in wine)),
                          worst["wine_native"] <= WINE_RATIO and
                          all(p["wine_status"] == 0 for p in wine),
                          "worst %.2f x at %d clips (pairs %.2f to %.2f)" % (
                              worst["wine_native"], worst["clips"], worst["wine_lo"],
                              worst["wine_hi"])))
        elif any(n in sizes for n in WINE_SIZES):
            goals.append(("v%d zvhost.exe under wine <= %.1f x native zvhost" % (v, WINE_RATIO),
                          False, "not measured: no wine or no windows build (--win-bin)"))
    say("goals:")
    for name, passed, detail in goals:
        say("  %s  %s: %s" % ("PASS" if passed else "FAIL", name, detail))
    text = "\n".join(lines) + "\n"
    sys.stdout.write(text)
    with open(os.path.join(args.data, "results.md"), "w") as f:
        f.write(text)
    if wine_env is not None:
        subprocess.run(["wineserver", "-k"], env=wine_env, check=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
