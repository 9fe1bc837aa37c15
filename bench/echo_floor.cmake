set(BENCH_LIBS net)
