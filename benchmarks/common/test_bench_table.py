#!/usr/bin/env python3
"""Checks scripts/bench-table.py's verdicts on results made up for it: the
median, ratio, p95 and max terms of a target, a frame figure judged by its
slowest frame, and a counter term (a road's peak memory).

    test_bench_table.py PATH/TO/bench-table.py
"""
import json
import os
import subprocess
import sys
import tempfile


def aggregate(name, stat, ms):
    return {"name": name + "_" + stat, "run_name": name + "/iterations:1/repeats:5/manual_time",
            "run_type": "aggregate", "aggregate_name": stat, "real_time": ms, "time_unit": "ms"}


def figure(name, median, p95=None, maximum=None, counters=None):
    rows = [aggregate(name, "median", median)]
    rows[0].update(counters or {})
    if p95 is not None:
        rows.append(aggregate(name, "p95", p95))
    if maximum is not None:
        rows.append(aggregate(name, "max", maximum))
    return rows


# (target, median, p95, max, peer median or None, miss expected)
CASES = [
    ("ms<=16", 3.0, None, None, None, False),
    ("ms<=16", 17.0, None, None, None, True),
    # A frame figure: its median is fine, its slowest frame is not.
    ("ms<=16", 3.0, 12.0, 29.0, None, True),
    ("ms<=16", 3.0, 12.0, 15.9, None, False),
    ("ms<=16", 3.0, 16.5, 15.0, None, True),
    ("p95<=16", 3.0, 12.0, 29.0, None, False),
    ("p95<=16 max<=30", 3.0, 12.0, 29.0, None, False),
    ("p95<=16 max<=20", 3.0, 12.0, 29.0, None, True),
    # A spread term on a figure without the aggregate cannot hold.
    ("max<=16", 3.0, None, None, None, True),
    ("p95<=16", 3.0, None, 4.0, None, True),
    ("ratio<=1.0", 3.0, None, None, 4.0, False),
    ("ratio<=1.0", 5.0, None, None, 4.0, True),
    ("ratio<=1.0 ms<=4", 3.0, 4.5, 5.0, 4.0, True),
    ("", 300.0, 400.0, 500.0, None, False),
]

# (target, median, counters of the median row, miss expected, text shown)
COUNTER_CASES = [
    ("ms<=8000 peak_MB<=150", 5000.0, {"peak_MB": 137.2, "units": 200}, False, "peak_MB=137.2"),
    ("ms<=8000 peak_MB<=150", 5000.0, {"peak_MB": 150.4}, True, "peak_MB=150.4"),
    ("ms<=8000 peak_MB<=150", 9000.0, {"peak_MB": 100.0}, True, "peak_MB=100.0"),
    # A counter the figure does not report cannot hold.
    ("peak_MB<=150", 5000.0, {"units": 200}, True, None),
]


def verdict(table, folder, name, target, rows):
    """Runs the table over rows with target as name's target: the figure's
    line (empty when missing), whether it says MISS, the exit code and the
    whole output."""
    results = os.path.join(folder, name.replace("/", "_") + ".json")
    targets = os.path.join(folder, name.replace("/", "_") + ".tsv")
    with open(results, "w", encoding="utf-8") as f:
        json.dump({"benchmarks": rows}, f)
    with open(targets, "w", encoding="utf-8") as f:
        f.write("# made up\n%s\t%s\n" % (name, target))
    run = subprocess.run([sys.executable, table, targets, results], capture_output=True, text=True)
    line = next((l for l in run.stdout.splitlines() if l.startswith(name + " ")), "")
    return line, line.rstrip().endswith("MISS"), run.returncode, run.stdout


def main(argv):
    table = argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for i, (target, median, p95, maximum, peer, expected) in enumerate(CASES):
            name = "case/%d" % i
            rows = figure(name, median, p95, maximum)
            if peer is not None:
                rows += figure(name + "/peer:tool", peer)
            line, missed, code, out = verdict(table, folder, name, target, rows)
            if missed != expected or code != (1 if expected else 0) or not line:
                failures.append("%r median %s p95 %s max %s peer %s: miss %s, exit %d, expected miss %s\n%s" %
                                (target, median, p95, maximum, peer, missed, code, expected, out))
            if p95 is not None and ("%.3f" % p95) not in line:
                failures.append("%r: the p95 column does not show %.3f\n%s" % (target, p95, out))
            if maximum is not None and ("%.3f" % maximum) not in line:
                failures.append("%r: the max column does not show %.3f\n%s" % (target, maximum, out))
        for i, (target, median, counters, expected, shown) in enumerate(COUNTER_CASES):
            name = "counters/%d" % i
            line, missed, code, out = verdict(table, folder, name, target, figure(name, median, counters=counters))
            if missed != expected or code != (1 if expected else 0) or not line:
                failures.append("%r median %s counters %s: miss %s, exit %d, expected miss %s\n%s" %
                                (target, median, counters, missed, code, expected, out))
            if shown and shown not in line:
                failures.append("%r: the counters column does not show %s\n%s" % (target, shown, out))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
