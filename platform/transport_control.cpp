#include "platform/transport_control.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>

namespace cantorelle {
namespace {

// The control's size in twips; 1440 twips make an inch.
constexpr int kWidthTwips = 1440;
constexpr int kHeightTwips = 495;

enum class Symbol { Back, Play, Pause, Stop };

// Draws a transport symbol in black on a transparent square: a bar and a left-pointing triangle
// (back to start), a right-pointing triangle (play), two bars (pause), a square (stop).
QIcon SymbolIcon(Symbol symbol, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  const qreal s = size;
  const qreal lo = s * 0.2;
  const qreal hi = s * 0.8;
  switch (symbol) {
    case Symbol::Back: {
      painter.drawRect(QRectF(lo, lo, s * 0.12, hi - lo));
      QPainterPath triangle;
      triangle.moveTo(lo + s * 0.12, s / 2);
      triangle.lineTo(hi, lo);
      triangle.lineTo(hi, hi);
      triangle.closeSubpath();
      painter.drawPath(triangle);
      break;
    }
    case Symbol::Play: {
      QPainterPath triangle;
      triangle.moveTo(lo, lo);
      triangle.lineTo(hi, s / 2);
      triangle.lineTo(lo, hi);
      triangle.closeSubpath();
      painter.drawPath(triangle);
      break;
    }
    case Symbol::Pause:
      painter.drawRect(QRectF(lo, lo, s * 0.2, hi - lo));
      painter.drawRect(QRectF(hi - s * 0.2, lo, s * 0.2, hi - lo));
      break;
    case Symbol::Stop:
      painter.drawRect(QRectF(lo, lo, hi - lo, hi - lo));
      break;
  }
  return QIcon(pixmap);
}

QToolButton* MakeButton(QWidget* parent, const char* name, Symbol symbol, const QString& tip,
                        int iconSize) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setIcon(SymbolIcon(symbol, iconSize * 2));
  button->setIconSize(QSize(iconSize, iconSize));
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  button->setAutoRaise(false);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

TransportControl::TransportControl(Sequencer& device, QWidget* parent)
    : QWidget(parent), device_(device) {
  setObjectName("MMControl1");
  const qreal dpi = screen() ? screen()->logicalDotsPerInchX() : 96.0;
  setFixedSize(qRound(kWidthTwips * dpi / 1440.0), qRound(kHeightTwips * dpi / 1440.0));
  const int iconSize = std::max(8, height() / 2);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  back_ = MakeButton(this, "backButton", Symbol::Back, tr("Back to start"), iconSize);
  play_ = MakeButton(this, "playButton", Symbol::Play, tr("Play"), iconSize);
  pause_ = MakeButton(this, "pauseButton", Symbol::Pause, tr("Pause"), iconSize);
  stop_ = MakeButton(this, "stopButton", Symbol::Stop, tr("Stop"), iconSize);
  for (QToolButton* button : {back_, play_, pause_, stop_})
    layout->addWidget(button);

  connect(back_, &QToolButton::clicked, this, &TransportControl::PressBack);
  connect(play_, &QToolButton::clicked, this, &TransportControl::PressPlay);
  connect(pause_, &QToolButton::clicked, this, &TransportControl::PressPause);
  connect(stop_, &QToolButton::clicked, this, &TransportControl::PressStop);
}

void TransportControl::SetListener(SequencerListener* listener) {
  listener_ = listener;
}

// Back to start: the listener may take the press over by setting cancel; otherwise the control
// stops the device and returns it to step 0.
void TransportControl::PressBack() {
  bool cancel = false;
  if (listener_)
    listener_->Rewind(cancel);
  if (!cancel)
    device_.Run(SequencerCommand::Prev);
}

// Play: following starts, then the device plays From..To (or resumes after a pause). A press
// while the song plays does nothing: playing From..To again would jump back to From.
void TransportControl::PressPlay() {
  if (device_.State() == SequencerMode::Playing)
    return;
  if (listener_)
    listener_->UpdatesOn();
  device_.Run(SequencerCommand::Play);
}

// Pause: following ends, then the device pauses; a later Play resumes.
void TransportControl::PressPause() {
  if (listener_)
    listener_->UpdatesOff();
  device_.Run(SequencerCommand::Pause);
}

// Stop: following ends, the device stops, and the end of the stop restores the editing view.
void TransportControl::PressStop() {
  if (listener_)
    listener_->UpdatesOff();
  device_.Run(SequencerCommand::Stop);
  if (listener_)
    listener_->Restore();
}

}  // namespace cantorelle
