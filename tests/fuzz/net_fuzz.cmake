set(FUZZ_LIBS net)
