#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lyrics/lyric_nudge.h"
#include "lyrics/tap_session.h"

class QAction;
class QComboBox;
class QPushButton;

namespace cantorelle {

class MainWindow;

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
class TapCommands : public QObject {
  Q_OBJECT

 public:
  explicit TapCommands(MainWindow& window);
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

  MainWindow& window_;
  QComboBox* speedBox_ = nullptr;
  QPushButton* tapButton_ = nullptr;

  std::unique_ptr<TapSession> session_;
  int32_t playFrom_ = 0;
  int32_t tappedSinger_ = 0;
  std::vector<std::pair<int32_t, std::string>> hiddenLyrics_;
  bool ending_ = false;
};

}  // namespace cantorelle
