// The karaoke video as players read it: ffprobe's view of the streams and the container (H.264
// in yuv420p, AAC at 44.1 kHz, the size and the rate chosen, the length of the song), and the
// pictures decoded by ffmpeg around the syllables' start times (the wipe begins after a
// syllable's time, never before); a background image; a render stopped midway or failing on a
// full disk leaving no file.
#include "platform/karaoke_video.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kar/karaoke_lines.h"
#include "model/singers.h"
#include "model/tempo_map.h"
#include "platform/file_store.h"
#include "platform/karaoke_picture.h"
#include "tests/platform/smf_fixture.h"
#include "tests/support/command_output.h"
#include "tests/support/full_disk.h"

namespace cantorelle {
namespace {

using testing::Bytes;
using testing::CommandOutput;
using testing::SmfBytes;
using testing::TrackBytes;

// 96 ticks a quarter: 120 a minute for steps 0-7 (0.125 s a step), 60 for steps 8-15 (0.25 s):
// 3 s of song, a note on every other step.
Bytes Song() {
  auto conductor = TrackBytes().Tempo(0, 500000).Tempo(8 * 24, 1000000).End(16 * 24);
  TrackBytes notes;
  for (uint32_t s = 0; s < 16; s += 2)
    notes.Note(s * 24, 24, 64);
  return SmfBytes(96, {conductor, notes.End(16 * 24)});
}
constexpr double kSongSeconds = 3.0;

// One line of four syllables: at 0.125 s, 0.375 s, 0.75 s and 1.5 s (a frame's own time at 30
// and 60 frames a second, where the syllable begins but none of it is sung yet).
// Each fills until the next one's time; the last over a quarter note (until 2.5 s).
struct Syllable {
  int Step;
  const char* Text;
  double Seconds;
  double Until;
};
const std::vector<Syllable> kSyllables = {
    {1, "\\Ka", 0.125, 0.375}, {3, "ra", 0.375, 0.75}, {6, "o ", 0.75, 1.5}, {10, "ke", 1.5, 2.5}};

std::vector<std::string> LyricTexts() {
  std::vector<std::string> texts(17);
  for (const Syllable& s : kSyllables)
    texts[static_cast<std::size_t>(s.Step)] = s.Text;
  return texts;
}

// ffprobe's "key=value" lines of the streams and the container, keyed "stream0.codec_name".
std::map<std::string, std::string> Probe(const std::string& path) {
  const std::string text = CommandOutput(
      "ffprobe -v error -show_entries "
      "stream=codec_name,pix_fmt,width,height,r_frame_rate,sample_rate,channels,duration:"
      "format=duration -of flat=s=. '" +
      path + "'");
  std::map<std::string, std::string> values;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    if (equals == std::string::npos)
      continue;
    std::string key = line.substr(0, equals);
    std::string value = line.substr(equals + 1);
    if (value.size() >= 2 && value.front() == '"')
      value = value.substr(1, value.size() - 2);
    for (const std::string prefix : {"streams.stream.", "format."}) {
      if (key.rfind(prefix, 0) == 0)
        key = (prefix == "format." ? "format." : "stream") + key.substr(prefix.size());
    }
    values[key] = value;
  }
  return values;
}

// Frames by their index, decoded by ffmpeg to RGB.
std::vector<QImage> DecodeFrames(const std::string& path, const std::vector<int>& indexes,
                                 int width, int height) {
  std::string select;
  for (const int k : indexes)
    select += (select.empty() ? "" : "+") + std::string("eq(n\\,") + std::to_string(k) + ")";
  const std::string raw = CommandOutput("ffmpeg -v error -i '" + path + "' -vf \"select='" +
                                        select + "'\" -vsync 0 -f rawvideo -pix_fmt rgb24 -");
  const std::size_t frameBytes = std::size_t(width) * std::size_t(height) * 3;
  std::vector<QImage> frames;
  for (std::size_t at = 0; at + frameBytes <= raw.size(); at += frameBytes) {
    QImage frame(reinterpret_cast<const uchar*>(raw.data() + at), width, height, width * 3,
                 QImage::Format_RGB888);
    frames.push_back(frame.copy());
  }
  return frames;
}

bool Near(QRgb pixel, QRgb colour, int tolerance = 48) {
  return std::abs(qRed(pixel) - qRed(colour)) <= tolerance &&
         std::abs(qGreen(pixel) - qGreen(colour)) <= tolerance &&
         std::abs(qBlue(pixel) - qBlue(colour)) <= tolerance;
}

int Count(const QImage& image, const QRect& area, QRgb colour) {
  int n = 0;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x)
      n += Near(image.pixel(x, y), colour) ? 1 : 0;
  }
  return n;
}

class KaraokeVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("karaoke_video_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  Result<std::string> Render(const std::string& path, VideoFormat format,
                             const std::string& background = {},
                             const std::function<bool(const VideoProgress&)>& keepGoing = {}) {
    song_ = Song();
    const KaraokeVideoSong song{song_, LyricTexts(), "Test Song"};
    return RenderKaraokeVideo(
        song, KaraokeVideoOptions{format, background}, path,
        keepGoing ? keepGoing : [](const VideoProgress&) { return true; });
  }

  std::filesystem::path dir_;
  Bytes song_;
};

// Where syllable s stands in the picture shown at a time (the title before the first syllable
// moves the line).
QRect PlaceOf(std::size_t s, double seconds, QSize size) {
  const KaraokeLines lines = MakeKaraokeLines(LyricTexts());
  const Result<TempoMap> tempo = ReadTempoMap(Song());
  KaraokePicture picture;
  picture.SetSong(lines, "Test Song");
  picture.Show(PlayingStateAt(lines, tempo.Value(), "Test Song", seconds), size);
  const std::vector<QRectF> rects = picture.SyllableRects(0, s);
  return rects.empty() ? QRect() : rects.front().toAlignedRect();
}

TEST_F(KaraokeVideoTest, PlayersReadTheStreamsAndTheWipeStartsAfterEachSyllablesTime) {
  struct Case {
    VideoFormat Format;
    const char* Rate;
  };
  for (const Case& c : {Case{{1280, 720, 30}, "30/1"}, Case{{1280, 720, 60}, "60/1"}}) {
    SCOPED_TRACE(c.Rate);
    const std::string path = PathOf("song.mp4");
    const Result<std::string> rendered = Render(path, c.Format);
    ASSERT_TRUE(rendered.Ok()) << rendered.Message();
    auto probe = Probe(path);
    EXPECT_EQ(probe["stream0.codec_name"], "h264");
    EXPECT_EQ(probe["stream0.pix_fmt"], "yuv420p");
    EXPECT_EQ(probe["stream0.width"], "1280");
    EXPECT_EQ(probe["stream0.height"], "720");
    EXPECT_EQ(probe["stream0.r_frame_rate"], c.Rate);
    EXPECT_EQ(probe["stream1.codec_name"], "aac");
    EXPECT_EQ(probe["stream1.sample_rate"], "44100");
    EXPECT_EQ(probe["stream1.channels"], "2");
    const double frame = 1.0 / c.Format.Fps;
    EXPECT_NEAR(std::stod(probe["format.duration"]), kSongSeconds, frame);
    EXPECT_NEAR(std::stod(probe["stream0.duration"]), std::stod(probe["stream1.duration"]), frame);

    // For every syllable, the last frame before its time and the first once a fifth of it is
    // sung (the wipe of a frame closer to the time can be too thin to reach the letter's ink;
    // that the first frame at the time shows the syllable begun is the preview state's test).
    std::vector<int> indexes;
    for (const Syllable& s : kSyllables) {
      const int before = int(std::ceil(s.Seconds * c.Format.Fps - 1e-9)) - 1;
      const double fifth = s.Seconds + (s.Until - s.Seconds) / 5;
      const int after = int(std::ceil(fifth * c.Format.Fps - 1e-9));
      indexes.push_back(before);
      indexes.push_back(after);
    }
    const std::vector<QImage> frames = DecodeFrames(path, indexes, 1280, 720);
    ASSERT_EQ(frames.size(), indexes.size());
    const QSize size(1280, 720);
    for (std::size_t s = 0; s < kSyllables.size(); ++s) {
      SCOPED_TRACE(kSyllables[s].Text);
      const double before = indexes[2 * s] * frame;
      const double after = indexes[2 * s + 1] * frame;
      const QRect placeBefore = PlaceOf(s, before, size);
      const QRect placeAfter = PlaceOf(s, after, size);
      ASSERT_FALSE(placeBefore.isEmpty());
      EXPECT_EQ(Count(frames[2 * s], placeBefore, KaraokePicture::kSung), 0);
      EXPECT_GT(Count(frames[2 * s + 1], placeAfter, KaraokePicture::kSung), 0);
      EXPECT_GT(Count(frames[2 * s + 1], placeAfter, KaraokePicture::kUnsung), 0);
    }
    // Before the first syllable nothing is sung and the title shows.
    EXPECT_EQ(Count(frames[0], frames[0].rect(), KaraokePicture::kSung), 0);
    EXPECT_GT(Count(frames[0], frames[0].rect(), KaraokePicture::kTitle), 100);
  }
}

TEST_F(KaraokeVideoTest, ABackgroundImageCoversThePicture) {
  // A wide image: scaled to cover a 16:9 picture, its left and right ends are cut off.
  QImage image(400, 100, QImage::Format_RGB32);
  image.fill(QColor(0, 160, 0));
  {
    QPainter painter(&image);
    painter.fillRect(0, 0, 40, 100, QColor(200, 0, 0));
  }
  const std::string background = PathOf("back.png");
  ASSERT_TRUE(image.save(QString::fromStdString(background)));
  const std::string path = PathOf("song.mp4");
  const Result<std::string> rendered = Render(path, VideoFormat{1920, 1080, 30}, background);
  ASSERT_TRUE(rendered.Ok()) << rendered.Message();
  auto probe = Probe(path);
  EXPECT_EQ(probe["stream0.width"], "1920");
  EXPECT_EQ(probe["stream0.height"], "1080");
  const std::vector<QImage> frames = DecodeFrames(path, {60}, 1920, 1080);
  ASSERT_EQ(frames.size(), 1u);
  const QRect corners[] = {{0, 0, 40, 40}, {1880, 1040, 40, 40}};
  for (const QRect& corner : corners) {
    EXPECT_EQ(Count(frames[0], corner, qRgb(0, 160, 0)), corner.width() * corner.height());
  }
  EXPECT_EQ(Count(frames[0], frames[0].rect(), qRgb(200, 0, 0)), 0);

  const Result<std::string> unreadable = Render(PathOf("other.mp4"), VideoFormat{}, path);
  ASSERT_FALSE(unreadable.Ok());
  EXPECT_NE(unreadable.Message().find("cannot read the background image " + path),
            std::string::npos)
      << unreadable.Message();
  EXPECT_EQ(Entries(), (std::vector<std::string>{"back.png", "song.mp4"}));
}

// A duet: Ann's line "Karaoke" and Bob's "Hey you" (steps 2, 4), sung at the same time, each
// unsung in the singer's colour on a row of its own, Ann's above; sung, in the sung colour.
TEST_F(KaraokeVideoTest, ADuetShowsEachSingersLineInTheirColour) {
  song_ = Song();
  KaraokeVideoSong song{song_, LyricTexts(), ""};
  song.MoreLanes.assign(1, std::vector<std::string>(17));
  song.MoreLanes[0][2] = "Hey ";
  song.MoreLanes[0][4] = "you";
  song.Colours = {kSingerPalette[0], kSingerPalette[1]};
  const std::string path = PathOf("duet.mp4");
  const Result<std::string> rendered =
      RenderKaraokeVideo(song, KaraokeVideoOptions{VideoFormat{1280, 720, 30}, ""}, path,
                         [](const VideoProgress&) { return true; });
  ASSERT_TRUE(rendered.Ok()) << rendered.Message();
  // Frame 0, before any syllable; frame 33 (1.1 s), Bob's line sung and Ann's "ke" still not.
  const std::vector<QImage> frames = DecodeFrames(path, {0, 33}, 1280, 720);
  ASSERT_EQ(frames.size(), 2u);
  const auto rowsOf = [](const QImage& image, QRgb colour) {
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); x += 2) {
        if (Near(image.pixel(x, y), colour, 40)) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    }
    return std::make_pair(top, bottom);
  };
  const QRgb ann = 0xFF000000u | kSingerPalette[0];
  const QRgb bob = 0xFF000000u | kSingerPalette[1];
  EXPECT_GT(Count(frames[0], frames[0].rect(), ann), 500);
  EXPECT_GT(Count(frames[0], frames[0].rect(), bob), 500);
  EXPECT_EQ(Count(frames[0], frames[0].rect(), KaraokePicture::kSung), 0);
  const auto [annTop, annBottom] = rowsOf(frames[0], ann);
  const auto [bobTop, bobBottom] = rowsOf(frames[0], bob);
  EXPECT_LT(annBottom, bobTop) << "Ann's row above Bob's";
  // Later: Bob's line sung in the sung colour, on his row; Ann's "ke" still in her colour.
  EXPECT_EQ(Count(frames[1], QRect(0, bobTop, 1280, bobBottom - bobTop + 1), bob), 0);
  EXPECT_GT(Count(frames[1], QRect(0, bobTop, 1280, bobBottom - bobTop + 1), KaraokePicture::kSung),
            500);
  EXPECT_GT(Count(frames[1], QRect(0, annTop, 1280, annBottom - annTop + 1), ann), 200);
}

TEST_F(KaraokeVideoTest, AStoppedRenderLeavesTheOldFileAndNothingElse) {
  const std::string path = PathOf("song.mp4");
  {
    std::FILE* old = std::fopen(path.c_str(), "wb");
    ASSERT_NE(old, nullptr);
    std::fputs("old", old);
    std::fclose(old);
  }
  int64_t seen = 0;
  const Result<std::string> rendered =
      Render(path, VideoFormat{}, {}, [&](const VideoProgress& progress) {
        seen = progress.Frames;
        EXPECT_EQ(progress.Total, 90);
        return progress.Frames < 10;
      });
  ASSERT_FALSE(rendered.Ok());
  EXPECT_EQ(rendered.Message(), "the render of " + path + " was stopped");
  EXPECT_EQ(seen, 10);
  EXPECT_EQ(Entries(), std::vector<std::string>{"song.mp4"});
  EXPECT_EQ(std::filesystem::file_size(path), 3u);
}

TEST_F(KaraokeVideoTest, AFullDiskFailsNamingTheFileAndLeavesNothing) {
  testing::FullDisk disk;
  if (const std::string reason = disk.Mount(); !reason.empty())
    GTEST_SKIP() << reason;
  ASSERT_TRUE(disk.Fill());
  const std::string path = disk.File("song.mp4");
  const Result<std::string> rendered = Render(path, VideoFormat{});
  ASSERT_FALSE(rendered.Ok());
  EXPECT_EQ(rendered.Message().rfind("cannot write " + path + ": ", 0), 0u) << rendered.Message();
  EXPECT_NE(rendered.Message().find("No space left on device"), std::string::npos)
      << rendered.Message();
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(disk.Folder()))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{".filler"});
}

}  // namespace
}  // namespace cantorelle
