# Tests of the sequencer engine, device and transport control, the SMF event reader and the
# play command. No sound card is needed: the engine renders offline and the device runs on its
# silent clock.
if(NOT TARGET cantorelle_synth)
  return()
endif()

set(platform_test_dir ${CMAKE_CURRENT_LIST_DIR})

add_executable(smf_events_test ${platform_test_dir}/smf_events_test.cpp)
target_link_libraries(smf_events_test PRIVATE cantorelle_model cantorelle_test_support
                      GTest::gtest_main)
target_compile_definitions(smf_events_test PRIVATE
                           CANTORELLE_CORPUS_DIR="${CANTORELLE_CORPUS_DIR}")
cantorelle_warnings(smf_events_test)
gtest_discover_tests(smf_events_test)

add_executable(synth_engine_test ${platform_test_dir}/synth_engine_test.cpp)
target_link_libraries(synth_engine_test PRIVATE cantorelle_synth cantorelle_test_support
                      GTest::gtest_main)
target_compile_definitions(synth_engine_test PRIVATE
                           CANTORELLE_CORPUS_DIR="${CANTORELLE_CORPUS_DIR}")
cantorelle_warnings(synth_engine_test)
gtest_discover_tests(synth_engine_test)

add_executable(song_wav_test ${platform_test_dir}/song_wav_test.cpp)
target_link_libraries(song_wav_test PRIVATE cantorelle_synth cantorelle_test_support
                      GTest::gtest_main)
cantorelle_warnings(song_wav_test)
gtest_discover_tests(song_wav_test)

add_executable(play_command_test ${platform_test_dir}/play_command_test.cpp
               ${PROJECT_SOURCE_DIR}/cli/play_command.cpp)
target_link_libraries(play_command_test PRIVATE cantorelle_synth cantorelle_cli
                      cantorelle_test_support GTest::gtest_main)
cantorelle_warnings(play_command_test)
gtest_discover_tests(play_command_test PROPERTIES ENVIRONMENT "CANTORELLE_AUDIO_DRIVERS=none")

foreach(name fluid_sequencer_test transport_control_test)
  add_executable(${name} ${platform_test_dir}/${name}.cpp ${platform_test_dir}/qt_gtest_main.cpp)
  target_link_libraries(${name} PRIVATE cantorelle_sequencer cantorelle_test_support
                        Qt6::Test GTest::gtest)
  cantorelle_warnings(${name})
  gtest_discover_tests(${name} PROPERTIES ENVIRONMENT
                       "QT_QPA_PLATFORM=offscreen;CANTORELLE_AUDIO_DRIVERS=none")
endforeach()
