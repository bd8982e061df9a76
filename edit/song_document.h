#pragma once

// The open song as a document: it owns the song, its undo history and its modified state.
// Every change of the lyrics or information lines goes through Apply as a typed edit and is one
// step that Undo takes back exactly; the song's other state (the edit cursor, the octave shift,
// the drawing cursors of its tracks) is view state that changes without a step.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "edit/document_change.h"
#include "edit/edits.h"
#include "edit/undo_history.h"
#include "model/result.h"
#include "model/singers.h"
#include "model/song.h"

namespace cantorelle {

// What Apply did with an edit.
enum class EditEffect : uint8_t {
  Recorded,   // a new step
  Merged,     // merged into the last step (typing in one information box)
  Unchanged,  // the song already was so: no step, nothing changed
};

class SongDocument {
 public:
  using Observer = std::function<void(const DocumentChange&)>;
  using ObserverId = uint64_t;

  explicit SongDocument(std::size_t historyLimitBytes = kDefaultHistoryBytes);
  SongDocument(const SongDocument&) = delete;
  SongDocument& operator=(const SongDocument&) = delete;

  // Replaces the open song (a load): the history is emptied and the new song is unmodified.
  // melodyTrack, when given (other than 0), is the melody already found for the song (by the
  // load's worker): the observers told of the open then never wait for a pick over every note.
  void Open(Song song, int32_t melodyTrack = 0);

  const Song& CurrentSong() const { return song_; }
  // A song is open: one was loaded, and its bytes are kept for the writer.
  bool HasSong() const { return !song_.SourceBytes.empty(); }

  // Records the edit as one step and applies it, dropping the steps that could be redone. A step
  // outside the lyric grid fails (ErrorKind::Input) and changes nothing.
  Result<EditEffect> Apply(Edit edit);
  // The next edit starts a step of its own even when its merge id matches the last one's (the
  // window calls it when an information box loses the focus or its dialog closes).
  void BreakMerge() { history_.BreakMerge(); }

  bool CanUndo() const { return history_.CanUndo(); }
  bool CanRedo() const { return history_.CanRedo(); }
  // "Undo Add Lyric", "Redo Song Info"; "Undo" and "Redo" alone when there is nothing to do.
  std::string UndoText() const;
  std::string RedoText() const;
  // Take back the last step done, or do again the last one undone. Nothing happens (and the
  // change says so) when there is none.
  DocumentChange Undo();
  DocumentChange Redo();

  // The song differs from the one last loaded or saved. Undoing or redoing back to that state
  // makes it unmodified again; once the history has dropped that state, only a save does.
  bool IsModified() const { return !history_.IsClean(); }
  // The song's bytes were written to path: this is now the unmodified state and path the file
  // that Save writes.
  void MarkSaved(const std::string& path);
  // How the song's file is written (its text encoding, a listed name, and whether a track of
  // lyric events is added): a choice of Save As, kept for the next saves; not an edit.
  void SetSaveFormat(std::string textEncoding, bool lyricEvents) {
    song_.TextEncoding = std::move(textEncoding);
    song_.WritesLyricEvents = lyricEvents;
  }

  // View state, not edits: no step, no change of the modified state.
  void SetEditCursor(int32_t step) { song_.Lyrics.Current = step; }
  void SetOctaveShift(int32_t shift) { song_.OctaveShift = shift; }
  // The song itself, for tap sync's live lyric row, which shows taps before they become one edit.
  Song& SongForDrawing() { return song_; }

  // The melody: the note track (1-based; 0 for none) whose note starts receive the syllables of
  // a lyrics import, tap sync's snapping and the pitches of an UltraStar export. Picked when the
  // song opens (PickMelodyTrack, when first asked for: a long song opens without the walk over
  // its notes); the user's choice is kept while the song is open.
  int32_t MelodyTrack() const;
  // The melody track of a singer (zero-based): the first singer's is MelodyTrack(); another's is
  // the one their part names, or else the best-scoring track that no singer before them has.
  int32_t MelodyTrackOf(int32_t singer) const;
  // Every singer's melody track, in singer order (MelodyTrackOf of each).
  const std::vector<int32_t>& MelodyTracks() const;
  void SetMelodyTrack(int32_t track) {
    melodyTrack_ = track;
    melodyPicked_ = true;
  }
  // The syllables a lyrics import could not place (more syllables than notes): they wait as the
  // next ones to place, by tap sync, in the lane of the singer whose import left them. Emptied when
  // a song opens; a bulk edit (SetLyrics::Waiting) changes them as part of its undoable step. Each
  // singer (zero-based) has a list of their own: what waits for one lane is no other's.
  const std::vector<std::string>& WaitingSyllables(int32_t singer = 0) const {
    return waiting_[WaitingIndex(singer)];
  }
  void SetWaitingSyllables(std::vector<std::string> syllables, int32_t singer = 0) {
    waiting_[WaitingIndex(singer)] = std::move(syllables);
  }

  // Counts every change; a view that polls repaints when it differs from the one it drew.
  uint64_t Revision() const { return revision_; }
  // Observers are told of every change, in the order they were added.
  ObserverId AddObserver(Observer observer);
  void RemoveObserver(ObserverId id);

  const UndoHistory& History() const { return history_; }
  void SetHistoryLimitBytes(std::size_t limit) { history_.SetLimitBytes(limit); }

 private:
  DocumentChange ChangeOf(ChangeCause cause, const EditStep* step);
  DocumentChange Notify(ChangeCause cause, const EditStep* step);
  // Applies or takes back a step: the song's part and the waiting syllables.
  void Exchange(EditStep& step);

  Song song_;
  UndoHistory history_;
  uint64_t revision_ = 0;
  mutable int32_t melodyTrack_ = 0;
  mutable bool melodyPicked_ = false;
  // The melody tracks of the singers as last picked, valid while singersRevision_ (counting
  // opens and changes of the singers) is the one they were picked at.
  uint64_t singersRevision_ = 0;
  mutable uint64_t singerTracksRevision_ = 0;
  mutable std::vector<int32_t> singerTracks_;
  static std::size_t WaitingIndex(int32_t singer) {
    return static_cast<std::size_t>(std::clamp(singer, 0, kMaxSingers - 1));
  }
  std::array<std::vector<std::string>, kMaxSingers> waiting_;
  struct Registered {
    ObserverId Id;
    Observer Callback;
  };
  std::vector<Registered> observers_;
  ObserverId nextObserver_ = 1;
};

}  // namespace cantorelle
