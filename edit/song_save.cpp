#include "edit/song_save.h"

#include <string>
#include <utility>
#include <vector>

#include "model/text_codec.h"

namespace cantorelle {

std::vector<std::string> SaveAsEncodings(const Song& song) {
  std::vector<std::string> offered = {"windows-1252"};
  const auto own = ListedEncoding(song.TextEncoding);
  // A song in windows-1252, UTF-8 or an unlisted encoding gets two offers; one in another listed
  // encoding gets three, its own in the middle.
  if (own && *own != offered.front() && *own != "UTF-8") {
    offered.emplace_back(*own);
  }
  offered.emplace_back("UTF-8");
  return offered;
}

Result<KarSaveOutput> SaveBytes(const SongDocument& document, const SaveChoices& choices) {
  if (!document.HasSong()) {
    return Result<KarSaveOutput>::Failure(ErrorKind::General, kNoSongToSaveMessage);
  }
  KarSaveInput input = SaveInputOf(document.CurrentSong());
  // Each singer's track names the melody track the document gives them now, so that the file
  // reopens with the same, whatever the editor would pick then.
  for (std::size_t i = 0; i < input.Singers.size(); ++i) {
    input.Singers[i].Part.MelodyTrack = document.MelodyTrackOf(static_cast<int32_t>(i));
  }
  if (choices.TextEncoding) {
    input.TextEncoding = *choices.TextEncoding;
  }
  if (choices.LyricEvents) {
    input.LyricEvents = *choices.LyricEvents;
  }
  return SaveKarFile(input);
}

Result<Done> SaveDocument(SongDocument& document, const std::string& path, const FileWriter& write,
                          const std::function<void(int uhOhCount)>& uhOhs,
                          const SaveChoices& choices) {
  auto built = SaveBytes(document, choices);
  if (!built) {
    return Result<Done>::Failure(built.Error());
  }
  if (uhOhs) {
    uhOhs(built->UhOhCount);
  }
  if (auto written = write(path, built->Bytes); !written) {
    return written;
  }
  // The writer took the encoding, so it is listed: the song keeps its listed name.
  const Song& song = document.CurrentSong();
  // A copy, since SetSaveFormat overwrites the song's encoding.
  const std::string chosen = choices.TextEncoding.value_or(song.TextEncoding);
  document.SetSaveFormat(std::string(ListedEncoding(chosen).value_or(chosen)),
                         choices.LyricEvents.value_or(song.WritesLyricEvents));
  // Comes last because it notifies the observers, which SetSaveFormat does not: they then see the
  // new format as well.
  document.MarkSaved(path);
  return Done{};
}

}  // namespace cantorelle
