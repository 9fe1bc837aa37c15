set(BENCH_LIBS PkgConfig::SDL2)
