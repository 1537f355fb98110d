# Property sheets in wizard mode.
quilex_add_test(NAME platform_propsheet2_tests
  SOURCES tests/propsheet2_test.cpp
  LIBS platform_framework platform_backend quilex_testing
  LABELS unit)
if(TARGET platform_propsheet2_tests)
  quilex_add_resources(TARGET platform_propsheet2_tests RC tests/propsheet/propsheet.rc)
  target_compile_definitions(platform_propsheet2_tests PRIVATE
    QUILEX_WIZARD_REF_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/ref"
    QUILEX_WIZARD_OUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/pixel-out")
endif()
