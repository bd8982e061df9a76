#pragma once

// An MP4 file as TVs, browsers and video sites play it: H.264 pictures in yuv420p (libx264) and
// AAC sound at 44.1 kHz stereo, written by FFmpeg's libraries with the index (the moov atom) at
// the front, so that a player starts before it has the whole file.

#include <QImage>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "model/result.h"

namespace cantorelle {

struct VideoFormat {
  int Width = 1280;
  int Height = 720;
  int Fps = 30;
};

class Mp4Encoder {
 public:
  static constexpr int kSampleRate = 44100;

  // Opens the encoders and the file at path (created or truncated). name is the file's name in
  // messages ("cannot write NAME: reason"), which may differ from path (a temporary file).
  static Result<std::unique_ptr<Mp4Encoder>> Open(const std::string& path, const std::string& name,
                                                  const VideoFormat& format);
  ~Mp4Encoder();
  Mp4Encoder(const Mp4Encoder&) = delete;
  Mp4Encoder& operator=(const Mp4Encoder&) = delete;

  // The next picture (of the format's size, Format_RGB32), shown for 1 / fps seconds. Only the
  // rows from..to (exclusive) differ from the previous picture: only they are converted again
  // (all of them for the first picture).
  Result<Done> AddPicture(const QImage& picture, int from, int to);
  // The next sound, two channels of samples in -1..1 of the same length.
  Result<Done> AddSound(std::span<const float> left, std::span<const float> right);
  // Sends the rest of the sound and the pictures and completes the file.
  Result<Done> Finish();

  struct Streams;

 private:
  explicit Mp4Encoder(std::unique_ptr<Streams> streams);
  std::unique_ptr<Streams> streams_;
};

}  // namespace cantorelle
