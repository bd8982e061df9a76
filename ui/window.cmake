# cantorelle_ui: the main window (MainWindow, object name Form1) with its menus, file commands and score refresh.
add_library(cantorelle_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/about_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/about_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/app_icon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app_icon.h
  ${CMAKE_CURRENT_LIST_DIR}/busy_pointer.h
  ${CMAKE_CURRENT_LIST_DIR}/export_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/export_commands.h
  ${CMAKE_CURRENT_LIST_DIR}/feature_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feature_commands.h
  ${CMAKE_CURRENT_LIST_DIR}/file_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_commands.h
  ${CMAKE_CURRENT_LIST_DIR}/file_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_names.h
  ${CMAKE_CURRENT_LIST_DIR}/help_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_commands.h
  ${CMAKE_CURRENT_LIST_DIR}/import_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/import_commands.h
  ${CMAKE_CURRENT_LIST_DIR}/load_progress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/load_progress.h
  ${CMAKE_CURRENT_LIST_DIR}/lyrics_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lyrics_commands.h
  ${CMAKE_CURRENT_LIST_DIR}/lyrics_view.h
  ${CMAKE_CURRENT_LIST_DIR}/lyrics_window_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lyrics_window_view.h
  ${CMAKE_CURRENT_LIST_DIR}/main_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window.h
  ${CMAKE_CURRENT_LIST_DIR}/message_boxes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_boxes.h
  ${CMAKE_CURRENT_LIST_DIR}/recent_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recent_files.h
  ${CMAKE_CURRENT_LIST_DIR}/render_progress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_progress.h
  ${CMAKE_CURRENT_LIST_DIR}/save_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/save_file.h
  ${CMAKE_CURRENT_LIST_DIR}/shortcuts_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shortcuts_window.h
  ${CMAKE_CURRENT_LIST_DIR}/tap_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tap_commands.h
  ${CMAKE_CURRENT_LIST_DIR}/video_options_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_options_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/view_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/view_commands.h
  ${CMAKE_CURRENT_LIST_DIR}/command_places.h
  ${CMAKE_CURRENT_LIST_DIR}/window_ports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_ports.h
  ${CMAKE_CURRENT_LIST_DIR}/window_input.cpp)
set_target_properties(cantorelle_ui PROPERTIES AUTOMOC ON)
target_include_directories(cantorelle_ui PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(cantorelle_ui PUBLIC Qt6::Widgets cantorelle_ui_core cantorelle_ui_editing
                      cantorelle_surface cantorelle_files cantorelle_model cantorelle_kar
                      cantorelle_ui_lyrics cantorelle_ui_import cantorelle_karaoke_preview
                      cantorelle_exports cantorelle_songimport cantorelle_lyrics)
cantorelle_warnings(cantorelle_ui)

# The versions Help > About names, as pkg-config knows them at the build.
pkg_check_modules(CANTORELLE_ABOUT_FLUIDSYNTH QUIET fluidsynth)
pkg_check_modules(CANTORELLE_ABOUT_UCHARDET QUIET uchardet)
pkg_check_modules(CANTORELLE_ABOUT_ALSA QUIET alsa)
pkg_check_modules(CANTORELLE_ABOUT_SQLITE QUIET sqlite3)
target_compile_definitions(cantorelle_ui PRIVATE
  CANTORELLE_VERSION_TEXT="${PROJECT_VERSION}"
  CANTORELLE_FLUIDSYNTH_VERSION_TEXT="${CANTORELLE_ABOUT_FLUIDSYNTH_VERSION}"
  CANTORELLE_UCHARDET_VERSION_TEXT="${CANTORELLE_ABOUT_UCHARDET_VERSION}"
  CANTORELLE_ALSA_VERSION_TEXT="${CANTORELLE_ABOUT_ALSA_VERSION}"
  CANTORELLE_SQLITE_VERSION_TEXT="${CANTORELLE_ABOUT_SQLITE_VERSION}"
  CANTORELLE_LIBAVCODEC_VERSION_TEXT="${CANTORELLE_LIBAVCODEC_VERSION}")
