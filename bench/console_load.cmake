set(BENCH_LIBS server_core test_support)
