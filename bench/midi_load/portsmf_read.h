#pragma once

#include <cstdint>
#include <string>

namespace cantorelle::bench {

// Reads a Standard MIDI File with portSMF (an Alg_seq); returns the number of notes it holds,
// or -1 when it reports a read error.
int64_t ReadWithPortSmf(const std::string& path);

}  // namespace cantorelle::bench
