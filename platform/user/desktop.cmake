# What a desktop shares with the window system: the clipboard (with the
# processes of the session and the desktop's programs) and the monitors.
target_sources(platform_user PRIVATE src/clipboard.cpp)

quilex_add_test(NAME platform_clipboard_tests USER_TEXT
  SOURCES tests/clipboard_test.cpp tests/monitor_test.cpp
  LIBS platform_user quilex_testing
  LABELS unit)

# Bitmaps on the clipboard need the drawing layer.
quilex_add_test(NAME platform_clipboard_bitmap_tests
  SOURCES tests/clipboard_bitmap_test.cpp
  LIBS platform_paint quilex_testing
  LABELS unit)

# The screen: one size for DCs and metrics, the screen DC over the windows,
# WindowFromDC, the non-client metrics and counted beeps.
quilex_add_test(NAME platform_screen_dc_tests
  SOURCES tests/screen_dc_test.cpp
  LIBS platform_backend quilex_testing_offscreen
  LABELS gui)

# What measuring through the screen DC costs.
quilex_add_bench(NAME bench_screen_dc SOURCES ${PROJECT_SOURCE_DIR}/bench/screen_dc.cpp LIBS platform_backend)

# When BeginPaint draws a window's frame and scroll bars (only when invalid).
quilex_add_test(NAME platform_frame_paint_tests
  SOURCES tests/frame_paint_test.cpp
  LIBS platform_backend quilex_testing_offscreen
  LABELS gui)
