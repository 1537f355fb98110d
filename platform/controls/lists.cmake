# The combo box and the list-box relatives (check list, drag list), and the
# small common controls (progress bar, up-down, trackbar, hot key).
target_sources(platform_controls PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/combobox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/checklistbox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/draglist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/progress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/updown.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/trackbar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/hotkey.cpp)

# Resource scripts see the combo-box and small-control styles.
set_property(GLOBAL APPEND PROPERTY QUILEX_RC_CONSTANT_HEADERS
  ${CMAKE_CURRENT_LIST_DIR}/include/platform/combobox.h
  ${CMAKE_CURRENT_LIST_DIR}/include/platform/smallctrls.h)

quilex_add_test(NAME platform_lists_tests USER_TEXT
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/lists_combo_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/lists_small_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/lists_listbox_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/fixture.cpp
  LIBS platform_controls platform_backend quilex_testing_offscreen
  LABELS unit)
if(TARGET platform_lists_tests)
  target_compile_definitions(platform_lists_tests PRIVATE
    QUILEX_CONTROLS_REF_DIR="${CMAKE_CURRENT_LIST_DIR}/tests/ref")
endif()

quilex_add_bench(NAME bench_controls_lists SOURCES ${PROJECT_SOURCE_DIR}/bench/controls_lists.cpp
  LIBS platform_controls platform_backend quilex_testing)
