set(BENCH_LIBS app test_support)
