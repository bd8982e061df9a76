/*
 * Builds a Song from file bytes in two passes. The MIDI layer comes first, because its division
 * and length are needed to size the lyric grid and to read the karaoke lyrics. If either pass
 * fails, no song is returned, just the messages.
 */
#include "cli/song_loading.h"

#include <string>
#include <utility>

#include "kar/kar_reader.h"
#include "kar/kar_writer.h"
#include "model/midi_reader.h"

namespace cantorelle {
namespace {

// Loaded stays empty, which marks the failure. The reader's message, if it has one, comes before
// the generic line.
SongLoad Failed(const std::string& readerMessage, const std::string& path) {
  SongLoad load;
  if (!readerMessage.empty()) {
    load.Messages.push_back(readerMessage);
  }
  load.Messages.push_back(GenericLoadMessage(path));
  return load;
}

}  // namespace

std::string GenericLoadMessage(const std::string& path) {
  return "An error has occured while loading " + path + ".";
}

SongLoad LoadSong(std::span<const uint8_t> bytes, const std::string& path, bool sourceIsKar) {
  auto layer = LoadMidiFile(bytes, path, sourceIsKar);
  if (!layer) {
    return Failed(layer.Message(), path);
  }
  Song song;
  song.SourcePath = path;
  song.SourceIsKar = sourceIsKar;
  song.TrackCount = layer->TrackCount;
  song.Division = layer->Division;
  song.Tracks = std::move(layer->Tracks);
  song.Length = layer->Length;
  // One entry for each step from 0 through Length, so a length of 24 gives 25 entries.
  song.Lyrics.Text.assign(static_cast<std::size_t>(song.Length) + 1, std::string());
  song.Lyrics.Current = 0;
  if (sourceIsKar) {
    auto kar = LoadKarLyrics(bytes, path, song.Division, song.Length);
    if (!kar) {
      return Failed(kar.Message(), path);
    }
    song.SavePath = path;
    // Reads song.Tracks, so it has to follow the move out of the layer above.
    song.WritesLyricEvents = EndsInLyricEventTrack(bytes, song.Tracks);
    song.FileInfoLines = kar->FileInfoLines;
    song.SongInfoLines = kar->SongInfoLines;
    if (kar->Lyrics.size() == song.Lyrics.Text.size()) {
      song.Lyrics.Text = std::move(kar->Lyrics);
    } else {
      // The reader sizes its grid as asked; copy what fits should it ever differ.
      for (std::size_t i = 0; i < kar->Lyrics.size() && i < song.Lyrics.Text.size(); ++i) {
        song.Lyrics.Text[i] = std::move(kar->Lyrics[i]);
      }
    }
  }
  return SongLoad{std::move(song), {}};
}

}  // namespace cantorelle
