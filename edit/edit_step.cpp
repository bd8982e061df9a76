#include "edit/edit_step.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace cantorelle {
namespace {

using StepResult = Result<std::optional<EditStep>>;

// The bookkeeping a step costs beside its texts: the step itself, and an index and a string
// object for each lyric.
constexpr std::size_t kBytesPerLyric = sizeof(int32_t) + sizeof(std::string);

bool InGrid(const Song& song, int32_t step) {
  return step >= 0 && static_cast<std::size_t>(step) < song.Lyrics.Text.size();
}

StepResult OutsideGrid(const Song& song, int32_t step) {
  const auto last = static_cast<int64_t>(song.Lyrics.Text.size()) - 1;
  std::string message = "Step " + std::to_string(step) + " lies outside the song";
  message +=
      last < 0 ? ", which has no steps." : ", which has steps 0 to " + std::to_string(last) + ".";
  return StepResult::Failure(ErrorKind::Input, std::move(message));
}

const std::string& GridText(const Song& song, int32_t step) {
  return song.Lyrics.Text[static_cast<std::size_t>(step)];
}

// The lyric steps of one edit, in the order given; a step given twice keeps the text given last.
StepResult LyricStep(const Song& song, std::string caption, std::vector<LyricChange> changes) {
  for (const LyricChange& change : changes) {
    if (!InGrid(song, change.Step)) {
      return OutsideGrid(song, change.Step);
    }
  }
  // Sorted by step, the later of equal steps behind the earlier: the last of each run wins.
  std::vector<std::size_t> order(changes.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return changes[a].Step < changes[b].Step; });
  EditStep step;
  step.Caption = std::move(caption);
  step.Target = EditTarget::Lyrics;
  for (std::size_t i = 0; i < order.size(); ++i) {
    LyricChange& change = changes[order[i]];
    const bool lastOfStep = i + 1 == order.size() || changes[order[i + 1]].Step != change.Step;
    if (lastOfStep &&
        (GridText(song, change.Step) != change.Text || song.Lyrics.Timed.contains(change.Step))) {
      step.Steps.push_back(change.Step);
      step.Texts.push_back(std::move(change.Text));
    }
  }
  if (step.Steps.empty()) {
    return std::optional<EditStep>();
  }
  CountBytes(step, song);
  return std::optional<EditStep>(std::move(step));
}

// Moving a lyric empties its step and fills the target, which must lie in the grid and be empty:
// a move never overwrites another syllable.
StepResult MoveStep(const Song& song, const MoveLyric& move) {
  for (const int32_t step : {move.From, move.To}) {
    if (!InGrid(song, step)) {
      return OutsideGrid(song, step);
    }
  }
  if (move.From == move.To || GridText(song, move.From).empty()) {
    return std::optional<EditStep>();
  }
  if (!GridText(song, move.To).empty()) {
    return StepResult::Failure(ErrorKind::Input, "Step " + std::to_string(move.To) +
                                                     " already holds a lyric; a lyric moves "
                                                     "onto an empty step only.");
  }
  std::vector<LyricChange> changes;
  changes.push_back(LyricChange{move.From, std::string()});
  changes.push_back(LyricChange{move.To, GridText(song, move.From)});
  return LyricStep(song, kMoveLyricCaption, std::move(changes));
}

template <std::size_t N>
StepResult InfoStep(const Song& song, const std::array<std::string, N>& current,
                    std::array<std::string, N> lines, EditTarget target, const char* caption,
                    int32_t mergeId) {
  if (lines == current) {
    return std::optional<EditStep>();
  }
  EditStep step;
  step.Caption = caption;
  step.Target = target;
  step.MergeId = mergeId;
  std::move(lines.begin(), lines.end(), step.Lines.begin());
  CountBytes(step, song);
  return std::optional<EditStep>(std::move(step));
}

// Exchanges the timed syllables of one step between the step held and the grid.
void ExchangeTimed(TimedSteps& held, TimedSteps& grid, int32_t step) {
  auto inGrid = grid.extract(step);
  auto inHeld = held.extract(step);
  if (inHeld) {
    grid.insert(std::move(inHeld));
  }
  if (inGrid) {
    held.insert(std::move(inGrid));
  }
}

std::size_t SyllableBytes(const std::vector<TimedSyllable>& syllables) {
  std::size_t bytes = sizeof(int32_t) + syllables.size() * sizeof(TimedSyllable);
  for (const TimedSyllable& syllable : syllables) {
    bytes += syllable.Text.size();
  }
  return bytes;
}

template <std::size_t N>
void ExchangeLines(std::array<std::string, 3>& held, std::array<std::string, N>& song) {
  for (std::size_t i = 0; i < N; ++i) {
    std::swap(held[i], song[i]);
  }
}

template <std::size_t N>
bool Equal(const std::array<std::string, 3>& held, const std::array<std::string, N>& song) {
  return std::equal(song.begin(), song.end(), held.begin());
}

template <std::size_t N>
std::size_t LineBytes(const std::array<std::string, 3>& held,
                      const std::array<std::string, N>& song) {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < N; ++i) {
    bytes += held[i].size() + song[i].size();
  }
  return bytes;
}

}  // namespace

Result<std::optional<EditStep>> MakeEditStep(const Song& song, Edit edit) {
  if (auto* set = std::get_if<SetLyric>(&edit)) {
    std::vector<LyricChange> changes;
    changes.push_back(LyricChange{set->Step, std::move(set->Text)});
    return LyricStep(song, kAddLyricCaption, std::move(changes));
  }
  if (auto* clear = std::get_if<ClearLyric>(&edit)) {
    std::vector<LyricChange> changes;
    changes.push_back(LyricChange{clear->Step, std::string()});
    return LyricStep(song, kClearLyricCaption, std::move(changes));
  }
  if (const auto* move = std::get_if<MoveLyric>(&edit)) {
    return MoveStep(song, *move);
  }
  if (auto* fileInfo = std::get_if<SetFileInfo>(&edit)) {
    return InfoStep(song, song.FileInfoLines, std::move(fileInfo->Lines), EditTarget::FileInfo,
                    kFileInfoCaption, fileInfo->MergeId);
  }
  if (auto* songInfo = std::get_if<SetSongInfo>(&edit)) {
    return InfoStep(song, song.SongInfoLines, std::move(songInfo->Lines), EditTarget::SongInfo,
                    kSongInfoCaption, songInfo->MergeId);
  }
  auto& bulk = std::get<SetLyrics>(edit);
  return LyricStep(song, std::move(bulk.Caption), std::move(bulk.Changes));
}

void ExchangeWithSong(EditStep& step, Song& song) {
  switch (step.Target) {
    case EditTarget::Lyrics:
      for (std::size_t i = 0; i < step.Steps.size(); ++i) {
        std::swap(song.Lyrics.Text[static_cast<std::size_t>(step.Steps[i])], step.Texts[i]);
        ExchangeTimed(step.Timed, song.Lyrics.Timed, step.Steps[i]);
      }
      break;
    case EditTarget::FileInfo:
      ExchangeLines(step.Lines, song.FileInfoLines);
      break;
    case EditTarget::SongInfo:
      ExchangeLines(step.Lines, song.SongInfoLines);
      break;
  }
}

bool LinesEqualSong(const EditStep& step, const Song& song) {
  switch (step.Target) {
    case EditTarget::FileInfo:
      return Equal(step.Lines, song.FileInfoLines);
    case EditTarget::SongInfo:
      return Equal(step.Lines, song.SongInfoLines);
    case EditTarget::Lyrics:
      break;
  }
  return false;
}

void CountBytes(EditStep& step, const Song& song) {
  std::size_t bytes = sizeof(EditStep) + step.Caption.size();
  switch (step.Target) {
    case EditTarget::Lyrics:
      bytes += step.Steps.size() * kBytesPerLyric;
      for (std::size_t i = 0; i < step.Steps.size(); ++i) {
        bytes += step.Texts[i].size() + GridText(song, step.Steps[i]).size();
        if (const auto timed = song.Lyrics.Timed.find(step.Steps[i]);
            timed != song.Lyrics.Timed.end()) {
          bytes += SyllableBytes(timed->second);
        }
      }
      for (const auto& held : step.Timed) {
        bytes += SyllableBytes(held.second);
      }
      break;
    case EditTarget::FileInfo:
      bytes += LineBytes(step.Lines, song.FileInfoLines);
      break;
    case EditTarget::SongInfo:
      bytes += LineBytes(step.Lines, song.SongInfoLines);
      break;
  }
  step.Bytes = bytes;
}

}  // namespace cantorelle
