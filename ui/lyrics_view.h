#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

class QAction;
class QMenu;
class QWidget;

namespace cantorelle {

// What the lyrics area (ui/lyrics_commands.h) uses of the window around it, besides the
// document: the Lyrics menu it adds its entries to, the lyric box and its title, the page and
// the current singer. The main window gives it one (ui/lyrics_window_view.h); a test may give
// another.
class LyricsView {
 public:
  virtual ~LyricsView() = default;

  // The Lyrics menu, and the registration of a command whose keys work in the lyric box too.
  virtual QMenu* LyricsMenu() = 0;
  virtual void AddCommandKeys(QAction* action) = 0;
  // The parent of the dialogs and message boxes the commands open.
  virtual QWidget* DialogParent() = 0;

  // The current singer (zero-based): view state of the window.
  virtual int32_t CurrentSinger() const = 0;
  virtual void SetCurrentSinger(int32_t singer) = 0;

  // The lyric box (UTF-8) and the title above it (empty: none shown).
  virtual std::string LyricBoxText() const = 0;
  virtual void SetLyricBoxText(std::string_view text) = 0;
  virtual void SetLyricBoxTitle(const QString& title) = 0;

  // The page with the step on it (scrolled there when it is off the page), repainted.
  virtual void ShowStepOnPage(int32_t step) = 0;
  // The page drawn again, its room below the staff fitted to the song's notes and lyric rows
  // first.
  virtual void RepaintPage() = 0;

  virtual void ShowWarning(std::string_view message) = 0;
  virtual void ShowInformation(const QString& message) = 0;
  // The keys of a window command by its object name ("TapSync"), as the menus show them; empty
  // when it has none.
  virtual QString CommandKeys(const QString& objectName) const = 0;
};

}  // namespace cantorelle
