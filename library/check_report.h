#pragma once

// The report of a library check, as JSON or CSV.
//
// JSON: one object {"files": [...], "summary": {...}}; each file is an object with "path",
// "size", "hash" (the content hash, 16 hexadecimal digits), "readable", "title", "artist",
// "tracks", "notes", "lyrics", "on_notes" (the share of the syllables on note starts of the
// melody track, 0 to 1), "encoding" and "problems", a list of {"code", "message"}. The summary
// holds the counts of the summary line and "failures", the messages of the paths that could not
// be read.
//
// CSV (RFC 4180, a header line first): path, size, hash, readable, title, artist, tracks, notes,
// lyrics, on_notes, encoding, problems, where problems are "code: message" joined by " | ".

#include <string>

#include "library/batch_check.h"

namespace cantorelle::library {

std::string CheckReportJson(const CheckRun& run);
std::string CheckReportCsv(const CheckRun& run);

// The content hash as the report writes it.
std::string HashText(uint64_t hash);

}  // namespace cantorelle::library
