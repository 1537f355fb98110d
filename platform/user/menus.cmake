# Drawn menus: the menu bar in the frame, pop-up menu windows and the menu
# loop (mouse, keys, system menu), on the painting layer (paint/menubar.cpp,
# paint/menuloop.cpp); the system's menu marks.
# A bar item may show a window's icon (HBMMENU_SYSTEM): the drawn menus draw icons.
target_link_libraries(platform_paint PUBLIC platform_resources)

quilex_add_test(NAME platform_menu_loop_tests USER_TEXT
  SOURCES tests/menu_loop_test.cpp tests/menu_scripts_test.cpp
  LIBS platform_backend quilex_testing_offscreen quilex_testing_monitors
  LABELS gui
  CJK_SUITES MenuScriptsTest)
if(TARGET platform_menu_loop_tests)
  target_compile_definitions(platform_menu_loop_tests PRIVATE
    QUILEX_MENU_REF_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/ref")
endif()

# The system's menu marks (bitmaps and check-mark size).
quilex_add_test(NAME platform_menu_marks_tests
  SOURCES tests/menu_marks_test.cpp
  LIBS platform_resources platform_gdi
  LABELS unit)
