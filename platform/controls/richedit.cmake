# The rich edit control ("RichEdit20A"), its document model and RTF.
target_sources(platform_controls PRIVATE src/richdoc.cpp src/rtf.cpp src/richlines.cpp src/richlayout.cpp src/richediting.cpp
  src/richpaint.cpp src/richedit.cpp src/richstream.cpp src/richctrl.cpp
  src/richoptions.cpp)

quilex_add_test(NAME platform_richedit_tests USER_TEXT
  SOURCES tests/richedit_rtf_test.cpp tests/richedit_control_test.cpp tests/fixture.cpp
  LIBS platform_controls platform_backend quilex_testing_offscreen
  LABELS unit)
if(TARGET platform_richedit_tests)
  target_include_directories(platform_richedit_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_compile_definitions(platform_richedit_tests PRIVATE
    QUILEX_CONTROLS_REF_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/ref")
endif()

quilex_add_fuzz(NAME fuzz_rtf SOURCES fuzz/fuzz_rtf.cpp LIBS platform_controls)
if(TARGET fuzz_rtf)
  target_include_directories(fuzz_rtf PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
endif()

quilex_add_bench(NAME bench_richedit SOURCES ${PROJECT_SOURCE_DIR}/bench/richedit.cpp
  LIBS platform_controls platform_backend)
if(TARGET bench_richedit)
  target_include_directories(bench_richedit PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
endif()
