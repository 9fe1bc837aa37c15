# The tray benchmark drives the main scene against the scripted test peer.
set(BENCH_LIBS app)
set(BENCH_SOURCES ${PROJECT_SOURCE_DIR}/tests/app/ScriptedPeer_support.cpp)
