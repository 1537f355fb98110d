# Start-up of the common controls (InitCommonControls, InitCommonControlsEx)
# and the tests of the calls the programs needed beside the controls.
target_sources(platform_controls PRIVATE src/initcommon.cpp)

quilex_add_test(NAME platform_gaps_controls_tests
  SOURCES tests/gaps_controls_test.cpp tests/fixture.cpp
  LIBS platform_controls platform_backend quilex_testing
  LABELS unit)
if(TARGET platform_gaps_controls_tests)
  target_compile_definitions(platform_gaps_controls_tests PRIVATE
    QUILEX_CONTROLS_REF_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/ref"
    QUILEX_CONTROLS_OUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/pixel-out")
endif()
