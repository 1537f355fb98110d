# Run by CTest before it runs the tests of one GoogleTest executable: lists the
# executable's test suites and adds one CTest case per suite, which runs every
# test of that suite in one process.  A process per test paid the sanitizer
# start-up and the leak check at exit once per test; now they are paid once per
# suite, and a leak is still found in the suite that made it.
#
# Expects: QUILEX_SUITES_EXE, QUILEX_SUITES_PREFIX, QUILEX_SUITES_LABELS,
# QUILEX_SUITES_TIMEOUT (seconds per test of the suite), QUILEX_SUITES_DIR,
# QUILEX_SUITES_CACHE (the generated file, re-made when the executable or this
# script is newer),
# QUILEX_SUITES_LOCPATH and QUILEX_SUITES_LANGUAGES (when set, every suite also
# runs once in each language of the list, "suite:de_DE", as a desktop in that
# language starts a program: LANG and LC_ALL name the language, LANGUAGE is
# empty, the locales come from LOCPATH, after the locale fixture
# "quilex_test_locales"), QUILEX_SUITES_ONE_LANGUAGE (suites that run once
# only, whatever the languages), QUILEX_SUITES_FONTS and QUILEX_SUITES_FONT_SETS
# (the fontconfig file of each CJK font set: every run takes the first, the
# runs in QUILEX_SUITES_CJK_LANGUAGES and the first run of a suite in
# QUILEX_SUITES_CJK_SUITES run once more with each further set,
# "suite:ja_JP:noto-cjk", "suite:noto-cjk").

if(NOT EXISTS "${QUILEX_SUITES_EXE}")
  add_test("${QUILEX_SUITES_PREFIX}_NOT_BUILT" "${QUILEX_SUITES_EXE}")
  return()
endif()

if(NOT EXISTS "${QUILEX_SUITES_CACHE}" OR "${QUILEX_SUITES_EXE}" IS_NEWER_THAN "${QUILEX_SUITES_CACHE}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${QUILEX_SUITES_CACHE}")
  execute_process(
    COMMAND "${QUILEX_SUITES_EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${QUILEX_SUITES_DIR}"
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listing_err
    RESULT_VARIABLE listing_rc
    TIMEOUT 300)
  if(NOT listing_rc EQUAL 0)
    message(FATAL_ERROR "listing the tests of ${QUILEX_SUITES_EXE} failed (${listing_rc}):\n${listing}\n${listing_err}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(script "")
  set(suite "")
  set(count 0)
  # Emits the CTest case of the suite read so far.
  macro(quilex_suites_flush)
    if(NOT suite STREQUAL "" AND count GREATER 0)
      math(EXPR timeout "${QUILEX_SUITES_TIMEOUT} * ${count}")
      # a suite of a few slow tests on a loaded machine (forks of a large
      # process): not stopped before ten minutes, so that only a hang ends it
      if(timeout LESS 600)
        set(timeout 600)
      endif()
      if(timeout GREATER 1800)
        set(timeout 1800)
      endif()
      set(name "${QUILEX_SUITES_PREFIX}:${suite}")
      set(languages "${QUILEX_SUITES_LANGUAGES}")
      list(FIND QUILEX_SUITES_ONE_LANGUAGE "${suite}" once)
      if(once GREATER -1)
        set(languages "")
      endif()
      list(FIND QUILEX_SUITES_CJK_SUITES "${suite}" cjk_suite)
      foreach(language IN ITEMS "" ${languages})
        set(run "${name}")
        set(environment "QUILEX_BACKEND=offscreen")
        set(fixture "")
        if(NOT language STREQUAL "")
          set(run "${name}:${language}")
          string(APPEND environment ";LOCPATH=${QUILEX_SUITES_LOCPATH};LANG=${language}.UTF-8;LC_ALL=${language}.UTF-8;LANGUAGE=")
          set(fixture " FIXTURES_REQUIRED quilex_test_locales")
        endif()
        string(APPEND environment ";LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan-locale.supp")
        list(FIND QUILEX_SUITES_CJK_LANGUAGES "${language}" cjk_language)
        set(sets "${QUILEX_SUITES_FONT_SETS}")
        if(NOT ((language STREQUAL "" AND cjk_suite GREATER -1) OR (NOT language STREQUAL "" AND cjk_language GREATER -1)))
          list(GET sets 0 sets)
        endif()
        set(first TRUE)
        foreach(set IN LISTS sets)
          set(case "${run}")
          if(NOT first)
            set(case "${run}:${set}")
          endif()
          if(NOT first)
            string(APPEND script "list(APPEND quilex_font_set_cases_${set} [==[${case}]==])\n")
          endif()
          set(first FALSE)
          string(APPEND script
            "add_test([==[${case}]==] [==[${QUILEX_SUITES_EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
            "set_tests_properties([==[${case}]==] PROPERTIES WORKING_DIRECTORY [==[${QUILEX_SUITES_DIR}]==]"
            " LABELS [==[${QUILEX_SUITES_LABELS}]==] TIMEOUT ${timeout}${fixture}"
            " ENVIRONMENT [==[${environment};FONTCONFIG_FILE=${QUILEX_SUITES_FONTS}/${set}.conf]==])\n")
        endforeach()
      endforeach()
    endif()
  endmacro()
  foreach(line IN LISTS lines)
    if(line MATCHES "^Running main\\(\\)" OR line STREQUAL "")
      continue()
    endif()
    if(line MATCHES "^  ")
      math(EXPR count "${count} + 1")
    else()
      quilex_suites_flush()
      # "Suite." or "Suite.  # TypeParam = ..."
      string(REGEX REPLACE "\\..*$" "" suite "${line}")
      set(count 0)
    endif()
  endforeach()
  quilex_suites_flush()
  file(WRITE "${QUILEX_SUITES_CACHE}" "${script}")
endif()
include("${QUILEX_SUITES_CACHE}")

# The runs of a further CJK font set that the machine lacks are listed but not
# run (disabled): a set never fails the test command by not being there.
list(LENGTH QUILEX_SUITES_FONT_SETS sets)
if(sets GREATER 1)
  list(SUBLIST QUILEX_SUITES_FONT_SETS 1 -1 further)
  foreach(set IN LISTS further)
    if(quilex_font_set_cases_${set})
      execute_process(COMMAND env "FONTCONFIG_FILE=${QUILEX_SUITES_FONTS}/${set}.conf"
                              fc-list :lang=ja family
                      OUTPUT_VARIABLE families ERROR_QUIET RESULT_VARIABLE listed)
      if(NOT listed EQUAL 0 OR families STREQUAL "")
        set_tests_properties(${quilex_font_set_cases_${set}} PROPERTIES DISABLED TRUE)
      endif()
    endif()
  endforeach()
endif()
