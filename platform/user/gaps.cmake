# CWnd's font (on the drawing layer; tested with the controls), and the tests
# of SendMessageTimeout's time-out and the drag metrics.
target_sources(platform_paint PRIVATE src/wndfont.cpp)

quilex_add_test(NAME platform_gaps_user_tests
  SOURCES tests/gaps_user_test.cpp
  LIBS platform_user quilex_testing
  LABELS unit
  TSAN)
