#include "lyrics/syllable_alignment.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cantorelle {
namespace {

// The costs of the alignment. Each says how unlikely a karaoke maker would find one choice,
// from what the text says (lines, paragraphs, word ends) and what the music says (rests, note
// lengths, steps between pitches). Lengths are measured in the melody's own unit, the median
// time between its note starts, so that a slow song and a fast one read alike.
//
// Where a syllable starts:
//  - a line of the text starts after a break in the melody: a rest, or a note longer than
//    the unit before it. Without a break it costs kLineStart, less as the break grows, nothing
//    from a break of two units on;
//  - a paragraph starts after a longer break: kParagraphStart, nothing from four units on;
//  - a syllable inside a line after a rest costs a little (kRestInsideLine a unit of rest, up
//    to three): singers breathe inside lines too, but less often than between them;
//  - a word's last syllable on a note shorter than the unit costs up to kShortWordEnd: words
//    end on the longer notes;
//  - a syllable inside a run of short notes (the note and the one before it shorter than
//    kShortNote units, a step apart) costs kSyllableInRun: such runs are melismas more often;
//  - a syllable lies in the voice's range: on a note more than kVoiceSpan semitones from the
//    middle of the track's pitches it costs up to kFarFromTheVoice (reached at twice that),
//    for the notes a melody track plays far from the sung line are an instrument's fills;
//  - a line's last syllable is sung long or before a rest: on a note start that is neither
//    (its time to the next note start plus the rest after it under two units) it costs up to
//    kShortLineEnd.
// Where a note start stays without a syllable:
//  - held by the syllable before, a melisma: kMelisma, more when the note leaps (more than a
//    whole tone from the one before: kMelismaLeap) or repeats its pitch (a repeated note is a
//    new syllable, a held one would have been tied: kMelismaRepeat; but after a short note the same
//    pitch is one note tied over: only kTied, however long), when it is long (kMelismaLongNote a
//    unit above the unit, up to two) and above all after a rest (kMelismaAfterRest a unit of rest,
//    up to two): a syllable is held over short notes that move by step, not across a silence;
//  - a fill of the melody track between two lines of the text: kFill a note. A fill begins
//    after a rest (a separate phrase of the instrument, not the tail of the sung line) and
//    goes on to the next line's first syllable;
//  - after the last syllable, from the first rest on: kTextEndsEarly once, however many notes
//    follow: the text may end before the song does (the notes before that rest are a melisma
//    of the last syllable); priced by the note, a text would rather crowd its syllables to
//    leave notes over at its end than hold them where the music does.
// The first item takes the first note start, where the user started the flow.
constexpr double kLineStart = 2.0;
constexpr double kParagraphStart = 3.0;
constexpr double kRestInsideLine = 0.5;
constexpr double kShortWordEnd = 0.3;
constexpr double kShortLineEnd = 1.5;
constexpr int kVoiceSpan = 7;        // a fifth
constexpr double kShortNote = 0.75;  // of the unit
constexpr double kSyllableInRun = 0.8;
constexpr double kFarFromTheVoice = 1.0;
constexpr double kMelisma = 1.0;
constexpr double kMelismaLeap = 0.8;
constexpr double kMelismaLongNote = 1.0;
constexpr double kMelismaRepeat = 1.0;
constexpr double kTied = 0.3;
constexpr double kMelismaAfterRest = 1.5;
constexpr double kFill = 0.4;
// The least rest, in units, before a fill's first note.
constexpr double kFillRest = 0.5;
constexpr double kTextEndsEarly = 1.5;
// A rest before the first note: as long as any break needs to be.
constexpr double kOpeningRest = 4.0;

constexpr double kUnreachable = std::numeric_limits<double>::infinity();

// What the music says of each note start, in costs.
struct NoteCosts {
  std::vector<double> LineStart, ParagraphStart, InsideLine, ShortEnd, ShortLineEnd, FarOut, InRun;
  std::vector<double> Melisma;
  std::vector<double> FillBar;  // 0 where a fill may begin (after a rest), else unreachable
};

// The median pitch of the note starts: the middle of the voice that sings them.
int MedianPitch(std::span<const MelodyNote> notes) {
  std::vector<uint8_t> pitches;
  pitches.reserve(notes.size());
  for (const MelodyNote& note : notes) {
    pitches.push_back(note.Pitch);
  }
  if (pitches.empty()) {
    return 0;
  }
  std::nth_element(pitches.begin(),
                   pitches.begin() + static_cast<std::ptrdiff_t>(pitches.size() / 2),
                   pitches.end());
  return pitches[pitches.size() / 2];
}

// The median time between note starts, at least a 32nd note.
double Unit(std::span<const MelodyNote> notes, int32_t division) {
  std::vector<int64_t> gaps;
  gaps.reserve(notes.size());
  for (std::size_t j = 1; j < notes.size(); ++j) {
    gaps.push_back(notes[j].StartTick - notes[j - 1].StartTick);
  }
  const double shortest = std::max(1.0, division / 8.0);
  if (gaps.empty()) {
    return shortest;
  }
  std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2),
                   gaps.end());
  return std::max(shortest, static_cast<double>(gaps[gaps.size() / 2]));
}

NoteCosts CostsOf(std::span<const MelodyNote> notes, int32_t division) {
  const std::size_t n = notes.size();
  const double unit = Unit(notes, division);
  const int middle = MedianPitch(notes);
  NoteCosts costs;
  for (auto* v : {&costs.LineStart, &costs.ParagraphStart, &costs.InsideLine, &costs.ShortEnd,
                  &costs.ShortLineEnd, &costs.FarOut, &costs.InRun}) {
    v->resize(n);
  }
  costs.Melisma.resize(n);
  costs.FillBar.resize(n);
  int64_t soundingUntil = 0;
  double previousLength = kOpeningRest;  // the time from the note start before to this one
  for (std::size_t j = 0; j < n; ++j) {
    const MelodyNote& note = notes[j];
    const double rest =
        j == 0 ? kOpeningRest
               : static_cast<double>(std::max<int64_t>(0, note.StartTick - soundingUntil)) / unit;
    const double length =
        j + 1 < n ? static_cast<double>(notes[j + 1].StartTick - note.StartTick) / unit
                  : std::max(1.0, static_cast<double>(note.EndTick - note.StartTick) / unit);
    const double pause = rest + 0.5 * std::max(0.0, previousLength - 1.0);
    costs.LineStart[j] = kLineStart * std::max(0.0, 1.0 - pause / 2.0);
    costs.ParagraphStart[j] = kParagraphStart * std::max(0.0, 1.0 - pause / 4.0);
    costs.InsideLine[j] = kRestInsideLine * std::min(rest, 3.0);
    const int step = j > 0 ? std::abs(int{note.Pitch} - int{notes[j - 1].Pitch}) : 0;
    const bool inRun = j > 0 && previousLength < kShortNote && length < kShortNote && step <= 2;
    costs.InRun[j] = inRun ? kSyllableInRun : 0.0;
    const int away = std::abs(int{note.Pitch} - middle);
    costs.FarOut[j] = kFarFromTheVoice *
                      std::clamp((away - kVoiceSpan) / static_cast<double>(kVoiceSpan), 0.0, 1.0);
    costs.ShortEnd[j] = kShortWordEnd * std::max(0.0, 1.0 - length);
    const double restAfter =
        j + 1 < n ? static_cast<double>(std::max<int64_t>(
                        0, notes[j + 1].StartTick - std::max(soundingUntil, note.EndTick))) /
                        unit
                  : kOpeningRest;
    costs.ShortLineEnd[j] = kShortLineEnd * std::max(0.0, 1.0 - (length + restAfter) / 2.0);
    const int interval = j > 0 ? std::abs(int{note.Pitch} - int{notes[j - 1].Pitch}) : 0;
    // Shorter notes than the unit are held more readily: down to half of kMelisma.
    const double melisma = kMelisma * (0.5 + 0.5 * std::min(length, 1.0)) +
                           (interval > 2 ? kMelismaLeap : 0.0) +
                           (j > 0 && interval == 0 ? kMelismaRepeat : 0.0) +
                           kMelismaLongNote * std::clamp(length - 1.0, 0.0, 2.0) +
                           kMelismaAfterRest * std::min(rest, 2.0);
    // A note shorter than the unit, the same pitch right after it: one note, tied.
    const bool tied = j > 0 && interval == 0 && previousLength < 1.0 && rest == 0.0;
    costs.Melisma[j] = tied ? kTied : melisma;
    costs.FillBar[j] = rest >= kFillRest ? 0.0 : kUnreachable;
    soundingUntil = std::max(soundingUntil, note.EndTick);
    previousLength = length;
  }
  return costs;
}

// The dynamic programme over items x note starts. Item i can take note j = i + t for t in
// 0..width-1 (enough notes before it for the items before, and after it for the items after).
// Three least costs are kept for each cell: item i on note j (Onset), note j held by item i
// (Held) and note j in a fill after item i (Fill), each of all items 0..i; each cell also keeps
// which state before it gave its least cost, for the way back.
class Alignment {
 public:
  Alignment(std::span<const ItemRole> roles, std::span<const MelodyNote> notes, int32_t division)
      : roles_(roles),
        items_(roles.size()),
        width_(notes.size() - roles.size() + 1),
        costs_(CostsOf(notes, division)),
        from_(items_ * width_, 0) {}

  std::vector<int32_t> Run() {
    Row previous(width_);
    Row current(width_);
    previous.Onset[0] = OnsetCost(0, 0);
    Extend(0, previous);
    for (std::size_t i = 1; i < items_; ++i) {
      Step(i, previous, current);
      Extend(i, current);
      std::swap(previous, current);
    }
    return Backtrack(previous);
  }

 private:
  enum State : uint8_t { kOnsetState = 0, kHeldState = 1, kFillState = 2 };

  struct Row {
    explicit Row(std::size_t width)
        : Onset(width, kUnreachable), Held(width, kUnreachable), Fill(width, kUnreachable) {}
    std::vector<double> Onset, Held, Fill;
  };

  bool LineEndsAfter(std::size_t i) const { return i + 1 == items_ || roles_[i + 1].LineStart; }

  double OnsetCost(std::size_t i, std::size_t j) const {
    const ItemRole& role = roles_[i];
    if (role.Hold) {
      return 0.0;
    }
    const double start = role.ParagraphStart ? costs_.ParagraphStart[j]
                         : role.LineStart    ? costs_.LineStart[j]
                                             : costs_.InsideLine[j];
    return start + costs_.FarOut[j] + costs_.InRun[j] + (role.WordEnd ? costs_.ShortEnd[j] : 0.0) +
           (LineEndsAfter(i) ? costs_.ShortLineEnd[j] : 0.0);
  }

  // Item i on the note after the state before it: from the previous row at the same offset. A
  // hold takes the note right after the item before it.
  void Step(std::size_t i, const Row& previous, Row& current) {
    const bool hold = roles_[i].Hold;
    const bool fromFill = roles_[i].LineStart && !hold;
    uint8_t* from = &from_[i * width_];
    // The onset costs of the row's note starts, laid out once for the pass.
    onsets_.resize(width_);
    for (std::size_t t = 0; t < width_; ++t) {
      onsets_[t] = OnsetCost(i, i + t);
    }
    for (std::size_t t = 0; t < width_; ++t) {
      double best = previous.Onset[t];
      uint8_t state = kOnsetState;
      if (!hold && previous.Held[t] < best) {
        best = previous.Held[t];
        state = kHeldState;
      }
      if (fromFill && previous.Fill[t] < best) {
        best = previous.Fill[t];
        state = kFillState;
      }
      current.Onset[t] = best + onsets_[t];
      from[t] = state;
    }
  }

  // The notes after item i that it holds or that a fill (or the end of the text) takes.
  void Extend(std::size_t i, Row& row) {
    if (LineEndsAfter(i)) {
      ExtendRow<true>(i, row);
    } else {
      ExtendRow<false>(i, row);
    }
  }

  // One pass for both: the chains of the held and the fill costs run side by side. After the
  // last syllable the fill is as between lines: the text may end before the song does, but the
  // notes right after its last syllable, before any rest, are that syllable's; that end costs
  // once, however many notes follow.
  template <bool kFills>
  void ExtendRow(std::size_t i, Row& row) {
    uint8_t* from = &from_[i * width_];
    const double* melisma = costs_.Melisma.data() + i;
    const double* bar = costs_.FillBar.data() + i;
    const bool last = i + 1 == items_;
    const double entry = last ? kTextEndsEarly : kFill;
    const double stay = last ? 0.0 : kFill;
    row.Held[0] = kUnreachable;
    row.Fill[0] = kUnreachable;
    double held = kUnreachable;
    double fill = kUnreachable;
    for (std::size_t t = 1; t < width_; ++t) {
      const double onset = row.Onset[t - 1];
      const bool fromHeld = held < onset;
      const double sung = fromHeld ? held : onset;
      const uint8_t sungState = fromHeld ? kHeldState : kOnsetState;
      held = sung + melisma[t];
      row.Held[t] = held;
      uint8_t bits = static_cast<uint8_t>(sungState << 2);
      if constexpr (kFills) {
        const double begun = sung + entry + bar[t];
        const double going = fill + stay;
        const bool begins = begun < going;
        fill = begins ? begun : going;
        bits = static_cast<uint8_t>(bits |
                                    ((begins ? sungState : static_cast<uint8_t>(kFillState)) << 4));
      }
      row.Fill[t] = fill;
      from[t] = static_cast<uint8_t>(from[t] | bits);
    }
  }

  std::vector<int32_t> Backtrack(const Row& last) const {
    // The text ends on the last note start, in one of the three states.
    const std::size_t t0 = width_ - 1;
    State state = kOnsetState;
    double best = last.Onset[t0];
    if (last.Held[t0] < best) {
      best = last.Held[t0];
      state = kHeldState;
    }
    if (last.Fill[t0] < best) {
      state = kFillState;
    }
    std::vector<int32_t> placed(items_);
    std::size_t i = items_ - 1;
    std::size_t t = t0;
    while (true) {
      const uint8_t bits = from_[i * width_ + t];
      if (state == kOnsetState) {
        placed[i] = static_cast<int32_t>(i + t);
        if (i == 0) {
          break;
        }
        state = static_cast<State>(bits & 3);
        --i;
      } else {
        state = static_cast<State>(state == kHeldState ? (bits >> 2) & 3 : (bits >> 4) & 3);
        --t;
      }
    }
    return placed;
  }

  std::span<const ItemRole> roles_;
  std::size_t items_;
  std::size_t width_;
  NoteCosts costs_;
  std::vector<double> onsets_;
  std::vector<uint8_t> from_;  // per cell: bits 0-1 Onset's, 2-3 Held's, 4-5 Fill's state before
};

}  // namespace

std::vector<int32_t> AlignStrictly(std::size_t items, std::size_t notes) {
  std::vector<int32_t> placed(std::min(items, notes));
  for (std::size_t i = 0; i < placed.size(); ++i) {
    placed[i] = static_cast<int32_t>(i);
  }
  return placed;
}

std::vector<int32_t> AlignSyllables(std::span<const ItemRole> roles,
                                    std::span<const MelodyNote> notes, int32_t division) {
  if (roles.empty() || roles.size() >= notes.size()) {
    return AlignStrictly(roles.size(), notes.size());
  }
  // Sung lines hold a syllable over a few notes at most, and fills are a phrase long: the text
  // is aligned within its first kSpareNotesPerItem times as many spare notes (and kSpareNotes
  // more), so that a short text flowed onto a long track costs as much as the text, not the
  // track; the notes after those are after the text.
  constexpr std::size_t kSpareNotesPerItem = 3;
  constexpr std::size_t kSpareNotes = 256;
  const std::size_t spare =
      std::min(notes.size() - roles.size(), kSpareNotesPerItem * roles.size() + kSpareNotes);
  return Alignment(roles, notes.first(roles.size() + spare), division).Run();
}

}  // namespace cantorelle
