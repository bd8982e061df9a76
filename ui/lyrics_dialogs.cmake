# The Import Lyrics and Singers dialogs and the Melody Track and Singer menus of the Lyrics
# menu, on Qt Widgets.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

add_library(cantorelle_ui_lyrics STATIC
  ${CMAKE_CURRENT_LIST_DIR}/import_lyrics_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/import_lyrics_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/lyrics_shortcuts.h
  ${CMAKE_CURRENT_LIST_DIR}/melody_track_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/melody_track_menu.h
  ${CMAKE_CURRENT_LIST_DIR}/singer_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/singer_menu.h
  ${CMAKE_CURRENT_LIST_DIR}/singers_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/singers_dialog.h)
set_target_properties(cantorelle_ui_lyrics PROPERTIES AUTOMOC ON)
target_include_directories(cantorelle_ui_lyrics PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(cantorelle_ui_lyrics PUBLIC Qt6::Widgets cantorelle_edit cantorelle_lyrics
                                                  cantorelle_files cantorelle_model)
cantorelle_warnings(cantorelle_ui_lyrics)
