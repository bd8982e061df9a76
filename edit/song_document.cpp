#include "edit/song_document.h"

#include <algorithm>
#include <utility>

#include "lyrics/melody_track.h"
#include "model/singers.h"

namespace cantorelle {

SongDocument::SongDocument(std::size_t historyLimitBytes) : history_(historyLimitBytes) {}

void SongDocument::Open(Song song, int32_t melodyTrack) {
  song_ = std::move(song);
  history_.Clear();
  melodyTrack_ = melodyTrack;
  melodyPicked_ = melodyTrack != 0;
  for (std::vector<std::string>& list : waiting_) {
    list.clear();
  }
  Notify(ChangeCause::Open, nullptr);
}

int32_t SongDocument::MelodyTrack() const {
  if (!melodyPicked_) {
    // A duet's file or import may name the first singer's track; otherwise it is picked. The
    // other singers' picks wait until they are asked for (MelodyTrackOf): each walks every note.
    const int32_t named = FirstSingerMelody(song_);
    melodyTrack_ = named != 0 ? named : PickMelodyTrack(song_);
    melodyPicked_ = true;
  }
  return melodyTrack_;
}

int32_t SongDocument::MelodyTrackOf(int32_t singer) const {
  if (singer <= 0 || singer >= SingerCount(song_)) {
    return MelodyTrack();
  }
  return MelodyTracks()[static_cast<std::size_t>(singer)];
}

const std::vector<int32_t>& SongDocument::MelodyTracks() const {
  // The picks walk every note of the song: they are made again only when the singers or the
  // first singer's melody change.
  if (singerTracksRevision_ != singersRevision_ || singerTracks_.empty() ||
      singerTracks_.front() != MelodyTrack()) {
    singerTracks_ = SingersMelodyTracks(song_, MelodyTrack());
    singerTracksRevision_ = singersRevision_;
  }
  return singerTracks_;
}

Result<EditEffect> SongDocument::Apply(Edit edit) {
  std::optional<std::vector<std::string>> waiting;
  std::string caption;
  int32_t singer = 0;
  if (auto* bulk = std::get_if<SetLyrics>(&edit)) {
    waiting = std::move(bulk->Waiting);
    caption = bulk->Caption;
    singer = bulk->Singer;
  }
  if (waiting && *waiting == WaitingSyllables(singer)) {
    waiting.reset();
  }
  auto made = MakeEditStep(song_, std::move(edit));
  if (!made) {
    return Result<EditEffect>::Failure(made.Error());
  }
  if (!made.Value()) {
    if (!waiting) {
      return EditEffect::Unchanged;
    }
    // The grid stays as it is but the waiting list changes: still a step of its own.
    made.Value() = EditStep{};
    made.Value()->Caption = std::move(caption);
    made.Value()->Singer = singer;
  }
  EditStep& step = *made.Value();
  if (waiting) {
    step.Waiting = std::move(waiting);
    for (const std::string& text : *step.Waiting) {
      step.Bytes += text.size() + sizeof(std::string);
    }
  }
  if (EditStep* last = history_.MergeTarget(step.Target, step.MergeId)) {
    history_.DropRedo();
    // The last step keeps the lines from before the typing began; the song takes the new ones.
    ExchangeWithSong(step, song_);
    if (LinesEqualSong(*last, song_)) {
      EditStep dropped = std::move(*last);
      history_.DropLast();
      Notify(ChangeCause::Edit, &dropped);
    } else {
      CountBytes(*last, song_);
      history_.Merged(last->Bytes);
      Notify(ChangeCause::Edit, last);
    }
    return EditEffect::Merged;
  }
  Exchange(step);
  history_.Push(std::move(step));
  Notify(ChangeCause::Edit, &history_.UndoStep());
  return EditEffect::Recorded;
}

void SongDocument::Exchange(EditStep& step) {
  ExchangeWithSong(step, song_);
  if (step.Waiting) {
    std::swap(*step.Waiting, waiting_[WaitingIndex(step.Singer)]);
  }
}

std::string SongDocument::UndoText() const {
  return CanUndo() ? "Undo " + history_.UndoStep().Caption : std::string("Undo");
}

std::string SongDocument::RedoText() const {
  return CanRedo() ? "Redo " + history_.RedoStep().Caption : std::string("Redo");
}

DocumentChange SongDocument::Undo() {
  if (!CanUndo()) {
    // ChangeOf instead of Notify: the revision stays and no observer is told.
    return ChangeOf(ChangeCause::Undo, nullptr);
  }
  EditStep& step = history_.UndoStep();
  Exchange(step);
  // Only the index moves, so the reference stays good; it moves before Notify because Modified is
  // worked out from it.
  history_.MoveBack();
  return Notify(ChangeCause::Undo, &step);
}

DocumentChange SongDocument::Redo() {
  if (!CanRedo()) {
    return ChangeOf(ChangeCause::Redo, nullptr);
  }
  EditStep& step = history_.RedoStep();
  Exchange(step);
  history_.MoveForth();
  return Notify(ChangeCause::Redo, &step);
}

void SongDocument::MarkSaved(const std::string& path) {
  song_.SavePath = path;
  history_.MarkClean();
  Notify(ChangeCause::Save, nullptr);
}

SongDocument::ObserverId SongDocument::AddObserver(Observer observer) {
  const ObserverId id = nextObserver_++;
  observers_.push_back(Registered{id, std::move(observer)});
  return id;
}

void SongDocument::RemoveObserver(ObserverId id) {
  std::erase_if(observers_, [id](const Registered& r) { return r.Id == id; });
}

DocumentChange SongDocument::ChangeOf(ChangeCause cause, const EditStep* step) {
  DocumentChange change;
  change.Cause = cause;
  change.Modified = IsModified();
  change.Revision = revision_;
  if (cause == ChangeCause::Open) {
    change.LyricsChanged = change.FileInfoChanged = change.SongInfoChanged = true;
    change.SingersChanged = true;
  }
  if (step != nullptr) {
    change.Caption = step->Caption;
    change.Steps = step->Steps;
    change.Singer = step->Singer;
    change.SingersChanged = step->Target == EditTarget::Singers;
    // A change of singers may change every lane.
    change.LyricsChanged = step->Target == EditTarget::Lyrics || change.SingersChanged;
    change.FileInfoChanged = step->Target == EditTarget::FileInfo;
    change.SongInfoChanged = step->Target == EditTarget::SongInfo;
  }
  return change;
}

DocumentChange SongDocument::Notify(ChangeCause cause, const EditStep* step) {
  ++revision_;
  if (cause == ChangeCause::Open || (step != nullptr && step->Target == EditTarget::Singers)) {
    ++singersRevision_;
  }
  const DocumentChange change = ChangeOf(cause, step);
  // A copy: an observer may add or remove observers while it is told.
  const std::vector<Registered> observers = observers_;
  for (const Registered& observer : observers) {
    observer.Callback(change);
  }
  return change;
}

}  // namespace cantorelle
