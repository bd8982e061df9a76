# The score picture: the drawing surface on a persistent image, the music font over Noto Music,
# and the widget that shows the picture and reports mouse presses.
add_library(cantorelle_surface STATIC
  ${CMAKE_CURRENT_LIST_DIR}/font_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_files.h
  ${CMAKE_CURRENT_LIST_DIR}/image_surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_surface.h
  ${CMAKE_CURRENT_LIST_DIR}/music_font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/music_font.h
  ${CMAKE_CURRENT_LIST_DIR}/picture_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_box.h)
set_target_properties(cantorelle_surface PROPERTIES AUTOMOC ON)
target_include_directories(cantorelle_surface PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(cantorelle_surface PUBLIC Qt6::Widgets Qt6::Gui cantorelle_score)
cantorelle_warnings(cantorelle_surface)
