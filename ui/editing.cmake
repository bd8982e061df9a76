# The three small dialogs beside the main window: Tracks (TracksDialog), File Info
# (FileInfoDialog) and Song Info (SongInfoDialog), on Qt Widgets.
add_library(cantorelle_ui_editing STATIC
  ${CMAKE_CURRENT_LIST_DIR}/dialog_geometry.h
  ${CMAKE_CURRENT_LIST_DIR}/tracks_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tracks_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/info_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/info_dialogs.h)
set_target_properties(cantorelle_ui_editing PROPERTIES AUTOMOC ON)
target_include_directories(cantorelle_ui_editing PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(cantorelle_ui_editing PUBLIC Qt6::Widgets cantorelle_ui_interfaces
                                                   cantorelle_model)
cantorelle_warnings(cantorelle_ui_editing)

# The dialog and menu of the Lyrics menu.
include(${CMAKE_CURRENT_LIST_DIR}/lyrics_dialogs.cmake)
# The Import Song dialog: the imported song's texts in the encoding the user chooses.
add_library(cantorelle_ui_import STATIC
  ${CMAKE_CURRENT_LIST_DIR}/import_song_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/import_song_dialog.h)
set_target_properties(cantorelle_ui_import PROPERTIES AUTOMOC ON)
target_include_directories(cantorelle_ui_import PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(cantorelle_ui_import PUBLIC Qt6::Widgets cantorelle_songimport)
cantorelle_warnings(cantorelle_ui_import)
