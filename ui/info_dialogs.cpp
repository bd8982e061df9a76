#include "ui/info_dialogs.h"

#include <QFormLayout>
#include <QVBoxLayout>
#include <QValidator>

#include "model/text_codec.h"
#include "ui/dialog_geometry.h"

namespace cantorelle {
namespace {

// "@I" or "@T" and the line fill a text event whose length is one byte.
constexpr int kInfoLineMaxLength = 253;
// The boxes are as wide as the lines of the classic layout: 4815 twips.
constexpr int kBoxWidth = 321;

// The lines are stored as 8-bit windows-1252 text: a character that it cannot hold is refused as
// it is typed or pasted, rather than when the song is saved.
class Windows1252Validator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    return Utf8ToCp1252(input.toStdString()) ? Acceptable : Invalid;
  }
};

QLineEdit* MakeLine(QDialog* dialog, int k) {
  auto* line = new QLineEdit(dialog);
  line->setObjectName(QStringLiteral("Text%1").arg(k));
  line->setMaxLength(kInfoLineMaxLength);
  line->setValidator(new Windows1252Validator(line));
  line->setMinimumWidth(kBoxWidth);
  return line;
}

// The dialog's frame (caption, close box, modal, its place on the screen) with a form of labelled
// boxes and OK and Cancel below; the frame fits its contents, whatever the font.
QFormLayout* MakeForm(QDialog* dialog, const char* caption, int heightTwips) {
  SetUpDialogFrame(dialog, caption, 3900, 4230, 5055, heightTwips);
  auto* layout = new QVBoxLayout(dialog);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  layout->addLayout(form);
  return form;
}

// OK accepts (the window applies the texts), Cancel rejects.
void AddButtons(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  ok = buttons->button(QDialogButtonBox::Ok);
  ok->setObjectName(QStringLiteral("Command1"));
  cancel = buttons->button(QDialogButtonBox::Cancel);
  cancel->setObjectName(QStringLiteral("Command2"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  dialog->layout()->addWidget(buttons);
}

template <size_t N>
void AddRows(QDialog* dialog, QFormLayout* form, const std::array<QString, N>& captions,
             std::array<QLineEdit*, N>& boxes, std::array<QLabel*, N>& labels) {
  for (size_t k = 0; k < N; ++k) {
    boxes[k] = MakeLine(dialog, static_cast<int>(k + 1));
    labels[k] = new QLabel(captions[k], dialog);
    labels[k]->setObjectName(QStringLiteral("Caption%1").arg(k + 1));
    labels[k]->setBuddy(boxes[k]);
    form->addRow(labels[k], boxes[k]);
  }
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

template <typename T, size_t N>
T BoxAt(const std::array<T, N>& boxes, int k) {
  return k >= 1 && static_cast<size_t>(k) <= N ? boxes[static_cast<size_t>(k - 1)] : nullptr;
}

}  // namespace

FileInfoDialog::FileInfoDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Form3"));
  QFormLayout* form = MakeForm(this, "File Info", 1830);
  setWindowTitle(tr("File Info"));
  // The fixed first information line that every saved file carries ahead of the two below.
  auto* label1 = new QLabel(QStringLiteral("Lyrics entered with Cantorelle Creator 1.0"), this);
  label1->setObjectName(QStringLiteral("Label1"));
  form->addRow(label1);
  AddRows<2>(this, form, {tr("File information &1:"), tr("File information &2:")}, text_,
             captions_);
  AddButtons(this, command1_, command2_);
}

QLineEdit* FileInfoDialog::Text(int k) const {
  return BoxAt(text_, k);
}

QLabel* FileInfoDialog::Caption(int k) const {
  return BoxAt(captions_, k);
}

std::array<std::string, 2> FileInfoDialog::Lines() const {
  return TextsOf(text_);
}

void FileInfoDialog::SetLines(const std::array<std::string, 2>& lines) {
  opened_ = lines;
  SetTexts(text_, lines);
}

void FileInfoDialog::reject() {
  SetTexts(text_, opened_);
  QDialog::reject();
}

SongInfoDialog::SongInfoDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Form4"));
  QFormLayout* form = MakeForm(this, "Song Info", 1815);
  setWindowTitle(tr("Song Info"));
  // The song information lines as karaoke players read them: title, artist, copyright.
  AddRows<3>(this, form, {tr("&Title:"), tr("&Artist:"), tr("&Copyright:")}, text_, captions_);
  AddButtons(this, command1_, command2_);
}

QLineEdit* SongInfoDialog::Text(int k) const {
  return BoxAt(text_, k);
}

QLabel* SongInfoDialog::Caption(int k) const {
  return BoxAt(captions_, k);
}

std::array<std::string, 3> SongInfoDialog::Lines() const {
  return TextsOf(text_);
}

void SongInfoDialog::SetLines(const std::array<std::string, 3>& lines) {
  opened_ = lines;
  SetTexts(text_, lines);
}

void SongInfoDialog::reject() {
  SetTexts(text_, opened_);
  QDialog::reject();
}

}  // namespace cantorelle
