// File > Import Song in the window: files of other tools built byte by byte (a format-0 song with
// Cyrillic lyric events, a damaged file, refused files), imported through Ctrl+O and the Import
// Song dialog, what reaches the score and the lyric box, and Save As with its text encoding and
// lyric-event choices, the saved file read back with a reader of this test's own.
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QtTest>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/singers.h"
#include "songimport/song_import.h"
#include "tests/ui/window_harness.h"
#include "ui/import_commands.h"
#include "ui/import_song_dialog.h"

namespace cantorelle::testing {
namespace {

// "При", "вет" + carriage return, "мир" in windows-1251.
const Bytes kPri = {0xCF, 0xF0, 0xE8};
const Bytes kVetCr = {0xE2, 0xE5, 0xF2, 0x0D};
const Bytes kMir = {0xEC, 0xE8, 0xF0};

// A format-0 song of 96 ticks a quarter: a tempo, a note on channel 0 at step 0 and one on
// channel 1 at step 2, and the lyric events "При" (step 0), "вет\r" (step 1), "мир" (step 2), as
// many karaoke files of other tools hold them.
Bytes CyrillicFormat0() {
  Track track;
  track.Tempo(0, 500000)
      .Meta(0, 0x05, kPri)
      .NoteOn(0, 0, 60)
      .NoteOff(24, 0, 60)
      .Meta(0, 0x05, kVetCr)
      .Meta(24, 0x05, kMir)
      .NoteOn(0, 1, 67)
      .NoteOff(24, 1, 67)
      .End(24);
  return MidiFile({TrackChunk(track)}, 96, 0);
}

// A format-1 song whose note track has lost its end-of-track event, with bytes after its chunk.
Bytes DamagedFile() {
  Track notes;
  notes.NoteOn(0, 0, 62).NoteOff(48, 0, 62).MetaText(0, 0x05, "la");
  Bytes file = MidiFile({Conductor(96), TrackChunk(notes)}, 96, 1);
  Append(file, Bytes{0x00, 0x00, 0x00});
  return file;
}

// One event of a track as read back: its tick, the status byte, and a meta event's type and data.
struct ReadEvent {
  uint32_t tick = 0;
  uint8_t status = 0;
  int metaType = -1;
  std::string data;
};
struct ReadTrack {
  std::string name;
  std::vector<ReadEvent> events;
};

// Reads the track chunks of a Standard MIDI File: a reader of this test's own, so that what the
// saved file holds is not read by the code that wrote it. Nothing (an empty list) for a file it
// cannot follow.
std::vector<ReadTrack> ReadTracks(const Bytes& file) {
  std::vector<ReadTrack> tracks;
  size_t pos = 14;
  auto u32 = [&file](size_t at) {
    return (uint32_t{file[at]} << 24) | (uint32_t{file[at + 1]} << 16) |
           (uint32_t{file[at + 2]} << 8) | file[at + 3];
  };
  if (file.size() < 14)
    return {};
  while (pos + 8 <= file.size()) {
    const uint32_t length = u32(pos + 4);
    const size_t begin = pos + 8;
    const size_t end = begin + length;
    if (end > file.size())
      return {};
    ReadTrack track;
    size_t at = begin;
    uint32_t tick = 0;
    uint8_t running = 0;
    auto vlq = [&file, &at, end] {
      uint32_t value = 0;
      while (at < end) {
        const uint8_t byte = file[at++];
        value = (value << 7) | (byte & 0x7F);
        if ((byte & 0x80) == 0)
          break;
      }
      return value;
    };
    while (at < end) {
      tick += vlq();
      ReadEvent event;
      event.tick = tick;
      uint8_t status = file[at];
      if (status & 0x80)
        ++at;
      else
        status = running;
      event.status = status;
      if (status == 0xFF) {
        event.metaType = file[at++];
        const uint32_t size = vlq();
        event.data.assign(file.begin() + static_cast<std::ptrdiff_t>(at),
                          file.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
        if (event.metaType == 0x03 && track.name.empty())
          track.name = event.data;
      } else if (status == 0xF0 || status == 0xF7) {
        at += vlq();
      } else {
        running = status;
        at += (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
      }
      track.events.push_back(event);
    }
    tracks.push_back(std::move(track));
    pos = end;
  }
  return tracks;
}

const ReadTrack* TrackNamed(const std::vector<ReadTrack>& tracks, const std::string& name) {
  for (const ReadTrack& track : tracks) {
    if (track.name == name)
      return &track;
  }
  return nullptr;
}

// The meta events of one type of a track, as "tick:text".
std::vector<std::string> MetaTexts(const ReadTrack& track, int type) {
  std::vector<std::string> out;
  for (const ReadEvent& event : track.events) {
    if (event.metaType == type)
      out.push_back(std::to_string(event.tick) + ":" + event.data);
  }
  return out;
}

// Chooses the listed encoding in the Import Song dialog, as the user picks it in its box.
void ChooseEncoding(ImportSongDialog& dialog, const QString& name) {
  const int index = dialog.EncodingBox()->findData(name);
  QVERIFY2(index >= 0, qPrintable(name));
  dialog.EncodingBox()->setCurrentIndex(index);
}

// The Save As dialog's answer: the encoding and lyric-event choice set, then the path typed.
ModalDriver::Answer SaveWith(const QString& path, const QString& encoding, bool lyricEvents,
                             QStringList* offered = nullptr, bool* lyricEventsBefore = nullptr) {
  return [=](QWidget* w) {
    auto* box = w->findChild<QComboBox*>("TextEncodingBox");
    auto* events = w->findChild<QCheckBox*>("LyricEventsBox");
    QVERIFY(box != nullptr && events != nullptr);
    QVERIFY(box->isVisible() && events->isVisible());
    if (offered != nullptr) {
      for (int i = 0; i < box->count(); ++i)
        *offered << box->itemText(i);
    }
    if (lyricEventsBefore != nullptr)
      *lyricEventsBefore = events->isChecked();
    const int index = box->findText(encoding);
    QVERIFY2(index >= 0, qPrintable(encoding));
    box->setCurrentIndex(index);
    events->setChecked(lyricEvents);
    ModalDriver::ChooseFile(path)(w);
  };
}

std::string Utf8(const char* text) {
  return std::string(text);
}

// Two voices at division 96 and 120 quarter notes a minute, a quarter note (four steps) each
// note: track 1 from step 0, track 2 from step 2, and, when lyrics, each track's own lyric events
// (a duet made by another tool).
Bytes TwoVoices(bool lyrics) {
  Track low;
  Track high;
  low.MetaText(0, 0x03, "Ann");
  high.MetaText(0, 0x03, "Bob");
  high.NoteOn(48, 1, 69);
  for (int i = 0; i < 8; ++i) {
    if (lyrics)
      low.MetaText(0, 0x05, i == 0 ? "\\la" : " la");
    low.NoteOn(0, 0, 64).NoteOff(96, 0, 64);
    if (lyrics)
      high.MetaText(0, 0x05, i == 0 ? "\\do" : " do");
    high.NoteOff(96, 1, 69).NoteOn(0, 1, 69);
  }
  high.NoteOff(96, 1, 69);
  return MidiFile({Conductor(), TrackChunk(low.End()), TrackChunk(high.End())}, 96, 1);
}

// The (step, text) lyrics of one singer's lane.
std::vector<std::pair<int32_t, std::string>> LaneOfSinger(const Song& song, int32_t singer) {
  std::vector<std::pair<int32_t, std::string>> out;
  const auto& text = LaneOf(song, singer).Text;
  for (size_t step = 0; step < text.size(); ++step) {
    if (!text[step].empty())
      out.emplace_back(static_cast<int32_t>(step), text[step]);
  }
  return out;
}

}  // namespace

class WindowImportTest : public QObject {
  Q_OBJECT

  // Imports the file at path through Ctrl+O in the lyric box of the window shown, the Import
  // Song dialog answered by answer.
  static void ImportByShortcut(WindowHarness& h, ModalDriver& driver, const QString& path,
                               ModalDriver::Answer answer) {
    h.window->show();
    h.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    driver.Then(ModalDriver::ChooseFile(path));
    driver.Then(std::move(answer));
    h.window->Text1()->setFocus();
    QTest::keyClick(h.window->Text1(), Qt::Key_O, Qt::ControlModifier);
  }
  // The same through the menu command.
  static void ImportByMenu(WindowHarness& h, ModalDriver& driver, const QString& path,
                           ModalDriver::Answer answer) {
    driver.Then(ModalDriver::ChooseFile(path));
    driver.Then(std::move(answer));
    h.Action("ImportSong")->trigger();
  }

  // Imports CyrillicFormat0 (as privet.mid) by the menu, read as windows-1251.
  static void ImportCyrillicAs1251(WindowHarness& h, ModalDriver& driver) {
    const Bytes source = CyrillicFormat0();
    const QString path = h.Put("privet.mid", source);
    OpenLengthOf(h, source);
    ImportByMenu(h, driver, path, [](QWidget* w) {
      auto* dialog = qobject_cast<ImportSongDialog*>(w);
      QVERIFY(dialog != nullptr);
      ChooseEncoding(*dialog, "windows-1251");
      dialog->accept();
    });
    QTRY_VERIFY(driver.AllAnswered());
  }

  static void OpenLengthOf(WindowHarness& h, const Bytes& bytes) {
    auto imported = songimport::ImportSong(bytes, "length");
    QVERIFY(imported);
    h.device.openLength = imported->Loaded.Length;
  }

 private slots:
  void importSongStandsAfterLoadKarWithCtrlO() {
    WindowHarness h;
    const QList<QAction*> entries = h.window->FileMenu()->actions();
    int kar = -1;
    for (int i = 0; i < entries.size(); ++i) {
      if (entries[i]->objectName() == "LoadKAR")
        kar = i;
    }
    QVERIFY(kar >= 0 && kar + 1 < entries.size());
    QCOMPARE(entries[kar + 1]->objectName(), QString("ImportSong"));
    QCOMPARE(entries[kar + 1]->text(), QString("&Import Song..."));
    QCOMPARE(entries[kar + 1]->shortcut(), QKeySequence("Ctrl+O"));
  }

  // The format-0 song with Cyrillic lyric events: the dialog shows them in the encoding chosen,
  // and on OK the window holds a format-1 song with the notes and lyrics on the page, the lyric
  // box on step 0's syllable, the device playing the imported bytes, and nothing modified.
  void importedFormat0SongReachesScoreLyricsAndDevice() {
    WindowHarness h;
    ModalDriver driver;
    const Bytes source = CyrillicFormat0();
    const QString path = h.Put("privet.mid", source);
    OpenLengthOf(h, source);
    QString shownIn1252, shownIn1251;
    ImportByShortcut(h, driver, path, [&](QWidget* w) {
      auto* dialog = qobject_cast<ImportSongDialog*>(w);
      QVERIFY(dialog != nullptr);
      ChooseEncoding(*dialog, "windows-1252");
      shownIn1252 = dialog->LyricsView()->toPlainText();
      ChooseEncoding(*dialog, "windows-1251");
      shownIn1251 = dialog->LyricsView()->toPlainText();
      dialog->accept();
    });
    QTRY_VERIFY(driver.AllAnswered());
    QVERIFY(shownIn1252.contains(QString::fromUtf8("\u00CF\u00F0\u00E8")));  // "Ïðè"
    QVERIFY(shownIn1251.contains(QString::fromUtf8("При")));
    QCOMPARE(driver.strays, 0);
    // The file dialog and the Import Song dialog; a sound file gets no message.
    QCOMPARE(driver.seen.size(), 2);

    const Song& song = h.window->CurrentSong();
    QCOMPARE(song.TextEncoding, std::string("windows-1251"));
    QCOMPARE(song.SourcePath, path.toStdString());
    QVERIFY(!h.window->IsModified());
    QVERIFY(h.window->windowTitle().startsWith("privet.mid"));
    QVERIFY(h.device.openedBytes == song.SourceBytes);
    QCOMPARE(std::vector<uint8_t>(song.SourceBytes.begin(), song.SourceBytes.begin() + 10),
             (std::vector<uint8_t>{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1}));
    QCOMPARE(song.TrackCount, 2);  // channels 0 and 1, each a note track

    // The page: the two notes at steps 0 and 2, the lyric row in the chosen encoding.
    QCOMPARE(h.NoteColumnsIn(kBlack), (std::vector<int32_t>{600, 1600}));
    std::vector<std::pair<std::string, int32_t>> lyrics;
    // Each syllable once at its column (the edit cursor's column is drawn again over the page).
    for (const Print& p : h.LyricPrints()) {
      const std::pair<std::string, int32_t> shown{p.text, p.x};
      if (!p.text.empty() && std::find(lyrics.begin(), lyrics.end(), shown) == lyrics.end())
        lyrics.push_back(shown);
    }
    QCOMPARE(lyrics, (std::vector<std::pair<std::string, int32_t>>{
                         {Utf8("При"), 600}, {Utf8("вет"), 1100}, {Utf8("/мир"), 1600}}));
    QCOMPARE(h.window->Text1()->text(), QString::fromUtf8("При"));
  }

  // An UltraStar duet: File > Import Song takes the .txt, asks for its MIDI song (offering the
  // one of the same name beside it), and the dialog offers the two parts as singers; the song
  // opens with each part on its singer's lane.
  void ultraStarDuetGoesOntoTheSongItAsksFor() {
    WindowHarness h;
    ModalDriver driver;
    const Bytes source = TwoVoices(false);
    const QString song = h.Put("duet.mid", source);
    const std::string text =
        "#TITLE:Pair\n#BPM:120\n#P1:Ann\n#P2:Bob\nP1\n: 0 2 4 Hel\n: 4 2 4 lo \nP2\n"
        ": 2 2 9 Hey \n: 6 2 9 you\nE\n";
    const QString path = h.Put("duet.txt", Bytes(text.begin(), text.end()));
    OpenLengthOf(h, source);
    QString title;
    QString proposed;
    QString offered;
    driver.Then(ModalDriver::ChooseFile(path));
    driver.Then([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      QVERIFY(dialog != nullptr);
      title = dialog->windowTitle();
      proposed = dialog->selectedFiles().value(0);
      ModalDriver::ChooseFile(song)(w);
    });
    driver.Then([&](QWidget* w) {
      auto* dialog = qobject_cast<ImportSongDialog*>(w);
      QVERIFY(dialog != nullptr);
      QVERIFY(dialog->SingersBox()->isVisibleTo(dialog));
      QVERIFY(dialog->SingersBox()->isChecked());
      offered = dialog->SingersBox()->text();
      QVERIFY(dialog->LyricsView()->toPlainText().contains("Hel"));
      QVERIFY(dialog->LyricsView()->toPlainText().contains("Hey"));
      dialog->accept();
    });
    h.Action("ImportSong")->trigger();
    QTRY_VERIFY(driver.AllAnswered());
    QCOMPARE(driver.strays, 0);
    QCOMPARE(title, QString("Choose the MIDI Song for duet.txt"));
    QCOMPARE(QFileInfo(proposed).fileName(), QString("duet.mid"));
    QVERIFY2(offered.contains("Ann, Bob"), qPrintable(offered));

    const Song& opened = h.window->CurrentSong();
    QCOMPARE(opened.SourcePath, song.toStdString());
    QCOMPARE(SingerCount(opened), 2);
    QCOMPARE(opened.Singers[1].Name, std::string("Bob"));
    QCOMPARE(LaneOfSinger(opened, 0),
             (std::vector<std::pair<int32_t, std::string>>{{0, "\\Hel"}, {4, "lo"}}));
    QCOMPARE(LaneOfSinger(opened, 1),
             (std::vector<std::pair<int32_t, std::string>>{{2, "\\Hey"}, {6, " you"}}));
    QCOMPARE(opened.SongInfoLines[0], std::string("Pair"));
  }

  // A duet made by another tool, each voice's lyrics in its own track: unchecking the box opens
  // one lane of both merged.
  void lyricTracksOfTheirOwnOpenAsSingersOrMerged() {
    for (const bool asSingers : {true, false}) {
      WindowHarness h;
      ModalDriver driver;
      const Bytes source = TwoVoices(true);
      const QString path = h.Put("pair.mid", source);
      OpenLengthOf(h, source);
      ImportByMenu(h, driver, path, [&](QWidget* w) {
        auto* dialog = qobject_cast<ImportSongDialog*>(w);
        QVERIFY(dialog != nullptr);
        QVERIFY(dialog->SingersBox()->isVisibleTo(dialog));
        dialog->SingersBox()->setChecked(asSingers);
        dialog->accept();
      });
      QTRY_VERIFY(driver.AllAnswered());
      const Song& opened = h.window->CurrentSong();
      QCOMPARE(SingerCount(opened), asSingers ? 2 : 1);
      QCOMPARE(LaneOfSinger(opened, 0).size(), size_t{asSingers ? 8u : 16u});
    }
  }

  // A damaged file: the dialog shows the repairs under "Repairs"; after OK no message repeats
  // them, and the song is open all the same.
  void repairsAreShownInTheDialogAndNotAgainAfterIt() {
    WindowHarness h;
    ModalDriver driver;
    const Bytes source = DamagedFile();
    const QString path = h.Put("damaged.mid", source);
    OpenLengthOf(h, source);
    QStringList repairsInDialog;
    ImportByMenu(h, driver, path, [&](QWidget* w) {
      auto* dialog = qobject_cast<ImportSongDialog*>(w);
      QVERIFY(dialog != nullptr);
      QVERIFY(dialog->RepairsSection()->isVisible());
      QCOMPARE(dialog->RepairsSection()->title(), QString("Repairs"));
      for (int i = 0; i < dialog->RepairsList()->count(); ++i)
        repairsInDialog << dialog->RepairsList()->item(i)->text();
      dialog->accept();
    });
    QTRY_VERIFY(driver.AllAnswered());
    QCOMPARE(driver.strays, 0);
    QCOMPARE(driver.seen.size(), 2);  // the file dialog and the Import Song dialog
    QVERIFY(repairsInDialog.join("\n").contains("end-of-track"));
    QVERIFY(repairsInDialog.join("\n").contains("behind the last chunk"));
    QCOMPARE(h.window->CurrentSong().SourcePath, path.toStdString());
    QCOMPARE(h.NoteColumnsIn(kBlack), (std::vector<int32_t>{600}));
    QCOMPARE(h.window->CurrentSong().Lyrics.Text[2], std::string("la"));  // tick 48
  }

  // A format-0 song on all 16 channels becomes 16 note tracks: the dialog's remarks say that
  // those the score does not show still play and are saved, no message after it repeats that,
  // and they are in the bytes the device plays.
  void tracksBeyondTheScoresFifteenAreNamedInTheDialog() {
    WindowHarness h;
    ModalDriver driver;
    Track track;
    track.Tempo(0, 500000);
    for (int channel = 0; channel < 16; ++channel)
      track.NoteOn(0, channel, 60 + channel);
    for (int channel = 0; channel < 16; ++channel)
      track.NoteOff(channel == 0 ? 24 : 0, channel, 60 + channel);
    track.End(72);
    const Bytes source = MidiFile({TrackChunk(track)}, 96, 0);
    const QString path = h.Put("sixteen.mid", source);
    OpenLengthOf(h, source);
    QStringList remarks;
    ImportByMenu(h, driver, path, [&remarks](QWidget* w) {
      auto* dialog = qobject_cast<ImportSongDialog*>(w);
      QVERIFY(dialog != nullptr);
      QVERIFY(dialog->RemarksSection()->isVisible());
      for (int i = 0; i < dialog->RemarksList()->count(); ++i)
        remarks << dialog->RemarksList()->item(i)->text();
      dialog->accept();
    });
    QTRY_VERIFY(driver.AllAnswered());
    QCOMPARE(driver.strays, 0);
    QCOMPARE(driver.seen.size(), 2);
    const QString remark = remarks.join("\n");
    QVERIFY2(remark.contains("16 note tracks") && remark.contains("still play and are saved"),
             qPrintable(remark));
    QCOMPARE(h.window->CurrentSong().TrackCount, 15);  // the tracks the score shows
    const Bytes& opened = h.device.openedBytes;
    QCOMPARE(opened.size() > 12 ? (opened[10] << 8) | opened[11] : -1, 17);  // conductor + 16
  }

  // Cancelling the Import Song dialog, or a file the import refuses, leaves the open song, its
  // page and the device as they were; a refusal names the file and the reason.
  void refusedOrCancelledImportLeavesTheOpenSong() {
    struct Case {
      const char* name;
      Bytes bytes;
      const char* reason;  // empty: the dialog is cancelled
    };
    Bytes format2 = MidiFile({Conductor(96)}, 96, 2);
    Bytes noTrack = Concat({HeaderChunk(1, 1, 96), Str("XXXX"), U32(2), Bytes{1, 2}});
    const std::vector<Case> cases = {
        {"pattern.mid", format2, "format-2"},
        {"empty.mid", noTrack, "no readable track"},
        {"cancelled.mid", CyrillicFormat0(), ""},
    };
    for (const Case& c : cases) {
      WindowHarness h;
      ModalDriver driver;
      const Bytes open = CyrillicFormat0();
      const QString openPath = h.Put("open.mid", open);
      OpenLengthOf(h, open);
      ImportByMenu(h, driver, openPath, [](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
      QTRY_VERIFY(driver.AllAnswered());
      h.window->SetLyricBoxText("typed");
      const Song before = h.window->CurrentSong();
      const auto printsBefore = h.surface.prints;
      const std::vector<uint8_t> openedBefore = h.device.openedBytes;
      const size_t seenBefore = driver.seen.size();

      const QString path = h.Put(c.name, c.bytes);
      driver.Then(ModalDriver::ChooseFile(path));
      driver.Then(std::string(c.reason).empty() ? ModalDriver::Reject() : ModalDriver::Ok());
      h.Action("ImportSong")->trigger();
      QTRY_VERIFY(driver.AllAnswered());
      QCOMPARE(driver.strays, 0);
      QCOMPARE(driver.seen.size(), seenBefore + 2);
      const ModalDriver::Seen& answer = driver.seen.last();
      if (std::string(c.reason).empty()) {
        QCOMPARE(answer.className, QString("cantorelle::ImportSongDialog"));
      } else {
        QVERIFY2(answer.text.contains(c.name) && answer.text.contains(c.reason),
                 qPrintable(answer.text));
        QCOMPARE(answer.icon, QMessageBox::Warning);
      }
      const Song& after = h.window->CurrentSong();
      QCOMPARE(after.SourcePath, before.SourcePath);
      QVERIFY(after.SourceBytes == before.SourceBytes);
      QVERIFY(after.Lyrics.Text == before.Lyrics.Text);
      QVERIFY(h.surface.prints == printsBefore);
      QVERIFY(h.device.openedBytes == openedBefore);
      QCOMPARE(h.window->Text1()->text(), QString("typed"));
      QVERIFY(h.window->windowTitle().startsWith("open.mid"));
    }
  }

  // Changed lyrics are never dropped without asking: Cancel stops the command before its file
  // dialog; Discard goes on to the import, which replaces the song.
  void importAsksToSaveChangedLyricsFirst() {
    WindowHarness h;
    ModalDriver driver;
    const Bytes open = CyrillicFormat0();
    const QString openPath = h.Put("open.mid", open);
    OpenLengthOf(h, open);
    ImportByMenu(h, driver, openPath, [](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
    QTRY_VERIFY(driver.AllAnswered());
    h.window->Document().Apply(SetLyric{3, "typed"});
    QVERIFY(h.window->IsModified());

    const size_t seenBefore = driver.seen.size();
    driver.Then(ModalDriver::Click(QMessageBox::Cancel));
    h.Action("ImportSong")->trigger();
    QTRY_VERIFY(driver.AllAnswered());
    QCOMPARE(driver.seen.size(), seenBefore + 1);
    QVERIFY2(driver.seen.last().text.contains("open.mid have changed"),
             qPrintable(driver.seen.last().text));
    QCOMPARE(h.window->CurrentSong().Lyrics.Text[3], std::string("typed"));

    const QString other = h.Put("other.mid", DamagedFile());
    driver.Then(ModalDriver::Click(QMessageBox::Discard));
    driver.Then(ModalDriver::ChooseFile(other));
    driver.Then([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
    h.Action("ImportSong")->trigger();
    QTRY_VERIFY(driver.AllAnswered());
    QCOMPARE(driver.strays, 0);
    QCOMPARE(driver.seen.size(), seenBefore + 4);
    QCOMPARE(h.window->CurrentSong().SourcePath, other.toStdString());
    QVERIFY(!h.window->IsModified());
  }

  // A file that cannot be read as a whole regular file (gone, or a pipe, which would block the
  // window) is refused before the import, with the file module's reason.
  void unreadableFileIsRefusedWithTheReason() {
    WindowHarness h;
    ModalDriver driver;
    const Bytes open = CyrillicFormat0();
    const QString openPath = h.Put("open.mid", open);
    OpenLengthOf(h, open);
    ImportByMenu(h, driver, openPath, [](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
    QTRY_VERIFY(driver.AllAnswered());
    const QString pipe = h.PathOf("pipe.mid");
    QCOMPARE(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    auto* commands = h.window->findChild<ImportCommands*>("ImportCommands");
    QVERIFY(commands != nullptr);
    for (const QString& path : {h.PathOf("gone.mid"), pipe}) {
      const size_t seenBefore = driver.seen.size();
      driver.Then(ModalDriver::Ok());
      QVERIFY(!commands->ImportFile(path));
      QTRY_VERIFY(driver.AllAnswered());
      QCOMPARE(driver.seen.size(), seenBefore + 1);
      const QString message = driver.seen.last().text;
      QVERIFY2(message.startsWith(path + " cannot be imported.\n") &&
                   message.size() > path.size() + 22 && !message.contains("cannot read"),
               qPrintable(message));
      QCOMPARE(h.window->CurrentSong().SourcePath, openPath.toStdString());
      QVERIFY(h.device.openedBytes == h.window->CurrentSong().SourceBytes);
    }
    QCOMPARE(driver.strays, 0);
  }

  // Save As offers windows-1252, the imported encoding and UTF-8, lyric events off; saved in
  // UTF-8 with lyric events, the file holds the lyrics in UTF-8 in "Words" and a "Lyrics" track
  // of lyric events at their ticks, a carriage return event before the new line. A plain Save
  // then keeps both choices.
  void saveAsInUtf8WithLyricEventsAndPlainSaveKeepsThem() {
    WindowHarness h;
    ModalDriver driver;
    ImportCyrillicAs1251(h, driver);

    const QString target = h.PathOf("privet.kar");
    QStringList offered;
    bool lyricEventsBefore = true;
    driver.Then(SaveWith(target, "UTF-8", true, &offered, &lyricEventsBefore));
    h.Action("SaveKAR")->trigger();
    QTRY_VERIFY(driver.AllAnswered());
    QCOMPARE(driver.strays, 0);
    QCOMPARE(offered, (QStringList{"windows-1252", "windows-1251", "UTF-8"}));
    QVERIFY(!lyricEventsBefore);
    QVERIFY(!h.window->IsModified());

    auto checkFile = [&target] {
      const std::vector<ReadTrack> tracks = ReadTracks(ReadFile(target));
      QVERIFY(!tracks.empty());
      const ReadTrack* words = TrackNamed(tracks, "Words");
      const ReadTrack* lyrics = TrackNamed(tracks, "Lyrics");
      QVERIFY(words != nullptr && lyrics != nullptr);
      QCOMPARE(&tracks.back(), lyrics);
      std::vector<std::string> wordTexts;
      for (const std::string& text : MetaTexts(*words, 0x01)) {
        if (text.find(':') + 1 < text.size() && text[text.find(':') + 1] != '@')
          wordTexts.push_back(text);
      }
      QCOMPARE(wordTexts,
               (std::vector<std::string>{Utf8("0:При"), Utf8("24:вет"), Utf8("48:/мир")}));
      QCOMPARE(MetaTexts(*lyrics, 0x05),
               (std::vector<std::string>{Utf8("0:При"), Utf8("24:вет"), "48:\r", Utf8("48:мир")}));
    };
    checkFile();
    if (QTest::currentTestFailed())
      return;

    // An edit, then plain Save (Ctrl+S) onto the saved file: UTF-8 and the lyric events again.
    h.window->Document().Apply(SetSongInfo{{"Title", "", ""}});
    QVERIFY(h.window->IsModified());
    h.Action("Save")->trigger();
    QCOMPARE(driver.strays, 0);
    QVERIFY(!h.window->IsModified());
    checkFile();
    QVERIFY(ReadFile(target) != Bytes());
  }

  // A text the chosen encoding cannot hold: the writer's message (naming the encoding, but for
  // windows-1252, whose message is that of every save before), nothing written, and the song
  // keeping its own encoding, unsaved.
  void saveAsInAnEncodingThatCannotHoldTheLyricsWritesNothing() {
    struct Case {
      const char* encoding;
      const char* lyricAtStep1;  // typed before the save; empty: as imported
      const char* message;
    };
    const std::vector<Case> cases = {
        {"windows-1252", "", "a karaoke file cannot store: \"П\" (U+041F)"},
        {"windows-1251", "café", "a karaoke file in windows-1251 cannot store: \"é\""},
    };
    for (const Case& c : cases) {
      WindowHarness h;
      ModalDriver driver;
      ImportCyrillicAs1251(h, driver);
      if (std::string(c.lyricAtStep1).empty() == false)
        h.window->Document().Apply(SetLyric{1, c.lyricAtStep1});
      const bool modified = h.window->IsModified();
      const QString target = h.PathOf("refused.kar");
      driver.Then(SaveWith(target, c.encoding, false));
      driver.Then(ModalDriver::Ok());
      h.Action("SaveKAR")->trigger();
      QTRY_VERIFY(driver.AllAnswered());
      QCOMPARE(driver.strays, 0);
      const QString message = driver.seen.last().text;
      QVERIFY2(message.contains("refused.kar was not saved.") &&
                   message.contains(QString::fromUtf8(c.message)),
               qPrintable(message));
      QVERIFY(!QFile::exists(target));
      QCOMPARE(h.window->CurrentSong().TextEncoding, std::string("windows-1251"));
      QCOMPARE(h.window->CurrentSong().SavePath, std::string());
      QCOMPARE(h.window->IsModified(), modified);
    }
  }
};

}  // namespace cantorelle::testing

QTEST_MAIN(cantorelle::testing::WindowImportTest)
#include "window_import_test.moc"
