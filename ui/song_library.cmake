# File > Song Library: the window over the library's checks (library/), part of cantorelle_ui.
target_sources(cantorelle_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/library_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library_commands.h
  ${CMAKE_CURRENT_LIST_DIR}/song_library_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/song_library_model.h
  ${CMAKE_CURRENT_LIST_DIR}/song_library_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/song_library_window.h)
target_link_libraries(cantorelle_ui PUBLIC cantorelle_library)
