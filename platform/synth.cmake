# cantorelle_synth: the synthesizer engine and its scheduler on FluidSynth (plain C++, no Qt),
# used by the command-line tool. cantorelle_sequencer: the sequencer device and its transport
# control on Qt Widgets.
# FluidSynth's CMake package files insist on the fluidsynth program, which the library's
# development package does not bring; without the program, pkg-config describes the library.
find_program(CANTORELLE_FLUIDSYNTH_PROGRAM fluidsynth)
if(CANTORELLE_FLUIDSYNTH_PROGRAM)
  find_package(FluidSynth REQUIRED)
  set_target_properties(FluidSynth::libfluidsynth PROPERTIES IMPORTED_GLOBAL TRUE)
elseif(NOT TARGET FluidSynth::libfluidsynth)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(CANTORELLE_FLUIDSYNTH REQUIRED IMPORTED_TARGET GLOBAL fluidsynth)
  add_library(FluidSynth::libfluidsynth INTERFACE IMPORTED GLOBAL)
  target_link_libraries(FluidSynth::libfluidsynth INTERFACE PkgConfig::CANTORELLE_FLUIDSYNTH)
endif()
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
find_package(Threads REQUIRED)

set(synth_sources)
foreach(name song_schedule synth_engine audio_output wav_writer)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
    list(APPEND synth_sources ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  endif()
endforeach()
if(synth_sources)
  add_library(cantorelle_synth STATIC ${synth_sources})
  target_include_directories(cantorelle_synth PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(cantorelle_synth PUBLIC cantorelle_model FluidSynth::libfluidsynth
                        PRIVATE Threads::Threads)
  # ALSA prints its failures to open a missing sound card on standard error; the audio output
  # says so itself, once, when it falls back to the silent clock.
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(CANTORELLE_ALSA QUIET IMPORTED_TARGET alsa)
  endif()
  if(CANTORELLE_ALSA_FOUND)
    target_link_libraries(cantorelle_synth PRIVATE PkgConfig::CANTORELLE_ALSA)
    target_compile_definitions(cantorelle_synth PRIVATE CANTORELLE_QUIET_ALSA=1)
  endif()
  cantorelle_warnings(cantorelle_synth)
  cantorelle_plain_library(cantorelle_synth)
endif()

set(sequencer_sources)
foreach(name fluid_sequencer transport_control)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
    list(APPEND sequencer_sources ${CMAKE_CURRENT_SOURCE_DIR}/${name}.h
         ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  endif()
endforeach()
if(TARGET cantorelle_synth AND sequencer_sources)
  add_library(cantorelle_sequencer STATIC ${sequencer_sources})
  set_target_properties(cantorelle_sequencer PROPERTIES AUTOMOC ON)
  target_link_libraries(cantorelle_sequencer PUBLIC Qt6::Widgets cantorelle_synth
                        cantorelle_ui_interfaces)
  cantorelle_warnings(cantorelle_sequencer)
endif()
