#pragma once

// The steps of the undo history, the one that the song is at, the one it was loaded or saved at
// (the clean step), and the bound on the bytes they hold.

#include <cstddef>
#include <deque>
#include <optional>

#include "edit/edit_step.h"

namespace cantorelle {

// The history holds its steps' texts up to this many bytes by default; hours of typing make a
// few megabytes, a bulk edit of a whole long song some more.
inline constexpr std::size_t kDefaultHistoryBytes = std::size_t{64} << 20;

class UndoHistory {
 public:
  explicit UndoHistory(std::size_t limitBytes = kDefaultHistoryBytes) : limit_(limitBytes) {}

  // Forgets every step; the song as it is now is the clean state.
  void Clear();

  // The steps that could be redone are dropped, and with them the clean state when it lay among
  // them. Runs before every new step.
  void DropRedo();
  // The step just done (applied to the song already) becomes the last; the oldest steps go while
  // the history holds more than its bound, the newest staying whatever its size.
  void Push(EditStep step);
  // The step that the next edit of the given target and merge id merges into: the last one done,
  // when it has that target and id (not 0), is not the clean state, and no merge break lies
  // behind it. nullptr otherwise.
  EditStep* MergeTarget(EditTarget target, int32_t mergeId);
  // After a merge into MergeTarget: its new size counts, and the bound is applied again.
  void Merged(std::size_t newBytes);
  // Drops the last step done (a merge that left the song as it was before that step).
  void DropLast();
  // The next edit starts a step of its own even when its merge id matches.
  void BreakMerge() { mergeBroken_ = true; }

  bool CanUndo() const { return index_ > 0; }
  bool CanRedo() const { return index_ < steps_.size(); }
  // The step that Undo or Redo would exchange; only when CanUndo or CanRedo.
  EditStep& UndoStep() { return steps_[index_ - 1]; }
  EditStep& RedoStep() { return steps_[index_]; }
  const EditStep& UndoStep() const { return steps_[index_ - 1]; }
  const EditStep& RedoStep() const { return steps_[index_]; }
  // Moves one step back or forth; the caller exchanges the step with the song.
  void MoveBack();
  void MoveForth();

  // The song is in the state of the last load or save.
  bool IsClean() const { return clean_ == index_; }
  void MarkClean();

  std::size_t Count() const { return steps_.size(); }
  std::size_t Index() const { return index_; }
  std::size_t Bytes() const { return bytes_; }
  std::size_t LimitBytes() const { return limit_; }
  void SetLimitBytes(std::size_t limit);

 private:
  void Bound();

  std::deque<EditStep> steps_;
  std::size_t index_ = 0;  // steps_[0..index_) are done, the rest can be redone
  // The index at the last load or save; none once that state has been dropped from the history.
  std::optional<std::size_t> clean_ = 0;
  std::size_t bytes_ = 0;
  std::size_t limit_;
  bool mergeBroken_ = false;
};

}  // namespace cantorelle
