# Builds the German (Germany) UTF-8 locale into the folder DIR with localedef,
# for the test runs in a language that writes a decimal comma (LOCPATH=DIR,
# de_DE.UTF-8).  Fails when localedef or the locale's sources are missing
# (scripts/setup installs them).
if(NOT DIR)
  message(FATAL_ERROR "usage: cmake -DDIR=folder -P QuilexTestLocale.cmake")
endif()
find_program(QUILEX_LOCALEDEF localedef)
if(NOT QUILEX_LOCALEDEF)
  message(FATAL_ERROR "localedef is missing (scripts/setup installs the C library's locale tools)")
endif()
file(REMOVE_RECURSE "${DIR}/de_DE.UTF-8")
file(MAKE_DIRECTORY "${DIR}")
execute_process(COMMAND "${QUILEX_LOCALEDEF}" -c -i de_DE -f UTF-8 "${DIR}/de_DE.UTF-8"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT EXISTS "${DIR}/de_DE.UTF-8/LC_NUMERIC")
  message(FATAL_ERROR "localedef could not build de_DE.UTF-8 (${rc}): ${out}${err}")
endif()
