/*
 * Turns pasted or opened words into a flow of syllables over the notes of a melody track, and
 * holds the latest flow for the caller. A change of text, track, start step or the strict box runs
 * Update, which parses the text, flows it, writes the summary and decides whether OK is enabled.
 * Opening a file and splitting syllables only edit the text box, so they reach the flow through
 * that same signal. Melody notes and hyphenators are kept for the dialog's life once computed or
 * loaded. Accepting stores the words split by hand before the dialog closes, and Run then returns
 * the last flow.
 */
#include "ui/import_lyrics_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QSettings>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <string_view>
#include <utility>

#include "lyrics/melody_track.h"
#include "model/error.h"
#include "model/singers.h"
#include "model/text_codec.h"
#include "platform/file_store.h"
#include "platform/user_splits_file.h"
#include "ui/melody_track_menu.h"
#include "ui/singer_menu.h"

namespace cantorelle {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* kPreferredLanguage = "en_US";
// The settings key of the hyphenation language last chosen.
constexpr const char* kLanguageSetting = "lyrics/hyphenationLanguage";

// Only a count of exactly 1 takes the singular: 0 gives "0 syllables".
QString Counted(qsizetype count, const char* one, const char* many) {
  return QString::number(count) + QLatin1Char(' ') + QString::fromLatin1(count == 1 ? one : many);
}

// The line under the summary when the notes run out before the syllables.
QString WaitingNote(qsizetype waiting) {
  return Counted(waiting, "syllable", "syllables") +
         (waiting == 1 ? QStringLiteral(" did not fit; it waits as the next syllable to place.")
                       : QStringLiteral(" did not fit; they wait as the next syllables to place."));
}

// Line breaks as the text box keeps them: a file written on another system may end its lines
// with CR LF or CR alone.
std::string WithLineFeeds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
      continue;
    }
    out += '\n';
    // Skips the LF of a CR LF pair so that the pair gives one break: "a\r\nb\rc" becomes
    // "a\nb\nc".
    if (i + 1 < text.size() && text[i + 1] == '\n')
      ++i;
  }
  return out;
}

// The one-based number of the first line that is not UTF-8 text; 0 when every line is.
std::size_t FirstLineNotUtf8(std::string_view text) {
  // Cutting at line feeds cannot split a character, since that byte never occurs inside a
  // multi-byte UTF-8 sequence. The last line needs no closing break: find then gives npos and
  // substr takes the rest. An invalid byte after one line feed gives 2; an empty text gives 0.
  std::size_t line = 1;
  while (true) {
    const std::size_t end = text.find('\n');
    if (!IsValidUtf8(text.substr(0, end)))
      return line;
    if (end == std::string_view::npos)
      return 0;
    text.remove_prefix(end + 1);
    ++line;
  }
}

// The text of a lyrics file, or the message naming the file and the reason it gives none.
cantorelle::Result<std::string> ReadLyricsFile(const QString& path) {
  using R = cantorelle::Result<std::string>;
  const std::string native = QFile::encodeName(path).toStdString();
  auto bytes = ReadFileBytes(native, kTextFileLimit);
  if (!bytes)
    return R::Failure(bytes.Error());
  // Only a view into bytes, which must stay alive until WithLineFeeds makes the copy that is
  // returned.
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // Left in place, the mark would become part of the first word.
  if (text.starts_with(kByteOrderMark))
    text.remove_prefix(kByteOrderMark.size());
  if (const std::size_t line = FirstLineNotUtf8(text); line != 0) {
    return R::Failure(ErrorKind::Io, "cannot read " + path.toStdString() + ": line " +
                                         std::to_string(line) + " is not UTF-8 text");
  }
  return WithLineFeeds(text);
}

void ShowError(QWidget* parent, const Error& error) {
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(MessageTitle(error.Kind).data()),
                  QString::fromStdString(error.Message), QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace

// input_ is a copy of the caller's struct, but its Song pointer is not owned, so the song must
// outlive the dialog.
ImportLyricsDialog::ImportLyricsDialog(const ImportLyricsInput& input, QWidget* parent)
    : QDialog(parent), input_(input) {
  // Static, so that the pointer stored in input_ stays valid after the constructor. With it, the
  // rest of the class can use the song without a null check.
  static const Song kNoSong;
  if (input_.Song == nullptr)
    input_.Song = &kNoSong;
  // With two or more singers the title names whose lane the lyrics flow onto.
  const int32_t singers = SingerCount(*input_.Song);
  // The singer is clamped to the lanes the song has: with 2 singers, an input of 5 names lane 1.
  // Update clamps the same way, so the title and the flow agree.
  if (singers > 1) {
    setWindowTitle(tr("Import Lyrics \u2014 %1")
                       .arg(SingerLabel(*input_.Song, std::clamp(input_.Singer, 0, singers - 1))));
  } else {
    setWindowTitle(QStringLiteral("Import Lyrics"));
  }
  setModal(true);
  // Must come before FillTracks: adding the first track already changes the box's current index,
  // which runs Update, and that reads pick_ for the guess note.
  pick_ = PickMelody(*input_.Song);
  Build();
  FillTracks();
  FillLanguages();
  // Still needed after the fills: with no track to add, no signal has run Update, and OK would
  // start out enabled.
  Update();
}

void ImportLyricsDialog::Build() {
  text_ = new QPlainTextEdit(this);
  text_->setObjectName(QStringLiteral("lyricsText"));
  text_->setPlaceholderText(
      QStringLiteral("Paste the words here. Separate syllables with -, hold a note with _."));
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Tab moves on to the next control, as everywhere in a dialog; words are separated by spaces.
  text_->setTabChangesFocus(true);
  open_ = new QPushButton(QStringLiteral("&Open..."), this);
  // Buttons in a QDialog are auto-default, so without this Enter could press Open or Split
  // Syllables instead of OK.
  open_->setAutoDefault(false);

  track_ = new QComboBox(this);
  start_ = new QSpinBox(this);
  language_ = new QComboBox(this);
  split_ = new QPushButton(QStringLiteral("S&plit Syllables"), this);
  split_->setAutoDefault(false);
  strict_ = new QCheckBox(tr("&One syllable per note"), this);
  strict_->setObjectName(QStringLiteral("oneSyllablePerNote"));
  strict_->setToolTip(
      tr("Lay the syllables on the melody's note starts one each, without "
         "looking for melismas and fills between phrases."));
  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("flowSummary"));
  summary_->setWordWrap(true);
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

  auto* head = new QHBoxLayout;
  auto* textLabel = new QLabel(QStringLiteral("&Lyrics:"), this);
  textLabel->setBuddy(text_);
  head->addWidget(textLabel);
  head->addStretch();
  head->addWidget(open_);

  auto* language = new QHBoxLayout;
  language->addWidget(language_, 1);
  language->addWidget(split_);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Melody &track:"), track_);
  form->addRow(QStringLiteral("&Start at step:"), start_);
  form->addRow(QString(), strict_);
  auto* languageLabel = new QLabel(QStringLiteral("&Hyphenation:"), this);
  languageLabel->setBuddy(language_);
  form->addRow(languageLabel, language);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addWidget(text_, 1);
  layout->addLayout(form);
  layout->addWidget(summary_);
  layout->addWidget(buttons_);
  resize(520, 480);

  const Song& song = *input_.Song;
  // The size is cast to int before the subtraction, so empty lyrics give -1 and then 0 rather than
  // wrapping round. With 96 steps the range is 0 to 95.
  const int last = std::max(0, static_cast<int>(song.Lyrics.Text.size()) - 1);
  start_->setRange(0, last);
  start_->setValue(std::clamp(static_cast<int>(input_.CursorStep), 0, last));

  // Connected after the start step is set, so that Update does not run while the dialog is half
  // built.
  connect(text_, &QPlainTextEdit::textChanged, this, &ImportLyricsDialog::Update);
  connect(track_, &QComboBox::currentIndexChanged, this, &ImportLyricsDialog::Update);
  connect(start_, &QSpinBox::valueChanged, this, &ImportLyricsDialog::Update);
  connect(strict_, &QCheckBox::toggled, this, &ImportLyricsDialog::Update);
  connect(open_, &QPushButton::clicked, this, &ImportLyricsDialog::ChooseFile);
  connect(split_, &QPushButton::clicked, this, &ImportLyricsDialog::SplitSyllables);
  // activated fires only on the user's own choice, so the setCurrentIndex calls of FillLanguages
  // and GuessLanguage are neither saved nor taken for a choice.
  connect(language_, &QComboBox::activated, this, &ImportLyricsDialog::ChooseLanguage);
  // accept is virtual, so OK runs this class's override and the hand-made splits are remembered.
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ImportLyricsDialog::FillTracks() {
  const std::vector<MelodyTrackChoice> choices = MelodyTrackChoices(*input_.Song);
  for (const MelodyTrackChoice& choice : choices)
    track_->addItem(MelodyTrackLabel(choice), choice.Number);
  // findData gives -1 for a track not in the list, and the first entry is taken instead.
  const int chosen = track_->findData(input_.MelodyTrack);
  track_->setCurrentIndex(chosen >= 0 ? chosen : 0);
  track_->setEnabled(!choices.empty());
}

void ImportLyricsDialog::FillLanguages() {
  for (const std::string& language : HyphenationLanguages(input_.HyphenationFolder))
    language_->addItem(QString::fromStdString(language));
  // The order of preference is the language saved last, then en_US, then the first in the list,
  // which the box selects by itself when it is filled.
  const QString kept = QSettings().value(QLatin1String(kLanguageSetting)).toString();
  int preferred = language_->findText(kept);
  if (preferred < 0)
    preferred = language_->findText(QString::fromLatin1(kPreferredLanguage));
  if (preferred >= 0)
    language_->setCurrentIndex(preferred);
  const bool any = language_->count() > 0;
  language_->setEnabled(any);
  split_->setEnabled(any);
  if (!any)
    split_->setToolTip(QStringLiteral("No hyphenation dictionary is installed."));
}

QPushButton* ImportLyricsDialog::OkButton() const {
  return buttons_->button(QDialogButtonBox::Ok);
}

int32_t ImportLyricsDialog::ChosenTrack() const {
  // Tracks are numbered from one, so 0 stands for no track when the box is empty.
  return track_->currentIndex() >= 0 ? track_->currentData().toInt() : 0;
}

// The song is only read here, so notes found once per track stay right. The returned reference
// survives later insertions, because std::map does not move its elements.
const std::vector<MelodyNote>& ImportLyricsDialog::NotesOf(int32_t track) const {
  auto found = notes_.find(track);
  if (found == notes_.end())
    found = notes_.emplace(track, MelodyNotes(*input_.Song, track)).first;
  return found->second;
}

// The line that says the melody track is the program's guess, when it is.
QString ImportLyricsDialog::GuessNote(int32_t track) const {
  // Shown only while the guessed track is the one selected; choosing another track drops the line.
  if (!pick_.Guess || track != pick_.Track)
    return {};
  // The track number is one-based: track 3 is Tracks[2].
  const std::string& name = input_.Song->Tracks[static_cast<std::size_t>(track - 1)].Name;
  return tr("No track looks much like a sung melody: track %1%2 is a guess.")
      .arg(track)
      .arg(name.empty() ? QString() : QStringLiteral(" (%1)").arg(QString::fromStdString(name)));
}

void ImportLyricsDialog::ChooseLanguage() {
  // Ends guessing for the rest of this dialog; the saved setting only decides where a later dialog
  // starts.
  languageChosen_ = true;
  QSettings().setValue(QLatin1String(kLanguageSetting), language_->currentText());
}

// The language of the text, guessed once the text holds a few words and offered in the
// language box until the user chooses one.
void ImportLyricsDialog::GuessLanguage() {
  constexpr qsizetype kEnoughText = 40;
  const QString text = text_->toPlainText();
  // Update also runs when the track or the start step changes, so a text already guessed from is
  // skipped. A text of 39 characters is still too short; 40 are enough.
  if (languageChosen_ || language_->count() == 0 || text.size() < kEnoughText ||
      text == guessedText_)
    return;
  guessedText_ = text;
  if (!guesserLoaded_) {
    // Set before the load, so that models which fail to load are not read again at each keystroke.
    // Such a failure shows no message: the box just keeps its language.
    guesserLoaded_ = true;
    auto loaded = LanguageGuesser::Load(input_.LanguageModels, input_.LanguageModelsFolder);
    if (loaded)
      guesser_ = std::move(loaded.Value());
  }
  if (!guesser_)
    return;
  std::vector<std::string> installed;
  for (int i = 0; i < language_->count(); ++i)
    installed.push_back(language_->itemText(i).toStdString());
  const std::string language =
      HyphenationLanguageFor(guesser_->Candidates(text.toStdString()), installed);
  // A language the box does not hold gives -1 and leaves the selection as it is.
  const int found = language_->findText(QString::fromStdString(language));
  if (found >= 0)
    language_->setCurrentIndex(found);
}

void ImportLyricsDialog::Update() {
  GuessLanguage();
  // Cleared first, so that Result never returns the flow of an earlier text when the parse fails
  // or no syllable is found.
  result_.reset();
  const std::string text = text_->toPlainText().toStdString();
  auto parsed = ParseLyricsText(text, input_.Encoding);
  if (!parsed) {
    summary_->setText(QString::fromStdString(parsed.Message()));
    OkButton()->setEnabled(false);
    return;
  }
  const int32_t track = ChosenTrack();
  ImportLyricsResult result;
  result.Track = track;
  result.Singer = std::clamp(input_.Singer, 0, SingerCount(*input_.Song) - 1);
  const FlowRule rule = strict_->isChecked() ? FlowRule::OneSyllablePerNote : FlowRule::Aligned;
  // Each run flows the whole text afresh onto the singer's lane of the unchanged song, so no
  // earlier preview carries over into the next.
  result.Flow = FlowLyrics(LaneOf(*input_.Song, result.Singer), NotesOf(track),
                           input_.Song->Division, start_->value(), parsed.Value(), rule);
  QString line = QString::fromStdString(FlowSummary(result.Flow));
  if (const QString guess = GuessNote(track); !guess.isEmpty())
    line += QLatin1Char('\n') + guess;
  if (!result.Flow.Waiting.empty())
    line += QLatin1Char('\n') + WaitingNote(static_cast<qsizetype>(result.Flow.Waiting.size()));
  summary_->setText(line);
  // A text without a syllable would only clear the lyrics: nothing to import.
  const bool any = result.Flow.SyllableCount > 0;
  OkButton()->setEnabled(any);
  if (any)
    result_ = std::move(result);
}

std::optional<ImportLyricsResult> ImportLyricsDialog::Result() const {
  return result_;
}

void ImportLyricsDialog::ChooseFile() {
  QFileDialog dialog(this, QStringLiteral("Open Lyrics"), lastFolder_,
                     QStringLiteral("Text files (*.txt);;All files (*)"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  // Qt's own dialog, as the window's file dialogs; "*.txt" also lists SONG.TXT.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  const QString path = dialog.selectedFiles().constFirst();
  // Kept even if the file then fails to read, so that the next Open starts in the same folder.
  lastFolder_ = QFileInfo(path).absolutePath();
  OpenFile(path);
}

bool ImportLyricsDialog::OpenFile(const QString& path) {
  // The file is read and checked in full before the box is touched, which is how a refused file
  // leaves the text alone.
  auto text = ReadLyricsFile(path);
  if (!text) {
    ShowError(this, text.Error());
    return false;
  }
  // Through a cursor, not setPlainText, so that the text box's Undo brings back what was there.
  QTextCursor cursor(text_->document());
  cursor.select(QTextCursor::Document);
  // Inserting over the selection replaces it, and the textChanged signal that follows brings the
  // flow up to date.
  cursor.insertText(QString::fromStdString(text.Value()));
  return true;
}

// Returns null after showing the error. A failed load is not stored, so the next call tries again
// and may show the message again. A pointer returned stays valid while the dialog lives, since
// entries are never removed from the map.
const Hyphenator* ImportLyricsDialog::HyphenatorFor(const std::string& language) {
  if (auto found = hyphenators_.find(language); found != hyphenators_.end())
    return &found->second;
  // A large dictionary (German's) takes libhyphen a second or two to read.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  auto loaded = Hyphenator::Load(language, input_.HyphenationFolder);
  // Restored before the error box can open, which would otherwise show under the wait cursor.
  QGuiApplication::restoreOverrideCursor();
  if (!loaded) {
    ShowError(this, loaded.Error());
    return nullptr;
  }
  // The user's remembered splits are added before the hyphenator is stored, so later calls that
  // find it in the map have them too.
  loaded->UseSplits(ReadUserSplits(language));
  return &hyphenators_.emplace(language, std::move(loaded.Value())).first->second;
}

void ImportLyricsDialog::SplitSyllables() {
  if (language_->currentIndex() < 0)
    return;
  const Hyphenator* hyphenator = HyphenatorFor(language_->currentText().toStdString());
  if (hyphenator == nullptr)
    return;
  const QString before = text_->toPlainText();
  const QString after = QString::fromStdString(hyphenator->HyphenateText(before.toStdString()));
  // An unchanged text is not written back, as that would add an undo step that does nothing.
  if (after == before)
    return;
  // One edit of the text box: its Undo takes the whole split back.
  QTextCursor cursor(text_->document());
  cursor.select(QTextCursor::Document);
  cursor.insertText(after);
}

void ImportLyricsDialog::RememberSplits() {
  if (language_->currentIndex() < 0)
    return;
  const std::string language = language_->currentText().toStdString();
  // May load the dictionary here for the first time, if Split Syllables was not used for this
  // language.
  const Hyphenator* hyphenator = HyphenatorFor(language);
  if (hyphenator == nullptr)
    return;
  const UserSplits splits = hyphenator->SplitsByHand(text_->toPlainText().toStdString());
  if (splits.empty())
    return;
  // Written to the user's file first: if that fails, the hyphenator in memory keeps its old splits
  // as well.
  if (auto remembered = RememberUserSplits(language, splits); !remembered) {
    ShowError(this, remembered.Error());
    return;
  }
  // The next Split Syllables of this dialog uses them too.
  UserSplits all = hyphenator->Splits();
  // Merged into a copy of the current splits, so earlier words stay and a word split anew takes
  // its latest form.
  for (const auto& [word, split] : splits)
    all[word] = split;
  // HyphenatorFor hands out a const pointer, so the change goes through the map; the entry is
  // there because the call above found or stored it.
  hyphenators_.at(language).UseSplits(std::move(all));
}

void ImportLyricsDialog::accept() {
  // An error in here is shown but does not stop the import: the dialog closes as accepted either
  // way.
  RememberSplits();
  QDialog::accept();
}

std::optional<ImportLyricsResult> ImportLyricsDialog::Run(QWidget* parent,
                                                          const ImportLyricsInput& input) {
  ImportLyricsDialog dialog(input, parent);
  if (dialog.exec() != QDialog::Accepted)
    return std::nullopt;
  // Returned by value, so the flow outlives the dialog, which is destroyed here.
  return dialog.Result();
}

}  // namespace cantorelle
