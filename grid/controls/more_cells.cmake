# Date-time control and cell, month calendar, sheet tabs, rich-text and
# OLE-object cells: sources, tests, fuzz targets and benchmarks.
target_sources(grid_controls PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/datetime_gadgets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/datetime_ctrl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/calendar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ole_cell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/datetime_cell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/richtext_cell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/cell_find.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/more_userattrs.cpp
)

# also as a Japanese desktop: dates in its own forms
quilex_add_test(NAME grid_cells_dates_tests DECIMAL_COMMA DRAWS_CJK LANGUAGES ja_JP
  SOURCES
    ${PROJECT_SOURCE_DIR}/grid/engine/tests/fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/datetime_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/calendar_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ole_cell_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/datetime_cell_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/richtext_cell_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/find_cells_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/click_activation_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/current_store_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/activation_heap_test.cpp
  LIBS grid_engine quilex_testing platform_backend rapidcheck
  LABELS gui
  # a heap count over a thousand activations, in English; every language
  # of the C library in one run
  ONE_LANGUAGE CellTypes/ActivationHeapTest EveryLanguageDateCells)
if(TARGET grid_cells_dates_tests)
  target_include_directories(grid_cells_dates_tests PRIVATE ${PROJECT_SOURCE_DIR}/grid/engine/tests)
  target_link_libraries(grid_cells_dates_tests PRIVATE quilex_testing_offscreen)
  target_compile_definitions(grid_cells_dates_tests PRIVATE
    QUILEX_CELLS_REF_DIR="${CMAKE_CURRENT_LIST_DIR}/tests/ref")
endif()

quilex_add_fuzz(NAME fuzz_grid_ole_header SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/ole_header_fuzz.cpp LIBS grid_engine)

quilex_add_bench(NAME bench_grid_date_cells SOURCES ${PROJECT_SOURCE_DIR}/bench/grid_date_cells.cpp LIBS grid_engine)
quilex_add_fuzz(NAME fuzz_grid_datetime_format SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/datetime_format_fuzz.cpp LIBS grid_engine)
quilex_add_bench(NAME bench_grid_richtext_cells SOURCES ${PROJECT_SOURCE_DIR}/bench/grid_richtext_cells.cpp
  LIBS grid_engine platform_backend)

# Sheet tabs: the tab window, its beam and the rename box.
target_sources(grid_controls PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/sheet_tab_beam.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/sheet_tab_draw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/sheet_tab_wnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/sheet_tab_rename.cpp
)
quilex_add_test(NAME grid_sheet_tabs_tests USER_TEXT
  SOURCES
    ${PROJECT_SOURCE_DIR}/grid/engine/tests/fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/sheet_tab_test.cpp
  LIBS grid_engine quilex_testing platform_backend
  LABELS gui)
if(TARGET grid_sheet_tabs_tests)
  target_include_directories(grid_sheet_tabs_tests PRIVATE ${PROJECT_SOURCE_DIR}/grid/engine/tests)
  target_link_libraries(grid_sheet_tabs_tests PRIVATE quilex_testing_offscreen)
  target_compile_definitions(grid_sheet_tabs_tests PRIVATE
    QUILEX_CELLS_REF_DIR="${CMAKE_CURRENT_LIST_DIR}/tests/ref")
endif()
