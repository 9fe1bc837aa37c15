set(BENCH_LIBS app PkgConfig::SQLITE3 test_support)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/session_bench_main.cpp PROPERTIES
  COMPILE_DEFINITIONS TT_DEMO_EVENT="${PROJECT_SOURCE_DIR}/server/events/demo.json")
