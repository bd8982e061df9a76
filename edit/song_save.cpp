#include "edit/song_save.h"

#include <utility>

namespace cantorelle {

Result<KarSaveOutput> SaveBytes(const SongDocument& document) {
  if (!document.HasSong()) {
    return Result<KarSaveOutput>::Failure(ErrorKind::General, kNoSongToSaveMessage);
  }
  return SaveKarFile(SaveInputOf(document.CurrentSong()));
}

Result<Done> SaveDocument(SongDocument& document, const std::string& path, const FileWriter& write,
                          const std::function<void(int uhOhCount)>& uhOhs) {
  auto built = SaveBytes(document);
  if (!built) {
    return Result<Done>::Failure(built.Error());
  }
  if (uhOhs) {
    uhOhs(built->UhOhCount);
  }
  if (auto written = write(path, built->Bytes); !written) {
    return written;
  }
  document.MarkSaved(path);
  return Done{};
}

}  // namespace cantorelle
