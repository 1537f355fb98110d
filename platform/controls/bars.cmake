# The bar controls: status bar, toolbar and tool tips.
target_sources(platform_controls PRIVATE src/statusbar.cpp src/toolbar.cpp src/tooltip.cpp)
set_property(GLOBAL APPEND PROPERTY QUILEX_RC_CONSTANT_HEADERS ${CMAKE_CURRENT_SOURCE_DIR}/include/platform/barctrls.h)

quilex_add_test(NAME platform_bars_controls_tests USER_TEXT
  SOURCES tests/bars_controls_test.cpp tests/fixture.cpp
  LIBS platform_controls platform_backend quilex_testing_offscreen quilex_testing_monitors
  LABELS unit)
if(TARGET platform_bars_controls_tests)
  target_compile_definitions(platform_bars_controls_tests PRIVATE
    QUILEX_CONTROLS_REF_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/ref")
  quilex_add_resources(TARGET platform_bars_controls_tests RC tests/bars/bars.rc)
endif()
