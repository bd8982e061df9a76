// tokenize-midi FILE: the load benchmark's floor as a whole process. It reads the file the way
// `cantorelle-kar inspect` does, tokenizes it without storing anything and prints what it
// counted, so that the two processes differ only in the reader's work.
#include <cstdio>
#include <string>

#include "bench/midi_load/midi_tokenizer.h"
#include "platform/file_store.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tokenize-midi FILE\n");
    return 2;
  }
  const auto content = cantorelle::FileContent::Open(argv[1]);
  if (!content) {
    std::fprintf(stderr, "tokenize-midi: %s\n", content.Message().c_str());
    return 1;
  }
  const cantorelle::bench::TokenCounts counts = cantorelle::bench::TokenizeMidi(content->Bytes());
  std::printf("{\"events\": %llu, \"noteOns\": %llu, \"ticks\": %llu}\n",
              static_cast<unsigned long long>(counts.Events),
              static_cast<unsigned long long>(counts.NoteOns),
              static_cast<unsigned long long>(counts.Ticks));
  return counts.Complete ? 0 : 1;
}
