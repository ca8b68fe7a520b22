if(TARGET ym_drive AND TARGET ym_game)
  # Not a timing benchmark: prints the vehicles' handling figures, so they can be made again.
  # The shipped vehicles carry the level's crash and finish detection, so the game logic comes along.
  add_executable(vehicle_handling ${CMAKE_CURRENT_SOURCE_DIR}/vehicle_handling.cpp)
  target_link_libraries(vehicle_handling PRIVATE ym_warnings)
  ym_use_components(vehicle_handling PRIVATE ym_game)
  target_compile_definitions(vehicle_handling PRIVATE YM_CONTENT_DIR="${YM_CONTENT_DIR}")
endif()
