ym_add_bench(camera_main SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/camera_main.cpp LIBS ym_render)
