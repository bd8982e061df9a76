#pragma once

// The karaoke video: the song as an MP4 file, its pictures the karaoke picture of the preview
// at each frame's time, its sound the sequencer's own synthesizer.
//
// Frame k shows the song at k / fps seconds by the tempo map (the preview's own state at that
// time), so a syllable's wipe begins on the first frame at or after its step's time. The sound
// is rendered in step with the pictures and the video has as many frames as the sound lasts
// (rounded up to a whole frame), so that the two end together and nothing drifts.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "kar/karaoke_lines.h"
#include "model/result.h"
#include "model/singers.h"
#include "model/song.h"
#include "platform/video_encoder.h"

namespace cantorelle {

class SynthEngine;

struct KaraokeVideoSong {
  std::span<const uint8_t> MidiBytes;   // the song as a Standard MIDI File
  std::vector<std::string> LyricTexts;  // step -> syllable, UTF-8: the first singer's
  std::string Title;                    // shown above the first lines before the first syllable
  // A song of several singers: the lanes of the second singer on, and every singer's colour
  // (0xRRGGBB, the first singer's first). Both empty for a song of one singer.
  std::vector<std::vector<std::string>> MoreLanes = {};
  std::vector<uint32_t> Colours = {};
};

// The render of a song: its lyrics and singers, and its bytes (which the value refers to).
// Inline: the window builds it for the render program without linking the encoders.
inline KaraokeVideoSong VideoSongOf(const Song& song, std::span<const uint8_t> midiBytes) {
  KaraokeVideoSong video{midiBytes, song.Lyrics.Text, song.SongInfoLines[0]};
  if (SingerCount(song) > 1) {
    for (int32_t i = 0; i < SingerCount(song); ++i) {
      if (i > 0) {
        video.MoreLanes.push_back(LaneOf(song, i).Text);
      }
      video.Colours.push_back(SingerOf(song, i).Colour);
    }
  }
  return video;
}

// The lines the video and the disc show: every singer's, each in their colour.
KaraokeLines VideoLinesOf(const KaraokeVideoSong& song);

// The sound of the video and of the disc. PlayWholeSong opens the song in the engine and plays
// it from its start to its end: the frames it lasts, or a failure "cannot render PATH: reason".
// RenderSongFrames renders the next frames of it; should the synthesizer's range end early, the
// rest is silence, so that the sound keeps its length.
Result<int64_t> PlayWholeSong(SynthEngine& engine, std::span<const uint8_t> midiBytes,
                              const std::string& path);
void RenderSongFrames(SynthEngine& engine, float* left, float* right, int frames);

struct KaraokeVideoOptions {
  VideoFormat Format;
  std::string Background;  // an image file (PNG, JPEG) scaled to cover; empty for the dark one
};

struct VideoProgress {
  int64_t Frames = 0;  // done
  int64_t Total = 0;
};

// Renders the video into path, atomically: a temporary file beside path is written and renamed
// over path only once complete, so that a render that fails or is stopped leaves path as it
// was. keepGoing is asked after every frame; false stops the render (a failure "the render of
// PATH was stopped"). The value is a remark for the user (the soundfont could not be loaded, so
// the video is silent), empty when there is none; a failure's message names the file and the
// reason.
Result<std::string> RenderKaraokeVideo(const KaraokeVideoSong& song,
                                       const KaraokeVideoOptions& options, const std::string& path,
                                       const std::function<bool(const VideoProgress&)>& keepGoing);

}  // namespace cantorelle
