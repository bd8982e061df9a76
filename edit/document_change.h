#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace cantorelle {

// Why the open song changed.
enum class ChangeCause : uint8_t {
  Open,  // a song was loaded (or the document emptied): everything is new
  Edit,  // an edit was applied (or merged into the last step)
  Undo,
  Redo,
  Save,  // the song was saved: only the modified state (and the save path) changed
};

// What a change touched, told to the document's observers and returned by Undo and Redo, so that
// the views repaint only what changed. The spans point into the document and are valid until
// its next change.
struct DocumentChange {
  ChangeCause Cause = ChangeCause::Open;
  std::string_view Caption;        // the step's caption ("Add Lyric"); empty for Open and Save
  std::span<const int32_t> Steps;  // the lyric steps changed, ascending, each once
  bool LyricsChanged = false;      // every lyric on Open, otherwise those of Steps
  int32_t Singer = 0;              // the singer whose lane Steps lie in (zero-based)
  bool SingersChanged = false;     // the singers (names, colours, melodies, lanes): on Open too
  bool FileInfoChanged = false;
  bool SongInfoChanged = false;
  bool Modified = false;  // the document's modified state after the change
  uint64_t Revision = 0;  // the document's revision after the change

  // The step the edit cursor goes to after an undo or redo: the first lyric step it changed.
  std::optional<int32_t> CursorStep() const {
    return Steps.empty() ? std::nullopt : std::optional<int32_t>(Steps.front());
  }
  bool ChangedAnything() const {
    return LyricsChanged || FileInfoChanged || SongInfoChanged || SingersChanged;
  }
};

}  // namespace cantorelle
