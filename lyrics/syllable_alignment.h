#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "lyrics/lyrics_text.h"
#include "lyrics/melody_track.h"

namespace cantorelle {

// The alignment of a lyrics text's items onto the melody's note starts: item i goes onto note
// Notes[result[i]]. The result is strictly ascending (never two items on one note start) and
// holds one entry per item that fits: all of them when there are at least as many note starts
// as items, else one per note start, in order. The first item always takes the first note start.
// A hold ("_") takes the note start right after the item before it.
//
// The items are laid so that the whole costs least (see the costs at the definition): a
// syllable may hold over the following note starts (a melisma) and a note start may stay
// without a syllable (a fill of the melody track between phrases), where the text and the music
// say that is likely. The search looks at most three spare note starts a syllable (and 256
// more) ahead. `division` is the song's ticks per quarter note.
std::vector<int32_t> AlignSyllables(std::span<const ItemRole> roles,
                                    std::span<const MelodyNote> notes, int32_t division);

// One syllable a note start, in order: the items on the first note starts.
std::vector<int32_t> AlignStrictly(std::size_t items, std::size_t notes);

}  // namespace cantorelle
