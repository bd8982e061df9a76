# cantorelle_synth: the synthesizer engine and its scheduler on FluidSynth (plain C++, no Qt),
# used by the command-line tool. cantorelle_sequencer: the sequencer device and its transport
# control on Qt Widgets. FluidSynth and ALSA are found in cmake/Dependencies.cmake.
add_library(cantorelle_synth STATIC
  ${CMAKE_CURRENT_LIST_DIR}/song_schedule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/synth_engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/song_wav.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wav_writer.cpp)
target_include_directories(cantorelle_synth PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(cantorelle_synth PUBLIC cantorelle_model FluidSynth::libfluidsynth
                      PRIVATE Threads::Threads PkgConfig::CANTORELLE_ALSA cantorelle_files)
# ALSA prints its failures to open a missing sound card on standard error; the audio output
# says so itself, once, when it falls back to the silent clock.
target_compile_definitions(cantorelle_synth PRIVATE CANTORELLE_QUIET_ALSA=1)
cantorelle_warnings(cantorelle_synth)
cantorelle_plain_library(cantorelle_synth)

add_library(cantorelle_sequencer STATIC
  ${CMAKE_CURRENT_LIST_DIR}/fluid_sequencer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fluid_sequencer.h
  ${CMAKE_CURRENT_LIST_DIR}/transport_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transport_control.h)
set_target_properties(cantorelle_sequencer PROPERTIES AUTOMOC ON)
# It implements device/sequencer.h: platform/ depends on the plain layers, never on ui/.
target_link_libraries(cantorelle_sequencer PUBLIC Qt6::Widgets cantorelle_synth cantorelle_device)
cantorelle_warnings(cantorelle_sequencer)
