# cantorelle_karaoke_preview: the karaoke preview window, on Qt Widgets over the plain karaoke
# lines and preview state.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

add_library(cantorelle_karaoke_preview STATIC
  ${CMAKE_CURRENT_LIST_DIR}/karaoke_preview_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/karaoke_preview_window.h)
set_target_properties(cantorelle_karaoke_preview PROPERTIES AUTOMOC ON)
target_include_directories(cantorelle_karaoke_preview PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(cantorelle_karaoke_preview PUBLIC Qt6::Widgets cantorelle_kar cantorelle_karaoke_picture)
cantorelle_warnings(cantorelle_karaoke_preview)
