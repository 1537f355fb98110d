# The header control and the list view.
target_sources(platform_controls PRIVATE src/header.cpp src/listview.cpp)

quilex_add_test(NAME platform_common2_controls_tests
  SOURCES tests/common2_header_test.cpp tests/common2_list_test.cpp tests/common_fixture.cpp tests/fixture.cpp
  LIBS platform_controls platform_backend quilex_testing
  LABELS unit)
if(TARGET platform_common2_controls_tests)
  target_compile_definitions(platform_common2_controls_tests PRIVATE
    QUILEX_CONTROLS_REF_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/ref"
    QUILEX_CONTROLS_OUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/pixel-out")
endif()
