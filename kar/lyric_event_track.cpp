/*
 * Builds the chunk in two steps: the events go into a body first, because the chunk's length field
 * stands before them. Lyrics carry absolute ticks and the file wants the distance from the event
 * before, so they must come in ascending order. The first lyric that fails ends the build with a
 * message naming its step.
 */
#include "kar/lyric_event_track.h"

#include <limits>

#include "model/byte_writer.h"
#include "model/lyric_events.h"
#include "model/song.h"
#include "model/text_codec.h"

namespace cantorelle::kar {
namespace {

using smf::AppendEndOfTrack;
using smf::AppendMeta;
using smf::AppendText;
using smf::AppendU32;

constexpr uint8_t kLyric = 0x05;

}  // namespace

Result<std::vector<uint8_t>> BuildLyricEventTrack(std::span<const std::string> lyrics,
                                                  const TimedSteps* timed, int32_t division,
                                                  std::string_view encoding,
                                                  const KeptBytes* kept) {
  using R = Result<std::vector<uint8_t>>;
  // An encoding without a listed name is used as it was given.
  const std::string_view listed = ListedEncoding(encoding).value_or(encoding);
  std::vector<uint8_t> body;
  AppendMeta(body, 0, 0x03, kLyricEventTrackName);
  int64_t last = 0;
  for (const LyricEvent& lyric : LyricEventsOf(lyrics, timed, division)) {
    std::string_view text = lyric.Text;
    const std::string what = "The lyric at step " + std::to_string(lyric.Step);
    const int64_t tick = lyric.Tick;
    if (tick > std::numeric_limits<int32_t>::max()) {
      return R::Failure(what + " lies further into the song than a file can reach.");
    }
    // The delta is unsigned, so a tick before the last one would wrap to a huge value.
    auto delta = static_cast<uint64_t>(tick - last);
    last = tick;
    // "/la" with delta 96 becomes a carriage return at delta 96 and "la" at delta 0, so both share
    // one tick. A lone marker writes only the line event.
    if (text.front() == '/' || text.front() == '\\') {
      AppendMeta(body, delta, kLyric, text.front() == '/' ? "\r" : "\n");
      delta = 0;
      text.remove_prefix(1);
      if (text.empty()) {
        continue;
      }
    }
    const EncodedBytes encoded = EncodeText(text, listed, kept);
    if (!encoded.Bytes) {
      return R::Failure(what + " holds a character that " + std::string(listed) +
                        " cannot store: " + encoded.Unstorable + ".");
    }
    AppendMeta(body, delta, kLyric, *encoded.Bytes);
  }
  AppendEndOfTrack(body);
  std::vector<uint8_t> chunk;
  AppendText(chunk, "MTrk");
  AppendU32(chunk, static_cast<uint32_t>(body.size()));
  chunk.insert(chunk.end(), body.begin(), body.end());
  return chunk;
}

}  // namespace cantorelle::kar
