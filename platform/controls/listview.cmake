# The list view and its header control.
target_sources(platform_controls PRIVATE src/header.cpp src/listview.cpp)

quilex_add_test(NAME platform_listview_tests USER_TEXT
  SOURCES tests/header_test.cpp tests/listview_test.cpp tests/common_fixture.cpp tests/fixture.cpp
  LIBS platform_controls platform_backend quilex_testing_offscreen
  LABELS unit)
if(TARGET platform_listview_tests)
  target_compile_definitions(platform_listview_tests PRIVATE
    QUILEX_CONTROLS_REF_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/ref")
endif()
