// The Song Library window: the table filled from a folder by the background checks, what each
// row shows, sorting by a header click, the search box and "problems only", the folder
// remembered for the next window, and a double click on a row opening the song in the editor.
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <set>

#include "tests/library/library_fixture.h"
#include "tests/ui/window_harness.h"
#include "ui/import_song_dialog.h"
#include "ui/library_commands.h"
#include "ui/song_library_model.h"
#include "ui/song_library_window.h"

namespace cantorelle::testing {
namespace {

// What the table shows: each visible row's cells, by the File column.
std::map<QString, QStringList> ShownRows(const QTableView& table) {
  // Keyed by the first column, so two rows with the same File would fold into one entry and the
  // row counts compared below would come out short. The map also reorders the rows by name, so
  // checks of the table's sorting need ColumnShown instead.
  std::map<QString, QStringList> rows;
  const QAbstractItemModel* model = table.model();
  for (int r = 0; r < model->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < model->columnCount(); ++c) {
      cells << model->index(r, c).data().toString();
    }
    rows[cells.front()] = cells;
  }
  return rows;
}

// One column's cells from top to bottom in the model's row order, so the first and last entries
// tell how the table is sorted.
QStringList ColumnShown(const QTableView& table, int column) {
  QStringList cells;
  for (int r = 0; r < table.model()->rowCount(); ++r) {
    cells << table.model()->index(r, column).data().toString();
  }
  return cells;
}

}  // namespace

// Qt Test runs initTestCase once, before the other private slots, and then each of those as a
// test. Both tests build a song folder of their own.
class SongLibraryWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt derives the default place of an application's settings from these two names, so they are
  // set before a window is created.
  void initTestCase() {
    QCoreApplication::setOrganizationName(QStringLiteral("CantorelleTests"));
    QCoreApplication::setApplicationName(QStringLiteral("song-library"));
  }

  void tableFillsFromTheFolderAndFilters() {
    QTemporaryDir folder;
    const QString root = folder.filePath(QStringLiteral("songs"));
    const auto expected = BuildLibrary(root.toStdString());
    SongLibraryWindow library;
    library.show();
    library.SetFolder(root);
    // The checks go on while the event loop runs; the macro keeps it running until Checking()
    // turns false, and fails after 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!library.Checking(), 20000);
    QTableView& table = *library.Table();

    const auto rows = ShownRows(table);
    // Equal sizes, together with each expected path being found below, also rule out extra rows.
    QCOMPARE(rows.size(), expected.size());
    for (const auto& [path, want] : expected) {
      const QString shown = QString::fromStdString(path);
      QVERIFY2(rows.contains(shown), qPrintable(shown));
      const QStringList& cells = rows.at(shown);
      QCOMPARE(cells[SongLibraryModel::Title], QString::fromStdString(want.Title));
      QCOMPARE(cells[SongLibraryModel::Encoding], QString::fromStdString(want.Encoding));
      QStringList codes;
      for (const std::string& code : want.Codes) {
        codes << QString::fromStdString(code);
      }
      // A song without problem codes joins to an empty string, so its cell must be empty.
      QCOMPARE(cells[SongLibraryModel::Problems], codes.join(QStringLiteral(", ")));
    }
    QCOMPARE(rows.at(QStringLiteral("Sound.KAR"))[SongLibraryModel::Artist], QString("Folk"));
    QCOMPARE(rows.at(QStringLiteral("Sound.KAR"))[SongLibraryModel::Lyrics], QString("8"));
    QCOMPARE(library.Status()->text(),
             QStringLiteral("8 songs checked: 6 with lyrics, 1 unreadable, 2 duplicates, 4 with "
                            "problems (0 from the cache)"));
    // Sorted by file, in any case, from the start.
    QCOMPARE(ColumnShown(table, SongLibraryModel::File).first(), QString("broken.mid"));
    // Were case to count, "Sound.KAR" would come before "broken.mid", as capitals have the lower
    // character codes.
    QCOMPARE(ColumnShown(table, SongLibraryModel::File).last(), QString("Sound.KAR"));

    // A click on the Lyrics header sorts by it, as numbers; a second one turns the order round.
    QHeaderView* header = table.horizontalHeader();
    // Five pixels right of the section's left edge, in the coordinates of the header's viewport,
    // which is the widget that takes the clicks.
    const QPoint lyricsHeader(header->sectionViewportPosition(SongLibraryModel::Lyrics) + 5,
                              header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, lyricsHeader);
    QStringList lyrics = ColumnShown(table, SongLibraryModel::Lyrics);
    // As text "13" would sort before the "8" of Sound.KAR and could not be last.
    QCOMPARE(lyrics.last(), QString("13"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, lyricsHeader);
    lyrics = ColumnShown(table, SongLibraryModel::Lyrics);
    QCOMPARE(lyrics.first(), QString("13"));

    QTest::keyClicks(library.SearchBox(), QStringLiteral("little"));
    QCOMPARE(ShownRows(table).size(), std::size_t{2});  // by the title, in any case
    // Typing adds to what the box holds, so it is emptied between searches; otherwise the next one
    // would look for "littleNESTED".
    library.SearchBox()->clear();
    QTest::keyClicks(library.SearchBox(), QStringLiteral("NESTED"));
    QCOMPARE(ShownRows(table).size(), std::size_t{3});  // by the file
    library.SearchBox()->clear();
    // The search box is empty by now, so the rows left are the work of this filter alone.
    library.ProblemsOnly()->click();
    const auto problems = ShownRows(table);
    std::set<QString> names;
    for (const auto& [name, cells] : problems) {
      names.insert(name);
    }
    // The same four songs that the status line counts as having problems. The extra parentheses
    // keep the commas inside the braces from splitting the macro's arguments.
    QCOMPARE(names, (std::set<QString>{"broken.mid", "copies/retexted.mid", "copies/sound copy.kar",
                                       "nested/no lyrics.mid"}));

    // The next window starts on the same folder.
    SongLibraryWindow next;
    next.show();
    // No SetFolder call on this window: both the folder and the check awaited next come from its
    // own start.
    QCOMPARE(next.Folder(), QDir(root).absolutePath());
    QTRY_VERIFY_WITH_TIMEOUT(!next.Checking(), 20000);
    QCOMPARE(next.Table()->model()->rowCount(), 8);
  }

  // Three double clicks in turn: the first opens a song, the second is cancelled at the question
  // about changes, the third discards them and opens another song.
  void doubleClickOpensTheSongInTheEditor() {
    WindowHarness h;
    ModalDriver driver;
    const QString root = h.PathOf(QStringLiteral("songs"));
    BuildLibrary(root.toStdString());
    const QString song = root + QStringLiteral("/nested/deep/other.midi");
    auto imported = songimport::ImportSong(ReadFile(song), "length");
    QVERIFY(imported);
    // The device is given the length that the importer finds for this song before the song is
    // opened; the same is done again for the Cyrillic song.
    h.device.openLength = imported->Loaded.Length;

    QAction* command = h.Action("SongLibrary");
    QVERIFY(command != nullptr);
    QCOMPARE(command->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+L")));
    QCOMPARE(command->text(), QString("Song &Library..."));
    const QList<QAction*> entries = h.window->FileMenu()->actions();
    const qsizetype at = entries.indexOf(command);
    // indexOf gives -1 for a missing entry, and 0 would leave no entry before it to look at in the
    // next line.
    QVERIFY(at > 0);
    QCOMPARE(entries[at - 1]->objectName(), QString("ImportSong"));
    command->trigger();
    auto* commands = h.window->findChild<LibraryCommands*>();
    QVERIFY(commands != nullptr && commands->Library() != nullptr);
    SongLibraryWindow& library = *commands->Library();
    QVERIFY(QTest::qWaitForWindowExposed(&library));
    library.SetFolder(root);
    QTRY_VERIFY_WITH_TIMEOUT(!library.Checking(), 20000);
    QTest::keyClicks(library.SearchBox(), QStringLiteral("counting"));
    QTableView& table = *library.Table();
    QCOMPARE(table.model()->rowCount(), 1);

    QString shownInDialog;
    // The answer is queued before the double click that brings up the dialog. A failing QVERIFY in
    // here leaves only the lambda, not the test.
    driver.Then([&](QWidget* w) {
      auto* dialog = qobject_cast<ImportSongDialog*>(w);
      QVERIFY(dialog != nullptr);
      shownInDialog = dialog->LyricsView()->toPlainText();
      dialog->accept();
    });
    const QRect cell = table.visualRect(table.model()->index(0, SongLibraryModel::Title));
    // An empty rectangle would mean that the cell is not laid out, and the clicks at its centre
    // would miss the row.
    QVERIFY(!cell.isEmpty());
    QSignalSpy requested(&library, &SongLibraryWindow::OpenRequested);
    // A click selects the row; the double click opens it.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(requested.count(), 0);
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(requested.count(), 1);
    // The request has been counted by now, but the dialog may still be to come, so events are
    // processed until it is answered.
    QTRY_VERIFY(driver.AllAnswered());
    QCOMPARE(driver.strays, 0);
    QVERIFY(shownInDialog.contains(QStringLiteral("One two three four")));
    QTRY_COMPARE(QString::fromStdString(h.window->Document().CurrentSong().SourcePath), song);
    QCOMPARE(h.window->Document().CurrentSong().Lyrics.Text[0], std::string("One"));

    // With changed lyrics the editor asks first: Cancel keeps the open song as it is, Discard
    // lets the next song in.
    QVERIFY(h.window->Document().Apply(SetLyric{0, "Changed"}));
    // Without this the box would read "countingcyrillic".
    library.SearchBox()->clear();
    QTest::keyClicks(library.SearchBox(), QStringLiteral("cyrillic"));
    QCOMPARE(table.model()->rowCount(), 1);
    const QPoint row = table.visualRect(table.model()->index(0, 0)).center();
    driver.Then(ModalDriver::Click(QMessageBox::Cancel));
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, row);
    // The library asks for the song even though the editor then refuses it.
    QCOMPARE(requested.count(), 2);
    QTRY_VERIFY(driver.AllAnswered());
    QCOMPARE(QString::fromStdString(h.window->Document().CurrentSong().SourcePath), song);
    // The path alone would not show a reload of the same song; that would bring back "One".
    QCOMPARE(h.window->Document().CurrentSong().Lyrics.Text[0], std::string("Changed"));

    const QString cyrillic = root + QStringLiteral("/cyrillic.kar");
    auto cyrillicSong = songimport::ImportSong(ReadFile(cyrillic), "length");
    QVERIFY(cyrillicSong);
    h.device.openLength = cyrillicSong->Loaded.Length;
    // Answers are used in the order queued: first the question about the changed lyrics, then the
    // import dialog.
    driver.Then(ModalDriver::Click(QMessageBox::Discard));
    driver.Then([](QWidget* w) {
      auto* dialog = qobject_cast<ImportSongDialog*>(w);
      QVERIFY(dialog != nullptr);
      dialog->accept();
    });
    // The filter has not changed since the cancelled try, so the point still lies on the Cyrillic
    // song.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, row);
    QTRY_VERIFY(driver.AllAnswered());
    QCOMPARE(driver.strays, 0);
    QTRY_COMPARE(QString::fromStdString(h.window->Document().CurrentSong().SourcePath), cyrillic);
    QCOMPARE(requested.count(), 3);
    QCOMPARE(h.window->Document().CurrentSong().TextEncoding, std::string("windows-1251"));
  }
};

}  // namespace cantorelle::testing

// Supplies main() with an application object and runs the class's slots. The .moc is included
// below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(cantorelle::testing::SongLibraryWindowTest)
#include "song_library_window_test.moc"
