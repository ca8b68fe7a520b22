if(TARGET ym_drive)
  # ym_drive brings ym_physics linked whole (component libraries); naming it again plainly would clash.
  ym_add_bench(physics_step SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/physics_step.cpp LIBS ym_drive)
  target_compile_definitions(physics_step PRIVATE YM_CONTENT_DIR="${YM_CONTENT_DIR}")
endif()
