# The tray benchmark drives the main scene against the scripted test peer,
# built here as a small library of its own.
if(NOT TARGET tray_bench_peer)
  add_library(tray_bench_peer STATIC ${PROJECT_SOURCE_DIR}/tests/app/ScriptedPeer_support.cpp)
  target_include_directories(tray_bench_peer PUBLIC ${PROJECT_SOURCE_DIR}/tests/app)
  target_link_libraries(tray_bench_peer PUBLIC net Threads::Threads)
endif()
set(BENCH_LIBS app tray_bench_peer)
