# Start-up of the common controls (InitCommonControls, InitCommonControlsEx).
target_sources(platform_controls PRIVATE src/initcommon.cpp)

quilex_add_test(NAME platform_initcommon_tests
  SOURCES tests/initcommon_test.cpp tests/fixture.cpp
  LIBS platform_controls platform_backend quilex_testing_offscreen
  LABELS unit)
if(TARGET platform_initcommon_tests)
  target_compile_definitions(platform_initcommon_tests PRIVATE
    QUILEX_CONTROLS_REF_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/ref")
endif()
