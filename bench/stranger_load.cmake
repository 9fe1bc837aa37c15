set(BENCH_LIBS server_core test_support)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/stranger_load_main.cpp PROPERTIES
  COMPILE_DEFINITIONS TT_SCORING_SERVER="$<TARGET_FILE:scoring-server>")
