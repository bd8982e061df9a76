#pragma once

// The edge of the sequencer device: the command names and the mode numbers of the transport
// control's properties, as a script or a test speaks them. Inside, everything goes through the
// typed interface of device/sequencer.h.

#include <cstdint>
#include <span>
#include <string_view>

#include "device/sequencer.h"

namespace cantorelle {

// The mode numbers the device reports at its edge.
inline constexpr int32_t kModeStopped = 525;
inline constexpr int32_t kModePlaying = 526;
inline constexpr int32_t kModePaused = 529;

constexpr int32_t ModeNumber(SequencerMode mode) {
  switch (mode) {
    case SequencerMode::Playing:
      return kModePlaying;
    case SequencerMode::Paused:
      return kModePaused;
    case SequencerMode::Stopped:
      break;
  }
  return kModeStopped;
}

// The command named at the edge, if it is one.
constexpr bool SequencerCommandNamed(std::string_view name, SequencerCommand& command) {
  struct Named {
    std::string_view Name;
    SequencerCommand Command;
  };
  constexpr Named kCommands[] = {
      {"Open", SequencerCommand::Open},   {"Close", SequencerCommand::Close},
      {"Play", SequencerCommand::Play},   {"Stop", SequencerCommand::Stop},
      {"Pause", SequencerCommand::Pause}, {"Prev", SequencerCommand::Prev},
  };
  for (const Named& named : kCommands) {
    if (named.Name == name) {
      command = named.Command;
      return true;
    }
  }
  return false;
}

// Runs the command of this name: "Open", "Close", "Play", "Stop", "Pause" and "Prev" (stop and
// go back to step 0, which also becomes From); other names are ignored. "Open" opens song (its
// failure is the device's OpenError).
inline void RunNamedCommand(Sequencer& device, std::string_view name,
                            std::span<const uint8_t> song = {}) {
  SequencerCommand command{};
  if (!SequencerCommandNamed(name, command))
    return;
  if (command == SequencerCommand::Open)
    device.Open(song);
  else
    device.Run(command);
}

}  // namespace cantorelle
