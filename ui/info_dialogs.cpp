#include "ui/info_dialogs.h"

#include <QValidator>
#include <algorithm>

#include "model/text_codec.h"
#include "ui/dialog_geometry.h"

namespace cantorelle {
namespace {

// "@I" or "@T" and the line fill a text event whose length is one byte.
constexpr int kInfoLineMaxLength = 253;

// The lines are stored as 8-bit windows-1252 text: a character that it cannot hold is refused as
// it is typed or pasted, rather than when the song is saved.
class Windows1252Validator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    return Utf8ToCp1252(input.toStdString()) ? Acceptable : Invalid;
  }
};

QLineEdit* MakeLine(QDialog* dialog, int k, int y) {
  auto* line = new QLineEdit(dialog);
  line->setObjectName(QString("Text%1").arg(k));
  line->setMaxLength(kInfoLineMaxLength);
  line->setValidator(new Windows1252Validator(line));
  PlaceInTwips(line, 120, y, 4815, 285);
  return line;
}

QPushButton* MakeOkButton(QDialog* dialog) {
  auto* button = new QPushButton("OK", dialog);
  button->setObjectName("Command1");
  PlaceInTwips(button, 3720, 1200, 1215, 495);
  // Hiding ends the modal display; the texts stay as they are.
  QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
  return button;
}

template <size_t N>
std::array<std::string, N> TextsOf(const std::array<QLineEdit*, N>& boxes) {
  std::array<std::string, N> lines;
  for (size_t k = 0; k < N; ++k)
    lines[k] = boxes[k]->text().toStdString();
  return lines;
}

template <size_t N>
void SetTexts(const std::array<QLineEdit*, N>& boxes, const std::array<std::string, N>& lines) {
  for (size_t k = 0; k < N; ++k)
    boxes[k]->setText(QString::fromStdString(lines[k]));
}

template <size_t N>
QLineEdit* BoxAt(const std::array<QLineEdit*, N>& boxes, int k) {
  return k >= 1 && static_cast<size_t>(k) <= N ? boxes[static_cast<size_t>(k - 1)] : nullptr;
}

}  // namespace

FileInfoDialog::FileInfoDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("Form3");
  SetUpDialogFrame(this, "File Info", 3900, 4230, 5055, 1830);
  label1_ = new QLabel("Lyrics entered with Cantorelle Creator 1.0", this);
  label1_->setObjectName("Label1");
  PlaceInTwips(label1_, 120, 120, 3135, 255);
  // The fixed line is shown whole, even where this system's font is wider than the layout's.
  label1_->resize(
      std::min(std::max(label1_->width(), label1_->sizeHint().width()), width() - label1_->x()),
      label1_->height());
  for (int k = 1; k <= 2; ++k) {
    QLineEdit* line = MakeLine(this, k, 480 + 360 * (k - 1));
    connect(line, &QLineEdit::textEdited, this, [this, k] { emit lineEdited(k); });
    connect(line, &QLineEdit::editingFinished, this, &FileInfoDialog::boxLeft);
    text_[static_cast<size_t>(k - 1)] = line;
  }
  command1_ = MakeOkButton(this);
}

// A box that has the focus ends its editing as the dialog's widgets are destroyed: by then the
// dialog is no longer one to tell.
FileInfoDialog::~FileInfoDialog() {
  for (QLineEdit* line : text_)
    line->disconnect(this);
}

QLineEdit* FileInfoDialog::Text(int k) const {
  return BoxAt(text_, k);
}

std::array<std::string, 2> FileInfoDialog::Lines() const {
  return TextsOf(text_);
}

void FileInfoDialog::SetLines(const std::array<std::string, 2>& lines) {
  SetTexts(text_, lines);
}

SongInfoDialog::SongInfoDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("Form4");
  SetUpDialogFrame(this, "Song Info", 3900, 4230, 5055, 1815);
  for (int k = 1; k <= 3; ++k) {
    QLineEdit* line = MakeLine(this, k, 120 + 360 * (k - 1));
    connect(line, &QLineEdit::textEdited, this, [this, k] { emit lineEdited(k); });
    connect(line, &QLineEdit::editingFinished, this, &SongInfoDialog::boxLeft);
    text_[static_cast<size_t>(k - 1)] = line;
  }
  command1_ = MakeOkButton(this);
}

SongInfoDialog::~SongInfoDialog() {
  for (QLineEdit* line : text_)
    line->disconnect(this);
}

QLineEdit* SongInfoDialog::Text(int k) const {
  return BoxAt(text_, k);
}

std::array<std::string, 3> SongInfoDialog::Lines() const {
  return TextsOf(text_);
}

void SongInfoDialog::SetLines(const std::array<std::string, 3>& lines) {
  SetTexts(text_, lines);
}

}  // namespace cantorelle
