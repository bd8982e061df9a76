#include "ui/import_song_dialog.h"

#include <QFormLayout>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <string_view>
#include <utility>

#include "model/text_codec.h"

namespace cantorelle {
namespace {

QString SongInfoText(const Song& song) {
  QStringList lines;
  for (const std::string& line : song.SongInfoLines) {
    if (!line.empty()) {
      lines << QString::fromStdString(line);
    }
  }
  for (const std::string& line : song.FileInfoLines) {
    if (!line.empty()) {
      lines << QString::fromStdString(line);
    }
  }
  return lines.join("\n");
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
    encoding_->addItem(
        found ? tr("%1 (found in the file: %2)").arg(listed, CertaintyText()) : listed, listed);
  }
  encoding_->setCurrentIndex(
      std::max(0, encoding_->findData(QString::fromStdString(song_.Encoding))));

  lyrics_ = new QPlainTextEdit(this);
  lyrics_->setObjectName("LyricsView");
  lyrics_->setReadOnly(true);
  lyrics_->setLineWrapMode(QPlainTextEdit::NoWrap);
  songInfo_ = new QLabel(this);
  songInfo_->setObjectName("SongInfoLabel");
  songInfo_->setTextFormat(Qt::PlainText);
  undecodable_ = new QLabel(this);
  undecodable_->setObjectName("UndecodableLabel");
  undecodable_->setWordWrap(true);

  notes_ = new QListWidget(this);
  notes_->setObjectName("NotesList");
  notes_->setWordWrap(true);
  for (const std::string& repair : song_.Repairs) {
    notes_->addItem(tr("Repaired: %1").arg(QString::fromStdString(repair)));
  }
  for (const std::string& remark : song_.Remarks) {
    notes_->addItem(QString::fromStdString(remark));
  }
  if (notes_->count() == 0) {
    notes_->addItem(tr("The file was read as it is: nothing needed repairing."));
  }

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* form = new QFormLayout;
  form->addRow(tr("Text &encoding:"), encoding_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(new QLabel(tr("Lyrics:"), this));
  layout->addWidget(lyrics_, 3);
  layout->addWidget(songInfo_);
  layout->addWidget(undecodable_);
  layout->addWidget(new QLabel(tr("What the import did:"), this));
  layout->addWidget(notes_, 2);
  layout->addWidget(buttons_);
  resize(520, 480);

  connect(encoding_, &QComboBox::currentIndexChanged, this, &ImportSongDialog::ChooseEncoding);
  ShowTexts();
}

std::optional<songimport::ImportedSong> ImportSongDialog::Run(QWidget* parent,
                                                              songimport::ImportedSong song) {
  ImportSongDialog dialog(std::move(song), parent);
  if (dialog.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  return dialog.TakeSong();
}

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
      if (!line.isEmpty() || !lines.isEmpty()) {
        lines << line;
        if (marker == '\\') {
          lines << QString();
        }
      }
      line.clear();
    }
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
  if (songimport::DecodeTexts(song_, std::string_view(name.constData(), name.size()))) {
    ShowTexts();
  }
}

void ImportSongDialog::ShowTexts() {
  const Song& song = song_.Loaded;
  lyrics_->setPlainText(PreviewOf(song.Lyrics.Text));
  const QString info = SongInfoText(song);
  songInfo_->setText(info);
  songInfo_->setVisible(!info.isEmpty());
  // The import's own sentence names the bytes and where they are.
  undecodable_->setText(QString::fromStdString(song_.UndefinedBytes) + ' ' +
                        tr("Another encoding may fit the file."));
  undecodable_->setVisible(!song_.UndefinedBytes.empty());
}

}  // namespace cantorelle
