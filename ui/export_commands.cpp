// File > Export: LRC lyrics, an UltraStar song, ASS subtitles, the karaoke video and the MP3+G
// pair of the open song.
//
// Every export starts from the document's current song, so unsaved lyrics and information lines
// are exported as they stand, and from the tempo map of the song's bytes. The UltraStar song
// names its audio in #MP3: the song is rendered into the WAV file beside the text (the text's
// name with ".wav") first, on a worker thread, and the text is written only once that file is
// complete, so a song text never names audio that is missing. Both files are written
// atomically, as saves are: a failure leaves the old file as it was and says why. The karaoke
// video and the MP3+G pair are rendered on a worker thread with a progress dialog whose Cancel
// leaves no file.
#include "ui/export_commands.h"

#include "model/singers.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "edit/song_document.h"
#include "exports/ass_export.h"
#include "exports/lrc_export.h"
#include "exports/timed_lines.h"
#include "exports/ultrastar_export.h"
#include "model/tempo_map.h"
#include "platform/file_store.h"
#include "ui/busy_pointer.h"
#include "ui/command_places.h"
#include "ui/feature_commands.h"
#include "ui/file_names.h"
#include "ui/load_progress.h"
#include "ui/render_progress.h"
#include "ui/video_options_dialog.h"

namespace cantorelle {
namespace {

struct FormatInfo {
  const char* extension;  // without the dot
  const char* filter;
  const char* title;
};

FormatInfo InfoOf(ExportCommands::Format format) {
  switch (format) {
    case ExportCommands::Format::Lrc:
      return {"lrc", "LRC Lyrics (*.lrc)", "Export LRC Lyrics"};
    case ExportCommands::Format::UltraStar:
      return {"txt", "UltraStar Song (*.txt)", "Export UltraStar Song"};
    case ExportCommands::Format::Video:
      return {"mp4", "MP4 Video (*.mp4)", "Export Karaoke Video"};
    case ExportCommands::Format::Disc:
      return {"cdg", "CD+G Graphics (*.cdg)", "Export CD+G"};
    case ExportCommands::Format::Ass:
      break;
  }
  return {"ass", "ASS Subtitles (*.ass)", "Export ASS Subtitles"};
}

// The WAV file beside an UltraStar text: the text's path with ".wav" for its suffix.
QString WavBeside(const QString& text) {
  const QFileInfo info(text);
  return info.dir().filePath(info.completeBaseName() + QStringLiteral(".wav"));
}

// The MP3 beside the CD+G graphics.
QString Mp3Beside(const QString& cdg) {
  const QFileInfo info(cdg);
  return info.dir().filePath(info.completeBaseName() + QStringLiteral(".mp3"));
}

}  // namespace

ExportCommands::ExportCommands(ExportHost& host, CommandPlaces& places)
    : QObject(&places.Window()), host_(host), places_(places), window_(places.Window()) {
  setObjectName(QStringLiteral("ExportCommands"));
  QMenu* file = &places_.FileMenu();
  auto* menu = new QMenu(QStringLiteral("&Export"), file);
  menu->setObjectName(QStringLiteral("Export"));
  // After Save, before the separator above Exit.
  file->insertMenu(EntryAfter(*file, QStringLiteral("Save")), menu);
  QAction* lrc = AddCommand("ExportLrc", QStringLiteral("&LRC Lyrics (.lrc)..."), Format::Lrc);
  lrc->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
  AddCommand("ExportUltraStar", QStringLiteral("&UltraStar Song (.txt)..."), Format::UltraStar);
  AddCommand("ExportAss", QStringLiteral("&ASS Subtitles (.ass)..."), Format::Ass);
  AddCommand("ExportVideo", tr("Karaoke &Video (.mp4)..."), Format::Video);
  AddCommand("ExportCdg", tr("&CD+G (.cdg + .mp3)..."), Format::Disc);
}

ExportCommands* ExportCommands::Of(QObject& window) {
  return window.findChild<ExportCommands*>(QStringLiteral("ExportCommands"),
                                           Qt::FindDirectChildrenOnly);
}

QAction* ExportCommands::AddCommand(const char* name, const QString& caption, Format format) {
  QMenu* menu = places_.FileMenu().findChild<QMenu*>(QStringLiteral("Export"));
  QAction* action = menu->addAction(caption);
  action->setObjectName(QString::fromLatin1(name));
  connect(action, &QAction::triggered, this, [this, format] { Export(format); });
  places_.AddWindowCommand(action);
  return action;
}

void ExportCommands::Export(Format format) {
  const SongDocument& document = host_.Document();
  if (!document.HasSong()) {
    host_.ShowWarning("There is no song to export. Load a MIDI or karaoke file first.");
    return;
  }
  const Song& song = document.CurrentSong();
  const Result<TempoMap> tempo = ReadTempoMap(song.SourceBytes);
  if (!tempo) {
    host_.ShowWarning("The song's tempo map cannot be read: " + tempo.Message());
    return;
  }
  // No lyrics: said before any dialog opens, and nothing is written.
  if (const auto lines = exports::TimedLinesOf(song, tempo.Value()); !lines) {
    host_.ShowWarning(lines.Message());
    return;
  }
  if (format == Format::Video && !AskVideoOptions(&window_, videoOptions_))
    return;
  const QString path = AskTarget(format);
  if (path.isEmpty())
    return;
  // The song's own file is never replaced by an export (nor by the WAV beside a song text).
  const auto isTheSong = [&song](const QString& file) {
    const std::string native = NativePath(file);
    return (!song.SourcePath.empty() && IsSameFile(native, song.SourcePath)) ||
           (!song.SavePath.empty() && IsSameFile(native, song.SavePath));
  };
  if (isTheSong(path)) {
    Fail(path, "It is the song itself; give the exported file another name.");
    return;
  }
  if (format == Format::Video) {
    RenderVideo(path, videoOptions_);
    return;
  }
  if (format == Format::Disc) {
    const QString mp3 = Mp3Beside(path);
    if (QDir::cleanPath(mp3) == QDir::cleanPath(path)) {
      Fail(path, tr("It is the name of the song's MP3 file beside the CD+G graphics; give the "
                    "graphics another name, such as song.cdg.")
                     .toStdString());
      return;
    }
    if (isTheSong(mp3)) {
      Fail(path, tr("%1, the MP3 file beside the CD+G graphics, is the song itself; give the "
                    "graphics another name.")
                     .arg(DisplayPath(mp3))
                     .toStdString());
      return;
    }
    if (ConfirmReplacing(format, path, mp3))
      RenderDisc(path, mp3);
    return;
  }
  Result<std::string> text = Result<std::string>::Failure();
  QString wav;
  // Each singer of a duet on their own melody track: the note ends and UltraStar's pitches.
  const exports::SingerMelodies melodies(document.MelodyTracks());
  switch (format) {
    case Format::Lrc:
      text = exports::ExportLrc(song, tempo.Value(), melodies);
      break;
    case Format::Ass:
      text = exports::ExportAss(song, tempo.Value(), melodies);
      break;
    case Format::Video:
    case Format::Disc:
      return;
    case Format::UltraStar:
      wav = WavBeside(path);
      if (QDir::cleanPath(wav) == QDir::cleanPath(path)) {
        Fail(path,
             "It is the name of the song's WAV file beside the UltraStar text; give the "
             "text another name, such as song.txt.");
        return;
      }
      if (isTheSong(wav)) {
        Fail(path, DisplayPath(wav).toStdString() +
                       ", the WAV file beside the UltraStar text, is the song itself; give the "
                       "text another name.");
        return;
      }
      if (!ConfirmReplacing(format, path, wav))
        return;
      text = exports::ExportUltraStar(song, tempo.Value(), melodies,
                                      NativePath(QFileInfo(wav).fileName()));
      break;
  }
  if (!text) {
    Fail(path, text.Message());
    return;
  }
  std::optional<std::string> remark = std::string();
  if (!wav.isEmpty() && !(remark = RenderWav(wav, path)))
    return;
  if (!WriteText(path, text.Value()))
    return;
  host_.ShowStatus(wav.isEmpty()
                       ? tr("Exported %1").arg(DisplayPath(path))
                       : tr("Exported %1 and %2").arg(DisplayPath(path), DisplayPath(wav)));
  if (!remark->empty())
    host_.ShowWarning(DisplayPath(wav).toStdString() + ": " + *remark);
}

QString ExportCommands::AskTarget(Format format) {
  const FormatInfo info = InfoOf(format);
  const Song& song = host_.Document().CurrentSong();
  const QFileInfo songFile(PathFromNative(song.SavePath.empty() ? song.SourcePath : song.SavePath));
  QFileDialog dialog(&window_, QString::fromLatin1(info.title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QString::fromLatin1(info.filter));
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
  // A name typed without an extension gets the format's; replacing a file is asked first: by the
  // dialog, or for an UltraStar song, which is two files, by ConfirmReplacing.
  dialog.setDefaultSuffix(QString::fromLatin1(info.extension));
  if (format == Format::UltraStar || format == Format::Disc)
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.selectFile(songFile.dir().filePath(songFile.completeBaseName() + QLatin1Char('.') +
                                            QString::fromLatin1(info.extension)));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  return dialog.selectedFiles().constFirst();
}

bool ExportCommands::ConfirmReplacing(Format format, const QString& first, const QString& second) {
  QStringList existing;
  for (const QString& file : {first, second}) {
    if (PathExists(NativePath(file)))
      existing << DisplayPath(file);
  }
  if (existing.isEmpty())
    return true;
  const QString question =
      (existing.size() == 2 ? tr("%1 and %2 already exist.").arg(existing[0], existing[1])
                            : tr("%1 already exists.").arg(existing[0])) +
      QLatin1Char('\n') +
      (format == Format::Disc
           ? tr("The CD+G export writes two files: the graphics %1 and the song's audio %2.\n"
                "Do you want to replace %3?")
           : tr("The UltraStar song is written as two files: the song text %1 and its audio "
                "%2.\nDo you want to replace %3?"))
          .arg(DisplayPath(first), DisplayPath(second),
               existing.size() == 2 ? tr("them") : tr("it"));
  QMessageBox box(QMessageBox::Warning, QString::fromLatin1(InfoOf(format).title), question,
                  QMessageBox::Yes | QMessageBox::No, &window_);
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

std::optional<std::string> ExportCommands::RenderWav(const QString& wav, const QString& text) {
  const QString failedText = DisplayPath(wav) + QStringLiteral(" was not written, so ") +
                             DisplayPath(text) + QStringLiteral(" was not exported.\n");
  if (!renderer_) {
    host_.ShowWarning((failedText + QStringLiteral("This build of the editor cannot render audio."))
                          .toStdString());
    return std::nullopt;
  }
  // Whatever the worker touches it owns: a cancelled render runs on unseen until it notices.
  struct Job {
    std::vector<uint8_t> bytes;
    std::atomic<bool> stop{false};
    std::optional<Result<std::string>> outcome;
  };
  auto job = std::make_shared<Job>();
  job->bytes = host_.Document().CurrentSong().SourceBytes;
  const std::string native = NativePath(wav);
  bool finished = false;
  {
    BusyPointer busy;
    finished = RunWithProgress(
        &window_, QStringLiteral("Rendering ") + DisplayPath(wav) + QStringLiteral("..."),
        [job, native, renderer = renderer_] {
          job->outcome = renderer(job->bytes, native, [job] { return !job->stop.load(); });
        });
  }
  if (!finished) {
    job->stop = true;
    return std::nullopt;
  }
  const Result<std::string>& outcome = *job->outcome;
  if (!outcome) {
    const std::string reason = outcome.Message().empty()
                                   ? std::string("The song cannot be rendered.")
                                   : WriteFailureReason(outcome.Message(), native);
    host_.ShowWarning(failedText.toStdString() + reason);
    return std::nullopt;
  }
  return outcome.Value();
}

std::optional<std::string> ExportCommands::RenderSong(const QString& path, const QString& title,
                                                      RenderCount count, const SongRender& render) {
  // Whatever the worker touches it owns.
  struct Job {
    std::vector<uint8_t> bytes;
    KaraokeVideoSong song;
    std::optional<Result<std::string>> outcome;
  };
  auto job = std::make_shared<Job>();
  const Song& song = host_.Document().CurrentSong();
  job->bytes = song.SourceBytes;
  // Every singer's lane and colour: the render shows a duet as the preview does.
  job->song = VideoSongOf(song, job->bytes);
  const std::string native = NativePath(path);
  const bool finished = RunRenderWithProgress(
      &window_, title,
      [job, native, render](const RenderReport& report) {
        job->outcome = render(job->song, native, report);
      },
      count);
  if (!finished || !job->outcome)
    return std::nullopt;
  const Result<std::string>& outcome = *job->outcome;
  if (!outcome) {
    Fail(path, WriteFailureReason(outcome.Message(), native));
    return std::nullopt;
  }
  return outcome.Value();
}

void ExportCommands::RenderVideo(const QString& path, const KaraokeVideoOptions& options) {
  if (!videoRenderer_) {
    Fail(path, "This build of the editor cannot render video.");
    return;
  }
  const auto remark = RenderSong(
      path, tr("Rendering %1...").arg(DisplayPath(path)), RenderCount::Frames,
      [options, renderer = videoRenderer_](const KaraokeVideoSong& song, const std::string& native,
                                           const RenderReport& report) {
        return renderer(song, options, native,
                        [&report](const VideoProgress& p) { return report(p.Frames, p.Total); });
      });
  if (remark && !remark->empty())
    host_.ShowWarning(DisplayPath(path).toStdString() + ": " + *remark);
}

void ExportCommands::RenderDisc(const QString& path, const QString& mp3) {
  if (!discRenderer_) {
    Fail(path, tr("This build of the editor cannot render CD+G.").toStdString());
    return;
  }
  constexpr int64_t kPermille = 1000;
  const auto remark =
      RenderSong(path, tr("Rendering %1 and %2...").arg(DisplayPath(path), DisplayPath(mp3)),
                 RenderCount::Permille,
                 [renderer = discRenderer_](const KaraokeVideoSong& song, const std::string& native,
                                            const RenderReport& report) {
                   return renderer(song, native, [&report](double share) {
                     return report(int64_t(share * kPermille), kPermille);
                   });
                 });
  if (!remark)
    return;
  host_.ShowStatus(tr("Exported %1 and %2").arg(DisplayPath(path), DisplayPath(mp3)));
  if (!remark->empty())
    host_.ShowWarning(DisplayPath(path).toStdString() + ": " + *remark);
}

bool ExportCommands::WriteText(const QString& path, const std::string& content) {
  const std::string native = NativePath(path);
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(content.data()),
                                       content.size());
  Result<Done> written = Done{};
  {
    BusyPointer busy;
    written = WriteFileAtomically(native, bytes);
  }
  if (written)
    return true;
  Fail(path, WriteFailureReason(written.Message(), native));
  return false;
}

void ExportCommands::Fail(const QString& path, const std::string& reason) {
  host_.ShowWarning(DisplayPath(path).toStdString() + " was not exported.\n" + reason);
}

}  // namespace cantorelle
