#pragma once

// The karaoke disc track: the song as an MP3+G pair, a .cdg file of CD+G graphics (the lyrics
// drawn in the karaoke picture's font, wiping in time) beside an .mp3 of the sequencer's own
// synthesizer, encoded by LAME at 192 kbit/s, 44.1 kHz stereo.

#include <functional>
#include <string>

#include "exports/beside_files.h"

#include "model/result.h"
#include "platform/karaoke_video.h"

namespace cantorelle {

using exports::Mp3Beside;

// Renders the pair into cdgPath and Mp3Beside(cdgPath), atomically: both are written to
// temporary files and renamed into place only once both are complete, so that a render that
// fails or is stopped leaves both as they were. keepGoing is asked now and then with the share
// done (0 to 1); false stops the render (a failure "the render of PATH was stopped"). The value
// is a remark for the user (the soundfont could not be loaded, so the .mp3 is silent), empty
// when there is none; a failure's message names the file and the reason.
Result<std::string> RenderKaraokeDisc(const KaraokeVideoSong& song, const std::string& cdgPath,
                                      const std::function<bool(double)>& keepGoing);

}  // namespace cantorelle
