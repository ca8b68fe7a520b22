ym_add_bench(prefs_store_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/prefs_store_bench.cpp LIBS ym_prefs)
