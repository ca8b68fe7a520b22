if(TARGET ym_gl)
  ym_add_bench(render_frame SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render_frame.cpp LIBS "$<LINK_LIBRARY:WHOLE_ARCHIVE,ym_gl>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,ym_game>")
endif()
