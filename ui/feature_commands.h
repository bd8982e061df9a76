#pragma once

namespace cantorelle {

class MainWindow;

// Adds the commands that grew beside the first editor to the window: each feature owns its menu
// entries, widgets and reactions in a file of its own (ui/*_commands.cpp), reaching the window
// only through MainWindow's public interface. They are children of the window.
void InstallFeatureCommands(MainWindow& window);

}  // namespace cantorelle
