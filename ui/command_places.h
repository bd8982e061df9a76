#pragma once

class QAction;
class QMenu;
class QRect;
class QWidget;

namespace cantorelle {

// Where a component of the window puts its commands and controls. The main window gives it.
class CommandPlaces {
 public:
  virtual ~CommandPlaces() = default;
  // The window: the parent of the component's dialogs and the widget its events come from.
  virtual QWidget& Window() = 0;
  virtual QMenu& FileMenu() = 0;
  virtual QMenu& LyricsMenu() = 0;
  virtual QMenu& ViewMenu() = 0;
  // Registers a menu command, so that its shortcut works in the lyric box too.
  virtual void AddWindowCommand(QAction* action) = 0;
  // The client area below the menu bar, the parent of the component's controls, and a control's
  // place there in twips (remembered on the widget, so that a zoom can place it again).
  virtual QWidget& ControlArea() = 0;
  virtual void PlaceInTwips(QWidget* control, const QRect& twips) = 0;
};

}  // namespace cantorelle
