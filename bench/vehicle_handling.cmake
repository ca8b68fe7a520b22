if(TARGET ym_drive)
  # Not a timing benchmark: prints the vehicles' handling figures, so they can be made again.
  add_executable(vehicle_handling ${CMAKE_CURRENT_SOURCE_DIR}/vehicle_handling.cpp)
  target_link_libraries(vehicle_handling PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,ym_drive>" ym_warnings)
  target_compile_definitions(vehicle_handling PRIVATE YM_CONTENT_DIR="${YM_CONTENT_DIR}")
endif()
