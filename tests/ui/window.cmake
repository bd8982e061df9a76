# The main window on the offscreen platform: its layout, menus and shortcuts, the file commands,
# and the score refresh, on the scripted sequencer drawing onto the recording surface.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
# A test of the window on the offscreen platform, from window_NAME_test.cpp. With DEVICE it runs
# on the real sequencer device, playing on its silent clock.
function(cantorelle_window_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "DEVICE" "" "")
  add_executable(test_ui_window_${name} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/window_${name}_test.cpp)
  set_target_properties(test_ui_window_${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(test_ui_window_${name} PRIVATE cantorelle_ui cantorelle_test_support
                        Qt6::Test)
  cantorelle_warnings(test_ui_window_${name})
  target_compile_definitions(test_ui_window_${name} PRIVATE
                             CANTORELLE_SAMPLES_DIR="${PROJECT_SOURCE_DIR}/samples")
  add_test(NAME test_ui_window_${name} COMMAND test_ui_window_${name})
  # XDG_CONFIG_HOME: the window reads its settings (the zoom), XDG_DATA_HOME: the user's
  # hyphenation splits; the tests never see the user's.
  set(environment "QT_QPA_PLATFORM=offscreen"
      "XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/window-test-config"
      "XDG_DATA_HOME=${CMAKE_CURRENT_BINARY_DIR}/window-test-data")
  if(arg_DEVICE)
    target_link_libraries(test_ui_window_${name} PRIVATE cantorelle_sequencer)
    list(APPEND environment "CANTORELLE_AUDIO_DRIVERS=none")
  endif()
  set_tests_properties(test_ui_window_${name} PROPERTIES ENVIRONMENT "${environment}")
endfunction()
cantorelle_window_test(layout)
cantorelle_window_test(files)
cantorelle_window_test(file_faults)
cantorelle_window_test(duet_files)
cantorelle_window_test(navigation)
cantorelle_window_test(preview)
cantorelle_window_test(preview_duet)
cantorelle_window_test(edit)
cantorelle_window_test(lyrics)
cantorelle_window_test(duet)
cantorelle_window_test(export)
# The UltraStar export also renders through the synthesizer itself, as the program does.
target_link_libraries(test_ui_window_export PRIVATE cantorelle_synth)
# The karaoke video is rendered by the real renderer, as the program does, and read by ffprobe.
cantorelle_window_test(video_export)
target_link_libraries(test_ui_window_video_export PRIVATE cantorelle_video)
# The MP3+G pair likewise, read by ffmpeg and ffprobe.
cantorelle_window_test(disc_export)
target_link_libraries(test_ui_window_disc_export PRIVATE cantorelle_video)
cantorelle_window_test(import)
cantorelle_window_test(tap)
cantorelle_window_test(view)
cantorelle_window_test(recent_files)
cantorelle_window_test(help)
cantorelle_window_test(workspace)
# The score's grabs: the classic page compared with the picture stored in data/.
cantorelle_window_test(score)
target_compile_definitions(test_ui_window_score PRIVATE
                           CANTORELLE_TEST_DATA_DIR="${CMAKE_CURRENT_LIST_DIR}/data")
# The zoom test scales the real transport control.
target_link_libraries(test_ui_window_view PRIVATE cantorelle_sequencer)

cantorelle_window_test(device DEVICE)
# Tap Sync on the device's silent clock.
cantorelle_window_test(tap_device DEVICE)

# The karaoke preview in a real X window (CANTORELLE_XVFB_DISPLAY or an Xvfb of its own; skipped
# without one), following the real sequencer on its silent clock; photographed from the screen.
add_executable(test_ui_window_view_xvfb ${CMAKE_CURRENT_LIST_DIR}/window_view_xvfb_test.cpp
                                        ${CMAKE_CURRENT_LIST_DIR}/xvfb_display.h)
set_target_properties(test_ui_window_view_xvfb PROPERTIES AUTOMOC ON)
target_link_libraries(test_ui_window_view_xvfb PRIVATE cantorelle_ui cantorelle_sequencer
                      cantorelle_test_support Qt6::Test)
target_compile_definitions(test_ui_window_view_xvfb PRIVATE
                           CANTORELLE_XVFB_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
cantorelle_warnings(test_ui_window_view_xvfb)
add_test(NAME test_ui_window_view_xvfb COMMAND test_ui_window_view_xvfb)
set_tests_properties(test_ui_window_view_xvfb PROPERTIES TIMEOUT 120 ENVIRONMENT
                     "CANTORELLE_AUDIO_DRIVERS=none;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/window-test-config")
# The tests on the X display given by CANTORELLE_XVFB_DISPLAY share it: one at a time, so that
# no window of one covers another's or takes its keyboard focus.
set_tests_properties(test_ui_window_view_xvfb PROPERTIES RESOURCE_LOCK cantorelle_x_display)
if(TEST test_ui_editing_e2e)
  set_tests_properties(test_ui_editing_e2e PROPERTIES RESOURCE_LOCK cantorelle_x_display)
endif()

# The program itself in a real X window (Xvfb): started with a song, photographed, checked.
add_executable(test_ui_window_e2e ${CMAKE_CURRENT_LIST_DIR}/window_e2e_test.cpp)
set_target_properties(test_ui_window_e2e PROPERTIES AUTOMOC ON)
target_link_libraries(test_ui_window_e2e PRIVATE cantorelle_model cantorelle_kar
                      cantorelle_test_support Qt6::Gui Qt6::Test)
target_compile_definitions(test_ui_window_e2e PRIVATE
                           CANTORELLE_PROGRAM="$<TARGET_FILE:cantorelle>"
                           CANTORELLE_E2E_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
cantorelle_warnings(test_ui_window_e2e)
add_dependencies(test_ui_window_e2e cantorelle)
add_test(NAME test_ui_window_e2e COMMAND test_ui_window_e2e)
# The program it starts reads its settings (the zoom) from here, never the user's.
set_tests_properties(test_ui_window_e2e PROPERTIES RESOURCE_LOCK cantorelle_x_display ENVIRONMENT
                     "XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/window-test-config")
