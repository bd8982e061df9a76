#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/song.h"
#include "score/score_layout.h"
#include "tests/support/fake_sequencer.h"
#include "tests/support/recording_surface.h"
#include "ui/editor_view.h"
#include "ui/page_repaint.h"

namespace cantorelle::testing {

// The main window as the handlers see it: the real drawing passes and page repaint onto a
// recording picture, the scripted sequencer, sixteen track boxes and a scroll bar whose change
// runs the scroll-form repaint only when its value really changes.
class EditorViewDouble : public EditorView, public TrackVisibility, public ScrollPosition {
 public:
  SongDocument document;
  // The document's song, for setting a test's scene and reading what the handlers did.
  Song& song = document.SongForDrawing();
  RecordingSurface picture;
  FakeSequencer device;
  std::array<int, 17> boxes{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  int32_t first = 0;
  std::string lyricBox;
  std::vector<std::string> warnings;
  std::vector<RepaintForm> repaints;
  int modifications = 0;  // the edits the document recorded
  int picturesShown = 0;  // ShowPictureNow calls

  EditorViewDouble() {
    document.AddObserver([this](const DocumentChange& change) {
      if (change.Cause == ChangeCause::Edit)
        ++modifications;
    });
  }

  SongDocument& Document() override { return document; }
  Sequencer& Device() override { return device; }
  Surface& Picture() override { return picture; }
  ScoreContext Score() override {
    ScoreContext ctx{song, picture, *this, *this};
    ctx.SongSteps = device.Length();
    return ctx;
  }
  int32_t FirstVisibleStep() const override { return first; }
  void SetFirstVisibleStep(int32_t step) override {
    if (step == first)
      return;
    first = step;
    PageRepaint(RepaintForm::Scroll);
  }
  std::string LyricBoxText() const override { return lyricBox; }
  void SetLyricBoxText(std::string_view text) override { lyricBox = std::string(text); }
  void PageRepaint(RepaintForm form) override {
    repaints.push_back(form);
    RunPageRepaint(*this, form);
  }
  void ShowPictureNow() override { ++picturesShown; }
  void ShowWarning(std::string_view message) override { warnings.emplace_back(message); }
  int TrackBoxValue(int track) const override { return boxes.at(static_cast<size_t>(track)); }

  // Opens a song of steps 0..length in the device, as a load does: a grid of empty entries and
  // the cursor on step 0. Every step has one note (middle C, a sixteenth), so every column of
  // the score has a glyph to look at.
  void OpenSong(int32_t length) {
    Song opened;
    opened.Division = 4;  // one tick per step
    TrackNotes track;
    for (int32_t s = 0; s <= length; ++s)
      track.Notes.push_back(NoteEvent{s, 0x90, 60, 1});
    track.NoteCount = static_cast<int32_t>(track.Notes.size());
    opened.Tracks.push_back(std::move(track));
    opened.TrackCount = 1;
    opened.Length = length;
    opened.Lyrics.Text.assign(static_cast<size_t>(length) + 1, "");
    document.Open(std::move(opened));
    device.openLength = length;
    device.Open({});
    device.log.clear();
    device.commands.clear();
  }

  // Forgets what was drawn and logged so far; the page, scroll value and song stay.
  void ResetLogs() {
    picture.ResetLog();
    device.log.clear();
    device.commands.clear();
    repaints.clear();
  }

  // The note glyphs and lyrics printed at step s's column since the last clear or reset, as
  // the colours they were printed in, in order. The staff's own prints are left out.
  std::vector<int> ColumnColours(int32_t s) const {
    std::vector<int> colours;
    for (const auto& p : picture.prints)
      if (p.x == ColumnX(s, first) && IsColumnPrint(p))
        colours.push_back(p.color);
    return colours;
  }

  // The colour the notes of step s's column show in now: that of its last note print, or -1.
  int NoteColour(int32_t s) const {
    int colour = -1;
    for (const auto& p : picture.prints)
      if (p.x == ColumnX(s, first) && IsNotePrint(p))
        colour = p.color;
    return colour;
  }

  // The lyric texts printed on the lyric row at step s's column, with their colours.
  std::vector<std::pair<std::string, int>> LyricPrints(int32_t s) const {
    std::vector<std::pair<std::string, int>> lyrics;
    for (const auto& p : picture.prints)
      if (p.x == ColumnX(s, first) && p.font == kLyricFontName)
        lyrics.emplace_back(p.text, p.color);
    return lyrics;
  }

  static bool IsNotePrint(const RecordingSurface::PrintRecord& p) {
    return p.font == kMusicFontName && !p.text.empty() && (p.text[0] == ' ' || p.text[0] == '#');
  }
  static bool IsColumnPrint(const RecordingSurface::PrintRecord& p) {
    return IsNotePrint(p) || p.font == kLyricFontName;
  }
};

}  // namespace cantorelle::testing
