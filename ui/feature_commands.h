#pragma once

class QAction;
class QMenu;
class QString;

namespace cantorelle {

class MainWindow;
class WindowPorts;

// Adds the commands that grew beside the original ones to the window: each feature owns its menu
// entries, widgets and reactions in a file of its own (ui/*_commands.cpp), reaching the window
// through its own narrow interface (the window's ports) or, for those not yet given one,
// MainWindow's public interface. They are children of the window.
void InstallFeatureCommands(MainWindow& window, WindowPorts& ports);

// Set (true) on a submenu whose entries are the song's or the user's data (the recent files, the
// song's tracks) rather than commands: the list of keyboard shortcuts names the submenu alone.
inline constexpr const char* kListsDataProperty = "listsData";

// The entry of menu right after the one whose object name is objectName, for a command to stand
// after it; nullptr (the menu's end) when there is none.
QAction* EntryAfter(const QMenu& menu, const QString& objectName);

}  // namespace cantorelle
