// The editor's own dialogs: Goto Line, Find, Preference and About. Each one
// only shows and edits its data; the commands act on the result.
#pragma once

#include <QDialog>

#include "editor/ce_view.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLineEdit;
class QRadioButton;

namespace vantic::editor {

class GotoDialog : public QDialog {
 public:
  explicit GotoDialog(QWidget* parent = nullptr);
  int line() const;
  QLineEdit* edit() const { return edit_; }

 private:
  QLineEdit* edit_;
};

class FindDialog : public QDialog {
 public:
  FindDialog(const FindData& data, QWidget* parent = nullptr);
  FindData data() const;
  QLineEdit* textEdit() const { return text_; }
  QCheckBox* matchCase() const { return matchCase_; }
  QRadioButton* up() const { return up_; }
  QRadioButton* down() const { return down_; }
  // The Find Next button: beeps on an empty text, else confirms.
  void findNextPressed();

 private:
  QLineEdit* text_;
  QCheckBox* matchCase_;
  QRadioButton* up_;
  QRadioButton* down_;
};

struct PreferenceData {
  ViewSettings view;
  bool autoSave = true;
  bool statusBar = true;
  QString helpPath;
};

class PreferenceDialog : public QDialog {
 public:
  static const QStringList& sizeChoices();
  static const QStringList& tabChoices();

  PreferenceDialog(const PreferenceData& data, QWidget* parent = nullptr);
  // The dialog's choices; a list without a selection keeps the old value.
  PreferenceData data() const;

  QFontComboBox* fonts() const { return fonts_; }
  QComboBox* sizes() const { return sizes_; }
  QComboBox* tabs() const { return tabs_; }
  QCheckBox* autoSave() const { return autoSave_; }
  QCheckBox* statusBar() const { return statusBar_; }

 private:
  PreferenceData old_;
  QFontComboBox* fonts_;
  QComboBox* sizes_;
  QComboBox* tabs_;
  QCheckBox* autoSave_;
  QCheckBox* statusBar_;
};

// Find and replace in the view: Find Next, Replace (the found text, then
// the next) and Replace All, until the dialog is closed.
class ReplaceDialog : public QDialog {
 public:
  ReplaceDialog(ceView& view, QWidget* parent = nullptr);
  QLineEdit* findEdit() const { return find_; }
  QLineEdit* replaceEdit() const { return replace_; }
  QCheckBox* matchCase() const { return matchCase_; }
  bool findNext();
  void replaceOne();
  // The number of replacements.
  int replaceAll();

 private:
  bool selectionMatches() const;

  ceView& view_;
  QLineEdit* find_;
  QLineEdit* replace_;
  QCheckBox* matchCase_;
};

// The About box's lines, in order.
QStringList aboutLines(float compilerVersion);

class AboutDialog : public QDialog {
 public:
  explicit AboutDialog(float compilerVersion, QWidget* parent = nullptr);
};

}  // namespace vantic::editor
