/*
 * Turns a typed edit into an undo step and swaps that step with the song. MakeEditStep checks the
 * edit and builds a step holding the new content while the song stays untouched; ExchangeWithSong
 * then trades it for the song's content, which leaves the old content in the step for the next
 * exchange. A step fits only the song state it was made for or last exchanged with, so steps have
 * to be exchanged in history order. The document drives both calls and uses LinesEqualSong and
 * CountBytes when it merges typing into the last step.
 */
#include "edit/edit_step.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "model/singers.h"

namespace cantorelle {
namespace {

using StepResult = Result<std::optional<EditStep>>;

// The bookkeeping a step costs beside its texts: the step itself, and an index and a string
// object for each lyric.
constexpr std::size_t kBytesPerLyric = sizeof(int32_t) + sizeof(std::string);

// The bound comes from the first singer's lane, whichever lane the edit names, so every lane must
// have as many steps as the first. SingersStep keeps to this by sizing new lanes from it.
bool InGrid(const Song& song, int32_t step) {
  return step >= 0 && static_cast<std::size_t>(step) < song.Lyrics.Text.size();
}

StepResult OutsideGrid(const Song& song, int32_t step) {
  // Signed, so that an empty grid gives -1 and the shorter message instead of wrapping round to a
  // huge step number.
  const auto last = static_cast<int64_t>(song.Lyrics.Text.size()) - 1;
  std::string message = "Step " + std::to_string(step) + " lies outside the song";
  message +=
      last < 0 ? ", which has no steps." : ", which has steps 0 to " + std::to_string(last) + ".";
  return StepResult::Failure(ErrorKind::Input, std::move(message));
}

// Does no checking of its own: callers must have tested both the step and the singer first.
const std::string& GridText(const Song& song, int32_t singer, int32_t step) {
  return LaneOf(song, singer).Text[static_cast<std::size_t>(step)];
}

// Singers are zero-based in the code and one-based in the message: index 4 in a song of two reads
// "Singer 5 is not one of the song's 2 singers."
StepResult NoSuchSinger(const Song& song, int32_t singer) {
  const int32_t count = SingerCount(song);
  return StepResult::Failure(
      ErrorKind::Input,
      "Singer " + std::to_string(singer + 1) + " is not one of the song's " +
          (count == 1 ? std::string("1 singer.") : std::to_string(count) + " singers."));
}

// The lyric steps of one edit, in the order given; a step given twice keeps the text given last.
StepResult LyricStep(const Song& song, int32_t singer, std::string caption,
                     std::vector<LyricChange> changes) {
  if (singer < 0 || singer >= SingerCount(song)) {
    return NoSuchSinger(song, singer);
  }
  const LyricGrid& lane = LaneOf(song, singer);
  for (const LyricChange& change : changes) {
    if (!InGrid(song, change.Step)) {
      return OutsideGrid(song, change.Step);
    }
  }
  // Sorted by step, the later of equal steps behind the earlier: the last of each run wins.
  std::vector<std::size_t> order(changes.size());
  // Sorts indices instead of the changes. For steps 5 "a", 3 "b", 5 "c" the order becomes 1, 0, 2,
  // so step 3 gets "b", "a" is passed over and step 5 gets "c".
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return changes[a].Step < changes[b].Step; });
  EditStep step;
  step.Caption = std::move(caption);
  step.Target = EditTarget::Lyrics;
  step.Singer = singer;
  for (std::size_t i = 0; i < order.size(); ++i) {
    LyricChange& change = changes[order[i]];
    const bool lastOfStep = i + 1 == order.size() || changes[order[i + 1]].Step != change.Step;
    // The same text still counts as a change when the step has timed syllables, because applying
    // the edit takes them out of the lane. Otherwise a text equal to the grid's is left out, which
    // keeps the step to what really changes.
    if (lastOfStep && (lane.Text[static_cast<std::size_t>(change.Step)] != change.Text ||
                       lane.Timed.contains(change.Step))) {
      step.Steps.push_back(change.Step);
      // Only the text is moved out; the look-ahead above reads Step alone, so it is not disturbed.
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
  // Both ends are checked before GridText indexes the lane with them.
  for (const int32_t step : {move.From, move.To}) {
    if (!InGrid(song, step)) {
      return OutsideGrid(song, step);
    }
  }
  if (move.Singer < 0 || move.Singer >= SingerCount(song)) {
    return NoSuchSinger(song, move.Singer);
  }
  // Tested before the target's text, so that dropping a lyric back on its own step is no change
  // rather than an "already holds a lyric" failure.
  if (move.From == move.To || GridText(song, move.Singer, move.From).empty()) {
    return std::optional<EditStep>();
  }
  if (!GridText(song, move.Singer, move.To).empty()) {
    return StepResult::Failure(ErrorKind::Input, "Step " + std::to_string(move.To) +
                                                     " already holds a lyric; a lyric moves "
                                                     "onto an empty step only.");
  }
  std::vector<LyricChange> changes;
  changes.push_back(LyricChange{move.From, std::string()});
  // The text is copied, as the song must stay as it is until the exchange. Timed syllables of From
  // do not travel to To: the exchange puts them in the step, and undo returns them to From.
  changes.push_back(LyricChange{move.To, GridText(song, move.Singer, move.From)});
  return LyricStep(song, move.Singer, kMoveLyricCaption, std::move(changes));
}

// Lines in a step has room for three; with the two file information lines the third stays empty,
// and the helpers below go by the song's N so that they never look at it.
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

// The singers as the edit sets them, with their lanes: a kept lane is copied, so the step holds
// the song's singers after the edit, ready to be exchanged with those before it.
StepResult SingersStep(const Song& song, SetSingers edit) {
  const auto count = static_cast<int32_t>(edit.Parts.size());
  if (count < 1 || count > kMaxSingers) {
    return StepResult::Failure(ErrorKind::Input, "A song has 1 to " + std::to_string(kMaxSingers) +
                                                     " singers, not " + std::to_string(count) +
                                                     ".");
  }
  // Without a list each singer keeps the lane of the same index: going from two singers to three
  // gives 0, 1, -1, and from three to two gives 0, 1, which drops the third lane.
  if (edit.Lanes.empty()) {
    for (int32_t i = 0; i < count; ++i) {
      edit.Lanes.push_back(i < SingerCount(song) ? i : -1);
    }
  }
  if (static_cast<int32_t>(edit.Lanes.size()) != count) {
    return StepResult::Failure(ErrorKind::Input, "Each singer needs a lane.");
  }
  for (const int32_t lane : edit.Lanes) {
    if (lane < -1 || lane >= SingerCount(song)) {
      return NoSuchSinger(song, lane);
    }
    // Only real lanes must be unique; -1 may occur several times, since each one makes a separate
    // empty lane.
    if (lane >= 0 && std::count(edit.Lanes.begin(), edit.Lanes.end(), lane) > 1) {
      return StepResult::Failure(ErrorKind::Input, "Two singers cannot take one lane.");
    }
  }
  std::vector<SingerPart> before;
  for (int32_t i = 0; i < SingerCount(song); ++i) {
    before.push_back(SingerOf(song, i));
  }
  // Equal singers are not enough for "no change": with the same parts but lanes 1, 0 the lyrics
  // trade places, and that needs a step.
  bool same = edit.Parts == before;
  for (int32_t i = 0; same && i < count; ++i) {
    same = edit.Lanes[static_cast<std::size_t>(i)] == i;
  }
  if (same) {
    return std::optional<EditStep>();
  }
  EditStep step;
  step.Caption = kSingersCaption;
  step.Target = EditTarget::Singers;
  step.Parts = std::move(edit.Parts);
  for (const int32_t lane : edit.Lanes) {
    LyricGrid grid;
    if (lane >= 0) {
      grid = LaneOf(song, lane);
    } else {
      // A new lane gets the first lane's length, so that a step number valid for one singer is
      // valid for all.
      grid.Text.resize(song.Lyrics.Text.size());
    }
    grid.Current = song.Lyrics.Current;
    step.Lanes.push_back(std::move(grid));
  }
  CountBytes(step, song);
  return std::optional<EditStep>(std::move(step));
}

// Exchanges the song's singers and lanes with those the step holds.
void ExchangeSingers(EditStep& step, Song& song) {
  // Read before song.Lyrics is moved away and put back after the swap, so that undoing a change of
  // singers does not make the cursor jump to where it was when the step was made.
  const int32_t cursor = song.Lyrics.Current;
  std::vector<SingerPart> parts = std::move(song.Singers);
  std::vector<LyricGrid> lanes;
  lanes.push_back(std::move(song.Lyrics));
  for (LyricGrid& lane : song.MoreLanes) {
    lanes.push_back(std::move(lane));
  }
  // A song may list no singers and still have its one lane; the default singer gives that lane a
  // part in the step.
  if (parts.empty()) {
    parts.push_back(DefaultSinger(0));
  }
  song.Singers = std::move(step.Parts);
  // Needs at least one lane in the step, which SingersStep ensures by refusing fewer than one
  // singer.
  song.Lyrics = std::move(step.Lanes.front());
  song.MoreLanes.clear();
  for (std::size_t i = 1; i < step.Lanes.size(); ++i) {
    song.MoreLanes.push_back(std::move(step.Lanes[i]));
  }
  song.Lyrics.Current = cursor;
  step.Parts = std::move(parts);
  step.Lanes = std::move(lanes);
}

std::size_t GridBytes(const LyricGrid& grid) {
  std::size_t bytes = grid.Text.size() * sizeof(std::string);
  for (const std::string& text : grid.Text) {
    bytes += text.size();
  }
  return bytes;
}

// Exchanges the timed syllables of one step between the step held and the grid.
void ExchangeTimed(TimedSteps& held, TimedSteps& grid, int32_t step) {
  // Both entries are taken out before either is put in, so the two never meet under the same key.
  // A side without syllables for the step yields an empty handle and the other side simply ends up
  // without them.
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
    return LyricStep(song, set->Singer, kAddLyricCaption, std::move(changes));
  }
  if (auto* clear = std::get_if<ClearLyric>(&edit)) {
    std::vector<LyricChange> changes;
    changes.push_back(LyricChange{clear->Step, std::string()});
    return LyricStep(song, clear->Singer, kClearLyricCaption, std::move(changes));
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
  if (auto* singers = std::get_if<SetSingers>(&edit)) {
    return SingersStep(song, std::move(*singers));
  }
  // The last alternative is taken without a test: an edit type added to the variant needs its own
  // branch above, or std::get throws here. The bulk edit's Waiting list is not used, as the
  // document takes it out beforehand and adds it to the step itself.
  auto& bulk = std::get<SetLyrics>(edit);
  return LyricStep(song, bulk.Singer, std::move(bulk.Caption), std::move(bulk.Changes));
}

void ExchangeWithSong(EditStep& step, Song& song) {
  switch (step.Target) {
    case EditTarget::Lyrics: {
      LyricGrid& lane = LaneOf(song, step.Singer);
      // Relies on each step being listed once: a second swap of the same step would put the old
      // text back. With no steps the loop does nothing, as for a step that changes only the
      // waiting list.
      for (std::size_t i = 0; i < step.Steps.size(); ++i) {
        std::swap(lane.Text[static_cast<std::size_t>(step.Steps[i])], step.Texts[i]);
        ExchangeTimed(step.Timed, lane.Timed, step.Steps[i]);
      }
      break;
    }
    case EditTarget::Singers:
      ExchangeSingers(step, song);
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
    // Lyric and singer steps hold no lines to compare, so they never count as having come back to
    // their start.
    case EditTarget::Lyrics:
    case EditTarget::Singers:
      break;
  }
  return false;
}

// Sets Bytes afresh, so the cost of waiting syllables, which the document adds, has to be added
// after this call.
void CountBytes(EditStep& step, const Song& song) {
  std::size_t bytes = sizeof(EditStep) + step.Caption.size();
  switch (step.Target) {
    case EditTarget::Lyrics: {
      const LyricGrid& lane = LaneOf(song, step.Singer);
      bytes += step.Steps.size() * kBytesPerLyric;
      for (std::size_t i = 0; i < step.Steps.size(); ++i) {
        // Counts the text on both sides, so the sum is the same before and after an exchange: "la"
        // in the step and "love" in the lane make 6 bytes either way. The timed syllables are
        // likewise counted in the lane and in the step.
        bytes += step.Texts[i].size() + lane.Text[static_cast<std::size_t>(step.Steps[i])].size();
        if (const auto timed = lane.Timed.find(step.Steps[i]); timed != lane.Timed.end()) {
          bytes += SyllableBytes(timed->second);
        }
      }
      for (const auto& held : step.Timed) {
        bytes += SyllableBytes(held.second);
      }
      break;
    }
    case EditTarget::Singers:
      bytes += step.Parts.size() * sizeof(SingerPart);
      for (const LyricGrid& lane : step.Lanes) {
        bytes += GridBytes(lane);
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
