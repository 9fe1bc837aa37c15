set(BENCH_LIBS dialogs)
