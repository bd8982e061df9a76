# File > Song Library on the offscreen platform: the window filled from a folder built in the
# test, its sorting and filters, the folder remembered, and a double click opening a song in the
# main window. The settings and the cache of checks stay in the build folder.
add_executable(test_ui_song_library ${CMAKE_CURRENT_LIST_DIR}/song_library_window_test.cpp)
set_target_properties(test_ui_song_library PROPERTIES AUTOMOC ON)
target_link_libraries(test_ui_song_library PRIVATE cantorelle_ui cantorelle_test_support Qt6::Test)
cantorelle_warnings(test_ui_song_library)
add_test(NAME test_ui_song_library COMMAND test_ui_song_library)
set_tests_properties(test_ui_song_library PROPERTIES ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/library-test-config;XDG_CACHE_HOME=${CMAKE_CURRENT_BINARY_DIR}/library-test-cache")
