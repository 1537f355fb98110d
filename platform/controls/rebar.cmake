# The rebar control: bands of child windows, one row each.
target_sources(platform_controls PRIVATE src/rebar.cpp)

quilex_add_test(NAME platform_rebar_tests
  SOURCES tests/rebar_test.cpp tests/fixture.cpp
  LIBS platform_controls platform_backend quilex_testing_offscreen
  LABELS unit)
if(TARGET platform_rebar_tests)
  target_compile_definitions(platform_rebar_tests PRIVATE
    QUILEX_CONTROLS_REF_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/ref")
endif()
