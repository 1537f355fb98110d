# Word wrap of multi-line edits and the runs of unwrapped lines, kept up to
# date incrementally.
target_sources(platform_controls PRIVATE src/edit_core_wrap.cpp src/edit_core_runs.cpp)
# Where right-to-left text lies (the runs never part it).
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUILEX_FRIBIDI REQUIRED IMPORTED_TARGET GLOBAL fribidi)
target_link_libraries(platform_controls PRIVATE PkgConfig::QUILEX_FRIBIDI)

quilex_add_test(NAME platform_edit_wrap_tests USER_TEXT
  SOURCES tests/edit_wrap_test.cpp tests/edit_runs_test.cpp tests/fixture.cpp
  LIBS platform_controls platform_backend quilex_testing_offscreen
  LABELS unit)
if(TARGET platform_edit_wrap_tests)
  target_compile_definitions(platform_edit_wrap_tests PRIVATE
    QUILEX_CONTROLS_REF_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/ref")
endif()
