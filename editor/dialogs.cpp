/*
 * Builds the editor's modal dialogs from Qt widgets and reads their results back. Goto, Find and
 * Preference only show the data they are given and return an edited copy through line() or data();
 * the caller applies it. ReplaceDialog instead acts on the ceView directly, writing its search
 * into the view's FindData so the view's own Find Next continues the same search. AboutDialog
 * shows the lines of aboutLines.
 */
#include "editor/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace vantic::editor {

GotoDialog::GotoDialog(QWidget* parent) : QDialog(parent), edit_(new QLineEdit(QStringLiteral("0"))) {
  setWindowTitle(QStringLiteral("Goto Line"));
  // Only whole numbers from 0 to 99999999 can be typed; the text starts as "0" and is selected, so
  // the first keystroke replaces it.
  edit_->setValidator(new QIntValidator(0, 99999999, edit_));
  edit_->selectAll();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(edit_);
  layout->addWidget(buttons);
}

// toInt gives 0 for text it cannot read, such as an empty field.
int GotoDialog::line() const { return edit_->text().toInt(); }

FindDialog::FindDialog(const FindData& data, QWidget* parent)
    : QDialog(parent),
      text_(new QLineEdit(data.text)),
      matchCase_(new QCheckBox(QStringLiteral("Match &Case"))),
      up_(new QRadioButton(QStringLiteral("&Up"))),
      down_(new QRadioButton(QStringLiteral("&Down"))) {
  setWindowTitle(QStringLiteral("Find"));
  matchCase_->setChecked(data.matchCase);
  (data.down ? down_ : up_)->setChecked(true);
  text_->selectAll();

  auto* label = new QLabel(QStringLiteral("Fi&nd What:"));
  label->setBuddy(text_);
  auto* direction = new QGroupBox(QStringLiteral("Direction"));
  auto* directionLayout = new QHBoxLayout(direction);
  directionLayout->addWidget(up_);
  directionLayout->addWidget(down_);
  auto* findNext = new QPushButton(QStringLiteral("&Find Next"));
  // As the default button, it is the one Return presses, so Return goes through findNextPressed
  // and its empty-text check.
  findNext->setDefault(true);
  connect(findNext, &QPushButton::clicked, this, &FindDialog::findNextPressed);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(text_);
  layout->addLayout(row);
  auto* options = new QHBoxLayout;
  options->addWidget(matchCase_);
  options->addWidget(direction);
  layout->addLayout(options);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(findNext);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
}

void FindDialog::findNextPressed() {
  if (text_->text().isEmpty()) {
    QApplication::beep();
    return;
  }
  accept();
}

// Braced in the order matchCase, down, text, which has to follow FindData's field order.
FindData FindDialog::data() const { return {matchCase_->isChecked(), down_->isChecked(), text_->text()}; }

const QStringList& PreferenceDialog::sizeChoices() {
  // These strings are the only sizes offered; data() turns the chosen one back into a number with
  // toInt.
  static const QStringList choices = {QStringLiteral("5"), QStringLiteral("6"),  QStringLiteral("8"),
                                      QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("12")};
  return choices;
}

const QStringList& PreferenceDialog::tabChoices() {
  static const QStringList choices = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                      QStringLiteral("5"), QStringLiteral("6")};
  return choices;
}

PreferenceDialog::PreferenceDialog(const PreferenceData& data, QWidget* parent)
    : QDialog(parent),
      old_(data),
      fonts_(new QFontComboBox),
      sizes_(new QComboBox),
      tabs_(new QComboBox),
      autoSave_(new QCheckBox(QStringLiteral("Auto Save"))),
      statusBar_(new QCheckBox(QStringLiteral("Show StatusBar"))) {
  setWindowTitle(QStringLiteral("Preference"));
  // Every family of the machine, each drawn in its own face.
  fonts_->setFontFilters(QFontComboBox::ScalableFonts);
  fonts_->setEditable(false);
  sizes_->addItems(sizeChoices());
  tabs_->addItems(tabChoices());
  // indexOf gives -1 for a saved value not in the list (a font size of 11, say), which leaves the
  // combo without a selection, so data() keeps the old value.
  sizes_->setCurrentIndex(int(sizeChoices().indexOf(QString::number(data.view.fontSize))));
  tabs_->setCurrentIndex(int(tabChoices().indexOf(QString::number(data.view.tabSize))));
  // The first family whose name begins with the current one.
  fonts_->setCurrentIndex(-1);
  for (int i = 0; i < fonts_->count(); ++i) {
    // A case-insensitive prefix match: a saved "courier" selects the first family starting with
    // "Courier", such as "Courier New".
    if (fonts_->itemText(i).startsWith(data.view.fontName, Qt::CaseInsensitive)) {
      fonts_->setCurrentIndex(i);
      break;
    }
  }
  autoSave_->setChecked(data.autoSave);
  statusBar_->setChecked(data.statusBar);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Font Style"), fonts_);
  form->addRow(QStringLiteral("Size"), sizes_);
  form->addRow(QStringLiteral("Tab"), tabs_);
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(QStringLiteral("Done"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(autoSave_);
  layout->addWidget(statusBar_);
  layout->addWidget(buttons);
}

PreferenceData PreferenceDialog::data() const {
  // Starts from the data the dialog was opened with, so helpPath and any list left without a
  // selection keep their old values.
  PreferenceData data = old_;
  if (sizes_->currentIndex() >= 0) data.view.fontSize = sizes_->currentText().toInt();
  if (tabs_->currentIndex() >= 0) data.view.tabSize = tabs_->currentText().toInt();
  // Stores the family of the chosen font, not the item's text.
  if (fonts_->currentIndex() >= 0) data.view.fontName = fonts_->currentFont().family();
  data.autoSave = autoSave_->isChecked();
  data.statusBar = statusBar_->isChecked();
  return data;
}

// The Find field starts with the view's selected text, or with the view's last search text when
// nothing is selected.
ReplaceDialog::ReplaceDialog(ceView& view, QWidget* parent)
    : QDialog(parent),
      view_(view),
      find_(new QLineEdit(view.textCursor().selectedText().isEmpty() ? view.findData().text
                                                                      : view.textCursor().selectedText())),
      replace_(new QLineEdit),
      matchCase_(new QCheckBox(QStringLiteral("Match &Case"))) {
  setWindowTitle(QStringLiteral("Replace"));
  matchCase_->setChecked(view.findData().matchCase);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Fi&nd What:"), find_);
  form->addRow(QStringLiteral("Re&place With:"), replace_);
  form->addRow(matchCase_);
  auto* findNextButton = new QPushButton(QStringLiteral("&Find Next"));
  auto* replaceButton = new QPushButton(QStringLiteral("&Replace"));
  auto* replaceAllButton = new QPushButton(QStringLiteral("Replace &All"));
  auto* close = new QPushButton(QStringLiteral("Cancel"));
  findNextButton->setDefault(true);
  connect(findNextButton, &QPushButton::clicked, this, [this] { findNext(); });
  connect(replaceButton, &QPushButton::clicked, this, [this] { replaceOne(); });
  connect(replaceAllButton, &QPushButton::clicked, this, [this] { replaceAll(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* button : {findNextButton, replaceButton, replaceAllButton, close}) buttons->addWidget(button);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
}

bool ReplaceDialog::findNext() {
  // Writes the dialog's fields into the view's own FindData, so later searches in the view use
  // this text and case; the direction is always set to down.
  FindData& data = view_.findData();
  data.text = find_->text();
  data.matchCase = matchCase_->isChecked();
  data.down = true;
  return view_.findNext();
}

bool ReplaceDialog::selectionMatches() const {
  Qt::CaseSensitivity sensitivity = matchCase_->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
  // After Find Next the match is selected, so comparing the selection with the Find text tells
  // whether Replace is acting on text a search just found.
  QString selected = view_.textCursor().selectedText();
  return !selected.isEmpty() && selected.compare(find_->text(), sensitivity) == 0;
}

void ReplaceDialog::replaceOne() {
  if (find_->text().isEmpty()) return;
  // When the selection does not match (nothing found yet, say), nothing is replaced and Replace
  // only moves on to the next match.
  if (selectionMatches()) view_.textCursor().insertText(replace_->text());
  findNext();
}

int ReplaceDialog::replaceAll() {
  if (find_->text().isEmpty()) return 0;
  // With no flags, the search ignores case.
  QTextDocument::FindFlags flags;
  if (matchCase_->isChecked()) flags |= QTextDocument::FindCaseSensitively;
  // This cursor only opens and closes the edit block; the replacements go through the cursors
  // returned by find.
  QTextCursor edit(view_.document());
  edit.beginEditBlock();  // one step for Undo
  int count = 0;
  // Each search resumes from the cursor left by the previous insertion, which sits past the
  // replacement, so replacing "a" with "aa" does not rematch its own output; the loop ends when
  // find returns a null cursor.
  for (QTextCursor found = view_.document()->find(find_->text(), 0, flags); !found.isNull();
       found = view_.document()->find(find_->text(), found, flags)) {
    found.insertText(replace_->text());
    ++count;
  }
  edit.endEditBlock();
  return count;
}

QStringList aboutLines(float compilerVersion) {
  // __DATE__ and __TIME__ stamp when this file was compiled; the version prints with two decimals,
  // so 1.5 shows as "1.50".
  return {
      QStringLiteral("Build Time Stamp[%1 @%2]").arg(QLatin1String(__DATE__), QLatin1String(__TIME__)),
      QString(),
      QStringLiteral("__About:____________________________________________________"),
      QStringLiteral("Vantic Editor v: %1").arg(double(compilerVersion), 0, 'f', 2),
      QStringLiteral("Write Vantic programs, build them into applets"),
      QStringLiteral("and run them with vnrun."),
      QStringLiteral("Help: F1 or Help > Documentation."),
  };
}

AboutDialog::AboutDialog(float compilerVersion, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About Window CE Vantic"));
  auto* list = new QListWidget;
  list->addItems(aboutLines(compilerVersion));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list);
  layout->addWidget(buttons);
  resize(460, 240);
}

}  // namespace vantic::editor
