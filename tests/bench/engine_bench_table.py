#!/usr/bin/env python3
"""Medians and ratios of an engine_bench run, from its JSON output.

    engine_bench --benchmark_enable_random_interleaving=true \
                 --benchmark_format=json > run.json
    python3 engine_bench_table.py run.json

Per case: the median real time of each variant with its spread (coefficient of
variation over the repetitions), the median processor time per file (this
process and the programs it waited for), and the ratios the goals speak of.
"""
import json
import sys

VARIANTS = ["engine", "bare", "per_op_terminus", "spawn_convert"]


def aggregates(path):
    """{(case, variant): {"median": run, "cv": run}} of the run's aggregates."""
    with open(path, encoding="utf-8") as source:
        runs = json.load(source)["benchmarks"]
    table = {}
    for run in runs:
        if run.get("run_type") != "aggregate":
            continue
        case, variant = run["run_name"].split("/")[:2]
        table.setdefault((case, variant), {})[run["aggregate_name"]] = run
    return table


def cell(runs):
    median, cv = runs["median"], runs["cv"]
    return f"{median['real_time']:9.1f} ±{cv['real_time'] * 100:3.0f}%"


def ratio(numerator, denominator, key):
    if not numerator or not denominator or not denominator["median"].get(key):
        return "    -"
    return f"{numerator['median'][key] / denominator['median'][key]:5.2f}"


def main(path):
    table = aggregates(path)
    cases = list(dict.fromkeys(case for case, _ in table))
    print("real time per run in ms: median ± coefficient of variation; "
          "cpu: processor ms per file incl. spawned programs")
    print(f"{'case':36} " + " ".join(f"{v:>16}" for v in VARIANTS) +
          "   spawn/engine real  cpu   engine/bare real  cpu")
    for case in cases:
        rows = {v: table.get((case, v)) for v in VARIANTS}
        if not any(rows.values()):
            continue
        cells = " ".join(f"{cell(r) if r else '-':>16}" for r in rows.values())
        cpu = " ".join(f"{r['median']['cpu_ms_per_file']:16.2f}" if r and "cpu_ms_per_file" in r["median"]
                       else f"{'-':>16}" for r in rows.values())
        print(f"{case:36} {cells}   {ratio(rows['spawn_convert'], rows['engine'], 'real_time'):>10}"
              f" {ratio(rows['spawn_convert'], rows['engine'], 'cpu_ms_per_file')}"
              f"   {ratio(rows['engine'], rows['bare'], 'real_time'):>10}"
              f" {ratio(rows['engine'], rows['bare'], 'cpu_ms_per_file')}")
        print(f"{'  cpu ms per file':36} {cpu}")
        paired = table.get((case, "engine_vs_bare"))
        if paired:
            m, cv = paired["median"], paired["cv"]
            print(f"{'  engine/bare in turn (median ±cv)':36} real {m['engine_over_bare_real']:.3f}"
                  f" ±{cv['engine_over_bare_real'] * 100:.0f}%, cpu {m['engine_over_bare_cpu']:.3f}"
                  f" ±{cv['engine_over_bare_cpu'] * 100:.0f}%")
    for case in cases:
        after, once = table.get((case, "one_after_the_other")), table.get((case, "at_once"))
        if after and once:
            print(f"{case}: one after the other {cell(after)}, at once {cell(once)}, "
                  f"throughput at once / one after the other {ratio(after, once, 'real_time')}")
    for case in cases:
        single, pool = table.get((case, "single_worker")), table.get((case, "pool"))
        if single and pool:
            memory = pool["median"].get("engine_peak_rss_mib")
            print(f"{case:36} single worker {cell(single)}  pool {cell(pool)}  "
                  f"single/pool {ratio(single, pool, 'real_time')}" +
                  (f"  engine peak RSS {memory:.0f} MiB" if memory else ""))
            running = table.get((case, "pool_started_ahead"))
            if running:
                print(f"{'  engines started ahead':36} pool {cell(running)}  "
                      f"single/pool {ratio(single, running, 'real_time')}")


if __name__ == "__main__":
    main(sys.argv[1])
