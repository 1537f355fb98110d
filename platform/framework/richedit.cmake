# The rich-edit view and document.
target_sources(platform_framework PRIVATE src/richview.cpp)

quilex_add_test(NAME platform_richview_tests USER_TEXT
  SOURCES tests/richview_test.cpp
  LIBS platform_framework platform_backend quilex_testing_offscreen
  LABELS unit)
