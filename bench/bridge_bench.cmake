set(BENCH_LIBS bridge net util test_support)
