// The import: the chunks found (chunk_scan), every track walked tolerantly (tolerant_walk) and
// written again as a track of a format-1 file (track_writer), the lyrics chosen and placed on
// the steps (lyric_choice) and cut out of the tracks, the encoding found (encoding_guess), and
// the rebuilt file loaded by the MIDI reader as a .MID file is.
#include "songimport/song_import.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "kar/kar_texts.h"
#include "kar/singer_tracks.h"
#include "model/lyric_events.h"
#include "model/midi_reader.h"
#include "model/singers.h"
#include "model/song_length.h"
#include "model/tempo_map.h"
#include "model/text_codec.h"
#include "songimport/chunk_scan.h"
#include "songimport/encoding_guess.h"
#include "songimport/lyric_choice.h"
#include "songimport/track_writer.h"
#include "songimport/ultrastar_import.h"

namespace cantorelle::songimport {
namespace {

constexpr uint8_t kTrackName = 0x03;
constexpr int32_t kShownNoteTracks = 15;

std::string Counted(int64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Where a text event of the file was written, to cut it out when it is taken as a lyric.
struct WrittenText {
  std::size_t Out = 0;
  uint64_t Begin = 0;
  uint64_t End = 0;
};

class Rebuild {
 public:
  Rebuild(const SmfHeader& header, std::vector<std::span<const uint8_t>> tracks)
      : header_(header), sources_(std::move(tracks)) {
    // A format-0 file holds one track; one with more is read as format 1, so that no two
    // tracks' events meet in one track out of their tick order.
    splitByChannel_ = header.Format == 0 && sources_.size() == 1;
    if (header.Format == 0 && sources_.size() > 1) {
      repairs_.push_back("The file says it is of format 0 but holds " +
                         std::to_string(sources_.size()) +
                         " tracks: it was read as a format-1 file.");
    }
    if (header.DeclaredTracks != static_cast<int32_t>(sources_.size())) {
      repairs_.push_back("The header announces " +
                         Counted(header.DeclaredTracks, "track", "tracks") + "; the file holds " +
                         std::to_string(sources_.size()) + ".");
    }
    names_.resize(sources_.size());
    // Room for every track there can be (a conductor, a track for the notes of track 0, one
    // for each other track or each channel): the walk keeps pointers to them.
    outs_.reserve(sources_.size() + 18);
    outs_.emplace_back();  // the conductor
    channelOut_.fill(-1);
  }

  void WriteTracks() {
    for (std::size_t t = 0; t < sources_.size(); ++t) {
      WriteTrack(static_cast<int32_t>(t));
    }
  }

  void TakeLyrics() {
    int64_t comments = 0;
    const LyricCounts counts = CountLyrics(records_, names_, &comments);
    const auto source = ChooseLyrics(counts, names_);
    if (comments > 0) {
      remarks_.push_back(Counted(comments, "text event", "text events") +
                         " read as comments, not lyrics: left in their tracks.");
    }
    placed_ = PlaceLyrics(records_, source, header_.Division);
    const SingerSources singers = ChooseSingers(records_, names_, counts, header_.Division);
    for (const LyricSource& singer : singers.Singers) {
      RawSinger raw{singer.Track, SingerNameOf(names_[static_cast<std::size_t>(singer.Track)]),
                    PlaceSinger(records_, singer, header_.Division)};
      // The first text of the singer's track that reads as their properties gives their look.
      for (const TextRecord& record : records_) {
        if (record.Track != singer.Track) {
          continue;
        }
        if (const auto properties = kar::ParseSingerProperties(std::string_view(
                reinterpret_cast<const char*>(record.Bytes.data()), record.Bytes.size()))) {
          raw.Looked = true;
          raw.Colour = properties->Colour;
          raw.MelodyTrack = properties->MelodyTrack;
          break;
        }
      }
      placed_.Texts.Singers.push_back(std::move(raw));
    }
    const auto taken = [&](const TextRecord& record) {
      return std::any_of(singers.Taken.begin(), singers.Taken.end(), [&](const LyricSource& s) {
        return record.Track == s.Track && record.Type == s.Type;
      });
    };
    // Every track ends where it ended in the file, the conductor where the song does, so that
    // the song keeps its length when the lyrics leave the tracks.
    for (TrackOut& out : outs_) {
      if (&out == &outs_.front()) {
        out.KeptVerbatim ? out.MoveEnd(endTick_) : out.End(endTick_);
      } else if (!out.KeptVerbatim) {
        out.End(std::max(out.LastTick, TrackEnd(out)));
      }
    }
    // The events taken leave the tracks: the lyrics, and the karaoke information texts (those
    // beginning with "@": the information lines, the format's own "@K", "@V", "@L" and "@W"),
    // which a karaoke file that the song is saved as carries in tracks of its own. A track
    // that held nothing else (and its name) goes with them.
    std::vector<std::vector<std::pair<uint64_t, uint64_t>>> cuts(outs_.size());
    for (std::size_t i = 0; i < records_.size(); ++i) {
      const TextRecord& record = records_[i];
      const bool lyric =
          (source && record.Track == source->Track && record.Type == source->Type) || taken(record);
      if (lyric || (!record.Bytes.empty() && record.Bytes[0] == '@')) {
        cuts[written_[i].Out].emplace_back(written_[i].Begin, written_[i].End);
      }
    }
    for (std::size_t o = 0; o < outs_.size(); ++o) {
      CutEvents(outs_[o], cuts[o]);
      if (o > 0 && !cuts[o].empty() && outs_[o].Events == static_cast<int64_t>(cuts[o].size())) {
        dropped_.push_back(o);
      }
    }
    if (!source) {
      return;
    }
    std::string name = names_[static_cast<std::size_t>(source->Track)];
    if (!IsValidUtf8(name)) {
      name = Cp1252ToUtf8(
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
    }
    remarks_.push_back("The lyrics are the " + Counted(source->Syllables, "syllable", "syllables") +
                       " of the " + (source->Type == kLyricEvent ? "lyric" : "text") +
                       " events of track " + std::to_string(source->Track) +
                       (name.empty() ? std::string() : " (\"" + name + "\")") + ".");
    if (!singers.Singers.empty()) {
      std::string tracks;
      for (std::size_t i = 0; i < singers.Singers.size(); ++i) {
        tracks += i == 0 ? "" : i + 1 == singers.Singers.size() ? " and " : ", ";
        tracks += std::to_string(singers.Singers[i].Track);
      }
      remarks_.push_back("Tracks " + tracks + " hold the lyrics of " +
                         std::to_string(singers.Singers.size()) + " singers.");
    }
    if (placed_.JoinedSteps > 0) {
      remarks_.push_back(Counted(placed_.JoinedSteps, "step holds", "steps hold") +
                         " two or more syllables, each kept at its own tick and shown together.");
    }
  }

  // The tracks of the format-1 file in order: the conductor, then the note tracks.
  std::vector<TrackOut> Tracks() {
    std::vector<TrackOut> tracks;
    std::vector<std::size_t> order;
    for (std::size_t o = 1; o < outs_.size(); ++o) {
      if (std::find(dropped_.begin(), dropped_.end(), o) == dropped_.end()) {
        order.push_back(o);
      }
    }
    if (splitByChannel_) {
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return outs_[a].Channel < outs_[b].Channel;
      });
      remarks_.push_back("The format-0 file was split by MIDI channel into " +
                         Counted(static_cast<int64_t>(order.size()), "note track", "note tracks") +
                         ".");
    }
    tracks.push_back(std::move(outs_.front()));
    for (const std::size_t o : order) {
      tracks.push_back(std::move(outs_[o]));
    }
    if (tracks.size() == 1) {
      tracks.emplace_back().End(endTick_);
      remarks_.push_back("The file holds no note track: an empty one was added.");
    }
    const auto noteTracks = static_cast<int32_t>(tracks.size()) - 1;
    if (noteTracks > kShownNoteTracks) {
      remarks_.push_back("The song has " + std::to_string(noteTracks) +
                         " note tracks; the score shows the first " +
                         std::to_string(kShownNoteTracks) +
                         ", the others still play and are saved.");
    }
    return tracks;
  }

  int32_t Division() const { return header_.Division; }
  bool SplitByChannel() const { return splitByChannel_; }

  // The MIDI layer of the format-1 file `file` assembled from `tracks` (this split's), built
  // from the notes the split gathered: what LoadMidiFile reads from the file, without reading
  // it again. nullopt where the reader would refuse the file (ticks beyond its reach), which a
  // reading then tells.
  std::optional<MidiLayer> SplitLayer(std::span<const TrackOut> tracks) {
    constexpr std::size_t kChunksRead = 16;  // the MIDI reader's
    constexpr std::size_t kHeaderSize = 14;
    MidiLayer layer;
    layer.Division = header_.Division;
    const std::size_t count = std::min(tracks.size(), kChunksRead) - 1;
    uint64_t offset = kHeaderSize;
    int64_t endTick = 0;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
      const TrackOut& out = tracks[t];
      endTick = std::max(endTick, out.LastTick);
      const uint64_t end = offset + 8 + out.Body().size();
      if (t >= 1 && t <= count) {
        TrackNotes& notes = layer.Tracks.emplace_back();
        if (out.Channel >= 0) {
          notes.Notes = std::move(channelNotes_[static_cast<std::size_t>(out.Channel)]);
        }
        notes.NoteCount = static_cast<int32_t>(notes.Notes.size());
        notes.ChunkOffset = offset;
        notes.ChunkEnd = end;
      }
      offset = end;
    }
    layer.TrackCount = static_cast<int32_t>(count);
    layer.Length = StepsOfTicks(endTick, header_.Division);
    if (endTick > std::numeric_limits<int32_t>::max() || layer.Length > kMaxSongLengthSteps) {
      return std::nullopt;
    }
    return layer;
  }

  // The encoding that a karaoke file's "@E" text names, when it has one.
  std::optional<std::string_view> NamedEncoding() const {
    for (const TextRecord& record : records_) {
      const std::string_view text(reinterpret_cast<const char*>(record.Bytes.data()),
                                  record.Bytes.size());
      if (const auto named = kar::EncodingOfMark(text)) {
        return named;
      }
    }
    return std::nullopt;
  }
  ImportedTexts TakeTexts() { return std::move(placed_.Texts); }
  std::vector<std::string> TakeRepairs() { return std::move(repairs_); }
  std::vector<std::string> TakeRemarks() { return std::move(remarks_); }

 private:
  // Track 0 of a format-1 file keeps its channel events unless it holds notes: those go, with
  // the rest of its channel events, to a note track of their own.
  static bool HoldsNotes(std::span<const uint8_t> body) {
    struct FindNotes {
      bool Notes = false;
      void Channel(int64_t, uint8_t status, const uint8_t* data, std::ptrdiff_t size) {
        Notes = Notes || ((status & 0xF0) == 0x90 && size == 2 && data[1] != 0);
      }
      void Other(const WalkEvent&) {}
    } find;
    WalkTolerantly(body, find);
    return find.Notes;
  }

  // The notes of one channel of a format-0 file, gathered as the split writes them and paired as
  // the MIDI reader pairs them (model/midi_reader.cpp): a note-off, or a note-on of velocity 0,
  // ends the latest note of its pitch. The walk holds ticks at kMaxTick, the largest tick the
  // reader reaches, so no note lies beyond it.
  struct ChannelNotes {
    std::vector<NoteEvent> Notes;
    int32_t Count = 0;  // Notes.size(), kept apart so that a note-on reads no size
    std::array<int32_t, 256> Latest;

    ChannelNotes() { Latest.fill(-1); }
    [[gnu::always_inline]] void Take(int64_t tick, uint8_t status, const uint8_t* data) {
      // Note-offs (0x8n) and note-ons (0x9n), which have two data bytes; nothing else.
      if ((status & 0xE0) != 0x80) {
        return;
      }
      const uint8_t pitch = data[0];
      if ((status & 0x10) != 0 && data[1] != 0) {
        Latest[pitch] = Count++;
        Notes.push_back(NoteEvent{static_cast<int32_t>(tick), status, pitch, 0});
      } else if (const int32_t index = Latest[pitch]; index >= 0) {
        NoteEvent& note = Notes[static_cast<std::size_t>(index)];
        note.Duration = static_cast<int32_t>(tick - note.StartTick);
      }
    }
  };

  // Writes the events of track t: channel events to the track `channels` (or, for a format-0
  // file, to the track of their channel), the others to the track `others`.
  template <bool kSplitting>
  struct TrackWriting {
    Rebuild& Self;
    int32_t T;
    std::size_t BodySize;
    std::size_t Others;
    TrackCursor Channels;
    // Splitting: the write position and the notes of each channel, side by side, so that one
    // index finds both.
    struct Lane {
      TrackCursor Cursor;
      ChannelNotes Notes;
    };
    std::array<Lane, kSplitting ? 16 : 0> Lanes{};

    [[gnu::always_inline]] void Channel(int64_t tick, uint8_t status, const uint8_t* data,
                                        std::ptrdiff_t size) {
      if constexpr (!kSplitting) {
        Channels.Channel(tick, status, data, size);
        return;
      }
      Lane& lane = Lanes[status & 0x0F];
      if (lane.Cursor.Out == nullptr) {
        lane.Cursor.Load(Self.outs_[Self.ChannelOut(T, status & 0x0F, BodySize)]);
        // A note takes at least three bytes of the body; a sixteenth of them is room for an
        // even share of the notes among the channels, more growing the room.
        ReserveNotes(lane.Notes.Notes, BodySize / 48 + 16);
      }
      lane.Cursor.Channel(tick, status, data, size);
      // At the tick written, which never goes back.
      lane.Notes.Take(lane.Cursor.Last, status, data);
    }
    void Other(const WalkEvent& event) {
      const bool shared = !kSplitting && Channels.Out == &Self.outs_[Others];
      if (shared) {
        Channels.Store();
      }
      Self.WriteOther(T, Others, event);
      if (shared) {
        Channels.Load(*Channels.Out);
      }
    }
    void Finish() {
      if (Channels.Out != nullptr) {
        Channels.Store();
      }
      for (std::size_t c = 0; c < Lanes.size(); ++c) {
        if (Lanes[c].Cursor.Out != nullptr) {
          Lanes[c].Cursor.Store();
          Self.channelNotes_[c] = std::move(Lanes[c].Notes.Notes);
        }
      }
    }
  };

  void WriteOther(int32_t t, std::size_t o, const WalkEvent& event) {
    TrackOut& out = outs_[o];
    const uint64_t begin = out.Write(event);
    TakeMeta(t, o, event, begin, out.Bytes.size());
  }

  // Notes the track's name and its text events (written to track o at [begin, end)); true for
  // a track name.
  bool TakeMeta(int32_t t, std::size_t o, const WalkEvent& event, uint64_t begin, uint64_t end) {
    if (event.Status != 0xFF) {
      return false;
    }
    if (event.MetaType == kTrackName) {
      std::string& name = names_[static_cast<std::size_t>(t)];
      if (name.empty()) {
        name.assign(reinterpret_cast<const char*>(event.Data.data()), event.Data.size());
      }
      return true;
    }
    if (event.MetaType == kTextEvent || event.MetaType == kLyricEvent) {
      records_.push_back(TextRecord{t, event.MetaType, event.Tick, event.Data});
      written_.push_back(WrittenText{o, begin, end});
    }
    return false;
  }

  std::size_t NewOut(int32_t track, std::size_t reserve) {
    outs_.emplace_back();
    outs_.back().SourceTrack = track;
    outs_.back().Bytes.reserve(reserve);
    return outs_.size() - 1;
  }

  void WriteTrack(int32_t t) {
    const std::span<const uint8_t> body = sources_[static_cast<std::size_t>(t)];
    if (splitByChannel_) {
      WriteInto(t, body, 0, 0, true);
      return;
    }
    if (t == 0 && HoldsNotes(body)) {
      const std::size_t notes = NewOut(0, 0);
      remarks_.push_back("The notes of track 0 were moved to a note track of their own.");
      WriteInto(t, body, notes, 0, false);
      return;
    }
    const std::size_t o = t == 0 ? 0 : NewOut(t, 0);
    if (!KeepVerbatim(t, body, o)) {
      WriteInto(t, body, o, o, false);
    }
  }

  // Walks track t and keeps it byte for byte as the track o when every reader reads it as the
  // walk does; otherwise forgets what the walk found and returns false.
  bool KeepVerbatim(int32_t t, std::span<const uint8_t> body, std::size_t o) {
    struct Survey {
      Rebuild& Self;
      int32_t T;
      std::size_t O;
      int64_t Events = 0;
      void Channel(int64_t, uint8_t, const uint8_t*, std::ptrdiff_t) { ++Events; }
      void Other(const WalkEvent& event) {
        Events += Self.TakeMeta(T, O, event, event.Begin, event.End) ? 0 : 1;
      }
    } survey{*this, t, o};
    const std::size_t records = records_.size();
    const TrackWalk walk = WalkTolerantly(body, survey);
    if (!walk.Regular(body.size())) {
      records_.resize(records);
      written_.resize(records);
      names_[static_cast<std::size_t>(t)].clear();
      return false;
    }
    TrackOut& out = outs_[o];
    out.KeptVerbatim = true;
    out.Verbatim = body;
    out.EndOfTrackAt = walk.EndOfTrackAt;
    out.LastEventTick = walk.LastEventTick;
    out.LastTick = walk.EndTick;
    out.Events = survey.Events;
    trackEnds_.push_back(walk.EndTick);
    endTick_ = std::max(endTick_, walk.EndTick);
    return true;
  }

  // Writes track t: channel events to the track `channels` (or, splitting, to the track of their
  // channel), the other events to the track `others`.
  void WriteInto(int32_t t, std::span<const uint8_t> body, std::size_t channels, std::size_t others,
                 bool splitting) {
    const std::size_t room = body.size() + body.size() / 2 + 16;
    outs_[splitting ? 0 : channels].Bytes.reserve(splitting ? body.size() / 8 : room);
    if (channels != others) {
      outs_[others].Bytes.reserve(body.size() / 8);
    }
    TrackWalk walk;
    if (splitting) {
      TrackWriting<true> writing{*this, t, body.size(), others, {}};
      walk = WalkTolerantly(body, writing);
      writing.Finish();
    } else {
      TrackWriting<false> writing{*this, t, body.size(), others, {}};
      writing.Channels.Load(outs_[channels]);
      walk = WalkTolerantly(body, writing);
      writing.Finish();
    }
    trackEnds_.push_back(walk.EndTick);
    endTick_ = std::max(endTick_, walk.EndTick);
    Report(t, body, walk);
  }

  std::size_t ChannelOut(int32_t t, int channel, std::size_t bodySize) {
    int32_t& o = channelOut_[static_cast<std::size_t>(channel)];
    if (o < 0) {
      o = static_cast<int32_t>(NewOut(t, bodySize / 4 + 16));
      outs_[static_cast<std::size_t>(o)].Channel = channel;
    }
    return static_cast<std::size_t>(o);
  }

  int64_t TrackEnd(const TrackOut& out) const {
    if (splitByChannel_) {
      return endTick_;
    }
    const auto t = static_cast<std::size_t>(out.SourceTrack);
    return t < trackEnds_.size() ? trackEnds_[t] : endTick_;
  }

  void Report(int32_t t, std::span<const uint8_t> body, const TrackWalk& walk) {
    const std::string track = "Track " + std::to_string(t);
    if (walk.SkippedDataBytes > 0) {
      repairs_.push_back(track + ": " + Counted(walk.SkippedDataBytes, "data byte", "data bytes") +
                         " before its first status byte skipped.");
    }
    if (walk.DroppedShortEvents > 0) {
      repairs_.push_back(track + ": " + Counted(walk.DroppedShortEvents, "event", "events") +
                         " cut short by a status byte dropped.");
    }
    if (walk.SkippedSystemMessages > 0) {
      repairs_.push_back(track + ": " +
                         Counted(walk.SkippedSystemMessages,
                                 "system message (which does not belong in a file)",
                                 "system messages (which do not belong in a file)") +
                         " skipped.");
    }
    if (!walk.EndOfTrack && walk.CutShort) {
      repairs_.push_back(
          track + " ends inside an event (" +
          Counted(static_cast<int64_t>(body.size() - walk.StoppedAt), "byte", "bytes") +
          " ignored): an end-of-track event was added at its last event.");
    } else if (!walk.EndOfTrack) {
      repairs_.push_back(track + " has no end-of-track event: one was added at its last event.");
    } else if (walk.EndOfTrackCut) {
      repairs_.push_back(track + "'s end-of-track event lacks its length byte: it was completed.");
    } else if (walk.StoppedAt < body.size()) {
      repairs_.push_back(
          track + ": " +
          Counted(static_cast<int64_t>(body.size() - walk.StoppedAt), "byte", "bytes") +
          " after its end-of-track event ignored.");
    }
  }

  SmfHeader header_;
  std::vector<std::span<const uint8_t>> sources_;
  bool splitByChannel_ = false;
  std::vector<std::string> names_;  // raw name of each track of the file
  std::vector<TrackOut> outs_;      // [0] the conductor
  std::array<int32_t, 16> channelOut_{};
  std::array<std::vector<NoteEvent>, 16> channelNotes_;  // a split's notes, by channel
  std::vector<TextRecord> records_;
  std::vector<WrittenText> written_;  // where records_[i] was written
  std::vector<int64_t> trackEnds_;
  int64_t endTick_ = 0;
  std::vector<std::size_t> dropped_;
  PlacedTexts placed_;
  std::vector<std::string> repairs_;
  std::vector<std::string> remarks_;
};

// "a, b and c"; at most six named, then how many more.
std::string Listed(const std::vector<std::string>& items) {
  constexpr std::size_t kShown = 6;
  const std::size_t shown = std::min(items.size(), kShown);
  std::string out;
  for (std::size_t i = 0; i < shown; ++i) {
    out += i == 0 ? "" : (i + 1 == shown && items.size() <= kShown ? " and " : ", ");
    out += items[i];
  }
  if (items.size() > kShown) {
    out += " and " + std::to_string(items.size() - kShown) + " more";
  }
  return out;
}

// "steps 4, 9 and 12; Song Info line 1": where a code page leaves bytes undefined.
std::string Places(const std::vector<std::string>& steps, const std::vector<std::string>& lines) {
  std::string out;
  if (!steps.empty()) {
    out = (steps.size() == 1 ? "step " : "steps ") + Listed(steps);
  }
  for (const std::string& line : lines) {
    out += (out.empty() ? "" : "; ") + line;
  }
  return out;
}

// The names of the song's singers, offered when it has two or more.
void NameSingers(ImportedSong& song) {
  song.SingerNames.clear();
  if (SingerCount(song.Loaded) > 1) {
    for (const SingerPart& part : song.Loaded.Singers) {
      song.SingerNames.push_back(part.Name);
    }
  }
}

// The lyric and information lines of the texts decoded into the song, the bytes of those that
// hold bytes the encoding does not define kept for the save, and where those bytes are.
void FillTexts(ImportedSong& song, std::string_view encoding) {
  TextDecoder decoder(encoding);
  KeptBytes& kept = song.Loaded.KeptTexts;
  kept = KeptBytes{std::string(encoding), {}};
  std::vector<std::string> steps;
  std::vector<std::string> lines;
  std::size_t undefined = 0;
  const auto note = [&](std::vector<std::string>& places, std::string place) {
    if (decoder.Undefined() > undefined) {
      places.push_back(std::move(place));
      undefined = decoder.Undefined();
    }
  };
  song.Loaded.SongInfoLines = {};
  song.Loaded.FileInfoLines = {};
  for (std::size_t i = 0; i < song.Texts.SongInfo.size() && i < 3; ++i) {
    song.Loaded.SongInfoLines[i] = decoder.Decode(song.Texts.SongInfo[i], &kept);
    note(lines, "Song Info line " + std::to_string(i + 1));
  }
  for (std::size_t i = 0; i < song.Texts.FileInfo.size() && i < 2; ++i) {
    song.Loaded.FileInfoLines[i] = decoder.Decode(song.Texts.FileInfo[i], &kept);
    note(lines, "File Info line " + std::to_string(i + 1));
  }
  Song& loaded = song.Loaded;
  loaded.Lyrics.Text.assign(loaded.Lyrics.Text.size(), std::string());
  loaded.Lyrics.Timed.clear();
  loaded.Singers.clear();
  loaded.MoreLanes.clear();
  const auto decodeSteps = [&](const std::vector<RawStep>& raw, LyricGrid& grid) {
    for (const RawStep& step : raw) {
      std::vector<TimedSyllable> syllables;
      for (const RawSyllable& syllable : step.Syllables) {
        std::string text;
        if (syllable.Marker != 0) {
          text.push_back(syllable.Marker);
        }
        text += decoder.Decode(syllable.Bytes, &kept);
        syllables.push_back({syllable.Tick, std::move(text)});
      }
      note(steps, std::to_string(step.Step));
      if (step.Step >= 0 && static_cast<std::size_t>(step.Step) < grid.Text.size()) {
        SetStepSyllables(grid, loaded.Division, step.Step, std::move(syllables));
      }
    }
  };
  const std::vector<RawSinger>& singers = song.Texts.Singers;
  if (song.SongText) {
    // The lyrics are an UltraStar text's, read once: only the file's own texts decode anew.
    if (const auto tempo = ReadTempoMap(loaded.SourceBytes)) {
      (void)PlaceUltraStar(*song.SongText, tempo.Value(), loaded, song.SongTextPath);
    }
  } else if (singers.empty()) {
    decodeSteps(song.Texts.Steps, loaded.Lyrics);
  } else {
    SetSingerCount(loaded, static_cast<int32_t>(singers.size()));
    for (std::size_t i = 0; i < singers.size(); ++i) {
      const std::string name = decoder.Decode(singers[i].Name);
      if (!name.empty()) {
        loaded.Singers[i].Name = name;
      }
      if (singers[i].Looked) {
        loaded.Singers[i].Colour = singers[i].Colour;
      }
      if (singers[i].Looked && singers[i].MelodyTrack >= 1 &&
          singers[i].MelodyTrack <= loaded.TrackCount) {
        loaded.Singers[i].MelodyTrack = singers[i].MelodyTrack;
      }
      decodeSteps(singers[i].Steps, LaneOf(loaded, static_cast<int32_t>(i)));
    }
  }
  // A duet, from the file's tracks or an UltraStar text: its singers are offered by name, and
  // open as singers or with their lyrics merged in one lane.
  NameSingers(song);
  if (!song.AsSingers && SingerCount(loaded) > 1) {
    LyricGrid merged = MergedLyrics(loaded);
    merged.Current = 0;
    loaded.Lyrics = std::move(merged);
    loaded.Singers.clear();
    loaded.MoreLanes.clear();
  }
  song.Encoding = std::string(encoding);
  song.Loaded.TextEncoding = song.Encoding;  // a save writes the texts as the file had them
  song.UndefinedBytes.clear();
  if (undefined > 0) {
    song.UndefinedBytes = Counted(static_cast<int64_t>(undefined), "byte", "bytes") +
                          " undefined in " + song.Encoding + " at " + Places(steps, lines) +
                          ": each shows as \"\uFFFD\" and is saved back as it was.";
  }
}

}  // namespace

Result<ImportedSong> ImportSong(std::span<const uint8_t> bytes, std::string_view path,
                                std::optional<std::string_view> encoding) {
  using R = Result<ImportedSong>;
  std::optional<std::string_view> forced;
  if (encoding) {
    forced = ListedEncoding(*encoding);
    if (!forced) {
      return R::Failure("The text encoding \"" + std::string(*encoding) + "\" is not one of " +
                        "those the import reads.");
    }
  }
  const auto header = ReadSmfHeader(bytes, path);
  if (!header) {
    return R::Failure(header.Message());
  }
  ImportedSong song;
  auto tracks = FindTracks(bytes, header->FirstChunk, song.Repairs);
  if (tracks.empty()) {
    return R::Failure(std::string(path) + " holds no readable track.");
  }
  Rebuild rebuild(header.Value(), std::move(tracks));
  rebuild.WriteTracks();
  rebuild.TakeLyrics();
  std::vector<uint8_t> file;
  // A format-0 file's song is built from its split; any other is read from the rebuilt file.
  std::optional<MidiLayer> split;
  {
    std::vector<TrackOut> rebuilt = rebuild.Tracks();
    if (rebuild.SplitByChannel()) {
      split = rebuild.SplitLayer(rebuilt);
    }
    // The written tracks go as they are copied into the file.
    file = AssembleFormat1(std::move(rebuilt), rebuild.Division());
  }
  auto repairs = rebuild.TakeRepairs();
  song.Repairs.insert(song.Repairs.end(), repairs.begin(), repairs.end());
  song.Remarks = rebuild.TakeRemarks();
  song.Texts = rebuild.TakeTexts();
  const std::optional<std::string_view> named = rebuild.NamedEncoding();

  auto layer = split ? Result<MidiLayer>(std::move(*split)) : LoadMidiFile(file, path, false);
  if (!layer) {
    return R::Failure(!layer.Message().empty() ? layer.Message()
                                               : std::string(path) +
                                                     " holds events further into the song than the "
                                                     "editor can reach.");
  }
  Song& loaded = song.Loaded;
  loaded.SourcePath = std::string(path);
  loaded.SourceIsKar = false;
  loaded.TrackCount = layer->TrackCount;
  loaded.Division = layer->Division;
  loaded.Tracks = std::move(layer->Tracks);
  loaded.Length = layer->Length;
  loaded.Lyrics.Text.assign(static_cast<std::size_t>(loaded.Length) + 1, std::string());
  loaded.SourceBytes = std::move(file);
  if (!song.Texts.Steps.empty() && song.Texts.Steps.back().Step > loaded.Length) {
    song.Remarks.push_back("Lyrics behind the end of the song were left out.");
  }
  song.EncodingDetected = !forced;
  if (forced) {
    FillTexts(song, *forced);
  } else if (named) {
    // A karaoke file that names its encoding ("@E") is read in it.
    song.Certainty = GuessCertainty::Certain;
    FillTexts(song, *named);
  } else {
    const EncodingGuess guess = GuessEncoding(song.Texts);
    song.Certainty = guess.Certainty;
    FillTexts(song, guess.Encoding);
  }
  if (!song.UndefinedBytes.empty()) {
    song.Remarks.push_back(song.UndefinedBytes);
  }
  return song;
}

bool DecodeTexts(ImportedSong& song, std::string_view encoding) {
  const auto listed = ListedEncoding(encoding);
  if (!listed) {
    return false;
  }
  FillTexts(song, *listed);
  song.EncodingDetected = false;
  return true;
}

Result<std::vector<std::string>> ImportSongText(ImportedSong& song, std::span<const uint8_t> bytes,
                                                std::string_view path) {
  using P = Result<std::vector<std::string>>;
  auto file = ReadUltraStar(bytes, path);
  if (!file) {
    return P::Failure(file.Error());
  }
  const auto tempo = ReadTempoMap(song.Loaded.SourceBytes);
  if (!tempo) {
    return P::Failure(tempo.Error());
  }
  // A placing that fails leaves the song as it was: the text goes straight onto it.
  auto remarks = PlaceUltraStar(file.Value(), tempo.Value(), song.Loaded, path);
  if (!remarks) {
    return remarks;
  }
  const std::size_t parts = file->Parts.size();
  remarks->insert(remarks->begin(),
                  "The lyrics are those of " + std::string(path) +
                      (parts > 1 ? ", a duet of " + std::to_string(parts) + " parts." : "."));
  song.SongText = std::move(file.Value());
  song.SongTextPath = std::string(path);
  song.Texts.Steps.clear();
  song.Texts.Singers.clear();
  song.AsSingers = true;
  NameSingers(song);
  song.Remarks.insert(song.Remarks.end(), remarks->begin(), remarks->end());
  return remarks;
}

void ImportAsSingers(ImportedSong& song, bool asSingers) {
  if (song.AsSingers == asSingers) {
    return;
  }
  song.AsSingers = asSingers;
  const bool detected = song.EncodingDetected;
  const std::string encoding = song.Encoding;
  FillTexts(song, encoding);
  song.EncodingDetected = detected;
}

}  // namespace cantorelle::songimport
