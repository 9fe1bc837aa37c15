set(BENCH_LIBS bridge net engine_base test_support)
