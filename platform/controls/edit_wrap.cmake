# Word wrap of multi-line edits and the runs of unwrapped lines, kept up to
# date incrementally.
target_sources(platform_controls PRIVATE src/edit_core_wrap.cpp src/edit_core_runs.cpp)

quilex_add_test(NAME platform_edit_wrap_tests USER_TEXT
  SOURCES tests/edit_wrap_test.cpp tests/edit_runs_test.cpp tests/fixture.cpp
  LIBS platform_controls platform_backend quilex_testing_offscreen
  LABELS unit)
if(TARGET platform_edit_wrap_tests)
  target_compile_definitions(platform_edit_wrap_tests PRIVATE
    QUILEX_CONTROLS_REF_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/ref")
endif()
