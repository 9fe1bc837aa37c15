set(FUZZ_LIBS app)
