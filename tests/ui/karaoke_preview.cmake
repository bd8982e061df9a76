# The karaoke preview window on the offscreen platform: its pixels grabbed and checked.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
add_executable(test_ui_karaoke_preview ${CMAKE_CURRENT_LIST_DIR}/karaoke_preview_window_test.cpp)
set_target_properties(test_ui_karaoke_preview PROPERTIES AUTOMOC ON)
target_link_libraries(test_ui_karaoke_preview PRIVATE cantorelle_karaoke_preview Qt6::Test)
cantorelle_warnings(test_ui_karaoke_preview)
add_test(NAME test_ui_karaoke_preview COMMAND test_ui_karaoke_preview)
set_tests_properties(test_ui_karaoke_preview PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)

# The preview of a song of several singers: each singer's lines in their colour, lines sung at
# once on rows of their own.
add_executable(test_ui_karaoke_preview_duet ${CMAKE_CURRENT_LIST_DIR}/karaoke_preview_duet_test.cpp)
set_target_properties(test_ui_karaoke_preview_duet PROPERTIES AUTOMOC ON)
target_link_libraries(test_ui_karaoke_preview_duet PRIVATE cantorelle_karaoke_preview Qt6::Test)
cantorelle_warnings(test_ui_karaoke_preview_duet)
add_test(NAME test_ui_karaoke_preview_duet COMMAND test_ui_karaoke_preview_duet)
set_tests_properties(test_ui_karaoke_preview_duet PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
