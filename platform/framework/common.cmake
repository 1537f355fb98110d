# Property sheets and pages, and the rectangle tracker.
target_sources(platform_framework PRIVATE src/propsheet.cpp src/tracker.cpp)

quilex_add_test(NAME platform_propsheet_tests
  SOURCES tests/propsheet_test.cpp tests/tracker_test.cpp
  LIBS platform_framework platform_backend quilex_testing
  LABELS unit)
if(TARGET platform_propsheet_tests)
  quilex_add_resources(TARGET platform_propsheet_tests RC tests/propsheet/propsheet.rc)
endif()
