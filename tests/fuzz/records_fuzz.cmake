set(FUZZ_LIBS bridge net util)
