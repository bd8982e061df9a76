#pragma once

#include "ui/lyrics_view.h"

class QLabel;

namespace cantorelle {

class MainWindow;

// The lyrics area's view of the main window: its Lyrics menu, lyric box, page and current
// singer. The lyric box's title is a label of its own just above the box, shown only while it
// has a title.
class LyricsWindowView : public LyricsView {
 public:
  explicit LyricsWindowView(MainWindow& window);

  QMenu* LyricsMenu() override;
  void AddCommandKeys(QAction* action) override;
  QWidget* DialogParent() override;
  int32_t CurrentSinger() const override;
  void SetCurrentSinger(int32_t singer) override;
  std::string LyricBoxText() const override;
  void SetLyricBoxText(std::string_view text) override;
  void SetLyricBoxTitle(const QString& title) override;
  void ShowStepOnPage(int32_t step) override;
  void RepaintPage() override;
  void ShowWarning(std::string_view message) override;
  void ShowInformation(const QString& message) override;
  QString CommandKeys(const QString& objectName) const override;

 private:
  MainWindow& window_;
  QLabel* title_ = nullptr;  // a child of the window's client area
};

}  // namespace cantorelle
