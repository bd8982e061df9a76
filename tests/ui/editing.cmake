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
