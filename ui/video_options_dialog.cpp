/*
 * Builds a modal form from the caller's options, runs it and copies the choices back when the user
 * accepts. The two lists are filled in the order of kSizes and kRates, so a list's index finds its
 * entry again afterwards. Nothing is written to options before acceptance, which is what leaves
 * them unchanged on Cancel.
 */
#include "ui/video_options_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "ui/file_names.h"

namespace cantorelle {
namespace {

struct SizeChoice {
  int width;
  int height;
};
constexpr SizeChoice kSizes[] = {{1280, 720}, {1920, 1080}};
constexpr int kRates[] = {30, 60};

}  // namespace

bool AskVideoOptions(QWidget* parent, KaraokeVideoOptions& options) {
  // On the stack and parent of its widgets: they go with it when the function returns, and the
  // browse handler can capture locals by reference because it runs only while they live.
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("VideoOptions"));
  dialog.setWindowTitle(QObject::tr("Export Karaoke Video"));
  auto* form = new QFormLayout(&dialog);

  auto* size = new QComboBox(&dialog);
  size->setObjectName(QStringLiteral("VideoSize"));
  // The first entry becomes current as soon as it is added, so a width that matches none leaves
  // 1280 × 720 chosen. Only the width is compared.
  for (const SizeChoice& choice : kSizes) {
    size->addItem(QStringLiteral("%1 × %2").arg(choice.width).arg(choice.height));
    if (choice.width == options.Format.Width)
      size->setCurrentIndex(size->count() - 1);
  }
  form->addRow(QObject::tr("Picture size:"), size);

  auto* rate = new QComboBox(&dialog);
  rate->setObjectName(QStringLiteral("VideoRate"));
  for (const int fps : kRates) {
    rate->addItem(QObject::tr("%1 frames a second").arg(fps));
    if (fps == options.Format.Fps)
      rate->setCurrentIndex(rate->count() - 1);
  }
  form->addRow(QObject::tr("Frame rate:"), rate);

  auto* background = new QLineEdit(PathFromNative(options.Background), &dialog);
  background->setObjectName(QStringLiteral("VideoBackground"));
  background->setPlaceholderText(QObject::tr("The preview's dark background"));
  background->setClearButtonEnabled(true);
  auto* browse = new QPushButton(QObject::tr("Browse..."), &dialog);
  QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
    const QString chosen = QFileDialog::getOpenFileName(
        &dialog, QObject::tr("Background Image"), background->text(),
        QObject::tr("Images (*.png *.jpg *.jpeg)"), nullptr, QFileDialog::DontUseNativeDialog);
    // A cancelled file dialog returns an empty string; the path already in the field then stays.
    if (!chosen.isEmpty())
      background->setText(chosen);
  });
  auto* row = new QHBoxLayout;
  row->addWidget(background, 1);
  row->addWidget(browse);
  form->addRow(QObject::tr("Background image:"), row);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);

  if (dialog.exec() != QDialog::Accepted)
    return false;
  // A list without a selection has index -1, which becomes the first entry.
  const SizeChoice chosen = kSizes[std::max(0, size->currentIndex())];
  options.Format.Width = chosen.width;
  options.Format.Height = chosen.height;
  options.Format.Fps = kRates[std::max(0, rate->currentIndex())];
  options.Background = NativePath(background->text().trimmed());
  return true;
}

}  // namespace cantorelle
