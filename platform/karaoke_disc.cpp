/*
 * Turns a song into CD+G graphics and an MP3 of the same length. The song is first started in the
 * synthesizer, whose frame count fixes the length of both. Planned text pages are then drawn one
 * by one into one-bit line masks with the columns each syllable covers, and encoded as graphics.
 * Next the engine's sound is pulled block by block through LAME. Both results are held in memory,
 * and the output files are created after the last of the encoding, so a stop or an encoder failure
 * comes before them.
 */
#include "platform/karaoke_disc.h"

#include <lame/lame.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "exports/cdg_disc.h"
#include "kar/karaoke_lines.h"
#include "model/tempo_map.h"
#include "platform/file_store.h"
#include "platform/karaoke_picture.h"
#include "platform/synth_engine.h"

namespace cantorelle {
namespace {

using R = Result<std::string>;

// The words go inside the border, a little way in from its edge.
constexpr int kInsideLeft = exports::kCdgTileWidth;
constexpr int kInsideTop = exports::kCdgTileHeight;
constexpr int kInsideWidth = exports::kCdgWidth - 2 * exports::kCdgTileWidth;
constexpr int kInsideHeight = exports::kCdgHeight - 2 * exports::kCdgTileHeight;
// Kept free on each side when a line is tested for fitting; the drawing itself just centres the
// line.
constexpr int kMargin = 6;
// The type size a page is drawn in, as large as four lines allow, smaller for a long line.
constexpr int kLargestPixels = 30;
// The size search ends here even if a line is still too wide; DrawLine then cuts it at the inside
// width.
constexpr int kSmallestPixels = 12;
constexpr int kBreakPixels = 20;

// The karaoke picture's font.
QFont DiscFont(bool title, int pixels) {
  QFont font = KaraokeFont(title);
  font.setPixelSize(pixels);
  return font;
}

// A line's glyphs drawn with Qt into a grey mask and kept where they cover half a pixel or more:
// the disc's screen has no shades between a colour and the background.
exports::CdgDrawnLine DrawLine(const QString& text, const QFont& font, int top) {
  const QFontMetricsF metrics(font);
  exports::CdgDrawnLine line;
  // One spare column on each side of the text, which is drawn from x = 1. An empty text still gets
  // a mask two columns wide, so the image is never null.
  line.Width = std::min(kInsideWidth, int(std::ceil(metrics.horizontalAdvance(text))) + 2);
  line.Height = int(std::ceil(metrics.height()));
  line.Left = kInsideLeft + (kInsideWidth - line.Width) / 2;
  line.Top = top;
  QImage mask(line.Width, line.Height, QImage::Format_Grayscale8);
  mask.fill(0);
  {
    // The inner block ends the painter before the mask's pixels are read.
    QPainter painter(&mask);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(1, metrics.ascent()), text);
  }
  line.Ink.resize(std::size_t(line.Width * line.Height));
  for (int y = 0; y < line.Height; ++y) {
    // Fetched row by row because QImage may pad its rows, while Ink is packed: with a width of 10,
    // column 3 of row 2 is element 23.
    const uchar* row = mask.constScanLine(y);
    for (int x = 0; x < line.Width; ++x) {
      line.Ink[std::size_t(y * line.Width + x)] = row[x] >= 128 ? 1 : 0;
    }
  }
  return line;
}

// Draws every line of a page in one type size. For a lyric page, texts[i] belongs to
// page.Lines[i], an order the syllable pass below relies on.
exports::CdgDrawnPage DrawPage(const exports::CdgTextPage& page) {
  std::vector<QString> texts;
  if (page.Title) {
    for (const std::string& line : page.TitleLines) {
      texts.push_back(QString::fromStdString(line));
    }
  } else {
    for (const exports::CdgTextLine& line : page.Lines) {
      QString text;
      for (const exports::CdgTextSyllable& syllable : line.Syllables) {
        text += QString::fromStdString(syllable.Text);
      }
      texts.push_back(text.trimmed());
    }
  }
  int pixels = kLargestPixels;
  // Steps down a pixel at a time until the widest line fits; height plays no part here. A page
  // without lines keeps the largest size.
  for (; pixels > kSmallestPixels; --pixels) {
    const QFontMetricsF metrics(DiscFont(page.Title, pixels));
    const bool fits = std::all_of(texts.begin(), texts.end(), [&](const QString& text) {
      return metrics.horizontalAdvance(text) + 2 <= kInsideWidth - 2 * kMargin;
    });
    if (fits) {
      break;
    }
  }
  const QFont font = DiscFont(page.Title, pixels);
  const QFontMetricsF metrics(font);
  const int height = int(std::ceil(metrics.height()));
  const int gap = std::max(0, std::min(height / 3, (kInsideHeight - int(texts.size()) * height) /
                                                       std::max<int>(1, int(texts.size()))));
  const int all = int(texts.size()) * height + std::max(0, int(texts.size()) - 1) * gap;
  // In that example the lines and three gaps take 162 rows, so 3 stay free above. Lines too tall
  // for the room start at its top.
  int top = kInsideTop + std::max(0, (kInsideHeight - all) / 2);
  exports::CdgDrawnPage drawn;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    exports::CdgDrawnLine line = DrawLine(texts[i], font, top);
    if (page.Title) {
      line.Colour = exports::kCdgTitle;
    } else {
      line.Colour = page.Lines[i].Colour;
      // Each syllable covers the columns from the advance of the text before it to the advance
      // with it, as the text is drawn (leading spaces of the line dropped).
      QString before;
      const auto& syllables = page.Lines[i].Syllables;
      bool started = false;
      for (const exports::CdgTextSyllable& syllable : syllables) {
        QString piece = QString::fromStdString(syllable.Text);
        if (!started) {
          piece = piece.trimmed().isEmpty() ? piece : piece.mid(piece.indexOf(piece.trimmed()));
          started = !piece.trimmed().isEmpty();
        }
        // Measuring the whole text so far, not each syllable alone, keeps rounding errors from
        // adding up and makes neighbours share an edge: advances of 10.4 and 20.8 give columns 1
        // to 11 and 11 to 22. The 1 matches the x DrawLine draws at.
        const int left = 1 + int(std::lround(metrics.horizontalAdvance(before)));
        before += piece;
        const int right = 1 + int(std::lround(metrics.horizontalAdvance(before)));
        // Clamped because a cut line, or trailing spaces trimmed from the drawn text, can measure
        // past the mask.
        line.Syllables.push_back(exports::CdgDrawnSyllable{
            std::min(left, line.Width), std::min(right, line.Width), syllable.Start, syllable.End});
      }
    }
    drawn.Lines.push_back(std::move(line));
    top += height + gap;
  }
  return drawn;
}

// Closes the encoder on every return path.
struct LameDeleter {
  void operator()(lame_global_flags* lame) const { lame_close(lame); }
};

}  // namespace

Result<std::string> RenderKaraokeDisc(const KaraokeVideoSong& song, const std::string& cdgPath,
                                      const std::function<bool(double)>& keepGoing) {
  const std::string mp3Path = Mp3Beside(cdgPath);
  const Result<TempoMap> tempo = ReadTempoMap(song.MidiBytes);
  if (!tempo) {
    return R::Failure(ErrorKind::Input, "cannot render " + cdgPath + ": " + tempo.Message());
  }
  SynthEngine engine(SoundfontFromEnvironment());
  // Must come before RenderSongFrames, which takes its sound from this engine.
  const Result<int64_t> playing = PlayWholeSong(engine, song.MidiBytes, cdgPath);
  if (!playing) {
    return R::Failure(playing.Error());
  }
  const int64_t soundFrames = playing.Value();
  const double seconds = double(soundFrames) / SynthEngine::kSampleRate;
  const auto stopped = [&](const std::string& path) {
    return R::Failure(ErrorKind::General, "the render of " + path + " was stopped");
  };

  // The graphics, a small part of the work: the synthesizer and the encoder take the rest.
  constexpr double kGraphicsShare = 0.1;
  // Lines are broken where they would not fit in a type a little larger than the smallest.
  const QFontMetricsF breakMetrics(DiscFont(false, kBreakPixels));
  exports::CdgDisc disc;
  disc.Palette = exports::CdgPalette(song.Colours);
  disc.Seconds = seconds;
  for (const exports::CdgTextPage& page : exports::PlanCdgPages(
           VideoLinesOf(song), tempo.Value(), song.Title, [&](const std::string& text) {
             return breakMetrics.horizontalAdvance(QString::fromStdString(text).trimmed()) + 2 <=
                    kInsideWidth - 2 * kMargin;
           })) {
    disc.Pages.push_back(DrawPage(page));
  }
  // WriteCdg hands back just bytes, so the answer is kept here to tell a stopped render from a
  // finished one. An empty keepGoing means carry on.
  bool going = true;
  const std::vector<uint8_t> cdg = exports::WriteCdg(disc, [&](double share) {
    going = !keepGoing || keepGoing(share * kGraphicsShare);
    return going;
  });
  if (!going) {
    return stopped(cdgPath);
  }

  std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
  if (!lame) {
    return R::Failure(ErrorKind::General, "cannot encode " + mp3Path + ": LAME cannot start");
  }
  lame_set_in_samplerate(lame.get(), int(SynthEngine::kSampleRate));
  lame_set_out_samplerate(lame.get(), int(SynthEngine::kSampleRate));
  lame_set_num_channels(lame.get(), 2);
  lame_set_mode(lame.get(), JOINT_STEREO);
  lame_set_VBR(lame.get(), vbr_off);
  lame_set_brate(lame.get(), 192);
  lame_set_quality(lame.get(), 5);
  // The first frame holds the LAME tag (length, encoder delay and padding), filled in at the
  // end, so that players find the exact length.
  lame_set_bWriteVbrTag(lame.get(), 1);
  // Settles the settings above, so it follows them and precedes any encoding.
  if (lame_init_params(lame.get()) < 0) {
    return R::Failure(ErrorKind::General,
                      "cannot encode " + mp3Path + ": LAME refuses 192 kbit/s at 44.1 kHz stereo");
  }
  constexpr int kBlock = 4096;
  std::vector<float> left(kBlock);
  std::vector<float> right(kBlock);
  // Room for LAME's worst case on one block: 4096 * 5 / 4 + 7200 = 12320 bytes.
  std::vector<unsigned char> encoded(kBlock * 5 / 4 + 7200);
  std::vector<uint8_t> mp3;
  // At 192 kbit/s a second takes 24000 bytes; the estimate just spares regrowth.
  mp3.reserve(std::size_t(seconds * 192000 / 8) + 65536);
  // The last block may be short: 10000 frames go as 4096, 4096 and 1808. With no frames the loop
  // is skipped, and so is the division by soundFrames.
  for (int64_t done = 0; done < soundFrames;) {
    const int n = int(std::min<int64_t>(kBlock, soundFrames - done));
    RenderSongFrames(engine, left.data(), right.data(), n);
    const int bytes = lame_encode_buffer_ieee_float(lame.get(), left.data(), right.data(), n,
                                                    encoded.data(), int(encoded.size()));
    // Zero is no error: LAME may hold samples back until a frame is full.
    if (bytes < 0) {
      return R::Failure(ErrorKind::General, "cannot encode " + mp3Path + ": LAME failed (" +
                                                std::to_string(bytes) + ")");
    }
    mp3.insert(mp3.end(), encoded.begin(), encoded.begin() + bytes);
    done += n;
    // Sound fills the share from 0.1 to 1, so halfway through it reports 0.55.
    if (keepGoing &&
        !keepGoing(kGraphicsShare + (1 - kGraphicsShare) * double(done) / double(soundFrames))) {
      return stopped(cdgPath);
    }
  }
  // Brings out the samples LAME still holds; without it the song's end would be missing.
  const int flushed = lame_encode_flush(lame.get(), encoded.data(), int(encoded.size()));
  if (flushed < 0) {
    return R::Failure(ErrorKind::General, "cannot encode " + mp3Path + ": LAME failed (" +
                                              std::to_string(flushed) + ")");
  }
  mp3.insert(mp3.end(), encoded.begin(), encoded.begin() + flushed);
  const std::size_t tag = lame_get_lametag_frame(lame.get(), encoded.data(), encoded.size());
  // The tag overwrites the placeholder frame at the start, so the length stays the same. Zero
  // means there is no tag to write.
  if (tag > 0 && tag <= mp3.size()) {
    std::copy_n(encoded.begin(), tag, mp3.begin());
  }

  auto cdgFile = AtomicFile::Create(cdgPath);
  if (!cdgFile) {
    return R::Failure(cdgFile.Error());
  }
  // Created before either commit, so a failure here leaves the .cdg uncommitted.
  auto mp3File = AtomicFile::Create(mp3Path);
  if (!mp3File) {
    return R::Failure(mp3File.Error());
  }
  // A failed append is reported by the commit, with the file's name and the reason.
  cdgFile->Append(cdg);
  mp3File->Append(mp3);
  if (Result<Done> committed = cdgFile->Commit(); !committed) {
    return R::Failure(committed.Error());
  }
  if (Result<Done> committed = mp3File->Commit(); !committed) {
    return R::Failure(committed.Error());
  }
  // A soundfont problem is a remark on a successful render, not a failure.
  if (!engine.SoundfontError().empty()) {
    return engine.SoundfontError() + "; the .mp3 was rendered without sound";
  }
  return std::string();
}

}  // namespace cantorelle
