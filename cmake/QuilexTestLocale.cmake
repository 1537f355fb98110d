# Builds the locales of the language runs into the folder DIR with
# localedef: German (Germany) and Turkish (Turkey), UTF-8 (LOCPATH=DIR,
# de_DE.UTF-8, tr_TR.UTF-8).  Fails when localedef or a locale's sources are
# missing (scripts/setup installs them).
if(NOT DIR)
  message(FATAL_ERROR "usage: cmake -DDIR=folder -P QuilexTestLocale.cmake")
endif()
find_program(QUILEX_LOCALEDEF localedef)
if(NOT QUILEX_LOCALEDEF)
  message(FATAL_ERROR "localedef is missing (scripts/setup installs the C library's locale tools)")
endif()
file(MAKE_DIRECTORY "${DIR}")
foreach(language de_DE tr_TR)
  file(REMOVE_RECURSE "${DIR}/${language}.UTF-8")
  execute_process(COMMAND "${QUILEX_LOCALEDEF}" -c -i ${language} -f UTF-8 "${DIR}/${language}.UTF-8"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT EXISTS "${DIR}/${language}.UTF-8/LC_NUMERIC")
    message(FATAL_ERROR "localedef could not build ${language}.UTF-8 (${rc}): ${out}${err}")
  endif()
endforeach()
