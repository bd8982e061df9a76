#pragma once

// The limit of an information line, shared by the writer, the tool and the window.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace cantorelle {

// An information line holds at most 253 characters: "@I" or "@T" and the line have always fit a
// text event with a one-byte length, and the writer refuses longer lines.
inline constexpr std::size_t kInfoLineMaxCharacters = 253;

// A karaoke file written elsewhere may hold longer lines. Cuts each of them to its first 253
// characters, so that the song holds what its dialogs show and what a save will write, and
// returns the names of the lines cut ("File Info line 1", "Song Info line 3"), in order.
std::vector<std::string> CutLongInfoLines(std::array<std::string, 2>& fileInfo,
                                          std::array<std::string, 3>& songInfo);

}  // namespace cantorelle
