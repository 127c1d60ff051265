#pragma once
// The size of a benchmark's workload. A run for figures seeds the full
// workload each program describes; CI runs every program once only to see
// that each pair still runs and that both sides still agree, so with
// QUENVAR_BENCH_SMALL=1 in the environment every program seeds a small one
// (fewer rows, pages and orders, smaller pictures) and runs the same pairs
// with the same checks. Figures from a small run say nothing.

// Whether QUENVAR_BENCH_SMALL asks for small workloads (read once).
bool SmallBenchWorkloads();

// `full`, or `small` when small workloads are asked for.
int BenchSize(int full, int small);
