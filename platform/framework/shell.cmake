# What a program shares with the desktop's shell: the application's shell file
# types, dropped files, and CWnd's message box.
target_sources(platform_framework PRIVATE src/wndservices.cpp src/shellreg.cpp src/dropfiles.cpp)

quilex_add_test(NAME platform_shell_tests USER_TEXT
  SOURCES tests/shell_test.cpp tests/fixture.cpp
  LIBS platform_framework quilex_testing
  LABELS unit)
