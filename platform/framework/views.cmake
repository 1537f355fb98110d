# Printing and print preview, scrolling views, form and control views,
# splitter windows, MDI frames, and the small start-up services.
target_sources(platform_framework PRIVATE src/printing.cpp src/preview.cpp src/scrollview.cpp src/formview.cpp
  src/ctrlview.cpp src/splitter.cpp src/oleinit.cpp src/waitcursor.cpp src/mdi.cpp)

quilex_add_test(NAME platform_views_tests USER_TEXT
  SOURCES tests/print_test.cpp tests/views_test.cpp
  LIBS platform_framework platform_backend quilex_testing_offscreen
  LABELS gui)
if(TARGET platform_views_tests)
  quilex_add_resources(TARGET platform_views_tests RC tests/dialog/dialog.rc)
  target_compile_definitions(platform_views_tests PRIVATE
    QUILEX_VIEWS_REF_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/ref")
endif()

quilex_add_fuzz(NAME fuzz_framework_devblocks
  SOURCES fuzz/fuzz_framework_devblocks.cpp
  LIBS platform_framework)
