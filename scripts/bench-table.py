#!/usr/bin/env python3
"""Prints the speed table of scripts/bench.sh from the benchmarks' JSON files.

    bench-table.py TARGETS.tsv RESULT.json...

One row a figure of ours: its median, the best median of its peers (figures
named "<figure>/peer:<tool>"), the ratio of the two, the target of
targets.tsv, its 95th percentile and its largest repetition where the figure
reports them (the "p95" and "max" aggregates of a frame figure), and "MISS"
where the target is not met. Exits 1 when a figure misses its target, 0
otherwise.

A target is one or more terms separated by spaces, each of which must hold:
    ratio<=X   the median over the best peer's median at most X
    ms<=X      the median at most X ms; on a figure that reports "p95" and
               "max" (one frame or step a repetition) those two as well, so
               a frame figure is judged by its slowest frame
    p95<=X     the 95th percentile at most X ms
    max<=X     the largest repetition at most X ms
    NAME<=X    any other name: the figure's counter NAME (its median, e.g.
               peak_MB, a road's peak resident memory) at most X; its value
               is shown in the last column
A "p95" or "max" term on a figure that does not report that aggregate is a
miss (the figure cannot show it holds); so is a counter term on a figure
without that counter.
"""
import fnmatch
import json
import re
import sys

# What the library appends to a figure's name: its options.
OPTION = re.compile(r"^(iterations:\d+|repeats:\d+|threads:\d+|min_time:[0-9.e+-]+s?|manual_time|real_time|process_time)$")


def figure_name(name):
    parts = name.split("/")
    while parts and OPTION.match(parts[-1]):
        parts.pop()
    return "/".join(parts)


def read_targets(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            pattern, _, target = line.partition("\t")
            rows.append((pattern.strip(), target.strip()))
    return rows


def target_of(name, targets):
    for pattern, target in targets:
        if fnmatch.fnmatchcase(name, pattern):
            return target
    return ""


def to_ms(value, unit):
    return value * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}.get(unit, 1.0)


# The aggregates read besides the median.
SPREAD = ("p95", "max")


# What a figure's row holds besides its counters.
NOT_COUNTERS = {"name", "run_name", "run_type", "aggregate_name", "aggregate_unit", "family_index",
                "per_family_instance_index", "repetitions", "repetition_index", "threads", "iterations",
                "real_time", "cpu_time", "time_unit", "error_occurred", "error_message", "label"}


def read_medians(paths, spread=None, counters=None):
    """Figure name -> median in ms (the "median" aggregate, else the mean of
    the plain runs). With a dict as spread, it receives figure name ->
    {"p95": ms, "max": ms} for the figures that report those aggregates;
    with a dict as counters, figure name -> {counter: value} of the median
    aggregate (else of the last plain run)."""
    medians, runs = {}, {}
    plain_counters = {}
    for path in paths:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        for b in data.get("benchmarks", []):
            if b.get("error_occurred"):
                continue
            name = figure_name(b.get("run_name", b["name"]))
            ms = to_ms(b.get("real_time", 0.0), b.get("time_unit", "ns"))
            values = {k: v for k, v in b.items() if k not in NOT_COUNTERS and isinstance(v, (int, float))}
            if b.get("run_type") == "aggregate":
                if b.get("aggregate_name") == "median":
                    medians[name] = ms
                    if counters is not None:
                        counters[name] = values
                elif spread is not None and b.get("aggregate_name") in SPREAD:
                    spread.setdefault(name, {})[b["aggregate_name"]] = ms
            else:
                runs.setdefault(name, []).append(ms)
                plain_counters[name] = values
    for name, values in runs.items():
        medians.setdefault(name, sum(values) / len(values))
        if counters is not None:
            counters.setdefault(name, plain_counters.get(name, {}))
    return medians


def terms(target):
    """The (name, limit) of each well-formed term of a target, in order."""
    for term in target.split():
        stat, sep, limit = term.partition("<=")
        if not sep:
            continue
        try:
            yield stat, float(limit)
        except ValueError:
            continue


def is_counter(stat):
    return stat not in ("ratio", "ms") and stat not in SPREAD


def counter_terms(target):
    """The counter names a target's terms name, in order."""
    names = []
    for stat, _ in terms(target):
        if is_counter(stat) and stat not in names:
            names.append(stat)
    return names


def misses(target, ms, ratio, spread, counters=None):
    """True when a term of the target does not hold."""
    counters = counters or {}
    for stat, limit in terms(target):
        if stat == "ratio":
            if ratio is not None and ratio > limit:
                return True
        elif stat == "ms":
            if ms > limit or any(v > limit for v in spread.values()):
                return True
        elif stat in SPREAD:
            if stat not in spread or spread[stat] > limit:
                return True
        elif stat not in counters or counters[stat] > limit:
            return True
    return False


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    targets = read_targets(argv[1])
    spreads, counters = {}, {}
    medians = read_medians(argv[2:], spreads, counters)
    peers = {}
    for name, ms in medians.items():
        figure, sep, _ = name.rpartition("/peer:")
        if sep:
            peers.setdefault(figure, []).append(ms)
    # The spread columns come after the target, so the first five read as
    # before.
    header = ("figure", "tessel ms", "best peer ms", "ratio", "target", "p95 ms", "max ms", "counters", "")
    rows, missed = [], 0
    for name in sorted(medians):
        if "/peer:" in name:
            continue
        ms = medians[name]
        best = min(peers[name]) if name in peers else None
        ratio = ms / best if best else None
        target = target_of(name, targets)
        spread = spreads.get(name, {})
        own = counters.get(name, {})
        miss = misses(target, ms, ratio, spread, own)
        missed += miss
        shown = " ".join("%s=%.1f" % (c, own[c]) for c in counter_terms(target) if c in own)
        rows.append((name, "%.3f" % ms, "%.3f" % best if best else "-", "%.2f" % ratio if ratio else "-",
                     target if target and target != "-" else "-",
                     "%.3f" % spread["p95"] if "p95" in spread else "-",
                     "%.3f" % spread["max"] if "max" in spread else "-", shown or "-", "MISS" if miss else ""))
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
    for r in [header] + rows:
        print("  ".join(c.ljust(w) if i == 0 else c.rjust(w) for i, (c, w) in enumerate(zip(r, widths))).rstrip())
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
