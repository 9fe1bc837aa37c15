# The tray benchmark drives the main scene against the scripted test peer.
set(BENCH_LIBS app test_support)
