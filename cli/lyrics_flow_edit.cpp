/*
 * Turns a lyrics file into one edit without changing the song: FlowEdit settles the melody, reads
 * and parses the text, hyphenates it if asked, and lays its syllables on the melody's notes. The
 * first failure ends the work and comes back through the Result, marked as an input or a file
 * error. Applying the returned changes and printing the notes is left to the caller.
 */
#include "cli/lyrics_flow_edit.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lyrics/hyphenation.h"
#include "lyrics/lyrics_flow.h"
#include "lyrics/lyrics_text.h"
#include "lyrics/melody_track.h"
#include "model/singers.h"
#include "platform/file_store.h"
#include "platform/user_splits_file.h"

namespace cantorelle {
namespace {

using FlowResult = Result<SetLyrics>;

FlowResult Refused(std::string message) {
  return FlowResult::Failure(ErrorKind::Input, std::move(message));
}

// The text of the file, its byte-order mark taken off (the hyphenation would take it for a
// letter of the first word).
Result<std::string> ReadLyricsText(const std::string& path) {
  auto bytes = ReadFileBytes(path, kTextFileLimit);
  if (!bytes) {
    // Marked Io, where Refused marks Input, so that a caller can tell an unreadable file from
    // unsuitable content.
    return Result<std::string>::Failure(ErrorKind::Io, bytes.Message());
  }
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) {
    text.remove_prefix(kByteOrderMark.size());
  }
  return std::string(text);
}

// The track the editor's pick takes; a pick that is a guess adds a note saying so.
int32_t PickedTrack(const Song& song, const std::string& source, std::vector<std::string>& notes) {
  const MelodyPick pick = PickMelody(song);
  if (pick.Guess) {
    // Tracks are numbered from 1 but stored from 0: track 3 is Tracks[2]. A guess must therefore
    // name a real track, as 0 would index before the start.
    const std::string& name = song.Tracks[static_cast<std::size_t>(pick.Track - 1)].Name;
    notes.push_back("note: no track of " + source + " looks much like a sung melody; track " +
                    std::to_string(pick.Track) + (name.empty() ? "" : " (" + name + ")") +
                    " is a guess (name another with --track)");
  }
  return pick.Track;
}

// The melody's note starts: those of the track given, or of the editor's pick.
Result<std::vector<MelodyNote>> MelodyOf(const Song& song, const WriteOptions& options,
                                         std::vector<std::string>& notes) {
  using R = Result<std::vector<MelodyNote>>;
  const int32_t track =
      options.FlowTrack ? *options.FlowTrack : PickedTrack(song, options.Source, notes);
  // Track 0 stands for no melody found; it is ruled out here because the range check below would
  // let it pass.
  if (track == 0) {
    return R::Failure(ErrorKind::Input, options.Source + " has no notes to flow the lyrics onto");
  }
  if (track > song.TrackCount) {
    return R::Failure(ErrorKind::Input, options.Source + " has " + std::to_string(song.TrackCount) +
                                            " note tracks; there is no track " +
                                            std::to_string(track));
  }
  std::vector<MelodyNote> steps = MelodyNotes(song, track);
  if (steps.empty()) {
    return R::Failure(ErrorKind::Input,
                      "track " + std::to_string(track) + " of " + options.Source + " has no notes");
  }
  return steps;
}

}  // namespace

Result<SetLyrics> FlowEdit(const Song& song, const WriteOptions& options,
                           const FileTextEncoding& encoding, std::vector<std::string>& notes) {
  // The end step itself is allowed: with a Length of 960, --from 960 passes and 961 is refused.
  if (options.FlowFrom > song.Length) {
    return Refused("--from " + std::to_string(options.FlowFrom) +
                   " lies past the song's end at step " + std::to_string(song.Length));
  }
  auto melody = MelodyOf(song, options, notes);
  if (!melody) {
    return FlowResult::Failure(melody.Error());
  }
  auto text = ReadLyricsText(*options.FlowPath);
  if (!text) {
    return FlowResult::Failure(text.Error());
  }
  // The text is checked as the user wrote it first, so that a message names their word.
  auto parsed = ParseLyricsText(text.Value(), encoding);
  // Only a text that passed the first parse is hyphenated. The second parse replaces its result,
  // and a failure of either ends in the same message below. The user's splits are handed over
  // before HyphenateText so that they take part in it.
  if (parsed && options.Hyphenate) {
    auto hyphenator = Hyphenator::Load(*options.Hyphenate);
    if (!hyphenator) {
      return Refused("--hyphenate: " + hyphenator.Message());
    }
    hyphenator->UseSplits(ReadUserSplits(*options.Hyphenate));
    parsed = ParseLyricsText(hyphenator->HyphenateText(text.Value()), encoding);
  }
  if (!parsed) {
    return Refused(*options.FlowPath + ": " + parsed.Message());
  }
  const FlowRule rule = options.FlowStrict ? FlowRule::OneSyllablePerNote : FlowRule::Aligned;
  // Singer counts from 0 and the message from 1: in a song with one singer, Singer 1 is refused as
  // "singer 2". The check has to precede LaneOf, which takes the index.
  if (options.Singer < 0 || options.Singer >= SingerCount(song)) {
    return Refused("the song has no singer " + std::to_string(options.Singer + 1));
  }
  LyricsFlow flow = FlowLyrics(LaneOf(song, options.Singer), melody.Value(), song.Division,
                               options.FlowFrom, parsed.Value(), rule);
  // A single syllable left waiting refuses the whole flow, so the caller gets a complete edit or
  // none.
  if (!flow.Waiting.empty()) {
    return Refused(*options.FlowPath + ": " + FlowSummary(flow) + ": " +
                   std::to_string(flow.Waiting.size()) + " of them do not fit");
  }
  return SetLyrics{kImportLyricsCaption, std::move(flow.Changes.Changes), std::nullopt,
                   options.Singer};
}

}  // namespace cantorelle
