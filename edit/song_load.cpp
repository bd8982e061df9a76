#include "edit/song_load.h"

#include <algorithm>
#include <span>
#include <utility>

#include "kar/kar_reader.h"
#include "kar/kar_writer.h"
#include "model/midi_reader.h"

namespace cantorelle {
namespace {

using SongRead = Result<Song, LoadFailure>;

// The reader's message box (where it has a message of its own), then the command's, which states
// the reason of a failure that has no message box of its own on its second line.
SongRead Failed(Error readerError, std::string_view path) {
  LoadFailure failure;
  Error generic = GenericLoadError(path);
  if (HasMessage(readerError)) {
    failure.Messages.push_back(std::move(readerError));
  } else if (!readerError.Message.empty()) {
    generic.Message += "\n" + readerError.Message;
  }
  failure.Messages.push_back(std::move(generic));
  return SongRead::Failure(std::move(failure));
}

// The MIDI reader's messages are all about a malformed file.
Error MidiReaderError(const Error& error) {
  if (!HasMessage(error)) {
    return error;  // a reason for the generic message, if any
  }
  return Error{ErrorKind::MidiFile, error.Message};
}

}  // namespace

Error GenericLoadError(std::string_view path) {
  return Error{ErrorKind::Load, "An error has occured while loading " + std::string(path) + "."};
}

Result<Song, LoadFailure> ReadSongOnly(std::span<const uint8_t> bytes, const LoadRequest& request) {
  auto midi = LoadMidiFile(bytes, request.Path, request.SourceIsKar);
  if (!midi) {
    return Failed(MidiReaderError(midi.Error()), request.Path);
  }
  Song song;
  song.OctaveShift = request.OctaveShift;
  song.TrackCount = midi->TrackCount;
  song.Division = midi->Division;
  song.Tracks = std::move(midi->Tracks);
  song.Length = midi->Length;
  const auto steps = static_cast<std::size_t>(std::max<int32_t>(song.Length, 0)) + 1;
  if (request.SourceIsKar) {
    auto kar = LoadKarLyrics(bytes, request.Path, song.Division, song.Length);
    if (!kar) {
      return Failed(kar.Error(), request.Path);
    }
    song.Lyrics.Text = std::move(kar->Lyrics);
    song.Lyrics.Timed = std::move(kar->Timed);
    song.TextEncoding = std::move(kar->TextEncoding);
    song.KeptTexts = std::move(kar->Kept);
    song.FileInfoLines = std::move(kar->FileInfoLines);
    song.SongInfoLines = std::move(kar->SongInfoLines);
    song.SavePath = request.Path;
    song.WritesLyricEvents = EndsInLyricEventTrack(bytes, song.Tracks);
  }
  song.Lyrics.Text.resize(steps);
  song.Lyrics.Current = 0;
  song.SourcePath = request.Path;
  song.SourceIsKar = request.SourceIsKar;
  return song;
}

Result<Song, LoadFailure> ReadSong(std::vector<uint8_t> bytes, const LoadRequest& request) {
  auto song = ReadSongOnly(bytes, request);
  if (song) {
    song->SourceBytes = std::move(bytes);  // the buffer itself: the readers' view stays valid
  }
  return song;
}

Result<Done, LoadFailure> LoadIntoDocument(SongDocument& document, std::vector<uint8_t> bytes,
                                           const std::string& path, bool sourceIsKar) {
  const LoadRequest request{path, sourceIsKar, document.CurrentSong().OctaveShift};
  auto song = ReadSong(std::move(bytes), request);
  if (!song) {
    return Result<Done, LoadFailure>::Failure(song.Error());
  }
  document.Open(std::move(song.Value()));
  return Done{};
}

}  // namespace cantorelle
