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
//    kShortLineEnd;
//  - syllables fall on the beats and their halves: sung lines set their syllables on the
//    metre's stronger places and move between them with quick notes, passing notes, grace
//    notes and anticipations, which the syllable before carries over. The song's grid is the
//    eighth note, or the triplet eighth where more note starts lie on that; a syllable on a
//    note start off the grid costs kOffTheGrid. A melody of which neither grid holds most note
//    starts (played in, not written) has no such cost;
//  - two syllables on one sounding note: a note shorter than the unit and the same pitch right
//    after it without a rest are one note tied over, as sequencers split a note at a beat; a
//    syllable on the short note and the next on its tie costs kSplitTie.
// Where a note start stays without a syllable:
//  - held by the syllable before, a melisma: kMelisma, more when the note leaps (more than a
//    whole tone from the one before: kMelismaLeap) or repeats its pitch (a repeated note is a
//    new syllable, a held one would have been tied: kMelismaRepeat), when it is long
//    (kMelismaLongNote a unit above the unit, up to two) and above all after a rest
//    (kMelismaAfterRest a unit of rest, up to two): a syllable is held over short notes that
//    move by step, not across a silence;
//  - the tie of a short note whose syllable starts on it is that syllable's: only kTied,
//    however long. A short note that is itself held (an anticipation, sung on the vowel
//    before) does not carry that syllable on over the note it anticipates: that note is held
//    at the full price, for the next syllable starts there;
//  - a melisma over notes of the pulse (the unit's length; quicker runs are ornaments, sung
//    anywhere) belongs to a line's last syllables: singers give each pulse of a line its own
//    syllable and stretch the cadence, holding the second-to-last syllable over a passing
//    note into the line's last, long note. A syllable with two or more after it in its line
//    pays kMelismaInsideLine more for each such note it holds (half of it from half the unit,
//    nothing below);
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
constexpr double kMelismaInsideLine = 0.8;
constexpr double kOffTheGrid = 0.5;
constexpr double kSplitTie = 1.0;
// The share of note starts a grid must hold to be the song's: most of them.
constexpr double kOnTheGrid = 0.5;
// A rest before the first note: as long as any break needs to be.
constexpr double kOpeningRest = 4.0;

constexpr double kUnreachable = std::numeric_limits<double>::infinity();

// What the music says of each note start, in costs.
struct NoteCosts {
  std::vector<double> LineStart, ParagraphStart, InsideLine, ShortEnd, ShortLineEnd, FarOut, InRun;
  // Holding the note after one the syllable held already, and right after the syllable's own
  // onset: the two differ on a tie.
  std::vector<double> Melisma, MelismaAfterOnset;
  // How much of the pulse the note is, for kMelismaInsideLine: 0 for half the unit or less, 1
  // from the unit on; 0 on a tie after the syllable's onset.
  std::vector<double> Pulse, PulseAfterOnset;
  std::vector<double> SplitTie;  // a syllable on the tie of the note the one before starts on
  std::vector<double> FillBar;   // 0 where a fill may begin (after a rest), else unreachable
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

// The time from note start j to the next one, in units (the last note: its own length, at
// least a unit).
double LengthOf(std::span<const MelodyNote> notes, std::size_t j, double unit) {
  return j + 1 < notes.size()
             ? static_cast<double>(notes[j + 1].StartTick - notes[j].StartTick) / unit
             : std::max(1.0, static_cast<double>(notes[j].EndTick - notes[j].StartTick) / unit);
}

// The song's grid in ticks: the eighth note, or the triplet eighth where more note starts lie on
// it; 0 when neither holds kOnTheGrid of them.
int64_t GridOf(std::span<const MelodyNote> notes, int32_t division) {
  if (notes.empty() || division < 6) {
    return 0;
  }
  const int64_t eighth = division / 2;
  const int64_t triplet = division / 3;
  std::size_t onEighths = 0;
  std::size_t onTriplets = 0;
  for (const MelodyNote& note : notes) {
    onEighths += note.StartTick % eighth == 0;
    onTriplets += note.StartTick % triplet == 0;
  }
  const std::size_t most = std::max(onEighths, onTriplets);
  if (static_cast<double>(most) < kOnTheGrid * static_cast<double>(notes.size())) {
    return 0;
  }
  return onEighths >= onTriplets ? eighth : triplet;
}

NoteCosts CostsOf(std::span<const MelodyNote> notes, int32_t division) {
  const std::size_t n = notes.size();
  const double unit = Unit(notes, division);
  const int middle = MedianPitch(notes);
  const int64_t grid = GridOf(notes, division);
  NoteCosts costs;
  for (auto* v : {&costs.LineStart, &costs.ParagraphStart, &costs.InsideLine, &costs.ShortEnd,
                  &costs.ShortLineEnd, &costs.FarOut, &costs.InRun}) {
    v->resize(n);
  }
  costs.Melisma.resize(n);
  costs.MelismaAfterOnset.resize(n);
  costs.Pulse.resize(n);
  costs.PulseAfterOnset.resize(n);
  costs.SplitTie.resize(n);
  costs.FillBar.resize(n);
  std::vector<double> rests(n);
  {
    int64_t until = 0;
    for (std::size_t j = 0; j < n; ++j) {
      rests[j] = j == 0
                     ? kOpeningRest
                     : static_cast<double>(std::max<int64_t>(0, notes[j].StartTick - until)) / unit;
      until = std::max(until, notes[j].EndTick);
    }
  }
  std::vector<double> lengths(n);
  for (std::size_t j = 0; j < n; ++j) {
    lengths[j] = LengthOf(notes, j, unit);
  }
  // A note shorter than the unit and the same pitch right after it, without a rest: one note,
  // tied over.
  const auto tiedToNext = [&](std::size_t j) {
    return j + 1 < n && lengths[j] < 1.0 && rests[j + 1] == 0.0 &&
           notes[j + 1].Pitch == notes[j].Pitch;
  };
  for (std::size_t j = 0; j < n; ++j) {
    const MelodyNote& note = notes[j];
    const double rest = rests[j];
    const double length = lengths[j];
    const double previousLength = j > 0 ? lengths[j - 1] : kOpeningRest;
    const double pause = rest + 0.5 * std::max(0.0, previousLength - 1.0);
    costs.LineStart[j] = kLineStart * std::max(0.0, 1.0 - pause / 2.0);
    costs.ParagraphStart[j] = kParagraphStart * std::max(0.0, 1.0 - pause / 4.0);
    costs.InsideLine[j] = kRestInsideLine * std::min(rest, 3.0) +
                          (grid > 0 && note.StartTick % grid != 0 ? kOffTheGrid : 0.0);
    const int step = j > 0 ? std::abs(int{note.Pitch} - int{notes[j - 1].Pitch}) : 0;
    const bool inRun = j > 0 && previousLength < kShortNote && length < kShortNote && step <= 2;
    costs.InRun[j] = inRun ? kSyllableInRun : 0.0;
    const int away = std::abs(int{note.Pitch} - middle);
    costs.FarOut[j] = kFarFromTheVoice *
                      std::clamp((away - kVoiceSpan) / static_cast<double>(kVoiceSpan), 0.0, 1.0);
    costs.ShortEnd[j] = kShortWordEnd * std::max(0.0, 1.0 - length);
    const double restAfter = j + 1 < n ? rests[j + 1] : kOpeningRest;
    costs.ShortLineEnd[j] = kShortLineEnd * std::max(0.0, 1.0 - (length + restAfter) / 2.0);
    const int interval = step;  // from the note before
    // Shorter notes than the unit are held more readily: down to half of kMelisma.
    const double melisma = kMelisma * (0.5 + 0.5 * std::min(length, 1.0)) +
                           (interval > 2 ? kMelismaLeap : 0.0) +
                           (j > 0 && interval == 0 ? kMelismaRepeat : 0.0) +
                           kMelismaLongNote * std::clamp(length - 1.0, 0.0, 2.0) +
                           kMelismaAfterRest * std::min(rest, 2.0);
    const bool tied = j > 0 && tiedToNext(j - 1);
    costs.Melisma[j] = melisma;
    costs.MelismaAfterOnset[j] = tied ? kTied : melisma;
    costs.Pulse[j] = std::clamp(2.0 * length - 1.0, 0.0, 1.0);
    costs.PulseAfterOnset[j] = tied ? 0.0 : costs.Pulse[j];
    costs.SplitTie[j] = tied ? kSplitTie : 0.0;
    costs.FillBar[j] = rest >= kFillRest ? 0.0 : kUnreachable;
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
        heldInside_(items_, 0.0),
        from_(items_ * width_, 0) {
    // Two items or more before its line ends: the syllable is held inside the line.
    std::size_t after = 0;
    for (std::size_t i = items_; i-- > 0;) {
      heldInside_[i] = after >= 2 ? kMelismaInsideLine : 0.0;
      after = roles_[i].LineStart ? 0 : after + 1;
    }
  }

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
    const double* split = costs_.SplitTie.data() + i;
    for (std::size_t t = 0; t < width_; ++t) {
      double best = previous.Onset[t] + split[t];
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
    const double* melismaAfterOnset = costs_.MelismaAfterOnset.data() + i;
    const double* bar = costs_.FillBar.data() + i;
    const double* pulse = costs_.Pulse.data() + i;
    const double* pulseAfterOnset = costs_.PulseAfterOnset.data() + i;
    const bool last = i + 1 == items_;
    const double entry = last ? kTextEndsEarly : kFill;
    const double stay = last ? 0.0 : kFill;
    const double inside = heldInside_[i];
    row.Held[0] = kUnreachable;
    row.Fill[0] = kUnreachable;
    double held = kUnreachable;
    double fill = kUnreachable;
    for (std::size_t t = 1; t < width_; ++t) {
      const double onset = row.Onset[t - 1];
      const bool fromHeld = held < onset;
      const double sung = fromHeld ? held : onset;
      const uint8_t sungState = fromHeld ? kHeldState : kOnsetState;
      const double heldOn = held + melisma[t] + inside * pulse[t];
      const double heldFromOnset = onset + melismaAfterOnset[t] + inside * pulseAfterOnset[t];
      const bool holdsOn = heldOn < heldFromOnset;
      held = holdsOn ? heldOn : heldFromOnset;
      row.Held[t] = held;
      uint8_t bits = static_cast<uint8_t>((holdsOn ? kHeldState : kOnsetState) << 2);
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
  std::vector<double> heldInside_;  // what holding a note costs item i for its place in the line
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
