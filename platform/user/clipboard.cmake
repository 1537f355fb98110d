# The clipboard shared by the processes of a session (and the desktop).
target_sources(platform_user PRIVATE src/clipboard.cpp)

quilex_add_test(NAME platform_clipboard_tests
  SOURCES tests/clipboard_test.cpp
  LIBS platform_user quilex_testing
  LABELS unit)
