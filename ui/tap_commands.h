#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lyrics/lyric_nudge.h"
#include "lyrics/tap_session.h"

class QAction;
class QComboBox;
class QPushButton;
class QWidget;

namespace cantorelle {

class CommandPlaces;
class EditorView;
class SequencerListener;

// The step the tapping plays from: two bars of 4/4 (32 steps) before the edit cursor, so that
// the user hears the song's pulse before the first syllable.
inline constexpr int32_t kTapLeadInSteps = 32;

// Lyrics > Tap Sync, the play speed beside the transport, and the nudge commands.
//
// Tap Sync plays the song from two bars before the edit cursor; the lyrics at and after the
// cursor, then the syllables waiting from a lyrics import, are placed one by one: Space (or the
// Tap button) places the next at the step the device is sounding, Backspace takes the last one
// back, Escape or the song's stop ends the session, which is one edit of the document. While it
// runs the session holds the window's keys and clicks, apart from the transport, the speed
// choice and the Tap button: nothing else may change the song meanwhile.
//
// What the commands use of the window is their host: the editor view (the document, the device,
// the page and the lyric box), the window's own reactions to the transport's buttons, and the
// score and transport widgets whose clicks reach them while tapping.
class TapHost {
 public:
  virtual ~TapHost() = default;
  virtual EditorView& View() = 0;
  // The window's reactions to the transport: following starts and ends, and the end of a stop.
  virtual SequencerListener& Reactions() = 0;
  // The step columns the page holds.
  virtual int32_t PageSteps() const = 0;
  // Shows the page with the step on it (scrolled to it when it is off the page).
  virtual void ShowStepOnPage(int32_t step) = 0;
  // Called after every status update of the device, and after updates-off and restore.
  virtual void AddStatusWatcher(std::function<void()> watcher) = 0;
  virtual QWidget& ScorePicture() = 0;
  virtual QWidget& Transport() = 0;
};

class TapCommands : public QObject {
  Q_OBJECT

 public:
  // The commands stand in the Lyrics menu, the speed box and the Tap button in the window's
  // bottom row; they are children of places' window.
  TapCommands(TapHost& host, CommandPlaces& places);
  ~TapCommands() override;

  bool Tapping() const { return session_ != nullptr; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAction* AddCommand(const char* name, const QString& caption, const QKeySequence& shortcut);
  void StartTapping();
  void Tap();
  void TakeBackTap();
  // Escape: stops the song as the transport's stop button does, which ends the session.
  void StopTapping();
  void EndSession();
  void FollowDevice();
  void Nudge(bool following, NudgeDirection direction);

  // Whether a press on this widget reaches it while tapping.
  bool TakesClicksWhileTapping(const QWidget* widget) const;
  // Prints a lyric of the page's lyric row, over what is there, in the colour its column has
  // while the song is followed.
  void PrintLyricOnPage(int32_t step, const std::string& text, int color);
  int ColumnColour(int32_t step, int32_t heard) const;
  // The grid's own lyrics from the start step on, and putting them back (see the .cpp).
  void HideGridLyrics();
  void RestoreGridLyrics();
  // The lane being tapped (the current singer's when the session began) in the drawn song.
  LyricGrid& TappedLane();

  TapHost& host_;
  CommandPlaces& places_;
  EditorView& view_;
  QWidget& window_;
  QComboBox* speedBox_ = nullptr;
  QPushButton* tapButton_ = nullptr;

  std::unique_ptr<TapSession> session_;
  int32_t playFrom_ = 0;
  int32_t tappedSinger_ = 0;
  std::vector<std::pair<int32_t, std::string>> hiddenLyrics_;
  bool ending_ = false;
};

}  // namespace cantorelle
