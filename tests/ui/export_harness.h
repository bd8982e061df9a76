#pragma once

// The window with a short karaoke song open and shown, as the tests of the rendered exports
// (karaoke video, CD+G) start: each export's dialogs are answered through the driver.

#include <QDir>
#include <QStringList>
#include <QtTest>
#include <string>
#include <vector>

#include "tests/ui/window_harness.h"
#include "ui/export_commands.h"

namespace cantorelle::testing {

// Two seconds of song at 120 quarter notes a minute (0.125 s a step), a syllable every other
// step from step 2 on.
inline Bytes ExportSong(const std::string& title) {
  std::vector<Note> melody;
  std::vector<std::string> lyrics(17);
  const char* syllables[] = {"\\Ka", "ra", "o ", "ke ", "/sing", "a", "long"};
  for (int i = 0; i < 7; ++i) {
    melody.push_back({2 + 2 * i, static_cast<uint8_t>(60 + i), 2});
    lyrics[static_cast<size_t>(2 + 2 * i)] = syllables[i];
  }
  return KarFile(MidiFile(96, {melody}, 16), lyrics, {"", ""}, {title, "", ""});
}

// The song, titled title, open from song.kar in the test's folder.
struct ExportHarness : WindowHarness {
  ModalDriver driver;
  bool ready = false;

  explicit ExportHarness(const std::string& title) {
    Load(driver, Put("song.kar", ExportSong(title)), true);
    window->show();
    ready = QTest::qWaitForWindowExposed(window.get());
  }
  ExportCommands& Commands() { return *ExportCommands::Of(*window); }
  QStringList Files() const { return QDir(folder.path()).entryList(QDir::Files); }
};

}  // namespace cantorelle::testing
