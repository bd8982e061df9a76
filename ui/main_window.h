#pragma once

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QRect>
#include <QScrollBar>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/sequencer.h"
#include "edit/song_document.h"
#include "edit/song_save.h"
#include "model/error.h"
#include "model/song.h"
#include "model/song_meter.h"
#include "platform/file_store.h"
#include "platform/picture_box.h"
#include "score/bar_grid.h"
#include "score/score_context.h"
#include "score/score_layout.h"
#include "ui/editor_view.h"
#include "ui/file_commands.h"
#include "ui/info_dialogs.h"
#include "ui/lyric_entry.h"
#include "ui/playback.h"
#include "ui/save_file.h"
#include "ui/song_opening.h"
#include "ui/tracks_dialog.h"
#include "ui/window_ports.h"

namespace cantorelle {

// MainWindow, the main window "Cantorelle Creator 1.0": the score picture Picture1, the scroll bar
// HScroll1 (its value is the first visible step), the lyric box Text1, Add Lyric and Clear Lyric,
// the sequencer's transport control MMControl1, the File, Edit, Options, KAR Info, Lyrics and
// View menus and a status bar. Its smallest size places every control where it stands in twips;
// a larger window gives the extra width and height to the score picture (the page then holds
// more step columns), and the row of controls below it moves down with the window's bottom. It
// holds the open song as a document (every edit one step of Undo) and the three dialogs, which live
// as long as it does.
//
// The sequencer is injected and must outlive the window. The transport control, when given, is
// placed at MMControl1's place; whoever made it connects its notifications to the window (the
// window is a SequencerListener). The drawing surface is the picture box's own image unless a
// surface is given (tests record the drawing through one).
class MainWindow : public QMainWindow,
                   public EditorView,
                   public SequencerListener,
                   public ScrollPosition {
  Q_OBJECT

 public:
  explicit MainWindow(Sequencer& device, QWidget* transport = nullptr, Surface* surface = nullptr,
                      QWidget* parent = nullptr);
  ~MainWindow() override;

  // Opens a file given on the command line as Load MID File or Load KAR File would, chosen by the
  // extension (".kar" in any case is a karaoke file, anything else a MIDI file).
  bool OpenFromCommandLine(const QString& path);

  // EditorView
  SongDocument& Document() override { return document_; }
  Sequencer& Device() override { return device_; }
  Surface& Picture() override;
  ScoreContext Score() override;
  int32_t FirstVisibleStep() const override;
  void SetFirstVisibleStep(int32_t step) override;
  std::string LyricBoxText() const override;
  void SetLyricBoxText(std::string_view text) override;
  void PageRepaint(RepaintForm form) override;
  void ShowPictureNow() override;
  void ShowWarning(std::string_view message) override;
  // The current singer (zero-based), Lyrics > Singer: whose lane the lyric commands change, the
  // lyric box shows and the lyric row prints in black. View state of the window, not of the
  // song; the lyrics commands reset it when a song opens and keep it among the song's singers.
  int32_t CurrentSinger() const override { return currentSinger_; }
  void SetCurrentSinger(int32_t singer) {
    currentSinger_ = singer;
    lyricCountKnown_ = false;  // the status bar counts the current singer's lyrics
  }
  // A line in the status bar below the score, kept until the next one: what a command did (the
  // files an export wrote) or a notice that needs no answer (the song plays without sound).
  void ShowStatus(const QString& text);

  // SequencerListener: forwarded to the playback reactions.
  void StatusUpdate() override;
  void UpdatesOn() override;
  void UpdatesOff() override;
  void Rewind(bool& cancel) override;
  void Restore() override;

  // The drawing aids the score is drawn with (View menu); setting them repaints the page.
  void SetDrawingAids(const DrawingAids& aids);
  const DrawingAids& Aids() const { return aids_; }
  // Whether a song opens with its drum tracks (every note on channel 10) hidden on the staff.
  // The choice holds for the songs opened from now on; the Tracks dialog shows them again.
  void SetHidesDrumTracks(bool hides) { hidesDrums_ = hides; }
  // The step columns the page holds: as many whole ones as the picture's width takes at the zoom
  // in use (14 at the smallest window). The scroll bar's page, the page turn while playing and
  // every test whether a step stands on the page follow it.
  int32_t PageSteps() const;
  // Restores the window's size, position and maximised state from the settings (Window/Geometry)
  // and keeps them there when the window closes. The program calls it; a window made without it
  // leaves the settings alone.
  void KeepGeometryInSettings();
  // The status bar's text: the edit cursor's step, bar and beat, time, the melody track and the
  // number of lyrics; while the song plays, the step and time being heard.
  QLabel* StatusLine() const { return statusLine_; }

  // The song differs from the one last loaded or saved (the document's modified state).
  bool IsModified() const { return document_.IsModified(); }
  // The path the file dialogs start from: the last one chosen (or opened from the command line).
  QString LastDialogPath() const { return lastDialogPath_; }
  // For tests: runs on the load's worker thread before each file is read (to make a load slow).
  void SetBeforeReadForTests(std::function<void()> hook) {
    loading_.SetBeforeReadForTests(std::move(hook));
  }

  // For the feature commands (ui/*_commands.cpp) not yet given an interface of their own (the
  // window's ports give the others theirs), and for tests: the menus and the client area below
  // the menu bar.
  QMenu* FileMenu() const { return fileMenu_; }
  QMenu* LyricsMenu() const { return lyricsMenu_; }
  QMenu* ViewMenu() const { return viewMenu_; }
  QWidget* Client() const { return client_; }
  // A control's place in twips, remembered on the widget so that a zoom can place it again.
  void PlaceInTwips(QWidget* widget, const QRect& twips);
  // Gives the picture the room above it that the song's highest notes need at the octave shift
  // (the controls below move down with it) and repaints the page.
  void FitPictureToSong();
  // Scales the whole window as a screen's pixel ratio would (1 for 100 %): every control placed
  // in twips stands at twips / kTwipsPerPixel x zoom, the fonts and the transport's symbols grow by
  // the zoom, and the score picture is drawn again at the zoomed size. Positions in twips, the page
  // and everything the drawing passes see stay as they are.
  void SetZoom(double zoom);
  double Zoom() const { return zoom_; }
  // Shows the page with the step on it: when the step is off the page, the page scrolls to bring
  // it into its third column, as Add Lyric brings the cursor (the scroll's repaint draws it);
  // otherwise the page is repainted where it is.
  void ShowStepOnPage(int32_t step);
  // Registers a feature's menu command, so that its shortcut works in the lyric box too.
  void AddWindowCommand(QAction* action);

  PictureBox* Picture1() const { return picture1_; }
  QScrollBar* HScroll1() const { return hscroll1_; }
  QLineEdit* Text1() const { return text1_; }
  QPushButton* Command1() const { return command1_; }
  QPushButton* Command2() const { return command2_; }
  QWidget* MMControl1() const { return mmcontrol1_; }
  TracksDialog* Tracks() const { return tracksDialog_; }
  FileInfoDialog* FileInfo() const { return fileInfoDialog_; }
  SongInfoDialog* SongInfo() const { return songInfoDialog_; }

 signals:
  // A song file was opened or saved (RememberSong): the path, absolute.
  void songRemembered(const QString& path, cantorelle::SongOpener opener);

 private slots:
  // The menu commands of the window's own menus (main_menu.cpp).
  void LoadMidClick();
  void LoadKarClick();
  void SaveAsClick();
  void SaveClick();
  void ExitClick();
  void TransposeUpClick();
  void TransposeDownClick();
  void UndoClick();
  void RedoClick();
  void TrackViewClick();
  void RefreshWindowClick();
  void FileInfoClick();
  void SongInfoClick();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildControls(QWidget* transport);
  // The ways of opening a song that SongOpening (song_opening.h) describes; every way of opening
  // a song ends in OpenReadSong.
  bool LoadSongFile(const QString& path, bool kar);
  void OpenReadSong(const QString& path, Song song, const FileStamp& stamp, bool drawLyrics,
                    std::optional<SongOpener> opener, SongFindings found);
  // Remembers the file as the song opened or saved last, for File > Open Recent. The load path
  // (OpenReadSong, which every way of opening a song ends in) and the save path call it.
  void RememberSong(const QString& path, SongOpener opener);
  // Called after every status update of the sequencer, and after updates-off and restore: the
  // features that follow the song while it plays.
  void AddStatusWatcher(std::function<void()> watcher) {
    statusWatchers_.push_back(std::move(watcher));
  }
  // The Options menu's Enter Moves to Next Note and the window-wide playback keys.
  void AddNavigationCommands();
  // Places the picture and every control for the client area's size: the extra room beyond the
  // smallest size widens the picture and the scroll bar and moves the row below them down.
  void LayOutClient();
  // The score's keys, wheel, double click and syllable drags (window_input.cpp); true when the
  // event was taken.
  bool PictureEvent(QEvent* event);
  bool ScoreKey(const QKeyEvent& key);
  void ScoreWheel(const QWheelEvent& wheel);
  bool LyricDrag(QEvent* event);
  // Moves the edit cursor to a step (clamped to the song) and brings it onto the page.
  void PutCursorAt(int64_t step);
  // Space: play or pause; Ctrl+Space: play from the edit cursor; Escape: stop. Through the
  // transport's buttons, as a click on them.
  void PlayOrPause();
  void PlayFromCursor();
  void StopPlaying();
  bool PressTransportButton(const char* name);
  void OpenDroppedFile(const QString& path);
  // The status bar, told after everything that may move the cursor or the heard step.
  void UpdateStatusLine();
  const SongMeter& Meter();
  QString StatusText();
  void BuildMenus();
  void ConnectDialogs();
  QAction* AddMenuCommand(QMenu* menu, const char* name, const QString& caption,
                          const QKeySequence& shortcut, void (MainWindow::*handler)());
  bool IsMenuShortcut(const QKeyEvent& key) const;
  // Ctrl+Z, Ctrl+Y or Ctrl+Shift+Z in the lyric box: the document's undo and redo, unless the
  // box has typing of its own to undo first.
  bool IsDocumentUndoKey(const QKeyEvent& key) const;
  // The Edit menu's captions and greying, and the title's modified mark, after every change.
  void DocumentChanged(const DocumentChange& change);
  void UpdateEditMenu();
  void UpdateTitle();
  // After an undo or redo: the page, the edit cursor on the step it changed, the dialogs' boxes.
  void ShowUndoneStep(const DocumentChange& change);
  // OK in File Info or Song Info: the lines as one step.
  void ApplyInfoEdit(Edit edit);
  // Shows an error in a message box with the title and icon of its kind.
  void ShowError(const Error& error);

  // Picture1: a press in the score.
  void PictureMousePressed(int button, double xTwips, double yTwips);
  void MoveEditCursor(double xTwips);
  void ScrollValueChanged(int value);
  void DrawColumnIn(int paletteIndex, int32_t step);
  // Schedules the picture widget's repaint after drawing on the surface.
  void ShowPicture();

  // The loads are the load commands' (file_commands.h), the saves the save commands'
  // (save_file.h).
  bool LoadFile(const QString& path, bool kar) { return loading_.LoadFile(path, kar); }
  void OpenInDevice();
  void PaintLoadedPage(bool kar);
  void ReportCutInfoLines(const QString& path, const std::vector<std::string>& lines);
  // Asks whether to save changed lyrics first; false when the command must stop.
  bool ConfirmUnsavedChanges() { return saving_.ConfirmUnsavedChanges(); }
  // The file dialog: an empty string when cancelled or nothing was chosen.
  QString AskOpenPath(const QString& filter);
  QString AskPath(QFileDialog& dialog, const QString& proposed = {});
  void SendCloseOnce();
  void TellStatusWatchers();
  // The picture's pixels where a step's column and its lyric are drawn.
  QRect ColumnPixels(int32_t step, int32_t first) const;
  // A widget's geometry at the current zoom, from its place in twips.
  QRect ZoomedRect(const QRect& twips) const;
  // Sets the fonts and icons of the window's controls to their 100 % sizes times the zoom.
  void ScaleFonts();

  // The components' narrow interfaces over the window (window_ports.h).
  friend class WindowPorts;
  WindowPorts ports_{*this};
  SaveCommands saving_{ports_, *this};
  LoadCommands loading_{ports_, *this};
  Sequencer& device_;
  Surface* injectedSurface_;
  SongDocument document_;
  DrawingAids aids_{};
  bool hidesDrums_ = false;
  int32_t headroom_ = 0;  // twips above the classic picture, for the song's highest notes
  int32_t footroom_ = 0;  // twips below it, for the lowest notes (and the lyric row under them)
  // The open song's bars, read from its bytes when the bar lines first need them.
  std::optional<BarGrid> bars_;
  Playback playback_{*this};
  LyricEntry lyricEntry_{*this};

  PictureBox* picture1_ = nullptr;
  QScrollBar* hscroll1_ = nullptr;
  QLineEdit* text1_ = nullptr;
  QPushButton* command1_ = nullptr;
  QPushButton* command2_ = nullptr;
  QWidget* mmcontrol1_ = nullptr;
  TracksDialog* tracksDialog_ = nullptr;
  FileInfoDialog* fileInfoDialog_ = nullptr;
  SongInfoDialog* songInfoDialog_ = nullptr;
  QList<QAction*> menuCommands_;
  QMenu* fileMenu_ = nullptr;
  QMenu* lyricsMenu_ = nullptr;
  QMenu* viewMenu_ = nullptr;
  QWidget* client_ = nullptr;
  std::vector<std::function<void()>> statusWatchers_;
  QAction* undo_ = nullptr;
  QAction* redo_ = nullptr;

  QString lastDialogPath_;
  bool drawnSinceStatusUpdate_ = true;  // the picture was drawn since the last status update
  bool closeSent_ = false;
  bool wasHidden_ = true;
  bool keepsGeometry_ = false;
  // The picture was painted on screen since the last status update: whoever drew on it may have
  // asked for that paint without telling the window.
  bool paintedSinceStatusUpdate_ = true;
  QSize extra_{0, 0};  // the client area's room beyond its smallest size, in pixels
  QLabel* statusLine_ = nullptr;
  QAction* enterMovesToNextNote_ = nullptr;
  // Of the open song, found where it was read and taken as it opens; of the empty song before
  // any, found when first needed.
  std::optional<SongMeter> meter_;
  std::optional<SongPitchSet> pitches_;  // for the picture's head and foot room
  int64_t lyricCount_ = 0;               // the song's lyrics at the document's revision below
  uint64_t lyricCountRevision_ = 0;
  bool lyricCountKnown_ = false;
  std::optional<int32_t> dragFrom_;  // the step of a syllable being dragged
  QPoint dragPress_;
  bool settingTrackBoxes_ = false;
  double zoom_ = 1.0;
  int32_t currentSinger_ = 0;
};

}  // namespace cantorelle
