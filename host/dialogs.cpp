/*
 * Supplies the applet's dialogs in two ways. WindowDialogs shows Qt message boxes, a one-line
 * prompt, a file chooser and a popup menu, and maps what the user did back to DialogAnswer values,
 * device paths and command numbers. AnsweredDialogs runs without windows: it writes each dialog's
 * caption and text to a log and takes its result from a queue of answers given as comma-separated
 * text. When the queue is empty or an answer does not fit, it falls back to a default result.
 */
#include "host/dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/device_files.h"
#include "vm/machine_host.h"
#include "vm/ref_string.h"

namespace vantic {
namespace {

// Built from the view's pointer and explicit length, so a view need not end in a zero.
QString qs(std::u16string_view text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }
std::u16string u16(const QString& text) { return text.toStdU16String(); }

// The prompt: one line of text. It ends only through its OK button, Enter
// or closing the window, and each of them keeps what was typed.
class PromptDialog : public QDialog {
 public:
  PromptDialog(const QString& caption, QWidget* owner) : QDialog(owner) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    edit_ = new QLineEdit(this);
    // The same 1023-character limit that AnsweredDialogs::prompt applies to a scripted answer.
    edit_->setMaxLength(1023);
    layout->addWidget(edit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    edit_->setFocus();
  }
  QString text() const { return edit_->text(); }
  // Closing the window calls reject(); accepting instead means the dialog still ends normally, and
  // the caller reads text() either way.
  void reject() override { accept(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Escape is swallowed so it does nothing, rather than ending the prompt.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
  }

 private:
  QLineEdit* edit_;
};

QMessageBox::Icon qtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    default: return QMessageBox::NoIcon;
  }
}

QMessageBox::StandardButtons qtButtons(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    default: return QMessageBox::Ok;
  }
}

// The answer taken when none fits: Yes for the yes/no boxes, Ok for the others.
DialogAnswer defaultAnswer(MessageButtons buttons) {
  return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel ? DialogAnswer::Yes
                                                                                     : DialogAnswer::Ok;
}

bool offers(MessageButtons buttons, DialogAnswer answer) {
  switch (buttons) {
    case MessageButtons::Ok: return answer == DialogAnswer::Ok;
    case MessageButtons::OkCancel: return answer == DialogAnswer::Ok || answer == DialogAnswer::Cancel;
    case MessageButtons::YesNo: return answer == DialogAnswer::Yes || answer == DialogAnswer::No;
    // Everything except Ok and Failed, so Yes, No and Cancel fit.
    case MessageButtons::YesNoCancel: return answer != DialogAnswer::Ok && answer != DialogAnswer::Failed;
  }
  // A buttons value that no case names fits no answer.
  return false;
}

DialogAnswer answerNamed(const std::u16string& text) {
  // Trimmed and lower-cased, so " YES " names Yes; any other word gives Failed.
  QString word = qs(text).trimmed().toLower();
  if (word == u"ok") return DialogAnswer::Ok;
  if (word == u"cancel") return DialogAnswer::Cancel;
  if (word == u"yes") return DialogAnswer::Yes;
  if (word == u"no") return DialogAnswer::No;
  return DialogAnswer::Failed;
}

}  // namespace

QStringList qtNameFilters(const std::vector<FileFilter>& filters) {
  QStringList out;
  for (const FileFilter& f : filters) {
    QStringList patterns;
    for (const QString& p : qs(f.pattern).split(u';', Qt::SkipEmptyParts))
      patterns << (p.trimmed() == u"*.*" ? QStringLiteral("*") : p.trimmed());
    // A filter with no patterns shows every file.
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    out << qs(f.description) + QStringLiteral(" (") + patterns.join(u' ') + QStringLiteral(")");
  }
  return out;
}

// --- in a window -----------------------------------------------------------

DialogAnswer WindowDialogs::ask(const MessageRequest& request, QWidget* owner) {
  QMessageBox box(qtIcon(request.icon), qs(request.caption), qs(request.text), qtButtons(request.buttons), owner);
  // Any other result of exec(), such as closing a box with no matching button, answers Failed.
  switch (box.exec()) {
    case QMessageBox::Ok: return DialogAnswer::Ok;
    case QMessageBox::Cancel: return DialogAnswer::Cancel;
    case QMessageBox::Yes: return DialogAnswer::Yes;
    case QMessageBox::No: return DialogAnswer::No;
    default: return DialogAnswer::Failed;
  }
}

void WindowDialogs::notice(std::u16string_view text, std::u16string_view caption, QWidget* owner) {
  QMessageBox box(QMessageBox::NoIcon, qs(caption), qs(text), QMessageBox::Ok, owner);
  box.exec();
}

std::u16string WindowDialogs::prompt(std::u16string_view caption, const QRect& place, QWidget* owner) {
  PromptDialog dialog(qs(caption), owner);
  // The prompt takes the place and size the applet asked for.
  dialog.setGeometry(place);
  dialog.exec();
  return u16(dialog.text());
}

std::u16string WindowDialogs::chooseFile(FileDialogKind kind, const std::vector<FileFilter>& filters,
                                         QWidget* owner) {
  QFileDialog dialog(owner);
  // Qt's own dialog, opened in the native folder behind the device's "\My Documents".
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setDirectory(QString::fromStdString(files_.nativePath(std::u16string_view(u"\\My Documents"))));
  dialog.setNameFilters(qtNameFilters(filters));
  if (kind == FileDialogKind::Open) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Saving over an existing file asks nothing; the applet decides.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  }
  // Cancelling, or accepting with nothing chosen, answers an empty path.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  std::string native = QDir::cleanPath(dialog.selectedFiles().first()).toStdString();
  // A file inside the device's folders is answered as its device path; one outside keeps its
  // native path, converted to UTF-16.
  std::u16string device = files_.devicePath(native);
  std::u16string path = device.empty() ? utf16FromUtf8(native) : device;
  if (path.size() > 259) return {};  // does not fit the dialog's buffer
  return path;
}

int32_t WindowDialogs::popupMenu(const std::vector<PopupItem>& items, const QPoint& at, QWidget* owner) {
  QMenu menu(owner);
  for (const PopupItem& item : items) {
    if (item.separator) menu.addSeparator();
    else menu.addAction(QString::fromStdU16String(item.label))->setData(item.command);
  }
  QAction* chosen = menu.exec(at);
  // Each item's command rides on its action; dismissing the menu answers 0, the same as an item
  // whose command is 0.
  return chosen ? chosen->data().toInt() : 0;
}

// --- headless --------------------------------------------------------------

std::vector<std::u16string> parseAnswerList(const char* text) {
  std::vector<std::u16string> answers;
  // Null or empty text gives no answers; "a,,b" gives three, the middle one empty, and nothing is
  // trimmed here.
  if (!text || !*text) return answers;
  for (const QString& part : QString::fromUtf8(text).split(u',')) answers.push_back(u16(part));
  return answers;
}

AnsweredDialogs::AnsweredDialogs(std::vector<std::u16string> answers, std::FILE* log)
    : answers_(answers.begin(), answers.end()), log_(log) {}

bool AnsweredDialogs::nextAnswer(std::u16string& answer) {
  if (answers_.empty()) return false;
  answer = std::move(answers_.front());
  answers_.pop_front();
  return true;
}

void AnsweredDialogs::describe(std::u16string_view caption, std::u16string_view text) {
  std::string line = utf8FromUtf16(caption) + ":";
  if (!text.empty()) line += " " + utf8FromUtf16(text);
  // Flushed after each line so the log keeps pace with the run.
  std::fprintf(log_, "%s\n", line.c_str());
  std::fflush(log_);
}

DialogAnswer AnsweredDialogs::ask(const MessageRequest& request, QWidget*) {
  describe(request.caption, request.text);
  // The default is chosen first: an answer of "no" for an OK/Cancel box is logged as not fitting,
  // and Ok is taken.
  DialogAnswer chosen = defaultAnswer(request.buttons);
  std::u16string answer;
  if (nextAnswer(answer)) {
    DialogAnswer named = answerNamed(answer);
    if (offers(request.buttons, named)) {
      chosen = named;
    } else {
      std::fprintf(log_, "vnrun: the answer \"%s\" does not fit this dialog; taking its default\n",
                   utf8FromUtf16(answer).c_str());
      std::fflush(log_);
    }
  }
  return chosen;
}

void AnsweredDialogs::notice(std::u16string_view text, std::u16string_view caption, QWidget*) {
  // An empty caption or the runtime's own caption logs the text alone; any other caption goes
  // through describe().
  if (caption.empty() || caption == kRuntimeCaption) {
    std::fprintf(log_, "%s\n", utf8FromUtf16(text).c_str());
    std::fflush(log_);
  } else {
    describe(caption, text);
  }
}

std::u16string AnsweredDialogs::prompt(std::u16string_view caption, const QRect&, QWidget*) {
  describe(caption, {});
  std::u16string answer;
  // The prompt has no Cancel button: "cancel" closes it with nothing typed.
  if (!nextAnswer(answer) || answerNamed(answer) == DialogAnswer::Cancel) return {};
  // Cut to the 1023 characters the window's edit field allows.
  if (answer.size() > 1023) answer.resize(1023);
  return answer;
}

std::u16string AnsweredDialogs::chooseFile(FileDialogKind kind, const std::vector<FileFilter>&, QWidget*) {
  describe(kind == FileDialogKind::Open ? u"Open" : u"Save As", {});
  std::u16string answer;
  // No answer or "cancel" gives an empty path; any other text is returned as given, with no length
  // limit and no mapping to a device path.
  if (!nextAnswer(answer) || answerNamed(answer) == DialogAnswer::Cancel) return {};
  return answer;
}

int32_t AnsweredDialogs::popupMenu(const std::vector<PopupItem>& items, const QPoint&, QWidget*) {
  std::u16string labels;
  for (const PopupItem& item : items) {
    if (!labels.empty()) labels += u"|";
    // Separators log as "---" and items are joined by "|", e.g. "&Open|---|E&xit".
    labels += item.separator ? u"---" : item.label;
  }
  describe(u"Menu", labels);
  std::u16string answer;
  if (!nextAnswer(answer)) return 0;
  QString wanted = QString::fromStdU16String(answer).trimmed();
  bool isNumber = false;
  // Base 0 also accepts "0x10" as 16 and a leading zero as octal, so "010" means 8.
  int32_t number = wanted.toInt(&isNumber, 0);
  for (const PopupItem& item : items) {
    if (item.separator) continue;
    // A number is matched against the commands; a word against the labels without their '&' marks
    // and without regard to case, so "exit" picks "E&xit". Separators are never chosen.
    if (isNumber ? item.command == number
                 : QString::fromStdU16String(item.label).remove(u'&').compare(wanted, Qt::CaseInsensitive) == 0)
      return item.command;
  }
  std::fprintf(log_, "vnrun: the answer \"%s\" names no item of this menu; it was dismissed\n",
               utf8FromUtf16(answer).c_str());
  std::fflush(log_);
  // An answer that names no item is treated as a dismissed menu.
  return 0;
}

}  // namespace vantic
