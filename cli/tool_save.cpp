/*
 * Hands SaveDocument the atomic file write and a printer for the "Uh oh." lines.
 */
#include "cli/tool_save.h"

#include <span>

#include "cli/console.h"
#include "platform/file_store.h"

namespace cantorelle {

Result<Done> SaveFromTool(SongDocument& document, const std::string& target, bool& writing,
                          const SaveChoices& choices) {
  writing = false;
  const FileWriter write = [&writing](const std::string& path, std::span<const uint8_t> bytes) {
    // Set before the write, so that a write that fails still counts as having reached the file
    // store.
    writing = true;
    return WriteFileAtomically(path, bytes);
  };
  const auto uhOhs = [](int count) {
    for (int i = 0; i < count; ++i) {
      PrintMessage("Uh oh.");
    }
  };
  return SaveDocument(document, target, write, uhOhs, choices);
}

}  // namespace cantorelle
