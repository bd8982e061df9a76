#pragma once

// The main window on the scripted sequencer, drawing onto the recording surface, with helpers
// to run its menu commands and read what it drew.

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/fake_sequencer.h"
#include "tests/support/recording_surface.h"
#include "tests/ui/classic_page.h"
#include "tests/ui/modal_driver.h"
#include "tests/ui/song_fixture.h"
#include "ui/main_window.h"

namespace cantorelle::testing {

using Print = RecordingSurface::PrintRecord;

struct WindowHarness {
  FakeSequencer device;
  RecordingSurface surface;
  std::unique_ptr<MainWindow> window;
  QTemporaryDir folder;

  WindowHarness() : window(std::make_unique<MainWindow>(device, nullptr, &surface)) {
    UseClassicPage(*window);
  }

  QAction* Action(const char* name) const { return window->findChild<QAction*>(name); }

  QString PathOf(const QString& name) const { return folder.filePath(name); }

  // Writes the song into the test's folder and returns its path.
  QString Put(const QString& name, const Bytes& bytes) const {
    const QString path = PathOf(name);
    WriteFile(path, bytes);
    return path;
  }

  // Loads the file through the menu command and its dialog; the sequencer opens it with the
  // length the reader gives.
  void Load(ModalDriver& driver, const QString& path, bool kar) {
    const Bytes bytes = ReadFile(path);
    device.openLength = LengthOf(bytes, kar);
    driver.Then(ModalDriver::ChooseFile(path));
    Action(kar ? "LoadKAR" : "LoadMID")->trigger();
  }

  std::vector<Print> PrintsIn(int color) const {
    std::vector<Print> out;
    std::copy_if(surface.prints.begin(), surface.prints.end(), std::back_inserter(out),
                 [color](const Print& p) { return p.color == color; });
    return out;
  }
  // The prints in the lyric font.
  std::vector<Print> LyricPrints() const {
    std::vector<Print> out;
    std::copy_if(surface.prints.begin(), surface.prints.end(), std::back_inserter(out),
                 [](const Print& p) { return p.font == kLyricFontName; });
    return out;
  }
  // The X positions of the note prints (the music font, below the staff's 34 prints).
  std::vector<int32_t> NoteColumnsIn(int color) const {
    std::vector<int32_t> xs;
    for (size_t i = 0; i < surface.prints.size(); ++i) {
      const Print& p = surface.prints[i];
      if (i >= 34 && p.font == kMusicFontName && p.color == color &&
          std::find(xs.begin(), xs.end(), p.x) == xs.end())
        xs.push_back(p.x);
    }
    std::sort(xs.begin(), xs.end());
    return xs;
  }
};

}  // namespace cantorelle::testing
