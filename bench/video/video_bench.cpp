// The karaoke video export on the offscreen platform, sound included (the synthesizer renders
// a song of a melody, a bass and chords on three channels):
// - a 10-minute song at 1280 x 720, 30 frames a second: the render against real time (goal at
//   least 4 times faster) and the process's peak memory (goal under 500 MB);
// - a 3-minute song at 1920 x 1080, 60 frames a second (goal at least real time);
// - the MP3+G pair (CD+G graphics and the MP3) of a 3-minute song (goal at least 20 times
//   faster than real time).
//
//   bench_video [SCALE]   (the songs' lengths times SCALE, default 1)
#include <sys/resource.h>
#include <unistd.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/karaoke_disc.h"
#include "platform/karaoke_video.h"

namespace cantorelle {
namespace {

void Put(std::vector<uint8_t>& out, std::initializer_list<int> bytes) {
  for (int b : bytes)
    out.push_back(static_cast<uint8_t>(b));
}

void PutDelta(std::vector<uint8_t>& out, uint32_t delta) {
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = static_cast<uint8_t>(delta & 0x7F);
    delta >>= 7;
  } while (delta != 0);
  while (n-- > 0)
    out.push_back(static_cast<uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
}

std::vector<uint8_t> Chunk(const std::vector<uint8_t>& events) {
  std::vector<uint8_t> out{'M', 'T', 'r', 'k'};
  const auto size = static_cast<uint32_t>(events.size());
  Put(out, {int(size >> 24), int(size >> 16 & 0xFF), int(size >> 8 & 0xFF), int(size & 0xFF)});
  out.insert(out.end(), events.begin(), events.end());
  return out;
}

// A song of `steps` sixteenth notes at 120 quarter notes a minute (division 96): a melody note
// every other step, a bass note every bar and a chord of three notes every half bar.
std::vector<uint8_t> Song(int steps) {
  std::vector<uint8_t> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96};
  std::vector<uint8_t> conductor;
  Put(conductor, {0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x2F, 0});
  std::vector<uint8_t> music;
  Put(music, {0, 0xC1, 33, 0, 0xC2, 0});
  const int melody[] = {60, 62, 64, 65, 67, 65, 64, 62};
  for (int s = 0; s < steps; s += 2) {
    Put(music, {0, 0x90, melody[(s / 2) % 8], 100});
    if (s % 16 == 0)
      Put(music, {0, 0x91, 36 + (s / 16) % 5, 90});
    if (s % 8 == 0)
      Put(music, {0, 0x92, 60, 60, 0, 0x92, 64, 60, 0, 0x92, 67, 60});
    PutDelta(music, 40);
    Put(music, {0x80, melody[(s / 2) % 8], 0});
    if (s % 8 == 0)
      Put(music, {0, 0x82, 60, 0, 0, 0x82, 64, 0, 0, 0x82, 67, 0});
    if (s % 16 == 14)
      Put(music, {0, 0x81, 36 + (s / 16) % 5, 0});
    PutDelta(music, 8);
  }
  Put(music, {0, 0xFF, 0x2F, 0});
  const auto a = Chunk(conductor);
  const auto b = Chunk(music);
  file.insert(file.end(), a.begin(), a.end());
  file.insert(file.end(), b.begin(), b.end());
  return file;
}

// A syllable every other step, eight to a line, four lines to a paragraph.
std::vector<std::string> Lyrics(int steps) {
  const char* words[] = {"Sing ", "a", "long ", "with ", "the ", "mu", "sic ", "now "};
  std::vector<std::string> texts(static_cast<std::size_t>(steps) + 1);
  for (int s = 0; s < steps; s += 2) {
    const int i = s / 2;
    texts[static_cast<std::size_t>(s)] = std::string(i % 32 == 0  ? "\\"
                                                     : i % 8 == 0 ? "/"
                                                                  : "") +
                                         words[i % 8];
  }
  return texts;
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

// Renders a song of `seconds` and prints the speed against real time; false when below goal.
bool Run(const char* name, double seconds, VideoFormat format, double goal) {
  const int steps = int(seconds * 8);  // 0.125 s a step
  const std::vector<uint8_t> bytes = Song(steps);
  const KaraokeVideoSong song{bytes, Lyrics(steps), "Bench Song"};
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("bench_video_" + std::to_string(::getpid()) + ".mp4"))
                               .string();
  const auto start = std::chrono::steady_clock::now();
  const Result<std::string> rendered = RenderKaraokeVideo(
      song, KaraokeVideoOptions{format, {}}, path, [](const VideoProgress&) { return true; });
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::filesystem::remove(path);
  if (!rendered) {
    std::printf("%s: %s\n", name, rendered.Message().c_str());
    return false;
  }
  const double speed = seconds / took;
  std::printf("%-34s %6.1f s of song in %6.2f s: %5.1fx real time (goal %.0fx)\n", name, seconds,
              took, speed, goal);
  std::fflush(stdout);
  return speed >= goal;
}

// Renders the MP3+G pair of a song of `seconds` and prints the speed; false when below goal.
bool RunDisc(const char* name, double seconds, double goal) {
  const int steps = int(seconds * 8);
  const std::vector<uint8_t> bytes = Song(steps);
  const KaraokeVideoSong song{bytes, Lyrics(steps), "Bench Song"};
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("bench_disc_" + std::to_string(::getpid()) + ".cdg"))
                               .string();
  const auto start = std::chrono::steady_clock::now();
  const Result<std::string> rendered = RenderKaraokeDisc(song, path, [](double) { return true; });
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::filesystem::remove(path);
  std::filesystem::remove(Mp3Beside(path));
  if (!rendered) {
    std::printf("%s: %s\n", name, rendered.Message().c_str());
    return false;
  }
  const double speed = seconds / took;
  std::printf("%-34s %6.1f s of song in %6.2f s: %5.1fx real time (goal %.0fx)\n", name, seconds,
              took, speed, goal);
  std::fflush(stdout);
  return speed >= goal;
}

}  // namespace
}  // namespace cantorelle

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
  const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
  // The pair first, quick, before the long video renders.
  bool ok = cantorelle::RunDisc("CD+G and MP3, 3-minute song", 180 * scale, 20.0);
  ok = cantorelle::Run("1280x720 30 fps, 10-minute song", 600 * scale,
                       cantorelle::VideoFormat{1280, 720, 30}, 4.0) &&
       ok;
  const double peak = cantorelle::PeakMegabytes();
  std::printf("%-34s %6.0f MB (goal under 500 MB)\n", "peak memory", peak);
  ok = peak < 500 && ok;
  ok = cantorelle::Run("1920x1080 60 fps, 3-minute song", 180 * scale,
                       cantorelle::VideoFormat{1920, 1080, 60}, 1.0) &&
       ok;
  return ok ? 0 : 1;
}
