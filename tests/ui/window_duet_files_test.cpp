// Duet files in the window: Load KAR File and the command line open a saved duet with its
// singers; one whose "Words" track another program changed opens with one singer, its lyric row
// showing the lyrics of "Words", and a warning naming the file.
#include <QtTest>

#include <algorithm>

#include "model/singers.h"
#include "tests/ui/window_harness.h"

namespace cantorelle::testing {
namespace {

const QString kTitle = QStringLiteral("Cantorelle Creator");

// Two note tracks; Ann sings "Hel" and "lo" on steps 0 and 4, Bob "you" on step 8 on track 2.
// With changedWords, the "lo" of the Words track reads "la", as another program left it.
Bytes DuetFile(bool changedWords) {
  const Bytes midi = MidiFile(96, {{{0, 72}, {4, 74}, {8, 76}}, {{0, 48, 4}, {8, 50, 4}}}, 32);
  Result<MidiLayer> layer = LoadMidiFile(midi, "fixture", false);
  Song song;
  song.SourceBytes = midi;
  song.Division = layer->Division;
  song.TrackCount = layer->TrackCount;
  song.Tracks = layer->Tracks;
  song.Length = layer->Length;
  song.Lyrics.Text.resize(static_cast<size_t>(song.Length) + 1);
  SetSingerCount(song, 2);
  song.Singers[0].Name = "Ann";
  song.Singers[1] = SingerPart{"Bob", 0xD9366B, 2};
  song.Lyrics.Text[0] = "Hel";
  song.Lyrics.Text[4] = "lo";
  song.MoreLanes[0].Text[8] = "you";
  Result<KarSaveOutput> out = SaveKarFile(SaveInputOf(song));
  Bytes bytes = out ? out->Bytes : Bytes{};
  if (changedWords) {
    const Bytes lo = {0xFF, 0x01, 0x02, 'l', 'o'};
    const auto at = std::search(bytes.begin(), bytes.end(), lo.begin(), lo.end());
    if (at != bytes.end())
      at[4] = 'a';
  }
  return bytes;
}

QList<ModalDriver::Seen> MessageBoxes(const ModalDriver& driver) {
  QList<ModalDriver::Seen> out;
  for (const ModalDriver::Seen& s : driver.seen) {
    if (s.className == "QMessageBox")
      out.append(s);
  }
  return out;
}

}  // namespace

class WindowDuetFilesTest : public QObject {
  Q_OBJECT

 private slots:
  void aSavedDuetOpensWithItsSingers() {
    WindowHarness h;
    ModalDriver driver;
    const QString path = h.Put("duet.kar", DuetFile(false));
    h.Load(driver, path, true);
    QVERIFY(driver.AllAnswered());
    QCOMPARE(MessageBoxes(driver).size(), 0);
    const Song& song = h.window->CurrentSong();
    QCOMPARE(SingerCount(song), 2);
    QCOMPARE(song.Singers[1].Name, std::string("Bob"));
    QCOMPARE(LaneOf(song, 1).Text.at(8), std::string("you"));
    QCOMPARE(song.TrackCount, 2);
    QCOMPARE(h.window->Document().MelodyTrackOf(1), 2);
  }

  void aDuetWhoseWordsChangedOpensWithOneSingerAndSaysSo() {
    WindowHarness h;
    ModalDriver driver;
    const Bytes bytes = DuetFile(true);
    const QString path = h.Put("changed.kar", bytes);
    h.device.openLength = LengthOf(bytes, true);
    driver.Then(ModalDriver::ChooseFile(path));
    driver.Then(ModalDriver::Ok());
    h.Action("LoadKAR")->trigger();
    QVERIFY(driver.AllAnswered());
    const QList<ModalDriver::Seen> shown = MessageBoxes(driver);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, kTitle);
    QCOMPARE(shown[0].icon, QMessageBox::Warning);
    QVERIFY2(shown[0].text.startsWith(path + " holds the tracks of a duet's singers"),
             qPrintable(shown[0].text));
    QVERIFY(shown[0].text.contains("a save writes it without the singers' tracks"));
    const Song& song = h.window->CurrentSong();
    QCOMPARE(SingerCount(song), 1);
    QCOMPARE(song.TrackCount, 2);
    // The lyric row shows the lyrics of "Words": Bob's "you" merged in, and "la".
    std::vector<std::string> row;
    for (const Print& p : h.LyricPrints()) {
      if (!p.text.empty())
        row.push_back(p.text);
    }
    QVERIFY(std::find(row.begin(), row.end(), "la") != row.end());
    QVERIFY(std::find(row.begin(), row.end(), "you") != row.end());
    QVERIFY(std::find(row.begin(), row.end(), "lo") == row.end());

    // The editor's command line opens it the same way.
    ModalDriver again;
    again.Then(ModalDriver::Ok());
    QVERIFY(h.window->OpenFromCommandLine(path));
    QVERIFY(again.AllAnswered());
    QCOMPARE(MessageBoxes(again).size(), 1);
  }
};

}  // namespace cantorelle::testing

QTEST_MAIN(cantorelle::testing::WindowDuetFilesTest)
#include "window_duet_files_test.moc"
