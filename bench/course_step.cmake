# The game logic's components, linked whole through ym_game, over the engine's physics.
ym_add_bench(course_step SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/course_step.cpp LIBS ym_game)
