/*
 * Builds the main window from the kMenus, kAccelerators and button tables, keeping each QAction in
 * actions_ under its command number. It connects those actions to ceDoc for file commands, to
 * ceView for editing, and to its own handlers for building, running, help and search. Builds go
 * through CompilerBinding; while one runs, building_ disables commands and refuses closing,
 * because the progress receiver pumps the event loop. The status bar shows the cursor line and the
 * latest message, and pathChanged from the document refreshes the title and the recent-file
 * entries.
 */
#include "editor/ce_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include "editor/ce_doc.h"
#include "editor/ce_view.h"
#include "editor/compiler_binding.h"
#include "editor/dialogs.h"
#include "editor/function_list_items.h"
#include "editor/launcher.h"
#include "editor/path_rules.h"
#include "editor/texts.h"
#include "editor/user_prompts.h"
#include "platform/device_files.h"

namespace vantic::editor {
namespace {

// The menus in order; command 0 is a separator.
struct MenuItem {
  // Command number of the item, or 0 for a separator, in which case text is null.
  int command;
  const char* text;
};
struct MenuDefinition {
  const char* title;
  std::initializer_list<MenuItem> items;
};

// File must stay the first menu: createMenus takes the first menu it creates as fileMenu_, where
// recent files are inserted.
const MenuDefinition kMenus[] = {
    {"&File",
     {{Command::kNew, "&New"},
      {Command::kOpen, "&Open"},
      {Command::kSave, "&Save"},
      {Command::kSaveAs, "Save &As"},
      {0, nullptr},
      {Command::kFunctionList, "Function List"},
      {0, nullptr},
      {Command::kExportAscii, "Export ASCII"},
      {Command::kImportAscii, "Import ASCII"},
      {0, nullptr},
      {Command::kRecentFile, "Recent File"},
      {0, nullptr},
      {Command::kExit, "E&xit"}}},
    {"&Edit",
     {{0, nullptr},
      {Command::kUndo, "&Undo"},
      {0, nullptr},
      {Command::kCut, "Cu&t"},
      {Command::kCopy, "&Copy"},
      {Command::kPaste, "&Paste"},
      {0, nullptr},
      {Command::kGoto, "&Goto"},
      {Command::kFind, "&Find"},
      {Command::kFindNext, "Find Next"},
      {Command::kReplace, "&Replace..."},
      {0, nullptr},
      {Command::kSelectAll, "Select All"}}},
    {"&Build",
     {{Command::kBuild, "&Build"}, {Command::kRun, "&Run"}, {0, nullptr}, {Command::kMultifileMode, "&Multifile Mode"}}},
    {"&Help",
     {{Command::kAbout, "About"},
      {0, nullptr},
      {Command::kDocumentation, "Documentation"},
      {Command::kPreference, "&Preference"}}},
};

// The accelerator table.
struct Accelerator {
  int command;
  std::initializer_list<QKeySequence> keys;
};
// Every command listed here must already have an action, because createMenus calls setShortcuts on
// action() without a null check. kHelp is created just before that loop.
const Accelerator kAccelerators[] = {
    {Command::kBuild, {QKeySequence(Qt::CTRL | Qt::Key_B)}},
    {Command::kRun, {QKeySequence(Qt::CTRL | Qt::Key_R)}},
    {Command::kMultifileMode, {QKeySequence(Qt::CTRL | Qt::Key_M)}},
    {Command::kGoto, {QKeySequence(Qt::CTRL | Qt::Key_G)}},
    {Command::kFind, {QKeySequence(Qt::CTRL | Qt::Key_F)}},
    {Command::kFindNext, {QKeySequence(Qt::Key_F3)}},
    {Command::kReplace, {QKeySequence(Qt::CTRL | Qt::Key_H)}},
    {Command::kFunctionList, {QKeySequence(Qt::CTRL | Qt::Key_T)}},
    {Command::kNew, {QKeySequence(Qt::CTRL | Qt::Key_N)}},
    {Command::kOpen, {QKeySequence(Qt::CTRL | Qt::Key_O)}},
    {Command::kSave, {QKeySequence(Qt::CTRL | Qt::Key_S)}},
    {Command::kUndo, {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)}},
    {Command::kCut, {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}},
    {Command::kCopy, {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}},
    {Command::kPaste, {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}},
    {Command::kSelectAll, {QKeySequence(Qt::CTRL | Qt::Key_A)}},
    {Command::kHelp, {QKeySequence(Qt::Key_F1)}},
};

// Where the function list pops up, from the window's top left corner.
const QPoint kFunctionListPosition(0, 25);
// The status bar's parts end 60 and 260 pixels from its left edge.
constexpr int kLinePartWidth = 60;
constexpr int kMessagePartWidth = 200;

}  // namespace

// The view is created before the document, which holds a reference to it. The menus and buttons
// must exist before connectCommands, since action() returns null for unknown commands. Without
// injected prompts, dialogs start in the device root's "My Documents" folder.
ceFrame::ceFrame(CompilerBinding& compiler, EditorSettings& settings, const DeviceFiles& files,
                 std::unique_ptr<UserPrompts> prompts)
    : compiler_(compiler),
      settings_(settings),
      files_(files),
      prompts_(std::move(prompts)),
      helpLauncher_(startHelpViewer) {
  if (!prompts_) {
    auto windowPrompts = std::make_unique<WindowPrompts>(this);
    windowPrompts->setStartFolder(QFile::decodeName(QByteArray::fromStdString(files.root() + "/My Documents")));
    prompts_ = std::move(windowPrompts);
  }
  preferences_ = {settings.autoSave(), settings.statusBar(), Text::kHelpPath};
  view_ = new ceView(settings_, *prompts_, this);
  doc_ = std::make_unique<ceDoc>(*view_, *prompts_, settings_, files_);
  setCentralWidget(view_);
  createMenus();
  createCommandBar();
  createStatusBar();
  connectCommands();
  resize(900, 680);
  refreshTitle();
  refreshRecentFiles();
  refreshCommandStates();
  // The receiver pumps the event loop so that progress text is painted during a build. User input
  // can also arrive during a build, which is why building_ exists.
  compiler_.setProgressReceiver([this](const QString& text) {
    showMessage(text);
    QCoreApplication::processEvents();
  });
}

// The receiver captures this, so it is removed before the frame is destroyed.
ceFrame::~ceFrame() { compiler_.setProgressReceiver(nullptr); }

QAction* ceFrame::action(int command) const {
  auto found = actions_.find(command);
  return found == actions_.end() ? nullptr : found->second;
}

// The command number is stored in the action's data and used as its key in actions_.
void ceFrame::addCommand(QMenu* menu, int command, const QString& text) {
  QAction* action = menu->addAction(text);
  action->setData(command);
  actions_[command] = action;
}

// Separators are skipped when the menus are filled. Every other item becomes an action reachable
// through action().
void ceFrame::createMenus() {
  for (const MenuDefinition& definition : kMenus) {
    QMenu* menu = menuBar()->addMenu(QString::fromLatin1(definition.title));
    if (!fileMenu_) fileMenu_ = menu;
    for (const MenuItem& item : definition.items) {
      if (item.command == 0) menu->addSeparator();
      else addCommand(menu, item.command, QString::fromLatin1(item.text));
    }
  }
  // The Recent File item is a disabled placeholder. Recent entries are inserted before it, and it
  // is shown only while the list is empty.
  recentPlaceholder_ = action(Command::kRecentFile);
  recentPlaceholder_->setEnabled(false);
  action(Command::kMultifileMode)->setCheckable(true);
  // F1 has no menu item: it is an action of the window itself.
  auto* help = new QAction(this);
  actions_[Command::kHelp] = help;
  addAction(help);
  for (const Accelerator& accelerator : kAccelerators) action(accelerator.command)->setShortcuts(accelerator.keys);
}

// Run reuses the menu's action, so the button shares its shortcut and enabled state. The other two
// buttons are new actions registered under their own command numbers.
void ceFrame::createCommandBar() {
  QToolBar* bar = addToolBar(QStringLiteral("Command bar"));
  bar->setObjectName(QStringLiteral("commandBar"));
  bar->setMovable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  struct Button {
    int command;
    const char* text;
    QStyle::StandardPixmap icon;
  };
  static const Button kButtons[] = {
      {Command::kRun, "Run", QStyle::SP_MediaPlay},
      {Command::kFunctionHelp, "Function Help", QStyle::SP_MessageBoxQuestion},
      {Command::kFunctionListButton, "Function List", QStyle::SP_FileDialogListView},
  };
  for (const Button& button : kButtons) {
    if (button.command == Command::kRun) {
      QAction* run = action(Command::kRun);
      run->setIcon(style()->standardIcon(button.icon));
      bar->addAction(run);
      continue;
    }
    QAction* added = bar->addAction(style()->standardIcon(button.icon), QString::fromLatin1(button.text));
    added->setData(button.command);
    actions_[button.command] = added;
  }
}

void ceFrame::createStatusBar() {
  lineLabel_ = new QLabel;
  lineLabel_->setFixedWidth(kLinePartWidth);
  messageLabel_ = new QLabel;
  messageLabel_->setMinimumWidth(kMessagePartWidth);
  statusBar()->addWidget(lineLabel_);
  // Only the message label stretches, so the line label keeps its fixed width.
  statusBar()->addWidget(messageLabel_, 1);
  statusBar()->setVisible(preferences_.statusBar);
}

void ceFrame::connectCommands() {
  // The menu and button Function List commands share one handler, as do F1 and Documentation.
  const std::pair<int, void (ceFrame::*)()> frameCommands[] = {
      {Command::kMultifileMode, &ceFrame::toggleMultifileMode},
      {Command::kFunctionList, &ceFrame::showFunctionList},
      {Command::kFunctionListButton, &ceFrame::showFunctionList},
      {Command::kFunctionHelp, &ceFrame::functionHelp},
      {Command::kDocumentation, &ceFrame::showDocumentation},
      {Command::kHelp, &ceFrame::showDocumentation},
      {Command::kAbout, &ceFrame::showAbout},
      {Command::kPreference, &ceFrame::editPreferences},
      {Command::kGoto, &ceFrame::gotoLine},
      {Command::kFind, &ceFrame::find},
      {Command::kFindNext, &ceFrame::findNext},
      {Command::kReplace, &ceFrame::replace},
  };
  for (const auto& [command, handler] : frameCommands) connect(action(command), &QAction::triggered, this, handler);
  // Lambdas are used here because build and run return bool, which a triggered connection would
  // discard anyway.
  connect(action(Command::kBuild), &QAction::triggered, this, [this] { build(); });
  connect(action(Command::kRun), &QAction::triggered, this, [this] { run(); });
  connect(action(Command::kExit), &QAction::triggered, this, &QWidget::close);

  ceDoc* doc = doc_.get();
  connect(action(Command::kNew), &QAction::triggered, doc, [doc] { doc->newDocument(); });
  connect(action(Command::kOpen), &QAction::triggered, doc, [doc] { doc->open(); });
  connect(action(Command::kSave), &QAction::triggered, doc, [doc] { doc->save(); });
  connect(action(Command::kSaveAs), &QAction::triggered, doc, [doc] { doc->saveAs(); });
  connect(action(Command::kImportAscii), &QAction::triggered, doc, [doc] { doc->importAscii(); });
  connect(action(Command::kExportAscii), &QAction::triggered, doc, [doc] { doc->exportAscii(); });
  connect(doc, &ceDoc::pathChanged, this, [this] {
    refreshTitle();
    refreshRecentFiles();
  });

  connect(action(Command::kUndo), &QAction::triggered, view_, &QPlainTextEdit::undo);
  connect(action(Command::kCut), &QAction::triggered, view_, &QPlainTextEdit::cut);
  connect(action(Command::kCopy), &QAction::triggered, view_, &QPlainTextEdit::copy);
  connect(action(Command::kPaste), &QAction::triggered, view_, &QPlainTextEdit::paste);
  connect(action(Command::kSelectAll), &QAction::triggered, view_, &QPlainTextEdit::selectAll);
  // These actions follow the view's signals, which fire only on change, so they start disabled
  // below.
  connect(view_, &QPlainTextEdit::undoAvailable, action(Command::kUndo), &QAction::setEnabled);
  connect(view_, &QPlainTextEdit::copyAvailable, action(Command::kCut), &QAction::setEnabled);
  connect(view_, &QPlainTextEdit::copyAvailable, action(Command::kCopy), &QAction::setEnabled);
  action(Command::kUndo)->setEnabled(false);
  action(Command::kCut)->setEnabled(false);
  action(Command::kCopy)->setEnabled(false);

  connect(view_, &ceView::lineIndicatorChanged, this,
          [this](int line) { lineLabel_->setText(Text::kLineIndicator.arg(line)); });
  connect(view_, &QPlainTextEdit::textChanged, this, &ceFrame::refreshCommandStates);
  connect(view_, &ceView::pickedWordChanged, this, &ceFrame::refreshCommandStates);
  connect(view_->document(), &QTextDocument::modificationChanged, this, &ceFrame::refreshTitle);
  lineLabel_->setText(Text::kLineIndicator.arg(view_->currentLine()));
}

// Qt replaces "[*]" with a marker only while setWindowModified(true) is in effect.
void ceFrame::refreshTitle() {
  setWindowTitle(doc_->title() + QStringLiteral("[*] - ") + Text::kWindowTitle);
  setWindowModified(doc_->modified());
}

// Old recent entries are removed and deleted later, not at once, because this can run from an
// entry's own triggered signal. An ampersand in a path is doubled so it is not taken as a
// mnemonic; "a&b.vn" listed first becomes "&1 a&&b.vn".
void ceFrame::refreshRecentFiles() {
  for (QAction* old : recentActions_) {
    fileMenu_->removeAction(old);
    old->deleteLater();
  }
  recentActions_.clear();
  const QStringList& files = doc_->recentFiles();
  for (qsizetype i = 0; i < files.size(); ++i) {
    QString path = files[i];
    QString label = QStringLiteral("&%1 %2").arg(i + 1).arg(QString(path).replace(QLatin1Char('&'), QLatin1String("&&")));
    auto* recent = new QAction(label, fileMenu_);
    connect(recent, &QAction::triggered, this, [this, path] { openRecent(path); });
    fileMenu_->insertAction(recentPlaceholder_, recent);
    recentActions_.append(recent);
  }
  recentPlaceholder_->setVisible(files.isEmpty());
}

// A path that fails to open is dropped from the list, which emits pathChanged and rebuilds these
// entries.
void ceFrame::openRecent(const QString& path) {
  if (doc_->saveIfModified() == Answer::Cancel) return;
  if (!doc_->openPath(path)) doc_->forgetRecentFile(path);
}

void ceFrame::showMessage(const QString& text) { messageLabel_->setText(text); }
QString ceFrame::messageText() const { return messageLabel_->text(); }
QString ceFrame::lineText() const { return lineLabel_->text(); }

// Text commands need a non-empty document and no running build. Function Help depends only on
// whether the word under the cursor is a documented built-in.
void ceFrame::refreshCommandStates() {
  bool hasText = !view_->document()->isEmpty();
  const int textCommands[] = {Command::kBuild,    Command::kRun,          Command::kMultifileMode,
                              Command::kGoto,     Command::kFind,         Command::kFindNext,
                              Command::kFunctionList, Command::kFunctionListButton, Command::kExportAscii};
  for (int command : textCommands) action(command)->setEnabled(hasText && !building_);
  action(Command::kExit)->setEnabled(!building_);
  action(Command::kFunctionHelp)->setEnabled(compiler_.isDocumentedBuiltin(view_->pickedWord()));
}

bool ceFrame::build() {
  if (!buildSteps(false)) return false;
  prompts_->message(Text::kAppName, Text::kBuildSuccessful, Buttons::Ok, Icon::None);
  return true;
}

// Any failure of buildSteps shows the launch-failure box: a build error, or a build already
// running.
bool ceFrame::run() {
  if (buildSteps(true)) return true;
  prompts_->message(Text::kAppName, Text::kFailedToLaunch, Buttons::Ok, Icon::None);
  return false;
}

bool ceFrame::buildSteps(bool runAfterwards) {
  // Refuses to start a second build while one is running. A click can reach this during a build
  // through the progress receiver's processEvents.
  if (building_) return false;
  if (preferences_.autoSave) doc_->plainSave();
  else doc_->saveIfModified();
  doc_->saveIfModified();
  // In multifile mode the chosen main file is built, not the open document.
  QString source = multifile_ ? mainFile_ : doc_->path();
  QString applet = appletPathFor(files_, source);

  building_ = true;
  // Refreshing before and after the build disables the build and text commands while the compiler
  // runs.
  refreshCommandStates();
  bool built = compiler_.build(source, applet, QStringLiteral("main"));
  building_ = false;
  refreshCommandStates();

  if (!built) {
    reportBuildError();
    return false;
  }
  showMessage(Text::kBuildSuccessful);
  if (runAfterwards) {
    // A process id of 0 means the runtime could not be started. The signal is emitted with 0
    // anyway.
    qint64 process = startApplet(applet);
    if (process == 0) showMessage(Text::kRuntimeMissing);
    emit appletStarted(process);
  }
  return true;
}

// Shows the file, line and message. Then it moves the cursor to the error line and marks it, in
// whichever file ended up open.
void ceFrame::reportBuildError() {
  showMessage(Text::kBuildFailed);
  BuildError error = compiler_.lastError();
  prompts_->message(Text::kBuildError,
                    Text::kProblemAt.arg(error.file).arg(error.line) + Text::kProblemRule + error.message,
                    Buttons::Ok, Icon::None);
  // An error in another file (an included one, or the main file of
  // multifile mode) opens that file, once the document is safely stored.
  if (!error.file.isEmpty() && error.file != doc_->path()) {
    // An unmodified document counts as stored. If it cannot be stored, or the error file cannot be
    // opened, the cursor is left where it was.
    bool stored = !doc_->modified() || doc_->plainSave();
    if (!stored || !doc_->openPath(error.file)) return;
  }
  int line = compiler_.lastErrorLine();
  view_->goToLine(line);
  view_->markErrorLine(line);
}

// Turning the mode on requires a chosen main file. Cancelling the chooser leaves it off, and the
// menu check mark is always set from the resulting state.
void ceFrame::toggleMultifileMode() {
  doc_->saveIfModified();
  QAction* item = action(Command::kMultifileMode);
  if (multifile_) {
    multifile_ = false;
    mainFile_.clear();
  } else {
    QString chosen = prompts_->chooseFile(
        {false, Text::kSourceFilter + QLatin1Char('|') + Text::kAllFilesFilter, Text::kSelectMainFile, QStringLiteral("vn")});
    if (!chosen.isEmpty()) {
      mainFile_ = nativeFilePath(files_, chosen);
      multifile_ = true;
    }
  }
  item->setChecked(multifile_);
}

// Each entry carries its line in the action's data, and ampersands in names are doubled.
void ceFrame::showFunctionList() {
  std::vector<FunctionListItem> items = parseFunctionList(compiler_.functionList(view_->fileText()));
  QMenu menu(this);
  for (const FunctionListItem& item : items) {
    if (item.separator) {
      menu.addSeparator();
      continue;
    }
    QAction* entry = menu.addAction(QString(item.name).replace(QLatin1Char('&'), QLatin1String("&&")));
    entry->setData(item.line);
  }
  QAction* chosen = prompts_->runPopup(menu, mapToGlobal(kFunctionListPosition));
  int line = chosen ? chosen->data().toInt() : 0;
  if (line >= 0) view_->goToLine(line);
}

// Only documented built-ins open the help viewer, at the anchor named by the word. Any other
// non-empty word gets a message box.
void ceFrame::functionHelp() {
  QString word = view_->pickedWord();
  if (word.isEmpty()) return;
  if (compiler_.isDocumentedBuiltin(word)) {
    helpLauncher_(preferences_.helpPath + QLatin1Char('#') + word);
    return;
  }
  prompts_->message(Text::kAppName, Text::kNoDocumentation, Buttons::Ok, Icon::None);
}

void ceFrame::showDocumentation() { helpLauncher_(preferences_.helpPath + Text::kMainContents); }

void ceFrame::showAbout() {
  AboutDialog about(compiler_.version(), this);
  prompts_->runDialog(about);
}

// Nothing changes when the dialog is cancelled. Otherwise the status bar follows the new choice at
// once, and all three preferences are written to settings.
void ceFrame::editPreferences() {
  PreferenceDialog dialog({view_->viewSettings(), preferences_.autoSave, preferences_.statusBar, preferences_.helpPath},
                          this);
  if (!prompts_->runDialog(dialog)) return;
  PreferenceData data = dialog.data();
  preferences_.autoSave = data.autoSave;
  preferences_.statusBar = data.statusBar;
  statusBar()->setVisible(data.statusBar);
  settings_.writePreferences(data.autoSave, data.statusBar, data.helpPath);
  view_->applyViewSettings(data.view);
}

void ceFrame::gotoLine() {
  GotoDialog dialog(this);
  if (prompts_->runDialog(dialog)) view_->goToLine(dialog.line());
}

// A selection seeds the search text. On cancel the earlier text is restored, so the selection is
// not kept as the search.
void ceFrame::find() {
  FindData& data = view_->findData();
  QString previous = data.text;
  QString selected = view_->textCursor().selectedText();
  if (!selected.isEmpty()) data.text = selected;
  FindDialog dialog(data, this);
  if (!prompts_->runDialog(dialog)) {
    data.text = previous;
    return;
  }
  data = dialog.data();
  view_->findNext();
}

void ceFrame::findNext() { view_->findNext(); }

void ceFrame::replace() {
  ReplaceDialog dialog(*view_, this);
  prompts_->runDialog(dialog);
}

// Closing is refused during a build, or when the save question is cancelled or its save fails.
void ceFrame::closeEvent(QCloseEvent* event) {
  if (building_ || doc_->saveIfModified() == Answer::Cancel) {
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace vantic::editor
