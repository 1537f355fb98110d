# Control bars: toolbars, status bars, dialog bars, dock bars and the dock
# context, floating mini frames, the saved bar layout and the frame's layout.
target_sources(platform_framework PRIVATE src/ctrlbar.cpp src/toolbar.cpp src/statusbar.cpp src/dockbar.cpp
  src/dockcontext.cpp src/dockstate.cpp src/miniframe.cpp src/layout.cpp src/dialogbar.cpp)
set_property(GLOBAL APPEND PROPERTY QUILEX_RC_CONSTANT_HEADERS ${CMAKE_CURRENT_SOURCE_DIR}/include/platform/ctrlbar.h)

quilex_add_test(NAME platform_bars_tests USER_TEXT
  SOURCES tests/bars_test.cpp
  LIBS platform_framework platform_backend quilex_testing_offscreen quilex_testing_monitors
  LABELS unit)
if(TARGET platform_bars_tests)
  quilex_add_resources(TARGET platform_bars_tests RC tests/bars/bars.rc)
  target_compile_definitions(platform_bars_tests PRIVATE
    QUILEX_BARS_REF_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/ref")
endif()

quilex_add_fuzz(NAME fuzz_framework_dockstate
  SOURCES fuzz/fuzz_framework_dockstate.cpp
  LIBS platform_framework)

quilex_add_bench(NAME bench_bars SOURCES ${PROJECT_SOURCE_DIR}/bench/bars.cpp
  LIBS platform_framework platform_backend quilex_testing)
