# CWnd's message box and dropped files, the application's shell file types,
# and their tests.
target_sources(platform_framework PRIVATE src/wndservices.cpp src/shellreg.cpp)

quilex_add_test(NAME platform_gaps_framework_tests
  SOURCES tests/gaps_framework_test.cpp tests/fixture.cpp
  LIBS platform_framework quilex_testing
  LABELS unit)
