# Input behind modal windows: a frame's toolbar, gripper, buttons, menu bar
# and accelerators while a dialog, message box, common dialog or property
# sheet of it is up, on the offscreen backend.
quilex_add_test(NAME platform_modal_input_tests
  SOURCES tests/modal_input_test.cpp
  LIBS platform_framework platform_backend quilex_testing_offscreen quilex_testing_frame
  LABELS unit)
if(TARGET platform_modal_input_tests)
  quilex_add_resources(TARGET platform_modal_input_tests RC tests/modal/modal.rc)
endif()
