# A frame's menus: command-UI updates of pop-ups and menu prompts.
target_sources(platform_framework PRIVATE src/framemenu.cpp)

quilex_add_test(NAME platform_framework_menu_tests USER_TEXT
  SOURCES tests/framemenu_test.cpp
  LIBS platform_framework platform_backend quilex_testing_offscreen
  LABELS gui)
