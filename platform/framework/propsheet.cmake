# Property sheets and pages, and the rectangle tracker.
target_sources(platform_framework PRIVATE src/propsheet.cpp src/tracker.cpp)

quilex_add_test(NAME platform_propsheet_tests DECIMAL_COMMA
  SOURCES tests/propsheet_test.cpp tests/tracker_test.cpp
  LIBS platform_framework platform_backend quilex_testing_offscreen
  LABELS unit)
if(TARGET platform_propsheet_tests)
  quilex_add_resources(TARGET platform_propsheet_tests RC tests/propsheet/propsheet.rc)
endif()

# Property sheets in wizard mode.
quilex_add_test(NAME platform_wizard_tests USER_TEXT
  SOURCES tests/wizard_test.cpp
  LIBS platform_framework platform_backend quilex_testing_offscreen
  LABELS unit)
if(TARGET platform_wizard_tests)
  quilex_add_resources(TARGET platform_wizard_tests RC tests/propsheet/propsheet.rc)
  target_compile_definitions(platform_wizard_tests PRIVATE
    QUILEX_WIZARD_REF_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/ref")
endif()
