set(BENCH_LIBS app engine_scene)
