// File > Open Recent: the songs loaded, imported, dropped and saved, newest first and at most ten,
// kept in the settings for the next window; an entry opens its file the way it was opened; a file
// that is gone is named in a message and leaves the list; Clear Menu empties it.
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "songimport/song_import.h"
#include "tests/support/smf_builder.h"
#include "tests/ui/window_harness.h"
#include "ui/import_song_dialog.h"

namespace cantorelle::testing {
namespace {

Bytes KaraokeSong() {
  return KarFile(MidiFile(96, {{{0, 72}, {4, 74}, {8, 76}}}, 40), {"Hel", "", "", "", "lo"},
                 {"File one", "File two"}, {"Title", "Singer", "Words"});
}

Bytes PlainSong() {
  return MidiFile(96, {{{0, 60}, {2, 62}}}, 16);
}

// A format-0 file, which only Import Song reads.
Bytes Format0Song() {
  Track track;
  track.Tempo(0, 500000).NoteOn(0, 0, 60).NoteOff(48, 0, 60).End(24);
  return MidiFile({TrackChunk(track)}, 96, 0);
}

QMenu* RecentMenu(const WindowHarness& h) {
  return h.window->findChild<QMenu*>("OpenRecentMenu");
}

// The entries as the menu shows them when it opens.
QStringList Entries(const WindowHarness& h) {
  QMenu* menu = RecentMenu(h);
  emit menu->aboutToShow();
  QStringList out;
  for (QAction* a : menu->actions()) {
    if (!a->isSeparator() && a->objectName() != "ClearRecent")
      out << a->text();
  }
  return out;
}

QAction* EntryFor(const WindowHarness& h, const QString& path) {
  QMenu* menu = RecentMenu(h);
  emit menu->aboutToShow();
  for (QAction* a : menu->actions()) {
    if (a->data().toString() == path)
      return a;
  }
  return nullptr;
}

// Drops the file on the window as a file manager does.
void Drop(QWidget& target, const QString& path) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &drop);
  QVERIFY(drop.isAccepted());
}

QStringList MessagesSeen(const ModalDriver& driver) {
  QStringList out;
  for (const ModalDriver::Seen& s : driver.seen) {
    if (s.className == "QMessageBox")
      out.append(s.text);
  }
  return out;
}

}  // namespace

class WindowRecentFilesTest : public QObject {
  Q_OBJECT

 private slots:
  // The list lives in settings of the test's own, empty before each case.
  void initTestCase() {
    QVERIFY(settingsDir_.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
    QVERIFY(QSettings().fileName().startsWith(settingsDir_.path()));
  }
  void init() { QSettings().clear(); }

  // Open Recent stands after the commands that open a song, before the separator above Save As.
  void openRecentStandsAfterTheOpeningCommands() {
    WindowHarness h;
    QStringList names;
    for (QAction* a : h.window->FileMenu()->actions())
      names << (a->menu() != nullptr ? a->menu()->objectName() : a->objectName());
    QCOMPARE(names.mid(0, 6), (QStringList{"LoadMID", "LoadKAR", "ImportSong", "SongLibrary",
                                           "OpenRecentMenu", "Separator"}));
    QCOMPARE(RecentMenu(h)->title(), QString("Open &Recent"));
    QCOMPARE(Entries(h), QStringList{});
    QVERIFY(!h.Action("ClearRecent")->isEnabled());
  }

  // A load, a Save As and an import each put their file first; a file opened again moves up
  // rather than standing twice. The next window shows the same list.
  void loadsImportsAndSavesAreListedNewestFirst() {
    {
      WindowHarness h;
      ModalDriver driver;
      const QString first = h.Put("first.kar", KaraokeSong());
      const QString plain = h.Put("plain.mid", PlainSong());
      h.Load(driver, first, true);
      QVERIFY(driver.AllAnswered());
      QCOMPARE(Entries(h), QStringList{"&1 first.kar"});
      QVERIFY(h.Action("ClearRecent")->isEnabled());

      driver.Then(ModalDriver::ChooseFile(h.PathOf("copy & more.kar")));
      h.Action("SaveKAR")->trigger();
      QVERIFY(driver.AllAnswered());
      QVERIFY(QFile::exists(h.PathOf("copy & more.kar")));
      QCOMPARE(Entries(h), (QStringList{"&1 copy && more.kar", "&2 first.kar"}));

      h.Load(driver, plain, false);
      h.Load(driver, first, true);
      QVERIFY(driver.AllAnswered());
      QCOMPARE(Entries(h), (QStringList{"&1 first.kar", "&2 plain.mid", "&3 copy && more.kar"}));
      QCOMPARE(EntryFor(h, first)->toolTip(), first);
      QCOMPARE(driver.strays, 0);
    }
    WindowHarness next;
    QCOMPARE(Entries(next), (QStringList{"&1 first.kar", "&2 plain.mid", "&3 copy && more.kar"}));
  }

  // A file dropped on the window is listed as any opened file, and opens again as it opened:
  // a dropped .kar as a karaoke file, a dropped file of another kind through Import Song.
  void droppedFilesAreListed() {
    WindowHarness h;
    ModalDriver driver;
    h.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    const QString kar = h.Put("dropped.kar", KaraokeSong());
    h.device.openLength = LengthOf(KaraokeSong(), true);
    Drop(*h.window, kar);
    QTRY_COMPARE(h.window->CurrentSong().SourcePath, kar.toStdString());
    QCOMPARE(Entries(h), QStringList{"&1 dropped.kar"});

    const QString other = h.Put("dropped.smf", Format0Song());
    auto imported = songimport::ImportSong(Format0Song(), "length");
    QVERIFY(imported);
    h.device.openLength = imported->Loaded.Length;
    driver.Then([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
    Drop(*h.window, other);
    QTRY_COMPARE(h.window->CurrentSong().SourcePath, other.toStdString());
    QVERIFY(driver.AllAnswered());
    QCOMPARE(Entries(h), (QStringList{"&1 dropped.smf", "&2 dropped.kar"}));

    h.device.openLength = LengthOf(KaraokeSong(), true);
    EntryFor(h, kar)->trigger();
    QTRY_COMPARE(h.window->CurrentSong().SourcePath, kar.toStdString());
    QVERIFY(h.window->CurrentSong().SourceIsKar);
    driver.Then([](QWidget* w) {
      QVERIFY(qobject_cast<ImportSongDialog*>(w) != nullptr);
      static_cast<QDialog*>(w)->accept();
    });
    h.device.openLength = imported->Loaded.Length;
    EntryFor(h, other)->trigger();
    QTRY_COMPARE(h.window->CurrentSong().SourcePath, other.toStdString());
    QVERIFY(driver.AllAnswered());
    QCOMPARE(driver.strays, 0);
  }

  // Ten at most: the eleventh file saved pushes the oldest out.
  void theListKeepsTheTenNewest() {
    WindowHarness h;
    ModalDriver driver;
    h.Load(driver, h.Put("song.kar", KaraokeSong()), true);
    for (int i = 1; i <= 11; ++i) {
      driver.Then(ModalDriver::ChooseFile(h.PathOf(QString("take%1.kar").arg(i))));
      h.Action("SaveKAR")->trigger();
      QVERIFY(driver.AllAnswered());
    }
    QCOMPARE(driver.strays, 0);
    QStringList expected;
    for (int i = 11; i >= 2; --i)
      expected
          << QString("%1 take%2.kar").arg(i == 2 ? "1&0" : "&" + QString::number(12 - i)).arg(i);
    QCOMPARE(Entries(h), expected);
  }

  // Two files of one name in different folders show their folders.
  void entriesOfOneNameShowTheirFolders() {
    WindowHarness h;
    ModalDriver driver;
    QVERIFY(QDir(h.folder.path()).mkpath("live") && QDir(h.folder.path()).mkpath("studio"));
    const QString live = h.Put("live/song.kar", KaraokeSong());
    const QString studio = h.Put("studio/song.kar", KaraokeSong());
    const QString other = h.Put("other.kar", KaraokeSong());
    h.Load(driver, live, true);
    h.Load(driver, studio, true);
    h.Load(driver, other, true);
    QVERIFY(driver.AllAnswered());
    QCOMPARE(Entries(h), (QStringList{
                             "&1 other.kar",
                             "&2 song.kar (" + QDir::toNativeSeparators(h.PathOf("studio")) + ")",
                             "&3 song.kar (" + QDir::toNativeSeparators(h.PathOf("live")) + ")",
                         }));
  }

  // The settings may hold anything (another version wrote them, or a hand): an entry without a
  // path is left out, only the first ten count, and an opener the program does not know opens
  // through Import Song, which reads every kind of MIDI file.
  void storedEntriesAreReadWhateverTheyHold() {
    const QString song = settingsDir_.filePath("stored.mid");
    QVERIFY(WriteFile(song, Format0Song()));
    {
      QSettings settings;
      settings.beginWriteArray("RecentSongs", 13);
      for (int i = 0; i < 13; ++i) {
        settings.setArrayIndex(i);
        if (i == 0) {
          settings.setValue("path", song);
          settings.setValue("opener", "a later kind");
        } else if (i != 1) {
          settings.setValue("path", settingsDir_.filePath(QString("n%1.kar").arg(i)));
          settings.setValue("opener", "kar");
        }
      }
      settings.endArray();
    }
    WindowHarness h;
    ModalDriver driver;
    const QStringList entries = Entries(h);
    QCOMPARE(entries.size(), 10);
    QCOMPARE(entries.first(), QString("&1 stored.mid"));
    QCOMPARE(entries[1], QString("&2 n2.kar"));
    QCOMPARE(entries.last(), QString("1&0 n10.kar"));
    auto imported = songimport::ImportSong(Format0Song(), "length");
    QVERIFY(imported);
    h.device.openLength = imported->Loaded.Length;
    bool throughImport = false;
    driver.Then([&throughImport](QWidget* w) {
      throughImport = qobject_cast<ImportSongDialog*>(w) != nullptr;
      static_cast<QDialog*>(w)->accept();
    });
    EntryFor(h, song)->trigger();
    QTRY_VERIFY(driver.AllAnswered());
    QVERIFY(throughImport);
    QTRY_COMPARE(h.window->CurrentSong().SourcePath, song.toStdString());
  }

  // An entry opens its file as it was opened: a karaoke file with its lyrics, a MIDI file
  // without, an imported one through Import Song's dialog.
  void anEntryOpensItsFileTheWayItWasOpened() {
    WindowHarness h;
    ModalDriver driver;
    const QString kar = h.Put("words.kar", KaraokeSong());
    const QString mid = h.Put("plain.mid", PlainSong());
    const QString format0 = h.Put("other.mid", Format0Song());
    h.Load(driver, kar, true);
    h.Load(driver, mid, false);
    QVERIFY(driver.AllAnswered());
    auto imported = songimport::ImportSong(Format0Song(), "length");
    QVERIFY(imported);
    h.device.openLength = imported->Loaded.Length;
    driver.Then(ModalDriver::ChooseFile(format0));
    driver.Then([](QWidget* w) {
      QVERIFY(qobject_cast<ImportSongDialog*>(w) != nullptr);
      static_cast<QDialog*>(w)->accept();
    });
    h.Action("ImportSong")->trigger();
    QTRY_VERIFY(driver.AllAnswered());
    QCOMPARE(h.window->CurrentSong().SourcePath, format0.toStdString());

    h.device.openLength = LengthOf(KaraokeSong(), true);
    EntryFor(h, kar)->trigger();
    QTRY_COMPARE(h.window->CurrentSong().SourcePath, kar.toStdString());
    QVERIFY(h.window->CurrentSong().SourceIsKar);
    QCOMPARE(h.window->CurrentSong().Lyrics.Text[0], std::string("Hel"));

    h.device.openLength = LengthOf(PlainSong());
    EntryFor(h, mid)->trigger();
    QTRY_COMPARE(h.window->CurrentSong().SourcePath, mid.toStdString());
    QVERIFY(!h.window->CurrentSong().SourceIsKar);

    const qsizetype seen = driver.seen.size();
    bool throughImport = false;
    driver.Then([&throughImport](QWidget* w) {
      throughImport = qobject_cast<ImportSongDialog*>(w) != nullptr;
      static_cast<QDialog*>(w)->accept();
    });
    h.device.openLength = imported->Loaded.Length;
    EntryFor(h, format0)->trigger();
    QTRY_VERIFY(driver.AllAnswered());
    QVERIFY(throughImport);
    QTRY_COMPARE(h.window->CurrentSong().SourcePath, format0.toStdString());
    QCOMPARE(driver.seen.size(), seen + 1);
    QCOMPARE(driver.strays, 0);
    QCOMPARE(Entries(h), (QStringList{"&1 other.mid", "&2 plain.mid", "&3 words.kar"}));
  }

  // A file that is gone: the message names it, the entry leaves the menu, the open song stays.
  void aMissingFileIsNamedAndRemoved() {
    WindowHarness h;
    ModalDriver driver;
    const QString gone = h.Put("gone.kar", KaraokeSong());
    const QString kept = h.Put("kept.mid", PlainSong());
    h.Load(driver, gone, true);
    h.Load(driver, kept, false);
    QVERIFY(driver.AllAnswered());
    QVERIFY(QFile::remove(gone));
    const Song before = h.window->CurrentSong();
    driver.Then(ModalDriver::Ok());
    EntryFor(h, gone)->trigger();
    QTRY_VERIFY(driver.AllAnswered());
    QCOMPARE(driver.strays, 0);
    const QStringList messages = MessagesSeen(driver);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith(gone + " cannot be opened") &&
                 messages[0].contains("no longer there") && messages[0].contains("Open Recent"),
             qPrintable(messages[0]));
    QCOMPARE(driver.seen.last().icon, QMessageBox::Warning);
    QCOMPARE(Entries(h), QStringList{"&1 kept.mid"});
    QCOMPARE(h.window->CurrentSong().SourcePath, before.SourcePath);
    WindowHarness next;
    QCOMPARE(Entries(next), QStringList{"&1 kept.mid"});
  }

  // Changed lyrics are not dropped by an entry: Cancel in the question keeps the song.
  void anEntryAsksToSaveChangesFirst() {
    WindowHarness h;
    ModalDriver driver;
    const QString kar = h.Put("words.kar", KaraokeSong());
    const QString mid = h.Put("plain.mid", PlainSong());
    h.Load(driver, mid, false);
    h.Load(driver, kar, true);
    QVERIFY(driver.AllAnswered());
    h.window->Document().Apply(SetLyric{1, "new"});
    driver.Then(ModalDriver::Click(QMessageBox::Cancel));
    EntryFor(h, mid)->trigger();
    QTRY_VERIFY(driver.AllAnswered());
    QCOMPARE(h.window->CurrentSong().SourcePath, kar.toStdString());
    QCOMPARE(h.window->CurrentSong().Lyrics.Text[1], std::string("new"));
  }

  // Clear Menu empties the list, for this window and the next.
  void clearMenuEmptiesTheList() {
    WindowHarness h;
    ModalDriver driver;
    h.Load(driver, h.Put("song.kar", KaraokeSong()), true);
    QVERIFY(driver.AllAnswered());
    QCOMPARE(Entries(h).size(), 1);
    h.Action("ClearRecent")->trigger();
    QCOMPARE(Entries(h), QStringList{});
    QVERIFY(!h.Action("ClearRecent")->isEnabled());
    WindowHarness next;
    QCOMPARE(Entries(next), QStringList{});
  }

 private:
  QTemporaryDir settingsDir_;
};

}  // namespace cantorelle::testing

QTEST_MAIN(cantorelle::testing::WindowRecentFilesTest)
#include "window_recent_files_test.moc"
