# Data exchange with combo boxes, and dialogs that hold combo boxes.
target_sources(platform_framework PRIVATE ${CMAKE_CURRENT_LIST_DIR}/src/ddx_combo.cpp)

quilex_add_test(NAME platform_lists_dialog_tests USER_TEXT
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/lists_dialog_test.cpp
  LIBS platform_framework platform_backend quilex_testing_offscreen
  LABELS unit)
if(TARGET platform_lists_dialog_tests)
  quilex_add_resources(TARGET platform_lists_dialog_tests RC ${CMAKE_CURRENT_LIST_DIR}/tests/lists_dialog/lists.rc)
endif()
