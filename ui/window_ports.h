/*
 * Joins the component interfaces in one adapter object, so that a component can be given just the
 * base it needs while the calls reach the same window. What a component reads or changes through
 * it is the window's live state, shared with the other components.
 */
#pragma once

// The main window as its components see it: each component's narrow interface (the places of
// its commands, and the host of the export, tap and view commands) over the window's own parts.

#include <QString>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/picture_box.h"
#include "ui/command_places.h"
#include "ui/export_commands.h"
#include "ui/file_commands.h"
#include "ui/save_file.h"
#include "ui/song_opening.h"
#include "ui/tap_commands.h"
#include "ui/view_commands.h"

namespace cantorelle {

// The reference member needs no more than this declaration; the method bodies need the full class
// and so stay in the source file.
class MainWindow;

// A method that several bases declare with the same signature is overridden once here for all of
// them, so its signature must change in those interfaces together.
class WindowPorts : public CommandPlaces,
                    public ExportHost,
                    public TapHost,
                    public ViewHost,
                    public SongOpening,
                    public SaveHost,
                    public LoadHost {
 public:
  // Binds the reference and calls nothing on the window, so it does not need the window's menus
  // and controls to exist yet.
  explicit WindowPorts(MainWindow& window) : window_(window) {}

  // CommandPlaces
  QWidget& Window() override;
  QMenu& FileMenu() override;
  QMenu& LyricsMenu() override;
  QMenu& ViewMenu() override;
  void AddWindowCommand(QAction* action) override;
  QWidget& ControlArea() override;
  void PlaceInTwips(QWidget* control, const QRect& twips) override;

  // SongOpening
  bool ConfirmUnsavedChanges() override;
  QString AskFileToOpen(const QString& filter) override;
  bool LoadSongFile(const QString& path, bool kar) override;
  void OpenReadSong(const QString& path, Song song, const FileStamp& stamp, bool drawLyrics,
                    std::optional<SongOpener> opener, SongFindings found) override;
  const Song& CurrentSong() override;
  void WatchRememberedSongs(QObject* context,
                            std::function<void(const QString&, SongOpener)> remembered) override;

  // SaveHost
  QString AskPath(QFileDialog& dialog, const QString& proposed) override;
  void RememberSong(const QString& path, SongOpener opener) override;
  void ShowError(const Error& error) override;

  // ExportHost, ViewHost and SaveHost
  const SongDocument& Document() const override;
  // Chosen for a non-const object; through a const one, the overload above gives the same document
  // read-only.
  SongDocument& Document() override;
  void ShowWarning(std::string_view message) override;
  void ShowStatus(const QString& text) override;

  // TapHost and ViewHost
  EditorView& View() override;
  SequencerListener& Reactions() override;
  int32_t PageSteps() const override;
  void ShowStepOnPage(int32_t step) override;
  void AddStatusWatcher(std::function<void()> watcher) override;
  PictureBox& ScorePicture() override;
  QWidget& Transport() override;
  Sequencer& Device() override;
  int32_t FirstVisibleStep() const override;
  double Zoom() const override;
  void SetZoom(double zoom) override;
  void SetDrawingAids(const DrawingAids& aids) override;
  void SetHidesDrumTracks(bool hides) override;

 private:
  // Not owned: the window must outlive this object. A reference does not pass on constness, so
  // const methods here can still reach the window's non-const members.
  MainWindow& window_;
};

}  // namespace cantorelle
