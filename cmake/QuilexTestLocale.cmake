# Builds the locales of the language runs into the folder DIR with
# localedef: those LANGUAGES names (comma-separated; German (Germany) and
# Turkish (Turkey) when it is not given), UTF-8 (LOCPATH=DIR, de_DE.UTF-8,
# tr_TR.UTF-8, ...).  A locale built before is kept.  Fails when localedef or
# a locale's sources are missing (scripts/setup installs them).
if(NOT DIR)
  message(FATAL_ERROR "usage: cmake -DDIR=folder [-DLANGUAGES=de_DE,tr_TR] -P QuilexTestLocale.cmake")
endif()
if(NOT LANGUAGES)
  set(LANGUAGES "de_DE,tr_TR")
endif()
string(REPLACE "," ";" LANGUAGES "${LANGUAGES}")
find_program(QUILEX_LOCALEDEF localedef)
if(NOT QUILEX_LOCALEDEF)
  message(FATAL_ERROR "localedef is missing (scripts/setup installs the C library's locale tools)")
endif()
file(MAKE_DIRECTORY "${DIR}")
foreach(language IN LISTS LANGUAGES)
  set(target "${DIR}/${language}.UTF-8")
  if(EXISTS "${target}/LC_CTYPE" AND EXISTS "${target}/LC_NUMERIC" AND EXISTS "${target}/LC_TIME")
    continue()
  endif()
  # built beside its place and moved there whole: a run cut short leaves no half-built locale
  set(building "${target}.building")
  file(REMOVE_RECURSE "${building}" "${target}")
  execute_process(COMMAND "${QUILEX_LOCALEDEF}" -c -i ${language} -f UTF-8 "${building}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT EXISTS "${building}/LC_NUMERIC")
    message(FATAL_ERROR "localedef could not build ${language}.UTF-8 (${rc}): ${out}${err}")
  endif()
  file(RENAME "${building}" "${target}")
endforeach()
