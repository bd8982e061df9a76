/*
 * Lets the lyrics commands reach the main window through the LyricsView interface. The window
 * itself keeps the current singer and the lyric box's text, so those calls go straight through and
 * no second copy can fall out of step. The title label is the one widget made here.
 */
#include "ui/lyrics_window_view.h"

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QRect>

#include "ui/main_window.h"
#include "ui/message_boxes.h"

namespace cantorelle {
namespace {

// Between the scroll bar and the lyric box, as wide as the box, in twips.
const QRect kTitleTwips(120, 4455, 2175, 225);

}  // namespace

// The window's client area and Text1 must exist by now, since the label takes the first as its
// parent and the second as its buddy.
LyricsWindowView::LyricsWindowView(MainWindow& window) : window_(window) {
  title_ = new QLabel(window_.Client());
  title_->setObjectName(QStringLiteral("LyricBoxTitle"));
  QFont font = title_->font();
  font.setPointSizeF(8);
  title_->setFont(font);
  title_->setBuddy(window_.Text1());
  window_.PlaceInTwips(title_, kTitleTwips);
  title_->hide();
}

QMenu* LyricsWindowView::LyricsMenu() {
  return window_.LyricsMenu();
}

void LyricsWindowView::AddCommandKeys(QAction* action) {
  window_.AddWindowCommand(action);
}

QWidget* LyricsWindowView::DialogParent() {
  return &window_;
}

int32_t LyricsWindowView::CurrentSinger() const {
  return window_.CurrentSinger();
}

void LyricsWindowView::SetCurrentSinger(int32_t singer) {
  window_.SetCurrentSinger(singer);
}

std::string LyricsWindowView::LyricBoxText() const {
  return window_.LyricBoxText();
}

void LyricsWindowView::SetLyricBoxText(std::string_view text) {
  window_.SetLyricBoxText(text);
}

void LyricsWindowView::SetLyricBoxTitle(const QString& title) {
  title_->setText(title);
  // "Lyric — Ann" shows the label; the empty title of a song with one singer hides it.
  title_->setVisible(!title.isEmpty());
}

void LyricsWindowView::ShowStepOnPage(int32_t step) {
  window_.ShowStepOnPage(step);
}

void LyricsWindowView::RepaintPage() {
  // The second row of the other singers' lyrics may need room under low notes.
  if (window_.Document().HasSong())
    window_.FitPictureToSong();
  // The repaint comes after the fit so that it draws with the new room; without a song it runs
  // alone.
  window_.PageRepaint(RepaintForm::Full);
}

void LyricsWindowView::ShowWarning(std::string_view message) {
  window_.ShowWarning(message);
}

void LyricsWindowView::ShowInformation(const QString& message) {
  ShowMessage(&window_, message, QString::fromLatin1(kAppTitle), QMessageBox::Information);
}

QString LyricsWindowView::CommandKeys(const QString& objectName) const {
  // The search goes through the window's children at every depth. An action with several keys
  // yields its first one.
  const auto* action = window_.findChild<QAction*>(objectName);
  return action != nullptr ? action->shortcut().toString(QKeySequence::NativeText) : QString();
}

}  // namespace cantorelle
