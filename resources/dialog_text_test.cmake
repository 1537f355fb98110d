# quilex_add_dialog_text_test(NAME name PROGRAM folder RC script)
# The check that every dialog of a program's resource script shows its texts
# whole (resources/dialog_text_test.cpp, with the program's dialog_texts.h).
function(quilex_add_dialog_text_test)
  cmake_parse_arguments(D "" "NAME;PROGRAM;RC" "" ${ARGN})
  if(NOT TARGET quilex_testing OR NOT TARGET platform_backend)
    return()
  endif()
  quilex_add_test(NAME ${D_NAME} USER_TEXT SOURCES ${PROJECT_SOURCE_DIR}/resources/dialog_text_test.cpp
    LIBS platform_framework platform_backend quilex_testing LABELS gui)
  if(TARGET ${D_NAME})
    target_include_directories(${D_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/resources/${D_PROGRAM})
    quilex_add_resources(TARGET ${D_NAME} RC ${PROJECT_SOURCE_DIR}/resources/${D_PROGRAM}/${D_RC})
  endif()
endfunction()
