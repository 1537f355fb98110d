# The system's menu marks (bitmaps and check-mark size).
quilex_add_test(NAME platform_menu_marks_tests
  SOURCES tests/menu2_marks_test.cpp
  LIBS platform_resources platform_gdi
  LABELS unit)
