#pragma once

// Answers the modal dialogs and message boxes that a command opens, in order, from a timer that
// polls QApplication::activeModalWidget() inside their event loops. Every modal widget shown is
// recorded; one that no answer was queued for is rejected after a few seconds and counted as a
// stray, so an unexpected dialog fails the test instead of blocking it.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QtTest>
#include <deque>
#include <functional>

namespace cantorelle::testing {

class ModalDriver : public QObject {
 public:
  using Answer = std::function<void(QWidget*)>;

  struct Seen {
    QString className;
    QString title;
    QString text;  // a message box's text
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool busyPointer = false;  // the busy pointer was showing while the box was open
  };

  // The watchdog rejects a dialog that no answer was given for, so that a failing test ends
  // instead of waiting forever; it is generous because a loaded machine can take seconds to
  // show, lay out and close a dialog.
  explicit ModalDriver(int watchdogMs = 20000) : watchdogMs_(watchdogMs) {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &ModalDriver::Poll);
    timer_.start();
  }

  void Then(Answer answer) { answers_.push_back(Queued{std::move(answer), false}); }
  // A progress dialog shows only when its work takes long, which on a loaded machine any work
  // may: progress dialogs are left alone (neither answered nor rejected) unless the next answer
  // is meant for one.
  void ThenProgress(Answer answer) { answers_.push_back(Queued{std::move(answer), true}); }
  bool AllAnswered() const { return answers_.empty(); }

  QList<Seen> seen;
  int strays = 0;

  // Answers.
  static Answer Click(QMessageBox::StandardButton button) {
    return [button](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      QVERIFY2(box != nullptr,
               qPrintable(QString("not a message box: ") + w->metaObject()->className()));
      QVERIFY(box->button(button) != nullptr);
      box->button(button)->click();
    };
  }
  static Answer Ok() { return Click(QMessageBox::Ok); }
  static Answer ChooseFile(const QString& path) {
    return [path](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      QVERIFY2(dialog != nullptr,
               qPrintable(QString("not a file dialog: ") + w->metaObject()->className()));
      // selectFile leaves the name box alone while it has the focus: type the path into it.
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      QVERIFY(name != nullptr);
      name->setText(path);
      static_cast<QDialog*>(dialog)->accept();
    };
  }
  static Answer Reject() {
    return [](QWidget* w) {
      auto* dialog = qobject_cast<QDialog*>(w);
      QVERIFY(dialog != nullptr);
      dialog->reject();
    };
  }
  // For the Tracks and info dialogs: OK hides them.
  static Answer Hide() {
    return [](QWidget* w) { w->hide(); };
  }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) {
      current_ = nullptr;
      return;
    }
    if (qobject_cast<QProgressDialog*>(modal) != nullptr &&
        (answers_.empty() || !answers_.front().progress)) {
      return;
    }
    // A dialog comes back to the top while its answer still runs, when a nested one that the
    // answer opened (the question before replacing a file) has closed: the answer goes on with
    // it. Once the answer has returned, a dialog still open is new, and takes the next answer.
    if (IsAnswering(modal))
      return;
    if (modal != current_.data()) {
      current_ = modal;
      since_.start();
      Record(modal);
      if (!answers_.empty()) {
        // Answered from the event loop, not from this timer: an answer may open a nested
        // dialog (the question before replacing a file), which this timer must see.
        Answer answer = std::move(answers_.front().answer);
        answers_.pop_front();
        QPointer<QWidget> target(modal);
        QTimer::singleShot(0, this, [this, answer, target] {
          if (target) {
            answering_.append(target);
            answer(target);
            answering_.removeAll(target);
          }
          // A dialog that is hidden, not destroyed, is new when it is shown again.
          if (!target || !target->isVisible())
            current_ = nullptr;
        });
        return;
      }
    }
    if (since_.elapsed() > watchdogMs_) {
      ++strays;
      qWarning("stray modal widget %s rejected", modal->metaObject()->className());
      if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
      else
        modal->close();
      current_ = nullptr;
    }
  }

  bool IsAnswering(QWidget* modal) const {
    for (const QPointer<QWidget>& w : answering_) {
      if (w.data() == modal)
        return true;
    }
    return false;
  }

  void Record(QWidget* modal) {
    Seen s;
    s.className = QString::fromLatin1(modal->metaObject()->className());
    s.title = modal->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      s.text = box->text();
      s.icon = box->icon();
    }
    s.busyPointer = QGuiApplication::overrideCursor() != nullptr;
    seen.append(s);
  }

  QTimer timer_;
  QElapsedTimer since_;
  QPointer<QWidget> current_;
  QList<QPointer<QWidget>> answering_;  // whose answers are running
  struct Queued {
    Answer answer;
    bool progress;
  };
  std::deque<Queued> answers_;
  int watchdogMs_;
};

}  // namespace cantorelle::testing
