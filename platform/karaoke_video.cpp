/*
 * Turns a song into an MP4 by alternating sound and pictures, one video frame at a time.
 * RenderKaraokeVideo reads its inputs, starts the synthesizer on the song, derives the frame count
 * from the sound's length and drives a VideoRender over it. Each frame first brings the sound up
 * to that frame's end, then repaints what changed in one image kept between frames. The encoder
 * writes to a temporary file, which replaces the target only after the encoder has finished and
 * been destroyed.
 */
#include "platform/karaoke_video.h"

#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "kar/karaoke_lines.h"
#include "kar/karaoke_preview_state.h"
#include "model/singers.h"
#include "model/tempo_map.h"
#include "platform/file_store.h"
#include "platform/karaoke_picture.h"
#include "platform/synth_engine.h"

namespace cantorelle {
namespace {

using R = Result<std::string>;

// An empty path succeeds with a null image, which the picture takes as its dark background; a file
// that cannot be decoded is a failure.
Result<QImage> ReadBackground(const std::string& path) {
  if (path.empty()) {
    return QImage();
  }
  QImageReader reader(QString::fromStdString(path));
  QImage image = reader.read();
  if (image.isNull()) {
    return Result<QImage>::Failure(ErrorKind::Input, "cannot read the background image " + path +
                                                         ": " + reader.errorString().toStdString());
  }
  return image;
}

// The sound and the pictures of one render, written frame by frame.
class VideoRender {
 public:
  VideoRender(SynthEngine& engine, Mp4Encoder& encoder, KaraokePicture& picture,
              const KaraokeVideoOptions& options)
      : engine_(engine), encoder_(encoder), picture_(picture), format_(options.Format) {}

  // The sound up to the end of frame k, then frame k's picture.
  Result<Done> Frame(int64_t k, const KaraokeLines& lines, const TempoMap& tempo,
                     const std::string& title, int64_t soundFrames) {
    // The frame's end is rounded up to a whole sample, from the frame's index so that rounding
    // never adds up: at 44100 samples a second and 24 frames, frame 0 ends at 1838 (1837.5 rounded
    // up). The cap keeps the last frame from running past the song.
    const int64_t until = std::min(
        soundFrames, ((k + 1) * int64_t{Mp4Encoder::kSampleRate} + format_.Fps - 1) / format_.Fps);
    if (Result<Done> sound = SoundUntil(until); !sound) {
      return sound;
    }
    const KaraokePreviewState state =
        PlayingStateAt(lines, tempo, title, double(k) / double(format_.Fps));
    // Only what changed is painted and converted again: most frames move one syllable's wipe.
    QRect changed;
    // The first frame is painted whole whatever its state, because the image's pixels start
    // uninitialised.
    if (!painted_) {
      picture_.Show(state, QSize(format_.Width, format_.Height));
      changed = image_.rect();
      painted_ = true;
    } else if (!(state == picture_.State())) {
      // A copy, because State() returns a reference to the state that Show replaces, and
      // ChangedRegion needs the old one.
      const KaraokePreviewState before = picture_.State();
      changed = picture_.Show(state, QSize(format_.Width, format_.Height))
                    ? image_.rect()
                    : picture_.ChangedRegion(before).boundingRect().intersected(image_.rect());
    }
    if (!changed.isEmpty()) {
      QPainter painter(&image_);
      picture_.Paint(painter, changed);
    }
    // QRect::bottom() is the last row inside, so one is added for an exclusive end; an unchanged
    // frame passes the empty range 0 to 0.
    return encoder_.AddPicture(image_, changed.top(), changed.isEmpty() ? 0 : changed.bottom() + 1);
  }

  // Continues from rendered_, so a target already reached renders nothing.
  Result<Done> SoundUntil(int64_t until) {
    constexpr int kBlock = 1024;
    while (rendered_ < until) {
      const int n = int(std::min<int64_t>(kBlock, until - rendered_));
      RenderSongFrames(engine_, left_.data(), right_.data(), n);
      if (Result<Done> added =
              encoder_.AddSound({left_.data(), std::size_t(n)}, {right_.data(), std::size_t(n)});
          !added) {
        return added;
      }
      rendered_ += n;
    }
    return Done{};
  }

 private:
  SynthEngine& engine_;
  Mp4Encoder& encoder_;
  KaraokePicture& picture_;
  VideoFormat format_;
  // Initialised from format_, which must stay declared above it.
  QImage image_{format_.Width, format_.Height, QImage::Format_RGB32};
  bool painted_ = false;
  int64_t rendered_ = 0;
  // Both buffers must hold at least kBlock samples of SoundUntil.
  std::vector<float> left_ = std::vector<float>(1024);
  std::vector<float> right_ = std::vector<float>(1024);
};

}  // namespace

KaraokeLines VideoLinesOf(const KaraokeVideoSong& song) {
  std::vector<KaraokeLane> lanes{{&song.LyricTexts, song.Colours.empty() ? 0 : song.Colours[0]}};
  for (std::size_t i = 0; i < song.MoreLanes.size(); ++i) {
    // Colours starts with the first singer, so MoreLanes[0] takes Colours[1]; a missing colour
    // becomes 0.
    lanes.push_back({&song.MoreLanes[i], i + 1 < song.Colours.size() ? song.Colours[i + 1] : 0});
  }
  return MakeSingerLines(lanes);
}

Result<int64_t> PlayWholeSong(SynthEngine& engine, std::span<const uint8_t> midiBytes,
                              const std::string& path) {
  if (const Result<Done> opened = engine.Open(midiBytes); !opened) {
    return Result<int64_t>::Failure(ErrorKind::Input,
                                    "cannot render " + path + ": " + opened.Message());
  }
  engine.Play(0, engine.LengthSteps());
  return engine.RemainingFrames();
}

void RenderSongFrames(SynthEngine& engine, float* left, float* right, int frames) {
  // A negative count is taken as nothing played, or the fill would start before the buffers. If
  // 1000 of 1024 frames are played, the last 24 become silence.
  const int played = std::max(0, engine.Render(left, right, frames));
  std::fill(left + played, left + frames, 0.0f);
  std::fill(right + played, right + frames, 0.0f);
}

Result<std::string> RenderKaraokeVideo(const KaraokeVideoSong& song,
                                       const KaraokeVideoOptions& options, const std::string& path,
                                       const std::function<bool(const VideoProgress&)>& keepGoing) {
  const Result<TempoMap> tempo = ReadTempoMap(song.MidiBytes);
  if (!tempo) {
    return R::Failure(ErrorKind::Input, "cannot render " + path + ": " + tempo.Message());
  }
  Result<QImage> background = ReadBackground(options.Background);
  if (!background) {
    return R::Failure(background.Error());
  }
  SynthEngine engine(SoundfontFromEnvironment());
  const Result<int64_t> playing = PlayWholeSong(engine, song.MidiBytes, path);
  if (!playing) {
    return R::Failure(playing.Error());
  }
  const int64_t soundFrames = playing.Value();
  const int fps = options.Format.Fps;
  // Rounded up so that the pictures cover all the sound: 100000 samples at 44100 a second and 30
  // frames give 69 pictures (68.03 rounded up). A song without sound still gets one.
  const int64_t total = std::max<int64_t>(
      1, (soundFrames * fps + Mp4Encoder::kSampleRate - 1) / Mp4Encoder::kSampleRate);

  // Declared before the encoder, so on an early return the encoder is destroyed first.
  auto file = AtomicFile::Create(path);
  if (!file) {
    return R::Failure(file.Error());
  }
  // FFmpeg writes the temporary file by its name (the index moved to the front is written in a
  // second pass over the file); the atomic file then syncs it and renames it over path.
  auto encoder = Mp4Encoder::Open(file->TemporaryPath(), path, options.Format);
  if (!encoder) {
    return R::Failure(encoder.Error());
  }
  KaraokePicture picture;
  const KaraokeLines lines = VideoLinesOf(song);
  picture.SetSong(lines, song.Title);
  picture.SetBackground(std::move(background.Value()));
  VideoRender render(engine, *encoder.Value(), picture, options);
  for (int64_t k = 0; k < total; ++k) {
    if (Result<Done> frame = render.Frame(k, lines, tempo.Value(), song.Title, soundFrames);
        !frame) {
      return R::Failure(frame.Error());
    }
    // Also asked after the last frame, where false still discards the render. An empty function
    // never stops it.
    if (keepGoing && !keepGoing(VideoProgress{k + 1, total})) {
      return R::Failure(ErrorKind::General, "the render of " + path + " was stopped");
    }
  }
  if (Result<Done> sound = render.SoundUntil(soundFrames); !sound) {
    return R::Failure(sound.Error());
  }
  if (Result<Done> finished = encoder.Value()->Finish(); !finished) {
    return R::Failure(finished.Error());
  }
  // The encoder must be gone before the file is committed; render still refers to it and must not
  // be used from here on.
  encoder.Value().reset();
  if (Result<Done> committed = file->Commit(); !committed) {
    return R::Failure(committed.Error());
  }
  // A soundfont that failed to load is no failure: the silent video is already in place and the
  // reason is returned as the value.
  if (!engine.SoundfontError().empty()) {
    return engine.SoundfontError() + "; the video was rendered without sound";
  }
  return std::string();
}

}  // namespace cantorelle
