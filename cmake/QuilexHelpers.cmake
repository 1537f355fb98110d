set(QUILEX_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/QuilexSuites.cmake")

# quilex_add_test(NAME name SOURCES ... LIBS ... [LABELS unit|live|gui ...] [TSAN] [ISOLATED] [DECIMAL_COMMA]
#                 [USER_TEXT] [LANGUAGES language ...] [ONE_LANGUAGE suite ...] [TIMEOUT s]
#                 [DRAWS_CJK] [CJK_SUITES suite ...])
# One GoogleTest executable; every test suite becomes its own CTest case, so
# that suites run in parallel, each in a fresh process.  ISOLATED gives every
# test its own process instead, for tests that cannot share one (a desktop
# backend started per test).  TSAN marks the tests of a
# threaded engine: they are also built and run in the ThreadSanitizer tree
# (label "tsan"), which builds nothing else.
# The language runs start every suite (every test where ISOLATED) again as a
# desktop in another language starts a program, side by side with the first
# run from the same build: LANG and LC_ALL name the language, in German
# ("suite:de_DE") and in Turkish ("suite:tr_TR"), both writing a decimal
# comma, Turkish with i and I no case pair, from locales the tests build
# themselves.  They are for the programs a user's language reaches:
# DECIMAL_COMMA marks those whose numbers files, stores and fixed texts hold
# and that show and read numbers, USER_TEXT those that show, compare, find or
# sort text a user reads or types.  LANGUAGES names further languages a
# program's suites run in as well ("ja_JP", "fi_FI": languages whose dates
# and times are written otherwise), built for the runs like the German and
# Turkish ones.  ONE_LANGUAGE names suites that run once
# only, whose results no language changes: a heap's bytes over a thousand
# activations in a language of its own, a window's picture against a full
# repaint of itself, a property that goes through every language itself.
# Every run sees the desktop's fonts with the first CJK font set
# (QUILEX_CJK_FONT_SETS); DRAWS_CJK marks programs whose Japanese runs draw
# CJK text (dates in its forms), CJK_SUITES names suites that draw it in any
# language: those runs (of the suites, the first run) run once more with each
# further set ("suite:ja_JP:noto-cjk", "suite:noto-cjk").
function(quilex_add_test)
  cmake_parse_arguments(T "TSAN;ISOLATED;DECIMAL_COMMA;USER_TEXT;DRAWS_CJK" "NAME;TIMEOUT"
    "SOURCES;LIBS;LABELS;ONE_LANGUAGE;LANGUAGES;CJK_SUITES" ${ARGN})
  if(NOT QUILEX_TESTS)
    return()
  endif()
  if(QUILEX_TSAN AND NOT T_TSAN)
    return()
  endif()
  if(T_TSAN)
    list(APPEND T_LABELS tsan)
  endif()
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} quilex_test_start GTest::gtest GTest::gtest_main GTest::gmock)
  if(QUILEX_TEST_CODE_OPTIONS)
    target_compile_options(${T_NAME} PRIVATE ${QUILEX_TEST_CODE_OPTIONS})
    set_target_properties(${T_NAME} PROPERTIES QUILEX_TEST_CODE ON)
  endif()
  if(QUILEX_TSAN)
    add_dependencies(quilex_tsan_tests ${T_NAME})
  endif()
  set(languages "")
  if((T_DECIMAL_COMMA OR T_USER_TEXT) AND NOT QUILEX_TSAN)
    set(languages de_DE tr_TR)
  endif()
  if(T_LANGUAGES AND NOT QUILEX_TSAN)
    list(APPEND languages ${T_LANGUAGES})
    list(REMOVE_DUPLICATES languages)
  endif()
  # the locale fixture builds every language a run needs
  set_property(GLOBAL APPEND PROPERTY QUILEX_TEST_LANGUAGES ${languages})
  list(GET QUILEX_CJK_FONT_SETS 0 first_fonts)
  set(fonts "FONTCONFIG_FILE=${QUILEX_TEST_FONTS}/${first_fonts}.conf")
  set(cjk_languages "")
  if(T_DRAWS_CJK)
    foreach(language IN LISTS languages)
      if(language MATCHES "^(ja|zh|ko)_")
        list(APPEND cjk_languages ${language})
      endif()
    endforeach()
  endif()
  # Windows of tests live offscreen even on a desktop; the desktop backend's
  # own tests choose it themselves.
  # The ThreadSanitizer tree keeps a process per test too: its runtime refuses
  # a fork after threads of earlier tests, and a lock order learnt in one test
  # would be held against the next.
  if(T_ISOLATED OR QUILEX_TSAN)
    include(GoogleTest)
    # A list of labels must reach the generated script as one argument.
    string(REPLACE ";" "\\;" labels "${T_LABELS}")
    gtest_discover_tests(${T_NAME}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      PROPERTIES LABELS "${labels}" TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "QUILEX_BACKEND=offscreen;${fonts};LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_FUNCTION_LIST_DIR}/lsan-locale.supp")
    foreach(language IN LISTS languages)
      gtest_discover_tests(${T_NAME}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120
        TEST_SUFFIX ":${language}"
        TEST_LIST ${T_NAME}_${language}
        PROPERTIES LABELS "${labels}" TIMEOUT ${T_TIMEOUT} FIXTURES_REQUIRED quilex_test_locales)
      # the language's environment, set on the tests found once they are known
      set(incl "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_${language}_environment.cmake")
      file(GENERATE OUTPUT "${incl}" CONTENT
"if(${T_NAME}_${language})
  set_tests_properties(\${${T_NAME}_${language}} PROPERTIES ENVIRONMENT [==[QUILEX_BACKEND=offscreen;${fonts};LOCPATH=${QUILEX_TEST_LOCPATH};LANG=${language}.UTF-8;LC_ALL=${language}.UTF-8;LANGUAGE=;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_FUNCTION_LIST_DIR}/lsan-locale.supp]==])
endif()
")
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${incl}")
    endforeach()
    return()
  endif()
  # the suites' file is made again when the languages or the suites run once change
  string(MD5 cache_suffix "${languages};${T_ONE_LANGUAGE};${QUILEX_CJK_FONT_SETS};${cjk_languages};${T_CJK_SUITES}")
  string(SUBSTRING "${cache_suffix}" 0 8 cache_suffix)
  # One CTest case per test suite, found when CTest runs (QuilexSuites.cmake).
  set(incl "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_suites_include.cmake")
  file(GENERATE OUTPUT "${incl}" CONTENT
"set(QUILEX_SUITES_EXE [==[$<TARGET_FILE:${T_NAME}>]==])
set(QUILEX_SUITES_PREFIX [==[${T_NAME}]==])
set(QUILEX_SUITES_LABELS [==[${T_LABELS}]==])
set(QUILEX_SUITES_TIMEOUT ${T_TIMEOUT})
set(QUILEX_SUITES_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(QUILEX_SUITES_CACHE [==[${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_suites_${cache_suffix}.cmake]==])
set(QUILEX_SUITES_LOCPATH [==[${QUILEX_TEST_LOCPATH}]==])
set(QUILEX_SUITES_LANGUAGES [==[${languages}]==])
set(QUILEX_SUITES_ONE_LANGUAGE [==[${T_ONE_LANGUAGE}]==])
set(QUILEX_SUITES_FONTS [==[${QUILEX_TEST_FONTS}]==])
set(QUILEX_SUITES_FONT_SETS [==[${QUILEX_CJK_FONT_SETS}]==])
set(QUILEX_SUITES_CJK_LANGUAGES [==[${cjk_languages}]==])
set(QUILEX_SUITES_CJK_SUITES [==[${T_CJK_SUITES}]==])
include([==[${QUILEX_SUITES_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${incl}")
endfunction()

# quilex_add_fuzz(NAME name SOURCES ... LIBS ...)
# A libFuzzer target, built only where QUILEX_FUZZ is on (clang): the test tree
# builds them beside the tests.
function(quilex_add_fuzz)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT QUILEX_FUZZ)
    return()
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(quilex_fuzz_targets ${F_NAME})
endfunction()

# quilex_add_bench(NAME name SOURCES ... LIBS ...)
# Benchmark sources live in bench/; the module that owns the code adds them.
function(quilex_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT QUILEX_BENCH OR QUILEX_FUZZ_ONLY OR QUILEX_TSAN)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
