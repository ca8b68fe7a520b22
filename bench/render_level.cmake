if(TARGET ym_gl AND TARGET ym_app)
  ym_add_bench(render_level SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render_level.cpp)
  ym_use_components(render_level PRIVATE ym_runs)
endif()
