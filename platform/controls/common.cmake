# The common controls: image lists, the tab control and the tree view.
target_sources(platform_controls PRIVATE src/imagelist.cpp src/tabctrl.cpp src/treeview.cpp)
set_property(GLOBAL APPEND PROPERTY QUILEX_RC_CONSTANT_HEADERS
  ${CMAKE_CURRENT_SOURCE_DIR}/include/platform/commctrl.h)

quilex_add_test(NAME platform_common_controls_tests USER_TEXT
  SOURCES tests/common_imagelist_test.cpp tests/common_tab_test.cpp tests/common_tree_test.cpp tests/common_fixture.cpp tests/fixture.cpp
  LIBS platform_controls platform_backend quilex_testing_offscreen
  LABELS unit)
if(TARGET platform_common_controls_tests)
  target_compile_definitions(platform_common_controls_tests PRIVATE
    QUILEX_CONTROLS_REF_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/ref")
endif()
