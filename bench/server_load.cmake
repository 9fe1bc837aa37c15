set(BENCH_LIBS server_core test_support)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/server_load_main.cpp PROPERTIES
  COMPILE_DEFINITIONS "TT_SCORING_SERVER=\"$<TARGET_FILE:scoring-server>\";TT_ECHO_FLOOR=\"$<TARGET_FILE:echo_floor>\"")
