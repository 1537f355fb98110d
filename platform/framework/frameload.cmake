# A frame's resources and keys: the menu and accelerator table of its
# resource id, translated before dispatch (MDI children's tables first).
target_sources(platform_framework PRIVATE src/frameaccel.cpp)

quilex_add_test(NAME platform_framework_frameload_tests USER_TEXT
  SOURCES tests/frameload_test.cpp
  LIBS platform_framework platform_backend quilex_testing_offscreen
  LABELS gui)
if(TARGET platform_framework_frameload_tests)
  quilex_add_resources(TARGET platform_framework_frameload_tests RC tests/frameload/frameload.rc)
endif()
