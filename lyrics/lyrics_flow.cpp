/*
 * Lays lyrics onto the steps of a grid and returns the edits as change sets, leaving the grid
 * itself untouched. FlowLyrics picks a note start for each item, strictly or by alignment, and
 * Flowed turns that choice into placed lyrics, waiting syllables and cleared steps. TextOfLyrics
 * goes the other way and makes a text from the grid and the waiting syllables, ready to flow
 * again. InsertSyllable and DeleteSyllable instead shift the existing lyrics along a list of
 * positions. Steps in a melody must ascend, since they are found by binary search and walked in
 * parallel with the grid.
 */
#include "lyrics/lyrics_flow.h"

#include <algorithm>

#include "lyrics/syllable_alignment.h"

namespace cantorelle {
namespace {

int32_t GridSize(const LyricGrid& lyrics) {
  return static_cast<int32_t>(lyrics.Text.size());
}

// The melody steps at and after `from` that lie in the grid.
std::span<const int32_t> MelodyFrom(std::span<const int32_t> melodySteps, int32_t from,
                                    int32_t gridSize) {
  // The second search starts at `begin`, so the range is empty, never reversed, when `from` lies
  // beyond the grid.
  const auto begin = std::lower_bound(melodySteps.begin(), melodySteps.end(), from);
  const auto end = std::lower_bound(begin, melodySteps.end(), gridSize);
  return {begin, end};
}

// The changes that give every step from `from` on the text of `placed` (ascending steps), or
// none where it holds none.
LyricChangeSet ReplaceFrom(const LyricGrid& lyrics, int32_t from,
                           const std::vector<LyricChange>& placed) {
  // One pass over the grid and `placed` together. Each placed step must lie in the grid at or
  // after `from`: one that the loop never reaches would hold up `next`, and the lyrics after it
  // would not be placed. With "a" on step 4 and "b" on step 8, placing "a" on 4 and "b" on 6 gives
  // two changes: "b" on 6 and an empty text on 8.
  LyricChangeSet set;
  auto next = placed.begin();
  for (int32_t step = std::max(from, 0); step < GridSize(lyrics); ++step) {
    const std::string& old = lyrics.Text[static_cast<std::size_t>(step)];
    const bool isPlaced = next != placed.end() && next->Step == step;
    if (isPlaced) {
      if (next->Text != old) {
        set.Changes.push_back(*next);
      }
      ++next;
    } else if (!old.empty()) {
      set.Changes.push_back({step, std::string()});
    }
  }
  return set;
}

// The positions of the reflow commands from the cursor on, ascending: the cursor's step, the
// melody's note starts and the steps holding a lyric.
std::vector<int32_t> Positions(const LyricGrid& lyrics, std::span<const int32_t> melodySteps,
                               int32_t cursor) {
  // The cursor's step comes first even without a note or a lyric, so the list is never empty; the
  // search then starts one step later so as not to list it twice. With the cursor on 4, notes on
  // 4, 8 and 12 and a lyric on 10, the positions are 4, 8, 10 and 12.
  std::vector<int32_t> positions{cursor};
  const std::span<const int32_t> melody = MelodyFrom(melodySteps, cursor + 1, GridSize(lyrics));
  auto note = melody.begin();
  for (int32_t step = cursor + 1; step < GridSize(lyrics); ++step) {
    const bool onNote = note != melody.end() && *note == step;
    if (onNote) {
      ++note;
    }
    if (onNote || !lyrics.Text[static_cast<std::size_t>(step)].empty()) {
      positions.push_back(step);
    }
  }
  return positions;
}

// The changes that lay `texts` onto `positions` (same length).
LyricChangeSet LayOnto(const LyricGrid& lyrics, const std::vector<int32_t>& positions,
                       std::vector<std::string> texts) {
  // Positions whose text stays the same are left out, as a change set holds only steps whose lyric
  // changes. The comparison comes before the move, which empties texts[i].
  LyricChangeSet set;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (lyrics.Text[static_cast<std::size_t>(positions[i])] != texts[i]) {
      set.Changes.push_back({positions[i], std::move(texts[i])});
    }
  }
  return set;
}

// A position without a lyric gives an empty string, so the result matches `positions` index for
// index.
std::vector<std::string> TextsAt(const LyricGrid& lyrics, const std::vector<int32_t>& positions) {
  std::vector<std::string> texts;
  texts.reserve(positions.size());
  for (const int32_t step : positions) {
    texts.push_back(lyrics.Text[static_cast<std::size_t>(step)]);
  }
  return texts;
}

bool InGrid(const LyricGrid& lyrics, int32_t step) {
  return step >= 0 && step < GridSize(lyrics);
}

std::string Counted(int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The flow of the text's items from step `from` on, over `notes` note starts: item i onto the
// note start onto[i] (ascending), whose step stepOf gives; the items past onto wait.
template <class StepOf>
LyricsFlow Flowed(const LyricGrid& lyrics, int32_t from, const LyricsText& text, std::size_t notes,
                  const std::vector<int32_t>& onto, StepOf stepOf) {
  // `onto` may be shorter than the items but not longer. With five items and onto {0, 1, 3}, the
  // first three go to notes 0, 1 and 3, the last two wait, and a lyric on note 2 is cleared.
  LyricsFlow flow;
  flow.StartStep = from;
  flow.SyllableCount = text.SyllableCount;
  flow.NoteCount = static_cast<int32_t>(notes);
  std::vector<LyricChange> placed;
  placed.reserve(onto.size());
  for (std::size_t item = 0; item < onto.size(); ++item) {
    // An empty item is a held note: it uses up its note start but places nothing, so ReplaceFrom
    // clears any lyric there.
    if (!text.Items[item].empty()) {
      placed.push_back({stepOf(static_cast<std::size_t>(onto[item])), text.Items[item]});
    }
  }
  for (std::size_t item = onto.size(); item < text.Items.size(); ++item) {
    // Held notes beyond the last placed item are dropped rather than kept waiting.
    if (!text.Items[item].empty()) {
      flow.Waiting.push_back(text.Items[item]);
    }
  }
  flow.Changes = ReplaceFrom(lyrics, flow.StartStep, placed);
  return flow;
}

}  // namespace

LyricsFlow FlowLyrics(const LyricGrid& lyrics, std::span<const int32_t> melodySteps,
                      int32_t startStep, const LyricsText& text) {
  const int32_t from = std::max(startStep, 0);
  const std::span<const int32_t> notes = MelodyFrom(melodySteps, from, GridSize(lyrics));
  return Flowed(lyrics, from, text, notes.size(), AlignStrictly(text.Items.size(), notes.size()),
                [&](std::size_t note) { return notes[note]; });
}

LyricsFlow FlowLyrics(const LyricGrid& lyrics, std::span<const MelodyNote> melody, int32_t division,
                      int32_t startStep, const LyricsText& text, FlowRule rule) {
  const int32_t from = std::max(startStep, 0);
  // Same range as MelodyFrom gives, but searched by the Step of each note.
  const auto begin =
      std::lower_bound(melody.begin(), melody.end(), from,
                       [](const MelodyNote& note, int32_t step) { return note.Step < step; });
  const auto end =
      std::lower_bound(begin, melody.end(), GridSize(lyrics),
                       [](const MelodyNote& note, int32_t step) { return note.Step < step; });
  const std::span<const MelodyNote> notes(begin, end);
  // Alignment needs one role for each item; a text without matching roles falls back to one item a
  // note start.
  const std::vector<int32_t> onto =
      rule == FlowRule::Aligned && text.Roles.size() == text.Items.size()
          ? AlignSyllables(text.Roles, notes, division)
          : AlignStrictly(text.Items.size(), notes.size());
  return Flowed(lyrics, from, text, notes.size(), onto,
                [&](std::size_t note) { return notes[note].Step; });
}

// Marks and spaces stay in the items, so flowing the text again stores the same lyrics.
LyricsText TextOfLyrics(const LyricGrid& lyrics, int32_t from, const WaitingSyllables& waiting) {
  LyricsText text;
  const auto add = [&](const std::string& lyric) {
    ItemRole role;
    role.ParagraphStart = lyric.starts_with('\\');
    // The first item starts a line whatever its mark, which is why this is read before the item is
    // added.
    role.LineStart = role.ParagraphStart || lyric.starts_with('/') || text.Items.empty();
    // Whether a word ends may show only in the next lyric: in "Beau", "ti", "ful", " day" the
    // leading space of " day" ends the word at "ful".
    if (!text.Roles.empty() && (role.LineStart || lyric.starts_with(' '))) {
      text.Roles.back().WordEnd = true;
    }
    role.WordEnd = lyric.ends_with(' ');
    text.Items.push_back(lyric);
    text.Roles.push_back(role);
    ++text.SyllableCount;
  };
  for (int32_t step = std::max(from, 0); step < GridSize(lyrics); ++step) {
    if (const std::string& lyric = lyrics.Text[static_cast<std::size_t>(step)]; !lyric.empty()) {
      add(lyric);
    }
  }
  for (const std::string& lyric : waiting) {
    add(lyric);
  }
  // No lyric follows the last one to close its word, so it is closed here.
  if (!text.Roles.empty()) {
    text.Roles.back().WordEnd = true;
  }
  return text;
}

std::string FlowSummary(const LyricsFlow& flow) {
  return Counted(flow.SyllableCount, "syllable", "syllables") + " for " +
         Counted(flow.NoteCount, "note", "notes") + " from step " + std::to_string(flow.StartStep) +
         " on";
}

// With "a", "b", "c" on three positions, inserting "x" leaves "x", "a", "b" and pushes out "c". An
// empty position moves along like a syllable, so gaps shift too. A cursor outside the grid changes
// nothing.
LyricsReflow InsertSyllable(const LyricGrid& lyrics, std::span<const int32_t> melodySteps,
                            int32_t cursor, const std::string& text) {
  LyricsReflow reflow;
  if (!InGrid(lyrics, cursor)) {
    return reflow;
  }
  const std::vector<int32_t> positions = Positions(lyrics, melodySteps, cursor);
  std::vector<std::string> texts = TextsAt(lyrics, positions);
  // Kept before pop_back removes it. An empty last position takes up the shift, and nothing is
  // pushed out.
  if (!texts.back().empty()) {
    reflow.PushedOut = texts.back();
  }
  texts.pop_back();
  texts.insert(texts.begin(), text);
  reflow.Changes = LayOnto(lyrics, positions, std::move(texts));
  return reflow;
}

// With "a", "b", "c" on three positions this leaves "b", "c" and an empty last one. On a cursor
// without a lyric the later ones still move up, which closes the gap.
LyricsReflow DeleteSyllable(const LyricGrid& lyrics, std::span<const int32_t> melodySteps,
                            int32_t cursor) {
  LyricsReflow reflow;
  if (!InGrid(lyrics, cursor)) {
    return reflow;
  }
  const std::vector<int32_t> positions = Positions(lyrics, melodySteps, cursor);
  std::vector<std::string> texts = TextsAt(lyrics, positions);
  texts.erase(texts.begin());
  // The empty text restores the length that LayOnto relies on and clears the last position, whose
  // lyric has moved one earlier.
  texts.emplace_back();
  reflow.Changes = LayOnto(lyrics, positions, std::move(texts));
  return reflow;
}

}  // namespace cantorelle
