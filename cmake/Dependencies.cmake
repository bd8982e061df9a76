# The packages the editor, the tool and the tests are built on, and the files the editor reads at
# run time. Nothing here is optional: where one is missing the configure stops and names the
# Debian package that brings it (scripts/install-deps.sh installs them all).

find_package(PkgConfig)
if(NOT PkgConfig_FOUND)
  cantorelle_missing("pkg-config" pkg-config)
endif()

find_package(Qt6 COMPONENTS Core Gui Widgets Test)
if(NOT Qt6_FOUND)
  cantorelle_missing("Qt 6 (Core, Gui, Widgets, Test)" qt6-base-dev)
endif()

find_package(GTest)
if(NOT GTest_FOUND)
  cantorelle_missing("GoogleTest" libgtest-dev)
endif()

find_package(Threads REQUIRED)

# FluidSynth's CMake package files insist on the fluidsynth program, which the library's
# development package does not bring; without the program, pkg-config describes the library.
find_program(CANTORELLE_FLUIDSYNTH_PROGRAM fluidsynth)
if(CANTORELLE_FLUIDSYNTH_PROGRAM)
  find_package(FluidSynth)
endif()
if(TARGET FluidSynth::libfluidsynth)
  set_target_properties(FluidSynth::libfluidsynth PROPERTIES IMPORTED_GLOBAL TRUE)
else()
  pkg_check_modules(CANTORELLE_FLUIDSYNTH IMPORTED_TARGET GLOBAL fluidsynth)
  if(NOT CANTORELLE_FLUIDSYNTH_FOUND)
    cantorelle_missing("FluidSynth" libfluidsynth-dev)
  endif()
  add_library(FluidSynth::libfluidsynth INTERFACE IMPORTED GLOBAL)
  target_link_libraries(FluidSynth::libfluidsynth INTERFACE PkgConfig::CANTORELLE_FLUIDSYNTH)
endif()

# ALSA prints its failures to open a missing sound card on standard error; the audio output
# silences it and says so itself, once, when it falls back to the silent clock.
pkg_check_modules(CANTORELLE_ALSA IMPORTED_TARGET GLOBAL alsa)
if(NOT CANTORELLE_ALSA_FOUND)
  cantorelle_missing("ALSA (alsa.pc)" libasound2-dev)
endif()

# FFmpeg's libraries encode the karaoke video: H.264 through libx264 and AAC in MP4, the pictures
# converted to the encoder's YUV by libswscale.
foreach(entry "libavcodec|libavcodec-dev" "libavformat|libavformat-dev"
              "libswscale|libswscale-dev" "libavutil|libavutil-dev")
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 module)
  list(GET fields 1 package)
  string(TOUPPER "${module}" upper)
  pkg_check_modules(CANTORELLE_${upper} IMPORTED_TARGET GLOBAL ${module})
  if(NOT CANTORELLE_${upper}_FOUND)
    cantorelle_missing("FFmpeg's ${module} (${module}.pc)" ${package})
  endif()
endforeach()

# The files the editor opens at every start (the language models when Import Lyrics opens). The
# programs look for them where the packages put them; CANTORELLE_FONT_DIR and
# CANTORELLE_SOUNDFONT point elsewhere at run time.
set(CANTORELLE_RUNTIME_FILES
  "share/fonts/truetype/noto/NotoMusic-Regular.ttf|the music font Noto Music|fonts-noto-core"
  "share/fonts/truetype/liberation/LiberationSans-Regular.ttf|the font Liberation Sans|fonts-liberation"
  "share/sounds/sf2/default-GM.sf2|the General MIDI soundfont|timgm6mb-soundfont"
  "share/libexttextcat/fpdb.conf|the language guesser's models|libexttextcat-data")
foreach(entry ${CANTORELLE_RUNTIME_FILES})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 relative)
  list(GET fields 1 what)
  list(GET fields 2 package)
  if(NOT EXISTS /usr/${relative} AND NOT EXISTS /usr/local/${relative})
    cantorelle_missing("${what} (/usr/${relative})" ${package})
  endif()
endforeach()

if(CANTORELLE_BENCH)
  find_package(benchmark)
  if(NOT benchmark_FOUND)
    cantorelle_missing("Google Benchmark" libbenchmark-dev)
  endif()
endif()
