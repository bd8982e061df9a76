#pragma once

#include <QKeySequence>

namespace cantorelle {

// The keys of the Lyrics menu. Each is free of the other menus' keys and of the keys that a text
// box uses for its own editing on every platform theme: Ctrl+Insert copies and Ctrl+Delete
// deletes a word in a line edit, and some themes paste with Ctrl+Shift+Insert, so the reflow
// commands take Ctrl+Shift with the command's first letter.
inline QKeySequence ImportLyricsShortcut() {
  return QKeySequence(Qt::CTRL | Qt::Key_L);
}
inline QKeySequence InsertSyllableShortcut() {
  return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I);
}
inline QKeySequence DeleteSyllableShortcut() {
  return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D);
}
inline QKeySequence ReflowFromHereShortcut() {
  return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R);
}

}  // namespace cantorelle
