#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <string>

namespace cantorelle {

// FileInfoDialog, "File Info": the two file information lines. SongInfoDialog, "Song Info": the
// three song information lines, which karaoke players read as the title, the artist and the
// copyright. Each box is labelled and takes at most 253 characters of windows-1252 text.
//
// The boxes are a draft: typing changes nothing of the song. OK (accept) leaves the texts for the
// window to apply as one step; Cancel, Escape and the close box (reject) put back the lines the
// dialog was opened with, so the next opening shows the song's lines again.
class FileInfoDialog : public QDialog {
  Q_OBJECT

 public:
  explicit FileInfoDialog(QWidget* parent = nullptr);
  QLineEdit* Text(int k) const;                            // k = 1, 2
  QLabel* Caption(int k) const;                            // the box's label
  std::array<std::string, 2> Lines() const;                // UTF-8
  void SetLines(const std::array<std::string, 2>& lines);  // also what Cancel puts back
  QPushButton* Command1() const { return command1_; }      // "OK"
  QPushButton* Command2() const { return command2_; }      // "Cancel"

  void reject() override;

 private:
  std::array<QLineEdit*, 2> text_{};
  std::array<QLabel*, 2> captions_{};
  std::array<std::string, 2> opened_;
  QPushButton* command1_ = nullptr;
  QPushButton* command2_ = nullptr;
};

class SongInfoDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SongInfoDialog(QWidget* parent = nullptr);
  QLineEdit* Text(int k) const;  // k = 1, 2, 3
  QLabel* Caption(int k) const;
  std::array<std::string, 3> Lines() const;
  void SetLines(const std::array<std::string, 3>& lines);
  QPushButton* Command1() const { return command1_; }  // "OK"
  QPushButton* Command2() const { return command2_; }  // "Cancel"

  void reject() override;

 private:
  std::array<QLineEdit*, 3> text_{};
  std::array<QLabel*, 3> captions_{};
  std::array<std::string, 3> opened_;
  QPushButton* command1_ = nullptr;
  QPushButton* command2_ = nullptr;
};

}  // namespace cantorelle
