/*
 * Builds the dialog around one imported song, song_, which it holds and edits in place until the
 * caller takes it. The constructor fills the controls from song_ before connecting their change
 * signals, and ShowTexts then puts in the texts. After that, choosing an encoding or toggling the
 * singers box changes song_ through the songimport functions and calls ShowTexts again, while
 * repairs and remarks stay as first filled. Run wraps this in one modal call.
 */
#include "ui/import_song_dialog.h"

#include "model/singers.h"

#include <QFormLayout>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "model/text_codec.h"

namespace cantorelle {
namespace {

// The lines of a song's information, in the order the dialog shows them.
std::array<const std::string*, 5> InfoLinesOf(const Song& song) {
  // The pointers lead into song, so they hold only while it lives. Index k must match caption k
  // and form row k in BuildSections.
  return {&song.SongInfoLines[0], &song.SongInfoLines[1], &song.SongInfoLines[2],
          &song.FileInfoLines[0], &song.FileInfoLines[1]};
}

QListWidget* MakeList(QWidget* parent, const char* name) {
  auto* list = new QListWidget(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->setWordWrap(true);
  return list;
}

QGroupBox* Section(QWidget* parent, const QString& title, QWidget* content) {
  auto* section = new QGroupBox(title, parent);
  auto* layout = new QVBoxLayout(section);
  layout->addWidget(content);
  return section;
}

}  // namespace

ImportSongDialog::ImportSongDialog(songimport::ImportedSong song, QWidget* parent)
    : QDialog(parent), song_(std::move(song)) {
  setObjectName("ImportSongDialog");
  setWindowTitle(tr("Import Song"));
  setModal(true);

  encoding_ = new QComboBox(this);
  encoding_->setObjectName("EncodingBox");
  for (const std::string_view name : TextEncodings()) {
    const QString listed = QString::fromUtf8(name.data(), static_cast<int>(name.size()));
    const bool found = song_.EncodingDetected && name == song_.Encoding;
    // The label may carry the certainty, but the item data is the bare name, so findData and
    // ChooseEncoding work whatever the label says.
    encoding_->addItem(
        found ? tr("%1 (found in the file: %2)").arg(listed, CertaintyText()) : listed, listed);
  }
  // findData gives -1 for an encoding that is not listed; max turns that into 0, the first entry.
  encoding_->setCurrentIndex(
      std::max(0, encoding_->findData(QString::fromStdString(song_.Encoding))));

  BuildSections();
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

  singers_ = new QCheckBox(this);
  singers_->setObjectName("SingersBox");
  QStringList names;
  for (const std::string& name : song_.SingerNames)
    names << QString::fromStdString(name);
  // %n takes the count and %1 the joined names: Ann and Ben give "Open the lyrics as 2 singers
  // (Ann, Ben), each with a lane".
  singers_->setText(tr("Open the lyrics as %n &singers (%1), each with a lane", "",
                       static_cast<int>(names.size()))
                        .arg(names.join(QStringLiteral(", "))));
  singers_->setToolTip(
      tr("Unchecked, the song opens with one lane holding every singer's lyrics."));
  // Set before toggled is connected, so the starting state does not run ImportAsSingers.
  singers_->setChecked(song_.AsSingers);
  singers_->setVisible(!names.isEmpty());
  connect(singers_, &QCheckBox::toggled, this, [this](bool checked) {
    songimport::ImportAsSingers(song_, checked);
    ShowTexts();
  });

  auto* form = new QFormLayout;
  form->addRow(tr("Text &encoding:"), encoding_);
  form->addRow(singers_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  // The sections exist only once BuildSections has run. Spare height is shared 3:1:1 among lyrics,
  // repairs and remarks.
  layout->addWidget(lyricsSection_, 3);
  layout->addWidget(infoSection_);
  layout->addWidget(repairsSection_, 1);
  layout->addWidget(remarksSection_, 1);
  layout->addWidget(buttons_);
  resize(520, 600);

  // Connected after the starting index is set, so opening the dialog does not decode the texts
  // again.
  connect(encoding_, &QComboBox::currentIndexChanged, this, &ImportSongDialog::ChooseEncoding);
  ShowTexts();
}

void ImportSongDialog::BuildSections() {
  lyrics_ = new QPlainTextEdit(this);
  lyrics_->setObjectName("LyricsView");
  lyrics_->setReadOnly(true);
  lyrics_->setLineWrapMode(QPlainTextEdit::NoWrap);
  undecodable_ = new QLabel(this);
  undecodable_->setObjectName("UndecodableLabel");
  undecodable_->setWordWrap(true);
  lyricsSection_ = Section(this, tr("Lyrics"), lyrics_);
  lyricsSection_->layout()->addWidget(undecodable_);

  // The song information lines as karaoke players read them, then the file information lines.
  auto* info = new QWidget(this);
  infoForm_ = new QFormLayout(info);
  infoForm_->setContentsMargins(0, 0, 0, 0);
  const std::array<QString, 5> captions = {tr("Title:"), tr("Artist:"), tr("Copyright:"),
                                           tr("File information 1:"), tr("File information 2:")};
  // These five rows must come first in the form, since ShowInfoLines hides and shows them by row
  // number 0 to 4.
  for (size_t k = 0; k < captions.size(); ++k) {
    infoLines_[k] = new QLabel(info);
    // Text from the file that looks like markup is shown literally.
    infoLines_[k]->setTextFormat(Qt::PlainText);
    infoForm_->addRow(captions[k], infoLines_[k]);
  }
  noInfo_ = new QLabel(tr("The file has no information lines."), info);
  infoForm_->addRow(noInfo_);
  infoSection_ = Section(this, tr("Information lines"), info);

  repairs_ = MakeList(this, "RepairsList");
  for (const std::string& repair : song_.Repairs)
    repairs_->addItem(QString::fromStdString(repair));
  if (repairs_->count() == 0)
    repairs_->addItem(tr("The file was read as it is: nothing needed repairing."));
  repairsSection_ = Section(this, tr("Repairs"), repairs_);

  remarks_ = MakeList(this, "RemarksList");
  for (const std::string& remark : song_.Remarks)
    remarks_->addItem(QString::fromStdString(remark));
  remarksSection_ = Section(this, tr("Remarks"), remarks_);
  remarksSection_->setVisible(remarks_->count() > 0);
}

std::optional<songimport::ImportedSong> ImportSongDialog::Run(QWidget* parent,
                                                              songimport::ImportedSong song) {
  ImportSongDialog dialog(std::move(song), parent);
  if (dialog.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  // The song is moved out before the local dialog is destroyed; after a cancel, the choices made
  // are dropped with it.
  return dialog.TakeSong();
}

// Joins syllables until a marker closes the line: "/Hel", "lo", "\New" give "Hello", an empty line
// and "New". The marker itself is not shown.
QString ImportSongDialog::PreviewOf(const std::vector<std::string>& lyrics) {
  QStringList lines;
  QString line;
  bool more = false;
  for (const std::string& text : lyrics) {
    if (text.empty()) {
      continue;
    }
    QString syllable = QString::fromStdString(text);
    const QChar marker = syllable.front();
    if (marker == '/' || marker == '\\') {
      syllable.remove(0, 1);
      // A marker ahead of any text closes nothing, so the preview does not open with an empty
      // line.
      if (!line.isEmpty() || !lines.isEmpty()) {
        lines << line;
        if (marker == '\\') {
          lines << QString();
        }
      }
      line.clear();
    }
    // Checked after the marker is handled, so "…" appears only when something follows the last
    // line allowed. Exactly twelve lines end without it, the twelfth being added after the loop.
    if (lines.size() >= kPreviewLines) {
      more = true;
      break;
    }
    line += syllable;
  }
  if (!more && !line.isEmpty()) {
    lines << line;
  }
  if (more) {
    lines << QStringLiteral("…");
  }
  return lines.join("\n");
}

QString ImportSongDialog::CertaintyText() const {
  switch (song_.Certainty) {
    case songimport::GuessCertainty::Certain:
      return tr("certain");
    case songimport::GuessCertainty::Likely:
      return tr("likely");
    case songimport::GuessCertainty::Unsure:
      break;
  }
  return tr("a guess");
}

void ImportSongDialog::ChooseEncoding(int index) {
  const QByteArray name = encoding_->itemData(index).toString().toUtf8();
  // The view points into name, which must outlive the call. When decoding reports failure, the
  // texts on show stay.
  if (songimport::DecodeTexts(song_, std::string_view(name.constData(), name.size()))) {
    ShowTexts();
  }
}

void ImportSongDialog::ShowTexts() {
  const Song& song = song_.Loaded;
  // A duet's preview shows every singer's lyrics, as a player shows the saved file.
  lyrics_->setPlainText(
      PreviewOf(SingerCount(song) > 1 ? MergedLyrics(song).Text : song.Lyrics.Text));
  ShowInfoLines();
  // The import's own sentence names the bytes and where they are.
  undecodable_->setText(QString::fromStdString(song_.UndefinedBytes) + ' ' +
                        tr("Another encoding may fit the file."));
  // With no undefined bytes the label would hold just the hint about another encoding, so it is
  // hidden.
  undecodable_->setVisible(!song_.UndefinedBytes.empty());
}

void ImportSongDialog::ShowInfoLines() {
  const std::array<const std::string*, 5> lines = InfoLinesOf(song_.Loaded);
  bool any = false;
  for (size_t k = 0; k < lines.size(); ++k) {
    infoLines_[k]->setText(QString::fromStdString(*lines[k]));
    // Hides the caption along with the text. With only a title, row 0 stays and rows 1 to 4 go;
    // with all five empty, noInfo_ shows instead.
    infoForm_->setRowVisible(static_cast<int>(k), !lines[k]->empty());
    any = any || !lines[k]->empty();
  }
  infoForm_->setRowVisible(noInfo_, !any);
}

}  // namespace cantorelle
