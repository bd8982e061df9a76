#pragma once

// Drives File Info and Song Info as a user does: the menu command opens the dialog, text is
// typed at the end of a box, and the dialog is left by OK, Enter, Cancel, Escape or its close box.

#include <QDialog>
#include <QLineEdit>
#include <QtTest>
#include <functional>
#include <utility>
#include <vector>

#include "tests/ui/modal_driver.h"
#include "tests/ui/window_harness.h"
#include "ui/info_dialogs.h"

namespace cantorelle::testing {

enum class InfoExit { Ok, Enter, Cancel, Escape, CloseBox };

inline const char* InfoExitName(InfoExit exit) {
  switch (exit) {
    case InfoExit::Ok:
      return "OK";
    case InfoExit::Enter:
      return "Enter";
    case InfoExit::Cancel:
      return "Cancel";
    case InfoExit::Escape:
      return "Escape";
    case InfoExit::CloseBox:
      return "close box";
  }
  return "";
}

// What is typed at the end of which box (1-based).
using InfoTyping = std::vector<std::pair<int, QString>>;

// command: "FileInfo" or "SongInfo". The dialog's boxes as it opened are stored in shown;
// whileOpen runs after the typing, before the dialog is left.
inline void EditInfoLines(WindowHarness& h, ModalDriver& driver, const char* command,
                          InfoTyping typing, InfoExit exit, QStringList* shown = nullptr,
                          std::function<void()> whileOpen = {}) {
  driver.Then([&h, command, typing, exit, shown, whileOpen](QWidget* modal) {
    const bool file = QLatin1String(command) == QLatin1String("FileInfo");
    QDialog* dialog = file ? static_cast<QDialog*>(h.window->FileInfo())
                           : static_cast<QDialog*>(h.window->SongInfo());
    QCOMPARE(modal, dialog);
    auto text = [&](int k) {
      return file ? h.window->FileInfo()->Text(k) : h.window->SongInfo()->Text(k);
    };
    if (shown != nullptr) {
      shown->clear();
      for (int k = 1; text(k) != nullptr; ++k)
        shown->append(text(k)->text());
    }
    QLineEdit* line = nullptr;
    for (const auto& [box, typed] : typing) {
      line = text(box);
      QVERIFY(line != nullptr);
      line->setFocus();
      line->end(false);
      QTest::keyClicks(line, typed);
    }
    if (line == nullptr)
      line = text(1);
    if (whileOpen)
      whileOpen();
    QPushButton* ok = file ? h.window->FileInfo()->Command1() : h.window->SongInfo()->Command1();
    QPushButton* cancel =
        file ? h.window->FileInfo()->Command2() : h.window->SongInfo()->Command2();
    switch (exit) {
      case InfoExit::Ok:
        ok->click();
        break;
      case InfoExit::Enter:
        QTest::keyClick(line, Qt::Key_Return);
        break;
      case InfoExit::Cancel:
        cancel->click();
        break;
      case InfoExit::Escape:
        QTest::keyClick(line, Qt::Key_Escape);
        break;
      case InfoExit::CloseBox:
        dialog->close();
        break;
    }
  });
  h.Action(command)->trigger();
}

inline void EditInfoLine(WindowHarness& h, ModalDriver& driver, const char* command, int box,
                         const QString& typed, InfoExit exit) {
  EditInfoLines(h, driver, command, {{box, typed}}, exit);
}

}  // namespace cantorelle::testing
