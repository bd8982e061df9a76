# The score picture by pixels (image surface, music font) and the picture widget.
find_package(Qt6 REQUIRED COMPONENTS Test)

add_executable(test_image_surface ${CMAKE_CURRENT_LIST_DIR}/image_surface_test.cpp)
target_link_libraries(test_image_surface PRIVATE cantorelle_surface GTest::gtest)
target_compile_definitions(test_image_surface
                           PRIVATE CANTORELLE_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
cantorelle_warnings(test_image_surface)
gtest_discover_tests(test_image_surface PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
                     DISCOVERY_MODE PRE_TEST)

add_executable(test_picture_box ${CMAKE_CURRENT_LIST_DIR}/picture_box_test.cpp)
set_target_properties(test_picture_box PROPERTIES AUTOMOC ON)
target_link_libraries(test_picture_box PRIVATE cantorelle_surface Qt6::Test)
cantorelle_warnings(test_picture_box)
add_test(NAME test_picture_box COMMAND test_picture_box)
set_tests_properties(test_picture_box PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
