# The playback and lyric-entry handlers over a window double (the real drawing passes onto the
# recording surface, the scripted sequencer), and the three dialogs on the offscreen platform.
foreach(name playback lyric_entry)
  add_executable(test_ui_editing_${name} ${CMAKE_CURRENT_LIST_DIR}/${name}_test.cpp)
  target_link_libraries(test_ui_editing_${name} PRIVATE cantorelle_ui_core cantorelle_test_support
                                                        GTest::gtest_main)
  cantorelle_warnings(test_ui_editing_${name})
  gtest_discover_tests(test_ui_editing_${name})
endforeach()

find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
add_executable(test_ui_editing_dialogs ${CMAKE_CURRENT_LIST_DIR}/dialogs_test.cpp)
set_target_properties(test_ui_editing_dialogs PROPERTIES AUTOMOC ON)
target_link_libraries(test_ui_editing_dialogs PRIVATE cantorelle_ui_editing Qt6::Test)
cantorelle_warnings(test_ui_editing_dialogs)
add_test(NAME test_ui_editing_dialogs COMMAND test_ui_editing_dialogs)
set_tests_properties(test_ui_editing_dialogs PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)

# The editor from loading a song to loading its saved .KAR file again, in a real X window
# (CANTORELLE_XVFB_DISPLAY or an Xvfb of its own; skipped without one) with the real sequencer
# on its silent clock.
add_executable(test_ui_editing_e2e ${CMAKE_CURRENT_LIST_DIR}/editing_e2e_test.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/following_song.h
                                   ${CMAKE_CURRENT_LIST_DIR}/xvfb_display.h)
set_target_properties(test_ui_editing_e2e PROPERTIES AUTOMOC ON)
target_link_libraries(test_ui_editing_e2e PRIVATE cantorelle_ui cantorelle_sequencer
                                                  cantorelle_test_support Qt6::Test)
cantorelle_warnings(test_ui_editing_e2e)
add_test(NAME test_ui_editing_e2e COMMAND test_ui_editing_e2e)
# The window reads and writes its settings (the zoom, the recent songs) there, never the user's.
set_tests_properties(test_ui_editing_e2e PROPERTIES TIMEOUT 120 ENVIRONMENT
                     "XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/window-test-config")

# The dialog and menu of the Lyrics menu.
include(${CMAKE_CURRENT_LIST_DIR}/lyrics_dialogs.cmake)
# The Import Song dialog on the offscreen platform.
add_executable(test_ui_import_song_dialog ${CMAKE_CURRENT_LIST_DIR}/import_song_dialog_test.cpp)
set_target_properties(test_ui_import_song_dialog PROPERTIES AUTOMOC ON)
target_link_libraries(test_ui_import_song_dialog PRIVATE cantorelle_ui_import
                                                         cantorelle_test_support Qt6::Test)
cantorelle_warnings(test_ui_import_song_dialog)
add_test(NAME test_ui_import_song_dialog COMMAND test_ui_import_song_dialog)
set_tests_properties(test_ui_import_song_dialog PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
