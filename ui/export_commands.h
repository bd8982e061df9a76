#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/result.h"
#include "platform/karaoke_video.h"
#include "ui/render_progress.h"

class QAction;
class QWidget;

namespace cantorelle {

class CommandPlaces;
class SongDocument;

// Renders a song's bytes (a Standard MIDI File) into a WAV file at wavPath, written atomically,
// asking keepGoing between blocks (false stops it and leaves wavPath as it was). Runs on a worker
// thread. The value is a remark for the user, empty when there is none; a failure's message
// names the file and the reason. The program gives the synthesizer's renderer; the window itself
// does not link the synthesizer.
using WavRenderer =
    std::function<Result<std::string>(std::span<const uint8_t> song, const std::string& wavPath,
                                      const std::function<bool()>& keepGoing)>;

// Renders the karaoke video of a song into path, atomically, asking keepGoing after every frame
// (RenderKaraokeVideo's contract). Runs on a worker thread; the program gives it, as it gives
// the WAV renderer.
using VideoRenderer = std::function<Result<std::string>(
    const KaraokeVideoSong& song, const KaraokeVideoOptions& options, const std::string& path,
    const std::function<bool(const VideoProgress&)>& keepGoing)>;

// Renders the MP3+G pair of a song into path (the .cdg) and the .mp3 beside it, atomically,
// asking keepGoing with the share done (RenderKaraokeDisc's contract). Runs on a worker thread;
// the program gives it.
using DiscRenderer =
    std::function<Result<std::string>(const KaraokeVideoSong& song, const std::string& path,
                                      const std::function<bool(double)>& keepGoing)>;

// File > Export: the song's lyrics, timed by its tempo map, as an LRC file, an UltraStar song
// text (with the song rendered beside it as a WAV file), ASS subtitles, a karaoke video or an MP3+G
// pair (CD+G graphics and an MP3). Each asks for the target in a file dialog and writes the current
// song, unsaved edits included, atomically.
//
// What the commands use of the window is their host: the open song and the two ways to tell the
// user something.
class ExportHost {
 public:
  virtual ~ExportHost() = default;
  virtual const SongDocument& Document() const = 0;
  // A warning in a message box.
  virtual void ShowWarning(std::string_view message) = 0;
  // A line in the status bar: what a command wrote.
  virtual void ShowStatus(const QString& text) = 0;
};

class ExportCommands : public QObject {
  Q_OBJECT

 public:
  enum class Format { Lrc, UltraStar, Ass, Video, Disc };

  // The commands stand in File > Export; they are children of places' window.
  ExportCommands(ExportHost& host, CommandPlaces& places);

  // The export commands of a window (its child named "ExportCommands").
  static ExportCommands* Of(QObject& window);
  // Without a renderer the UltraStar export says that this build cannot render audio.
  void SetWavRenderer(WavRenderer renderer) { renderer_ = std::move(renderer); }
  void SetVideoRenderer(VideoRenderer renderer) { videoRenderer_ = std::move(renderer); }
  void SetDiscRenderer(DiscRenderer renderer) { discRenderer_ = std::move(renderer); }

  // The whole command: the checks, the dialog, the render and the write.
  void Export(Format format);

 private:
  QAction* AddCommand(const char* name, const QString& caption, Format format);
  // The target chosen in the dialog; empty when cancelled.
  QString AskTarget(Format format);
  // An UltraStar song is two files, the text and the WAV beside it, and an MP3+G pair the .cdg
  // and the .mp3: replacing either is asked first, in one question naming both. True when
  // nothing is there or the user agreed.
  bool ConfirmReplacing(Format format, const QString& first, const QString& second);
  // Renders the song into wav on a worker thread with a progress dialog: the renderer's remark
  // (empty when none), or nullopt after a message or when the user cancelled.
  std::optional<std::string> RenderWav(const QString& wav, const QString& text);
  bool WriteText(const QString& path, const std::string& content);
  // Renders the open song into path on a worker thread behind a progress dialog: the renderer's
  // remark (empty when none), or nullopt after a message or when the user cancelled.
  using SongRender = std::function<Result<std::string>(
      const KaraokeVideoSong& song, const std::string& native, const RenderReport& report)>;
  std::optional<std::string> RenderSong(const QString& path, const QString& title,
                                        RenderCount count, const SongRender& render);
  // Renders the video into path with a progress dialog; the message of a failure.
  void RenderVideo(const QString& path, const KaraokeVideoOptions& options);
  // Renders the MP3+G pair with a progress dialog; the message of a failure.
  void RenderDisc(const QString& path, const QString& mp3);
  void Fail(const QString& path, const std::string& reason);

  ExportHost& host_;
  CommandPlaces& places_;
  QWidget& window_;  // the parent of the dialogs
  WavRenderer renderer_;
  VideoRenderer videoRenderer_;
  DiscRenderer discRenderer_;
  KaraokeVideoOptions videoOptions_;  // the last chosen, offered again
};

}  // namespace cantorelle
