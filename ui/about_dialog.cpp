/*
 * Builds the About window: a heading with the icon and version above a read-only table of the
 * libraries, fonts and soundfont in use. One function returns the table's rows as plain data, and
 * the dialog's constructor turns each into a table row, so a new entry needs a change only in that
 * list. All the work is done at construction; afterwards the dialog only waits to be closed.
 */
#include "ui/about_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>
#include <QtGlobal>

#include "ui/app_icon.h"

namespace cantorelle {
// The versions of pkg-config at the build are compile definitions (ui/window.cmake); empty where
// it knew none.
std::vector<UsedLibrary> UsedLibraries() {
  // A free function has no tr of its own, so the texts borrow AboutDialog's and share its
  // translation context.
  const auto tr = [](const char* text) { return AboutDialog::tr(text); };
  // Qt's version is asked of the library loaded at run time, while the macros are fixed at build
  // time. Those must expand to string literals, since QStringLiteral and the joining to
  // "libavcodec " both happen in the compiler. Names and versions stay untranslated.
  return {
      {QStringLiteral("Qt"), QString::fromLatin1(qVersion()), tr("GNU LGPL 3.0 (or GNU GPL 2.0)"),
       tr("windows, drawing, settings")},
      {QStringLiteral("FluidSynth"), QStringLiteral(CANTORELLE_FLUIDSYNTH_VERSION_TEXT),
       tr("GNU LGPL 2.1 or later"), tr("the synthesizer that plays the songs")},
      {QStringLiteral("ALSA library"), QStringLiteral(CANTORELLE_ALSA_VERSION_TEXT),
       tr("GNU LGPL 2.1 or later"), tr("sound output")},
      {QStringLiteral("libhyphen"), QString(), tr("GNU GPL 2.0, GNU LGPL 2.1 or MPL 1.1, or later"),
       tr("Split Syllables")},
      {QStringLiteral("libexttextcat"), QString(), tr("BSD licence (three clauses)"),
       tr("guessing the language of a lyrics text")},
      {QStringLiteral("uchardet"), QStringLiteral(CANTORELLE_UCHARDET_VERSION_TEXT),
       tr("MPL 1.1, GNU GPL 2.0 or GNU LGPL 2.1, or later"),
       tr("finding the text encoding of an imported song")},
      {QStringLiteral("SQLite"), QStringLiteral(CANTORELLE_SQLITE_VERSION_TEXT),
       tr("public domain"), tr("the Song Library's cache of checks")},
      {QStringLiteral("FFmpeg"), QStringLiteral("libavcodec " CANTORELLE_LIBAVCODEC_VERSION_TEXT),
       tr("GNU LGPL 2.1 or later; GNU GPL 2.0 or later as built with x264"),
       tr("the karaoke video export (libavcodec, libavformat, libswscale, libavutil)")},
      {QStringLiteral("Noto Music"), QString(), tr("SIL Open Font License 1.1"),
       tr("the music font of the score")},
      {QStringLiteral("Liberation Sans"), QString(), tr("SIL Open Font License 1.1"),
       tr("the lyric font")},
      {QStringLiteral("TimGM6mb"), QString(), tr("GNU GPL 2.0"), tr("the General MIDI soundfont")},
  };
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutDialog"));
  setWindowTitle(tr("About Cantorelle Creator"));
  auto* icon = new QLabel(this);
  icon->setPixmap(AppIcon().pixmap(64, 64));
  // The label detects the tags and shows rich text. The version goes in after translation, so a
  // translated text must keep both %1 and the tags.
  auto* name = new QLabel(
      tr("<h2>Cantorelle Creator %1</h2><p>A karaoke editor for MIDI songs: lyrics typed, "
         "flowed and tapped onto the melody, saved as karaoke files.</p>")
          .arg(QStringLiteral(CANTORELLE_VERSION_TEXT)),
      this);
  name->setObjectName(QStringLiteral("AboutText"));
  name->setWordWrap(true);
  auto* head = new QHBoxLayout;
  head->addWidget(icon, 0, Qt::AlignTop);
  head->addWidget(name, 1);

  const std::vector<UsedLibrary> used = UsedLibraries();
  libraries_ = new QTableWidget(static_cast<int>(used.size()), 4, this);
  libraries_->setObjectName(QStringLiteral("LibraryTable"));
  libraries_->setHorizontalHeaderLabels({tr("Library"), tr("Version"), tr("Licence"), tr("Use")});
  libraries_->verticalHeader()->hide();
  libraries_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  libraries_->setSelectionMode(QAbstractItemView::NoSelection);
  for (int row = 0; row < static_cast<int>(used.size()); ++row) {
    const UsedLibrary& library = used[static_cast<size_t>(row)];
    // The order here must match the header labels above; a fifth column would need the column
    // count, the labels, this array and the loop bound changed together. The table takes ownership
    // of the items.
    const QString cells[] = {library.Name, library.Version, library.Licence, library.Use};
    for (int column = 0; column < 4; ++column)
      libraries_->setItem(row, column, new QTableWidgetItem(cells[column]));
  }
  // Sizing measures the cells, so it comes after the filling; the last column then takes the width
  // left over.
  libraries_->resizeColumnsToContents();
  libraries_->horizontalHeader()->setStretchLastSection(true);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  // Until this call the heading's layout has no parent; from here the dialog's layout owns it.
  layout->addLayout(head);
  layout->addWidget(new QLabel(tr("Built with:"), this));
  // The stretch of 1 gives the table the extra height when the dialog grows.
  layout->addWidget(libraries_, 1);
  layout->addWidget(buttons);
  resize(720, 420);
}

}  // namespace cantorelle
