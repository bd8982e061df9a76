#include "score/score_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "model/singers.h"
#include "score/page_layout.h"

namespace cantorelle {

namespace {

constexpr int kStaffGlyphs = 16;
constexpr int32_t kStaffOverlap = 50;
constexpr int32_t kTrebleStaffY = 1000;
constexpr int32_t kBassStaffY = 2000;
constexpr int32_t kBassClefY = 2015;
constexpr int64_t kTwipsPerSemitone = 50;

// Heights of the two reference lines: naturals above middle C hang from E4 (64) at 1100, the
// naturals below it from C3 (48) at 1810.
constexpr int64_t kUpperLinePitch = 64;
constexpr int64_t kUpperLineY = 1100;
constexpr int64_t kLowerLinePitch = 48;
constexpr int64_t kLowerLineY = 1810;

int32_t SaturateToInt32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max())
    return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min())
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

bool IsSharpClass(int pitch) {
  const int pitchClass = ((pitch % 12) + 12) % 12;
  return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 ||
         pitchClass == 10;
}

// The staff glyphs of a row: 16 on the smallest page; a wider one gets as many as reach the
// right edge of the column after its last.
int StaffGlyphs(const Surface& picture, int32_t pageSteps) {
  if (pageSteps <= kStepsPerPage)
    return kStaffGlyphs;
  const int64_t reach = kFirstColumnX + (int64_t{pageSteps} + 1) * kColumnWidth;
  const int64_t advance = std::max<int64_t>(picture.TextWidth("=") - kStaffOverlap, 1);
  return static_cast<int>(std::min<int64_t>(reach / advance + 2, 4096));
}

void PrintStaffRow(Surface& picture, int32_t y, int glyphs) {
  for (int k = 0; k < glyphs; ++k) {
    const int32_t x =
        picture.TextWidth(std::string(static_cast<size_t>(k), '=')) - kStaffOverlap * k;
    picture.SetCurrentX(x);
    picture.SetCurrentY(y);
    picture.Print("=");
  }
}

void PrintAt(Surface& picture, int32_t x, int32_t y, std::string_view text) {
  picture.SetCurrentX(x);
  picture.SetCurrentY(y);
  picture.Print(text);
}

// Rounds to the nearest integer, a half to the even neighbour, whatever the rounding mode.
double RoundHalfToEven(double v) {
  const double down = std::floor(v);
  const double rest = v - down;
  if (rest > 0.5)
    return down + 1;
  if (rest < 0.5)
    return down;
  return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

}  // namespace

int32_t PageWidth(int32_t pageSteps) {
  return kPictureWidth + (std::max(pageSteps, 1) - kStepsPerPage) * kColumnWidth;
}

void DrawStaff(Surface& picture, int32_t pageSteps) {
  const int glyphs = StaffGlyphs(picture, pageSteps);
  PrintStaffRow(picture, kTrebleStaffY, glyphs);
  PrintStaffRow(picture, kBassStaffY, glyphs);
  PrintAt(picture, 0, kTrebleStaffY, "&");
  PrintAt(picture, 0, kBassClefY, "?");
}

SongPitchSet SongPitches(const Song& song) {
  SongPitchSet pitches;
  for (const TrackNotes& track : song.Tracks) {
    const size_t count =
        std::min(track.Notes.size(), static_cast<size_t>(std::max(track.NoteCount, 0)));
    for (size_t i = 0; i < count; ++i)
      pitches.set(track.Notes[i].Pitch);
  }
  return pitches;
}

int32_t SongHeadroom(const SongPitchSet& pitches, int32_t octaveShift) {
  // A note's stem reaches this far above the point its glyph is printed at.
  constexpr int32_t kStemAbovePrint = 90;
  constexpr int32_t kMostHeadroom = 4 * kPictureHeight;
  int64_t highest = 0;
  for (size_t pitch = 0; pitch < pitches.size(); ++pitch) {
    if (pitches.test(pitch))
      highest = std::max<int64_t>(
          highest, int64_t{kStemAbovePrint} - NoteY(static_cast<int>(pitch), octaveShift));
  }
  return static_cast<int32_t>(std::min<int64_t>(highest, kMostHeadroom));
}

int32_t SongFootroom(const SongPitchSet& pitches, int32_t octaveShift, bool lyricsBelowNotes,
                     bool secondRow) {
  // A head's centre lies 550 below the print point; under it, its lower half and a margin,
  // or the lyric row (110 below the head) and its line of text.
  constexpr int32_t kHeadBelowPrint = 550;
  constexpr int32_t kHeadBottom = 120;
  constexpr int32_t kRowBottom = 110 + 330;
  constexpr int32_t kMostFootroom = 4 * kPictureHeight;
  int64_t lowest = 0;
  for (size_t pitch = 0; pitch < pitches.size(); ++pitch) {
    if (pitches.test(pitch))
      lowest = std::max<int64_t>(lowest, NoteY(static_cast<int>(pitch), octaveShift));
  }
  if (lowest == 0)
    return 0;
  // With two or more singers, the others' lyrics stand on a second row under it.
  const int64_t row = kRowBottom + (secondRow ? kSecondRowHeight : 0);
  const int64_t bottom = lowest + kHeadBelowPrint + (lyricsBelowNotes ? row : kHeadBottom);
  return static_cast<int32_t>(std::clamp<int64_t>(bottom - kPictureHeight, 0, kMostFootroom));
}

int32_t SongHeadroom(const Song& song, int32_t octaveShift) {
  return SongHeadroom(SongPitches(song), octaveShift);
}

int32_t SongFootroom(const Song& song, int32_t octaveShift, bool lyricsBelowNotes) {
  return SongFootroom(SongPitches(song), octaveShift, lyricsBelowNotes, SingerCount(song) > 1);
}

int32_t PageStepsForWidth(int32_t widthTwips) {
  constexpr int32_t kOverhang = kFirstColumnX + kStepsPerPage * kColumnWidth - kPictureWidth;
  return std::max(kStepsPerPage, (widthTwips - kFirstColumnX + kOverhang) / kColumnWidth);
}

int32_t ColumnX(int32_t s, int32_t F) {
  // Far off-page columns saturate instead of wrapping; they lie outside the picture either way.
  const int64_t x = (static_cast<int64_t>(s) - F) * kColumnWidth + kFirstColumnX;
  return SaturateToInt32(x);
}

int32_t NoteY(int pitch, int32_t octaveShift) {
  const int64_t shown = static_cast<int64_t>(pitch) - 12 * static_cast<int64_t>(octaveShift);
  int64_t y = 0;
  if (!IsSharpClass(pitch)) {
    if (shown == 60) {
      y = kUpperLineY;
    } else if (shown == 48) {
      y = kLowerLineY;
    } else if (shown > 60) {
      y = kUpperLineY - (shown - kUpperLinePitch) * kTwipsPerSemitone;
    } else {
      y = kLowerLineY - (shown - kLowerLinePitch) * kTwipsPerSemitone;
    }
  } else if (shown == 61) {
    y = kUpperLineY - (shown - (kUpperLinePitch + 1)) * kTwipsPerSemitone;
  } else {
    y = kLowerLineY - (shown - (kLowerLinePitch + 1)) * kTwipsPerSemitone;
  }
  return SaturateToInt32(y);
}

std::string NoteGlyph(int pitch, int32_t duration, int32_t division) {
  std::string glyph = IsSharpClass(pitch) ? "#" : " ";
  // A song without a division has no note lengths: such a note gets the shortest value.
  const double d =
      division == 0 ? 0.0 : static_cast<double>(duration) / static_cast<double>(division);
  if (d <= 0.09375) {
    glyph += "x";
  } else if (d <= 0.1875) {
    glyph += "e";
  } else if (d <= 1.25) {
    glyph += "q";
  } else if (d <= 1.75) {
    glyph += "q.";
  } else if (d <= 2.5) {
    glyph += "h";
  } else if (d <= 3.5) {
    glyph += "h.";
  } else {
    glyph += "w";
  }
  return glyph;
}

int64_t ClickedStep(double xTwips, int32_t F) {
  if (std::isnan(xTwips))
    return F;
  // Beyond +-2^62 twips every press is as far off the page as it can be.
  constexpr double kLimit = 4611686018427387904.0;
  const double rounded = RoundHalfToEven(std::clamp(xTwips - kFirstColumnX, -kLimit, kLimit));
  return static_cast<int64_t>(rounded) / kColumnWidth + F;
}

}  // namespace cantorelle
