#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <string>

namespace cantorelle {

// FileInfoDialog, "File Info": the two file-info lines. SongInfoDialog, "Song Info": the three
// song-info lines. Each box takes at most 253 characters; an edit takes effect at once (lineEdited,
// with the box's number), OK hides. boxLeft says that the typing in a box ended (it lost the focus,
// or Enter).
class FileInfoDialog : public QDialog {
  Q_OBJECT

 public:
  explicit FileInfoDialog(QWidget* parent = nullptr);
  ~FileInfoDialog() override;
  QLineEdit* Text(int k) const;                            // k = 1, 2
  std::array<std::string, 2> Lines() const;                // UTF-8
  void SetLines(const std::array<std::string, 2>& lines);  // does not emit lineEdited
  QPushButton* Command1() const { return command1_; }      // "OK"

 signals:
  void lineEdited(int box);
  void boxLeft();

 private:
  QLabel* label1_ = nullptr;
  std::array<QLineEdit*, 2> text_{};
  QPushButton* command1_ = nullptr;
};

class SongInfoDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SongInfoDialog(QWidget* parent = nullptr);
  ~SongInfoDialog() override;
  QLineEdit* Text(int k) const;  // k = 1, 2, 3
  std::array<std::string, 3> Lines() const;
  void SetLines(const std::array<std::string, 3>& lines);
  QPushButton* Command1() const { return command1_; }  // "OK"

 signals:
  void lineEdited(int box);
  void boxLeft();

 private:
  std::array<QLineEdit*, 3> text_{};
  QPushButton* command1_ = nullptr;
};

}  // namespace cantorelle
