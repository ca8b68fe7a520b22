if(TARGET ym_scene)
  ym_add_bench(scene_load SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scene_load.cpp LIBS ym_scene)
endif()
