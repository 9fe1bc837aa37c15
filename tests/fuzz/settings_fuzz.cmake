set(FUZZ_LIBS app net engine_base util)
