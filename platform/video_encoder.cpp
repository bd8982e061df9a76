/*
 * Writes an MP4 file with H.264 pictures and AAC stereo sound through FFmpeg. Open sets up the
 * muxer and both encoders and writes the header; AddPicture converts the changed rows to YUV, and
 * AddSound gathers samples into frames of the encoder's size. Both hand their frames to Encode,
 * which passes the finished packets to the one muxer. Timestamps come from running counts of
 * pictures and samples, not from a clock. Finish has to be the last call: it flushes the encoders
 * and writes the trailer. The packet, the frames and the counts are shared without a lock, so
 * calls must not overlap.
 */
#include "platform/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

namespace cantorelle {
namespace {

std::string ErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

}  // namespace

// The muxer, the two encoders and what they share. Everything is released in the destructor,
// whatever was opened by then.
struct Mp4Encoder::Streams {
  std::string Name;
  VideoFormat Format;
  AVFormatContext* Muxer = nullptr;
  // True from a successful avio_open until Finish closes the file; tells the destructor whether
  // the file is still to be closed.
  bool FileOpen = false;
  AVCodecContext* Video = nullptr;
  AVCodecContext* Audio = nullptr;
  AVStream* VideoStream = nullptr;
  AVStream* AudioStream = nullptr;
  SwsContext* Band = nullptr;  // the RGB to YUV converter for a band of rows of a picture
  AVFrame* Picture = nullptr;
  AVFrame* Sound = nullptr;
  AVPacket* Packet = nullptr;
  // Pictures sent so far, which is also the next picture's timestamp in units of 1/Fps second.
  int64_t Pictures = 0;
  int64_t Samples = 0;  // sent to the audio encoder
  int SoundFill = 0;    // samples waiting in Sound for a whole encoder frame

  // FFmpeg's free functions accept null, so this also works after an Open that failed halfway. The
  // file is closed before the muxer that holds its handle is freed; the two streams belong to the
  // muxer and go with it.
  ~Streams() {
    sws_freeContext(Band);
    av_frame_free(&Picture);
    av_frame_free(&Sound);
    av_packet_free(&Packet);
    avcodec_free_context(&Video);
    avcodec_free_context(&Audio);
    if (Muxer != nullptr && FileOpen) {
      avio_closep(&Muxer->pb);
    }
    avformat_free_context(Muxer);
  }

  // The text in what brings its own separator ("the encoder failed: "); an empty one leaves just
  // FFmpeg's error text after the name.
  Result<Done> Fail(const std::string& what, int error) const {
    return Result<Done>::Failure(ErrorKind::Io,
                                 "cannot write " + Name + ": " + what + ErrorText(error));
  }
  Result<Done> WriteFailure(int error) const {
    return Result<Done>::Failure(ErrorKind::Io, "cannot write " + Name + ": " + ErrorText(error));
  }

  // Sends a frame (nullptr: the end) and writes the packets that come out.
  Result<Done> Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    int sent = avcodec_send_frame(codec, frame);
    // Each call empties the encoder of packets below, so it has room for the next frame and a
    // refusal here is a real failure.
    if (sent < 0) {
      return Fail("the encoder failed: ", sent);
    }
    for (;;) {
      const int received = avcodec_receive_packet(codec, Packet);
      // Neither is an error: EAGAIN means the encoder wants more frames before it gives another
      // packet, EOF that it is empty after the end was sent.
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
        return Done{};
      }
      if (received < 0) {
        return Fail("the encoder failed: ", received);
      }
      // The muxer may choose another time base for the stream when it writes the header. From 1/25
      // to 1/12800, for example, timestamp 1 becomes 512.
      av_packet_rescale_ts(Packet, codec->time_base, stream->time_base);
      Packet->stream_index = stream->index;
      // Takes over the packet's data and leaves Packet blank for the next round; the muxer holds
      // packets back as needed to interleave pictures and sound.
      const int written = av_interleaved_write_frame(Muxer, Packet);
      if (written < 0) {
        return WriteFailure(written);
      }
    }
  }

  Result<Done> OpenVideo() {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (codec == nullptr) {
      return Result<Done>::Failure(
          ErrorKind::General,
          "cannot write " + Name + ": FFmpeg's libavcodec has no H.264 encoder (libx264)");
    }
    VideoStream = avformat_new_stream(Muxer, nullptr);
    Video = avcodec_alloc_context3(codec);
    if (VideoStream == nullptr || Video == nullptr) {
      return Fail("", AVERROR(ENOMEM));
    }
    Video->width = Format.Width;
    Video->height = Format.Height;
    Video->pix_fmt = AV_PIX_FMT_YUV420P;
    Video->time_base = AVRational{1, Format.Fps};
    Video->framerate = AVRational{Format.Fps, 1};
    // A key frame at least every two seconds: every 50 pictures at 25 a second.
    Video->gop_size = Format.Fps * 2;
    // MP4 keeps the codec's parameters in the file's header, not in the stream. The flag must be
    // set before the encoder opens, as opening it produces those parameters.
    if ((Muxer->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
      Video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    // Words on a still background: a fast preset keeps the render well ahead of real time, and
    // the constant quality keeps the letters' edges clean.
    av_opt_set(Video->priv_data, "preset", "superfast", 0);
    av_opt_set(Video->priv_data, "crf", "20", 0);
    if (const int opened = avcodec_open2(Video, codec, nullptr); opened < 0) {
      return Fail("the H.264 encoder does not open: ", opened);
    }
    // Only after the encoder is open, so that the header data it made is copied too.
    avcodec_parameters_from_context(VideoStream->codecpar, Video);
    VideoStream->time_base = Video->time_base;
    VideoStream->avg_frame_rate = Video->framerate;
    Picture = av_frame_alloc();
    if (Picture == nullptr) {
      return Fail("", AVERROR(ENOMEM));
    }
    Picture->format = Video->pix_fmt;
    Picture->width = Format.Width;
    Picture->height = Format.Height;
    // Allocates by the format and size set just above, so those must come first.
    if (const int got = av_frame_get_buffer(Picture, 0); got < 0) {
      return Fail("", got);
    }
    return Done{};
  }

  Result<Done> OpenAudio() {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (codec == nullptr) {
      return Result<Done>::Failure(
          ErrorKind::General, "cannot write " + Name + ": FFmpeg's libavcodec has no AAC encoder");
    }
    AudioStream = avformat_new_stream(Muxer, nullptr);
    Audio = avcodec_alloc_context3(codec);
    if (AudioStream == nullptr || Audio == nullptr) {
      return Fail("", AVERROR(ENOMEM));
    }
    // Planar floats: each channel has a plane of its own, which is how AddSound fills data[0] and
    // data[1].
    Audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    Audio->sample_rate = kSampleRate;
    av_channel_layout_default(&Audio->ch_layout, 2);
    Audio->bit_rate = 192000;
    // The fast coder keeps the sound's share of the render small; at 192 kbit/s its quality
    // is as good as the default's to the ear.
    av_opt_set(Audio->priv_data, "aac_coder", "fast", 0);
    // One tick a sample, so the count of samples sent serves as the timestamp.
    Audio->time_base = AVRational{1, kSampleRate};
    if ((Muxer->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
      Audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (const int opened = avcodec_open2(Audio, codec, nullptr); opened < 0) {
      return Fail("the AAC encoder does not open: ", opened);
    }
    avcodec_parameters_from_context(AudioStream->codecpar, Audio);
    AudioStream->time_base = Audio->time_base;
    Sound = av_frame_alloc();
    if (Sound == nullptr) {
      return Fail("", AVERROR(ENOMEM));
    }
    Sound->format = Audio->sample_fmt;
    Sound->sample_rate = kSampleRate;
    // The encoder sets frame_size when it opens; this is the room AddSound fills before a frame is
    // sent.
    Sound->nb_samples = Audio->frame_size;
    av_channel_layout_copy(&Sound->ch_layout, &Audio->ch_layout);
    if (const int got = av_frame_get_buffer(Sound, 0); got < 0) {
      return Fail("", got);
    }
    return Done{};
  }

  // Sends the first samples of Sound, stamped with the count sent before them. Just the last
  // frame, from Finish, may be shorter than frame_size. Sound counts as empty afterwards, also
  // when encoding failed.
  Result<Done> SendSound(int samples) {
    if (const int writable = av_frame_make_writable(Sound); writable < 0) {
      return Fail("", writable);
    }
    Sound->nb_samples = samples;
    Sound->pts = Samples;
    Samples += samples;
    Result<Done> sent = Encode(Audio, AudioStream, Sound);
    SoundFill = 0;
    return sent;
  }
};

Mp4Encoder::Mp4Encoder(std::unique_ptr<Streams> streams) : streams_(std::move(streams)) {}
// Defined here because unique_ptr can delete Streams only where the type is complete.
Mp4Encoder::~Mp4Encoder() = default;

// The bytes go to path; name is what error messages call the file. On a failure at any step the
// local streams object releases what was opened so far.
Result<std::unique_ptr<Mp4Encoder>> Mp4Encoder::Open(const std::string& path,
                                                     const std::string& name,
                                                     const VideoFormat& format) {
  using R = Result<std::unique_ptr<Mp4Encoder>>;
  auto streams = std::make_unique<Streams>();
  streams->Name = name;
  streams->Format = format;
  // FFmpeg's notes on the encoders' settings are not the user's business; its errors come back
  // as results.
  av_log_set_level(AV_LOG_QUIET);
  // The muxer reopens the file by this name to move the index to the front.
  if (const int made =
          avformat_alloc_output_context2(&streams->Muxer, nullptr, "mp4", path.c_str());
      made < 0 || streams->Muxer == nullptr) {
    return R::Failure(streams->Fail("", made < 0 ? made : AVERROR(ENOMEM)).Error());
  }
  streams->Packet = av_packet_alloc();
  if (streams->Packet == nullptr) {
    return R::Failure(streams->Fail("", AVERROR(ENOMEM)).Error());
  }
  if (Result<Done> video = streams->OpenVideo(); !video) {
    return R::Failure(video.Error());
  }
  if (Result<Done> audio = streams->OpenAudio(); !audio) {
    return R::Failure(audio.Error());
  }
  if (const int io = avio_open(&streams->Muxer->pb, path.c_str(), AVIO_FLAG_WRITE); io < 0) {
    return R::Failure(streams->WriteFailure(io).Error());
  }
  // Set before the header is written, so that a failure there still closes the file.
  streams->FileOpen = true;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "movflags", "+faststart", 0);
  // Both streams must be set up by now, as the header describes them.
  const int header = avformat_write_header(streams->Muxer, &options);
  // The call above leaves in options the entries it did not use, so they are freed on success and
  // failure alike.
  av_dict_free(&options);
  if (header < 0) {
    return R::Failure(streams->WriteFailure(header).Error());
  }
  return std::unique_ptr<Mp4Encoder>(new Mp4Encoder(std::move(streams)));
}

// Rows from..to (to exclusive) are those that changed since the previous picture; the others keep
// their pixels in the frame. An empty range still sends a picture, a repeat of the last. The
// picture must have 32-bit RGB pixels and the size given in Format.
Result<Done> Mp4Encoder::AddPicture(const QImage& picture, int from, int to) {
  Streams& s = *streams_;
  // The encoder copies each picture it is given, so the frame is normally not shared and keeps
  // the previous picture's pixels; should it be shared, a new buffer is made and converted whole.
  const bool shared = av_frame_is_writable(s.Picture) == 0;
  // Must follow the test for sharing: after this call the frame is writable either way.
  if (const int writable = av_frame_make_writable(s.Picture); writable < 0) {
    return s.Fail("", writable);
  }
  // The first picture has no earlier pixels to keep, so it is converted whole whatever range was
  // asked for.
  if (s.Pictures == 0 || shared) {
    from = 0;
    to = s.Format.Height;
  }
  // Whole pairs of rows, as the chroma planes have one row for two.
  from = std::clamp(from & ~1, 0, s.Format.Height);
  // Rows 5..7 become 4..8. With from as the lower bound, a reversed range turns out empty, not
  // negative.
  to = std::clamp((to + 1) & ~1, from, s.Format.Height);
  if (to > from) {
    const uint8_t* planes[1] = {picture.constScanLine(from)};
    const int strides[1] = {int(picture.bytesPerLine())};
    // from is even here, so halving it is exact: a band starting at row 100 starts at row 50 of
    // both chroma planes.
    uint8_t* const targets[3] = {
        s.Picture->data[0] + std::ptrdiff_t(from) * s.Picture->linesize[0],
        s.Picture->data[1] + std::ptrdiff_t(from / 2) * s.Picture->linesize[1],
        s.Picture->data[2] + std::ptrdiff_t(from / 2) * s.Picture->linesize[2]};
    // The converter works on whole pictures; a band of rows is a picture of its own height.
    SwsContext* band = sws_getCachedContext(s.Band, s.Format.Width, to - from, AV_PIX_FMT_RGB32,
                                            s.Format.Width, to - from, AV_PIX_FMT_YUV420P,
                                            SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (band == nullptr) {
      return s.Fail("", AVERROR(EINVAL));
    }
    s.Band = band;
    sws_scale(band, planes, strides, 0, to - from, targets, s.Picture->linesize);
  }
  // Stamped with the count before this picture: at 25 a second, the 51st gets 50 and shows at two
  // seconds.
  s.Picture->pts = s.Pictures++;
  return s.Encode(s.Video, s.VideoStream, s.Picture);
}

// Takes blocks of any length; right must hold at least as many samples as left. With frames of
// 1024, a first block of 2500 sends two frames and leaves 452 waiting; a block of 1000 then
// completes a frame with 572 and leaves 428.
Result<Done> Mp4Encoder::AddSound(std::span<const float> left, std::span<const float> right) {
  Streams& s = *streams_;
  const int frameSize = s.Audio->frame_size;
  std::size_t done = 0;
  while (done < left.size()) {
    const auto take =
        std::min<std::size_t>(left.size() - done, std::size_t(frameSize - s.SoundFill));
    // The encoder may still hold the buffer of the frame sent last, so it is checked before a new
    // frame's first samples; a partly filled frame has not been sent yet.
    if (s.SoundFill == 0) {
      if (const int writable = av_frame_make_writable(s.Sound); writable < 0) {
        return s.Fail("", writable);
      }
    }
    std::memcpy(reinterpret_cast<float*>(s.Sound->data[0]) + s.SoundFill, left.data() + done,
                take * sizeof(float));
    std::memcpy(reinterpret_cast<float*>(s.Sound->data[1]) + s.SoundFill, right.data() + done,
                take * sizeof(float));
    s.SoundFill += int(take);
    done += take;
    // SendSound sets SoundFill back to 0, so the next round starts a new frame.
    if (s.SoundFill == frameSize) {
      if (Result<Done> sent = s.SendSound(frameSize); !sent) {
        return sent;
      }
    }
  }
  return Done{};
}

Result<Done> Mp4Encoder::Finish() {
  Streams& s = *streams_;
  // The waiting samples go out as a short frame, which must happen before the flush: an encoder
  // takes no frames after its end.
  if (s.SoundFill > 0) {
    if (Result<Done> sent = s.SendSound(s.SoundFill); !sent) {
      return sent;
    }
  }
  // The encoders hold frames back, so the packets still inside are drawn out before the trailer,
  // which completes the index of all packets.
  if (Result<Done> video = s.Encode(s.Video, s.VideoStream, nullptr); !video) {
    return video;
  }
  if (Result<Done> audio = s.Encode(s.Audio, s.AudioStream, nullptr); !audio) {
    return audio;
  }
  if (const int trailer = av_write_trailer(s.Muxer); trailer < 0) {
    return s.WriteFailure(trailer);
  }
  // Cleared first, so the destructor leaves the file alone even when the close fails. Closing
  // writes out what is still buffered, so its error counts as a failed write.
  s.FileOpen = false;
  if (const int closed = avio_closep(&s.Muxer->pb); closed < 0) {
    return s.WriteFailure(closed);
  }
  return Done{};
}

}  // namespace cantorelle
