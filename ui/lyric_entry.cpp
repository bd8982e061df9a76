#include "ui/lyric_entry.h"

#include <algorithm>
#include <optional>
#include <string>

#include "lyrics/lyrics_text.h"
#include "lyrics/note_starts.h"
#include "model/text_codec.h"
#include "score/drawing_passes.h"
#include "ui/page_repaint.h"

namespace cantorelle {
namespace {

// One column pass in the given colour; the colour is black again afterwards.
void DrawColumnIn(EditorView& view, int color, int32_t step) {
  ScoreContext ctx = view.Score();
  ctx.picture.SetForeColor(color);
  DrawColumn(ctx, step);
  ctx.picture.SetForeColor(kBlack);
}

// The cursor's step when a song is open and the cursor lies in its grid.
std::optional<int32_t> EditableStep(EditorView& view) {
  const Song& song = view.CurrentSong();
  const int32_t c = song.Lyrics.Current;
  if (!view.Device().CanPlay() || c < 0 || static_cast<size_t>(c) >= song.Lyrics.Text.size())
    return std::nullopt;
  return c;
}

// A character of a lyric that the files' 8-bit character set cannot hold.
struct Unsavable {
  std::string_view Text;
  char32_t CodePoint = 0;
};

// The first such character of the text, if any: a byte that begins no UTF-8 character counts
// as one character of its own value.
std::optional<Unsavable> FirstUnsavableCharacter(std::string_view text) {
  if (Utf8ToCp1252(text))
    return std::nullopt;
  for (size_t i = 0; i < text.size();) {
    const std::optional<Utf8Character> c = Utf8CharacterAt(text, i);
    if (!c)
      return Unsavable{text.substr(i, 1), static_cast<unsigned char>(text[i])};
    if (!Utf8ToCp1252(text.substr(i, c->Length)))
      return Unsavable{text.substr(i, c->Length), c->CodePoint};
    i += c->Length;
  }
  return std::nullopt;
}

// Add Lyric and Clear Lyric are one step each of the document's history (none when the step
// already holds that text).
void StoreLyric(EditorView& view, Edit edit) {
  view.Document().Apply(std::move(edit));
}

}  // namespace

void LyricEntry::AddLyric() {
  const std::optional<int32_t> step = EditableStep(view_);
  if (!step)
    return;
  const int32_t c = *step;
  std::string text = view_.LyricBoxText();
  if (const std::string reason = UnstorableLyricReason(text); !reason.empty()) {
    view_.ShowWarning("The lyric cannot be stored: " + reason);
    return;
  }
  const Song& current = view_.CurrentSong();
  if (current.TextEncoding != "windows-1252") {
    // The song's own encoding decides, by its encoder's round trip: what passes here saves.
    const EncodedBytes encoded = EncodeText(text, current.TextEncoding, &current.KeptTexts);
    if (!encoded.Bytes) {
      view_.ShowWarning("The lyric cannot be stored: the character " + encoded.Unstorable +
                        " has no place in the song's text encoding, " + current.TextEncoding + ".");
      return;
    }
  } else if (const std::optional<Unsavable> bad = FirstUnsavableCharacter(text)) {
    view_.ShowWarning("The lyric cannot be stored: the character \"" + std::string(bad->Text) +
                      "\" (" + CodePointName(bad->CodePoint) +
                      ") has no place in the 8-bit character set of karaoke files.");
    return;
  }
  DrawColumnIn(view_, kBrightWhite, c);
  StoreLyric(view_, SetLyric{c, std::move(text), view_.CurrentSinger()});
  DrawColumnIn(view_, kBlack, c);
  // On the song's last step the cursor stays where it is.
  const Song& song = view_.CurrentSong();
  const auto last = static_cast<int32_t>(song.Lyrics.Text.size() - 1);
  const int32_t next = c < last ? std::min(StepAfter(c), last) : c;
  view_.Document().SetEditCursor(next);
  // A cursor right of the page brings the page along, standing then in its third column.
  if (static_cast<int64_t>(view_.FirstVisibleStep()) + view_.Score().PageSteps - 1 < next)
    view_.SetFirstVisibleStep(next - 2);
  view_.SetLyricBoxText(LyricAt(song, view_.CurrentSinger(), next));
  DrawColumnIn(view_, kLightRed, next);
}

int32_t LyricEntry::StepAfter(int32_t step) const {
  if (movesToNextNote_) {
    const Song& song = view_.CurrentSong();
    if (const std::optional<int32_t> next =
            NextNoteStart(song, view_.Document().MelodyTrackOf(view_.CurrentSinger()), step))
      return *next;
  }
  return step + 1;
}

void LyricEntry::ClearLyric() {
  const std::optional<int32_t> step = EditableStep(view_);
  if (!step)
    return;
  DrawColumnIn(view_, kBrightWhite, *step);
  view_.SetLyricBoxText("");
  StoreLyric(view_, cantorelle::ClearLyric{*step, view_.CurrentSinger()});
  DrawColumnIn(view_, kBlack, *step);
}

}  // namespace cantorelle
