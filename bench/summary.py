#!/usr/bin/env python3
"""Min/median/max over the rounds of each benchmark in the JSON files of bench/run, and the ratios
of the targets: call-control messages per second over the plain ping-pong (one core, across cores),
the 1 MB data-file reply over the plain socket receive (their medians)."""
import json
import pathlib
import statistics
import sys


def rounds(path):
    data = json.loads(path.read_text())
    by_name = {}
    for b in data["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        by_name.setdefault(b["run_name"], []).append(b)
    return by_name


def spread(values):
    return min(values), statistics.median(values), max(values)


def line(label, values, unit):
    lo, med, hi = spread(values)
    print(f"  {label:<48} min {lo:12.4g}  median {med:12.4g}  max {hi:12.4g} {unit}")


def main(folder):
    folder = pathlib.Path(folder)
    for path in sorted(folder.glob("*.json")):
        print(path.stem)
        runs = rounds(path)
        for name, rs in runs.items():
            if "items_per_second" in rs[0]:
                line(name, [r["items_per_second"] for r in rs], "items/s")
            for key in rs[0]:
                if key.startswith("median_"):
                    line(name + " " + key, [r[key] for r in rs], "")
            # The driven runs' figures (bench/console-run), each under its own name.
            for key in rs[0].get("figures", {}):
                line(name + " " + key, [r["figures"][key] for r in rs], "")
            line(name + " real_time", [r["real_time"] for r in rs], rs[0]["time_unit"])

        def ratio(a, b, key, label, invert=False):
            ra, rb = runs.get(a), runs.get(b)
            if not ra or not rb:
                return
            pairs = zip(ra, rb)
            values = [(y[key] / x[key]) if invert else (x[key] / y[key]) for x, y in pairs]
            line("ratio " + label, values, "")

        ratio("BM_SequencedCallControlMessages/400/real_time", "BM_TcpPingPong/400/real_time",
              "items_per_second", "session / plain ping-pong (messages/s)")
        # The same frames against the same peer, the fake phone system: the stop-and-wait limit of
        # the session with this peer.
        ratio("BM_SequencedCallControlMessages/400/real_time", "BM_FakePhoneSystemPingPong/400/real_time",
              "items_per_second", "session / ping-pong, same peer (messages/s)")
        # Per round, the median reply over the median plain receive of the same bytes (the goal is at
        # most 2); the means are left to the few waits that a loaded machine stretches.
        ratio("BM_DataFileReply/iterations:200/manual_time", "BM_PlainSocketReceive/iterations:200/manual_time",
              "median_ms", "data-file reply / plain receive (median time)")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "build-release/bench-results")
