#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kar/karaoke_preview_source.h"
#include "model/tempo_map.h"

class QAction;
class QMouseEvent;

namespace cantorelle {

class KaraokePreviewWindow;
class MainWindow;

// View > Karaoke Preview (Ctrl+Shift+K) and View > Zoom.
//
// The preview is a window of its own over the main window's document: the lyrics as a karaoke
// player shows them, following the device while the song plays and the edit cursor while it is
// stopped. It is made the first time it is shown and closed with the main window; closing it
// unchecks its menu entry.
//
// Zoom scales the main window to 100 %, 150 % or 200 %; the choice is kept in the settings
// (View/Zoom, in percent) and applied when the next window opens.
//
// The drawing aids (ledger lines, the lyric row below the notes, Highlight Melody, bar lines,
// the cursor band, syllables fitted to their columns) and Hide Drum Tracks are checkable
// options, each on by default and kept in the settings (View/<name>).
class ViewCommands : public QObject, public KaraokePreviewSource {
  Q_OBJECT

 public:
  explicit ViewCommands(MainWindow& window);
  ~ViewCommands() override;

  // The preview window, once it was shown; null before.
  KaraokePreviewWindow* Preview() const { return preview_.get(); }

  // KaraokePreviewSource, over the window's document and device.
  uint64_t Revision() const override;
  const std::vector<std::string>& LyricTexts() const override;
  std::vector<KaraokeLane> Lanes() const override;
  std::string Title() const override;
  const TempoMap& Tempo() const override;
  PreviewPosition Position() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AddPreviewCommand();
  void AddZoomMenu();
  void AddDrawingAidOptions();
  // The aids as the options are checked, handed to the window.
  void ApplyDrawingAids();
  void ShowPreview(bool shown);
  // After every status update of the device: notes when the step heard changed, for the fill
  // of the current syllable between the device's whole steps, and shows the new position.
  void FollowDevice();
  // Once the command that changed the document has finished (an undo moves the edit cursor
  // after the document told its observers): the preview shows the new lyrics.
  void RefreshSoon();
  void RefreshNow();
  // A left press on the score plays two steps from the pressed one while the window waits for
  // them: the preview shows them before the window's own reaction starts.
  void ShowClickedStep(const QMouseEvent& press);
  void ApplyZoom(int percent, bool remember);

  MainWindow& window_;
  // The window and its score picture as the event filter sees them: events still arrive while
  // the window is being destroyed, when nothing of MainWindow may be called any more.
  QObject* windowObject_;
  QObject* pictureObject_;
  QPointer<QAction> previewAction_;
  std::vector<QAction*> zoomActions_;
  std::vector<QAction*> aidActions_;
  QPointer<QAction> hideDrums_;
  std::unique_ptr<KaraokePreviewWindow> preview_;
  // The edit cursor is view state the document does not announce; while the preview shows, it
  // is looked at a few times a second.
  QTimer cursorWatch_;
  bool refreshQueued_ = false;

  // The tempo map of the open song, read from its bytes when the preview first needs it.
  mutable std::optional<TempoMap> tempo_;
  // The step the device reported last while playing, and since when.
  int32_t heardStep_ = -1;
  QElapsedTimer heardSince_;
  QElapsedTimer shownSince_;  // the last time the preview was shown a new position
  // While a left press on the score plays its two steps (the window waits for them): the step.
  std::optional<int32_t> clickedStep_;
};

}  // namespace cantorelle
