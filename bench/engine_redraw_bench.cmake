set(BENCH_LIBS engine_scene)
