# The Import Lyrics dialog and the Melody Track menu on the offscreen platform. The dialog's
# split is checked against libhyphen itself.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
add_executable(test_ui_import_lyrics_dialog ${CMAKE_CURRENT_LIST_DIR}/import_lyrics_dialog_test.cpp
                                            ${CMAKE_CURRENT_LIST_DIR}/modal_driver.h)
set_target_properties(test_ui_import_lyrics_dialog PROPERTIES AUTOMOC ON)
target_link_libraries(test_ui_import_lyrics_dialog PRIVATE cantorelle_ui_lyrics Qt6::Test
                                                           ${HYPHEN_LIBRARY})
target_include_directories(test_ui_import_lyrics_dialog SYSTEM PRIVATE ${HYPHEN_INCLUDE_DIR})
cantorelle_warnings(test_ui_import_lyrics_dialog)
add_test(NAME test_ui_import_lyrics_dialog COMMAND test_ui_import_lyrics_dialog)
# The dialog keeps its language choice in the settings and the user's splits in the data
# folder: the test points both to a folder of its own.
set_tests_properties(test_ui_import_lyrics_dialog PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
