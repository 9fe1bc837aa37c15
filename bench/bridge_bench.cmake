set(BENCH_LIBS bridge net util)
