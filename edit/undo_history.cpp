#include "edit/undo_history.h"

#include <utility>

namespace cantorelle {

void UndoHistory::Clear() {
  steps_.clear();
  index_ = 0;
  clean_ = 0;
  bytes_ = 0;
  mergeBroken_ = false;
}

void UndoHistory::DropRedo() {
  while (steps_.size() > index_) {
    bytes_ -= steps_.back().Bytes;
    steps_.pop_back();
  }
  if (clean_ && *clean_ > index_) {
    clean_.reset();  // the saved state was among the steps undone: no edit leads back to it
  }
}

void UndoHistory::Push(EditStep step) {
  DropRedo();
  bytes_ += step.Bytes;
  steps_.push_back(std::move(step));
  index_ = steps_.size();
  mergeBroken_ = false;
  Bound();
}

EditStep* UndoHistory::MergeTarget(EditTarget target, int32_t mergeId) {
  if (mergeId == 0 || mergeBroken_ || index_ == 0 || IsClean()) {
    return nullptr;
  }
  EditStep& last = steps_[index_ - 1];
  return last.Target == target && last.MergeId == mergeId ? &last : nullptr;
}

void UndoHistory::Merged(std::size_t newBytes) {
  EditStep& last = steps_[index_ - 1];
  bytes_ = bytes_ - last.Bytes + newBytes;
  last.Bytes = newBytes;
  Bound();
}

void UndoHistory::DropLast() {
  DropRedo();
  bytes_ -= steps_.back().Bytes;
  steps_.pop_back();
  index_ = steps_.size();
  // A step is never merged into while it is the clean state, so the clean state lies before it.
}

void UndoHistory::MoveBack() {
  --index_;
}

void UndoHistory::MoveForth() {
  ++index_;
}

void UndoHistory::MarkClean() {
  clean_ = index_;
  mergeBroken_ = false;
}

void UndoHistory::SetLimitBytes(std::size_t limit) {
  limit_ = limit;
  Bound();
}

void UndoHistory::Bound() {
  // Only steps done are dropped, oldest first; the last one done stays whatever its size.
  while (bytes_ > limit_ && index_ > 1) {
    bytes_ -= steps_.front().Bytes;
    steps_.pop_front();
    --index_;
    if (clean_) {
      if (*clean_ == 0) {
        clean_.reset();  // the saved state lay before the dropped step: it is gone for good
      } else {
        --*clean_;
      }
    }
  }
}

}  // namespace cantorelle
