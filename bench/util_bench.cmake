set(BENCH_LIBS util)
