# Frames and the application beyond documents: the frame of a window,
# activation with floating frames, delayed menus, numbered titles, the
# routing frame, help, the OLE names, DLGINIT data and exceptions that escape
# handlers (sources in the library's own list), and the border space kept
# around the pane.
target_sources(platform_framework PRIVATE src/borderspace.cpp)
quilex_add_test(NAME platform_framework_extras_tests USER_TEXT
  SOURCES tests/frameextras_test.cpp
  LIBS platform_framework platform_backend quilex_testing_offscreen
  LABELS gui)
if(TARGET platform_framework_extras_tests)
  quilex_add_resources(TARGET platform_framework_extras_tests RC tests/frameextras/frameextras.rc)
endif()
