ym_add_bench(update_dispatch SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/update_dispatch.cpp LIBS ym_core)
ym_add_bench(scheduler SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scheduler.cpp LIBS ym_core)
ym_add_bench(instance_miss SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/instance_miss.cpp LIBS ym_core)
