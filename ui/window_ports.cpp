/*
 * Hands calls made through the component interfaces on to the main window, each body being a
 * single statement. Most call a window method, others return a reference to a part the window
 * holds, and one connects to a window signal. Nothing is stored or checked here, so results and
 * failures are the window's own.
 */
#include "ui/window_ports.h"

#include <utility>

#include "ui/main_window.h"

namespace cantorelle {

QWidget& WindowPorts::Window() {
  return window_;
}

// The menu is held by pointer but handed out as a reference, so it must exist before a component
// asks for it. The same goes for the other menus, the control area, the score picture and the
// transport.
QMenu& WindowPorts::FileMenu() {
  return *window_.fileMenu_;
}

QMenu& WindowPorts::LyricsMenu() {
  return *window_.lyricsMenu_;
}

QMenu& WindowPorts::ViewMenu() {
  return *window_.viewMenu_;
}

void WindowPorts::AddWindowCommand(QAction* action) {
  window_.AddWindowCommand(action);
}

QWidget& WindowPorts::ControlArea() {
  return *window_.client_;
}

void WindowPorts::PlaceInTwips(QWidget* control, const QRect& twips) {
  window_.PlaceInTwips(control, twips);
}

bool WindowPorts::ConfirmUnsavedChanges() {
  return window_.ConfirmUnsavedChanges();
}

QString WindowPorts::AskFileToOpen(const QString& filter) {
  return window_.AskOpenPath(filter);
}

bool WindowPorts::LoadSongFile(const QString& path, bool kar) {
  return window_.LoadSongFile(path, kar);
}

// The song and its findings arrive by value and are moved on, which spares a second copy; neither
// parameter may be read after the call.
void WindowPorts::OpenReadSong(const QString& path, Song song, const FileStamp& stamp,
                               bool drawLyrics, std::optional<SongOpener> opener,
                               SongFindings found) {
  window_.OpenReadSong(path, std::move(song), stamp, drawLyrics, opener, std::move(found));
}

const Song& WindowPorts::CurrentSong() {
  return window_.document_.CurrentSong();
}

// Qt drops the connection when the context is destroyed, so a watcher that passes itself as
// context is not called after its own end.
void WindowPorts::WatchRememberedSongs(QObject* context,
                                       std::function<void(const QString&, SongOpener)> remembered) {
  QObject::connect(&window_, &MainWindow::songRemembered, context, std::move(remembered));
}

QString WindowPorts::AskPath(QFileDialog& dialog, const QString& proposed) {
  return window_.AskPath(dialog, proposed);
}

void WindowPorts::RememberSong(const QString& path, SongOpener opener) {
  window_.RememberSong(path, opener);
}

void WindowPorts::ShowError(const Error& error) {
  window_.ShowError(error);
}

const SongDocument& WindowPorts::Document() const {
  return window_.document_;
}

SongDocument& WindowPorts::Document() {
  return window_.document_;
}

void WindowPorts::ShowWarning(std::string_view message) {
  window_.ShowWarning(message);
}

void WindowPorts::ShowStatus(const QString& text) {
  window_.ShowStatus(text);
}

// The window is itself the view and also the listener returned below: both calls give the same
// object as a different type.
EditorView& WindowPorts::View() {
  return window_;
}

SequencerListener& WindowPorts::Reactions() {
  return window_;
}

int32_t WindowPorts::PageSteps() const {
  return window_.PageSteps();
}

void WindowPorts::ShowStepOnPage(int32_t step) {
  window_.ShowStepOnPage(step);
}

void WindowPorts::AddStatusWatcher(std::function<void()> watcher) {
  window_.AddStatusWatcher(std::move(watcher));
}

PictureBox& WindowPorts::ScorePicture() {
  return *window_.picture1_;
}

QWidget& WindowPorts::Transport() {
  return *window_.mmcontrol1_;
}

Sequencer& WindowPorts::Device() {
  return window_.device_;
}

int32_t WindowPorts::FirstVisibleStep() const {
  return window_.FirstVisibleStep();
}

double WindowPorts::Zoom() const {
  return window_.Zoom();
}

void WindowPorts::SetZoom(double zoom) {
  window_.SetZoom(zoom);
}

void WindowPorts::SetDrawingAids(const DrawingAids& aids) {
  window_.SetDrawingAids(aids);
}

void WindowPorts::SetHidesDrumTracks(bool hides) {
  window_.SetHidesDrumTracks(hides);
}

}  // namespace cantorelle
