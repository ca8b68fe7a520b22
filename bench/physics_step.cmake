if(TARGET ym_drive)
  # ym_drive linked whole, as the game links it: the demo prefabs' components (their bodies
  # among them) register from files nothing else in the benchmark refers to.
  ym_add_bench(physics_step SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/physics_step.cpp)
  ym_use_components(physics_step PRIVATE ym_drive)
  target_compile_definitions(physics_step PRIVATE YM_CONTENT_DIR="${YM_CONTENT_DIR}")
endif()
if(TARGET physics_step AND YM_BUILD_TESTS)
  # That the benchmark still builds its world and drives its route (it exits 1
  # when the scene does not load or the trucks do not travel); no figure is judged.
  add_test(NAME bench.physics_step_runs COMMAND physics_step --cars 10)
  set_tests_properties(bench.physics_step_runs PROPERTIES LABELS bench)
endif()
