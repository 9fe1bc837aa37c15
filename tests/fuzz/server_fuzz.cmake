set(FUZZ_LIBS server_core)
