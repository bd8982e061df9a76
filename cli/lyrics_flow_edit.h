#pragma once

// write --flow: the lyrics text of a file flowed onto the song's melody, as one edit.

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "edit/edits.h"
#include "lyrics/lyrics_text.h"
#include "model/result.h"
#include "model/song.h"

namespace cantorelle {

// The caption of the flow's step in the history, as the window's Import Lyrics names it.
inline constexpr const char* kImportLyricsCaption = "Import Lyrics";

// Reads the lyrics text options.FlowPath (UTF-8, a byte-order mark allowed, at most the text
// limit of the file store), hyphenates its unsplit words when options.Hyphenate names a
// language (the user's own splits of that language first, as the window remembers them), and flows
// it onto the note starts of options.FlowTrack (the editor's melody pick when none is given) from
// options.FlowFrom on, aligned to the phrases or strictly one a note as options.FlowStrict says:
// the lyrics of the lane of options.Singer (a singer the song has) from there on are replaced. The
// edit is one step of the document. A text that does not fit (more syllables than notes), a track
// without notes, an unknown language or a character the file cannot hold is a failure whose message
// says so; nothing is then changed. `encoding` is the text the target file is written in. When the
// pick is a guess (no track looks much like a sung melody), a line of `notes` names the track
// taken, for standard error.
Result<SetLyrics> FlowEdit(const Song& song, const WriteOptions& options,
                           const FileTextEncoding& encoding, std::vector<std::string>& notes);

}  // namespace cantorelle
