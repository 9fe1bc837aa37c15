set(BENCH_LIBS app PkgConfig::SQLITE3)
set(BENCH_SOURCES ${PROJECT_SOURCE_DIR}/tests/app/RealServer_support.cpp
                  ${PROJECT_SOURCE_DIR}/tests/app/ScriptedPeer_support.cpp)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/session_bench_main.cpp PROPERTIES
  COMPILE_DEFINITIONS TT_DEMO_EVENT="${PROJECT_SOURCE_DIR}/server/events/demo.json")
