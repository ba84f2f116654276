#!/usr/bin/env bash
# Smoke run of the benchmark's inputs (a second or two): vljgen writes small
# version-5 and version-6 projects, twice for one seed (the same bytes), and
# zvhost imports each cleanly: result 0, no contract violation, audit clean,
# one layer per clip plus the "Timeline markers" layer; and the lookup
# benchmark's small case (100 names in a folder of 2,000 files) gives every
# name its reason; the batch benchmark runs on a tiny archive. The benchmark
# itself (bench/run.sh) is not part of the tests.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bin="${VLM_BENCH_SMOKE_BIN:-$root/build/ci/bin}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

clips=300
for version in 5 6; do
    base="$work/v$version"
    "$bin/vljgen" -n "$clips" -v "$version" -s 11 -o "$base.vlj" --media "$base.media.json" \
        --effects "$base.effects.json" 2>/dev/null
    "$bin/vljgen" -n "$clips" -v "$version" -s 11 -o "$base.again.vlj" 2>/dev/null
    cmp -s "$base.vlj" "$base.again.vlj" || { echo "bench-smoke: v$version not deterministic"; exit 1; }
    status=0
    "$bin/zvhost" import --json --media "$base.media.json" --effects "$base.effects.json" \
        "$base.vlj" > "$base.out.json" || status=$?
    python3 - "$base.out.json" "$status" "$clips" "$version" <<'PY'
import json, sys
path, status, clips, version = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
doc = json.load(open(path))
layers = sum(len(c["layers"]) for c in doc["compositions"])
problems = []
if status != 0 or doc["result"] != 0:
    problems.append("result %s (exit %d)" % (doc["result"], status))
if doc["violations"]:
    problems.append("violations %s" % doc["violations"][:3])
if any(doc["audit"].values()):
    problems.append("audit %s" % doc["audit"])
if layers != clips + 1:
    problems.append("%d layers for %d clips" % (layers, clips))
effects = sum(len(l["effects"]) for c in doc["compositions"] for l in c["layers"])
if version == "6" and effects == 0:
    problems.append("no effect applied")
print("bench-smoke v%s: %d layers, %d effects: %s" % (
    version, layers, effects, "; ".join(problems) if problems else "ok"))
sys.exit(1 if problems else 0)
PY
done

# The lookups: correctness and a generous time, not the benchmark's goal.
"$bin/lookup_bench" --files 2000 --lookups 100 --runs 1 --goal-ms 10000 --work "$work/lookup"

# The batch benchmark's script on a tiny archive: it runs through and prints
# its goals (their figures mean nothing at this size).
python3 "$root/bench/batch_bench.py" --bin "$bin" --data "$work/batch-data" --source "$root" \
    --projects 20 --small 200 --overhead-projects 20 --smoke | tail -7
