/*
 * Builds the help viewer window around a QTextBrowser, with navigation and find actions in a tool
 * bar and a dockable list of the page's anchor names. open() checks the file and hands its URL to
 * the browser; every source change then runs pageLoaded, which sets the title and rebuilds the
 * topic list only when the anchors differ from the last page's. The search field filters that
 * list, and picking a topic reloads the current source with the anchor as its fragment. Find in
 * page searches from the current cursor and wraps round the page end once.
 */
#include "viewer/help_window.h"

#include <QAction>
#include <QDockWidget>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

namespace vantic {
namespace {

const QString kTitle = QStringLiteral("Vantic Help");

// Every anchor name of the document, once each, in document order.
QStringList anchorsOf(const QTextDocument& document) {
  // Walks every fragment of every block and reads the anchor names of its character format;
  // contains() keeps the first occurrence only.
  QStringList names;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      for (const QString& name : it.fragment().charFormat().anchorNames())
        if (!name.isEmpty() && !names.contains(name)) names << name;
    }
  }
  return names;
}

}  // namespace

HelpWindow::HelpWindow() : browser_(new QTextBrowser(this)) {
  setWindowTitle(kTitle);
  browser_->setObjectName(QStringLiteral("page"));
  // Links with an external scheme are handed to the desktop instead of replacing the page.
  browser_->setOpenExternalLinks(true);
  setCentralWidget(browser_);
  buildToolBar();
  buildAnchorList();
  // Runs after every source change, including the anchor jumps goToAnchor makes.
  connect(browser_, &QTextBrowser::sourceChanged, this, [this] { pageLoaded(); });
  resize(720, 560);
}

void HelpWindow::buildToolBar() {
  QToolBar* bar = addToolBar(tr("Navigation"));
  bar->setMovable(false);
  QAction* back = bar->addAction(tr("Back"), browser_, &QTextBrowser::backward);
  back->setShortcut(QKeySequence::Back);
  // Back and Forward start disabled and follow the browser's backwardAvailable and
  // forwardAvailable signals connected below.
  back->setEnabled(false);
  QAction* forward = bar->addAction(tr("Forward"), browser_, &QTextBrowser::forward);
  forward->setShortcut(QKeySequence::Forward);
  forward->setEnabled(false);
  bar->addAction(tr("Home"), browser_, &QTextBrowser::home);
  connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);

  bar->addSeparator();
  findField_ = new QLineEdit(bar);
  findField_->setObjectName(QStringLiteral("find"));
  findField_->setPlaceholderText(tr("Find in page"));
  findField_->setClearButtonEnabled(true);
  findField_->setMaximumWidth(220);
  bar->addWidget(findField_);
  connect(findField_, &QLineEdit::returnPressed, this, [this] { findInPage(findField_->text()); });
  // Return and Next search forwards from the selection; only Previous passes backwards as true.
  QAction* previous = bar->addAction(tr("Previous"), this, [this] { findInPage(findField_->text(), true); });
  previous->setShortcut(QKeySequence::FindPrevious);
  QAction* next = bar->addAction(tr("Next"), this, [this] { findInPage(findField_->text()); });
  next->setShortcut(QKeySequence::FindNext);
  // Added to the window rather than the tool bar, so the Find shortcut works without a button; it
  // moves focus to the find field with its text selected.
  QAction* find = new QAction(this);
  find->setShortcut(QKeySequence::Find);
  connect(find, &QAction::triggered, findField_, [this] {
    findField_->setFocus();
    findField_->selectAll();
  });
  addAction(find);
}

void HelpWindow::buildAnchorList() {
  auto* panel = new QWidget(this);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(4, 4, 4, 4);
  searchField_ = new QLineEdit(panel);
  searchField_->setObjectName(QStringLiteral("search"));
  searchField_->setPlaceholderText(tr("Search topics"));
  searchField_->setClearButtonEnabled(true);
  anchorList_ = new QListWidget(panel);
  anchorList_->setObjectName(QStringLiteral("topics"));
  layout->addWidget(searchField_);
  layout->addWidget(anchorList_);
  connect(searchField_, &QLineEdit::textChanged, this, &HelpWindow::searchAnchors);
  // Return in the search field opens the first topic that is left.
  connect(searchField_, &QLineEdit::returnPressed, this, [this] {
    if (anchorList_->count() > 0) goToAnchor(anchorList_->item(0)->text());
  });
  connect(anchorList_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { goToAnchor(item->text()); });

  auto* dock = new QDockWidget(tr("Topics"), this);
  dock->setObjectName(QStringLiteral("topicsDock"));
  // The dock can be moved and closed but not floated.
  dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
  dock->setWidget(panel);
  addDockWidget(Qt::LeftDockWidgetArea, dock);
}

bool HelpWindow::open(const HelpAddress& address) {
  QFileInfo file(address.file);
  // On an empty, missing or unreadable file the browser keeps its current page and only the status
  // bar changes.
  if (address.file.isEmpty() || !file.isFile() || !file.isReadable()) {
    statusBar()->showMessage(tr("Cannot open the help file %1").arg(address.file));
    return false;
  }
  statusBar()->clearMessage();
  // HtmlResource makes the browser parse the file as HTML whatever its extension.
  browser_->setSource(address.url(), QTextDocument::HtmlResource);
  return true;
}

void HelpWindow::pageLoaded() {
  QString title = browser_->documentTitle();
  // A page titled "Controls" gives "Controls - Vantic Help"; an untitled page gives the plain
  // title.
  setWindowTitle(title.isEmpty() ? kTitle : title + QStringLiteral(" - ") + kTitle);
  QStringList anchors = anchorsOf(*browser_->document());
  if (anchors == anchors_) return;  // the same page at another anchor
  anchors_ = anchors;
  // Reapplies the current search text to the new anchors, so the filter carries over from page to
  // page.
  searchAnchors(searchField_->text());
}

void HelpWindow::searchAnchors(const QString& text) {
  anchorList_->clear();
  // The text is trimmed, and an empty filter matches every name, since every string contains the
  // empty string.
  for (const QString& name : anchors_)
    if (name.contains(text.trimmed(), Qt::CaseInsensitive)) anchorList_->addItem(name);
}

QStringList HelpWindow::shownAnchors() const {
  QStringList shown;
  for (int i = 0; i < anchorList_->count(); ++i) shown << anchorList_->item(i)->text();
  return shown;
}

void HelpWindow::goToAnchor(const QString& anchor) {
  QUrl url = browser_->source();
  // Keeps the file and replaces only the fragment; pageLoaded then finds the same anchors and
  // leaves the list as it is.
  url.setFragment(anchor);
  browser_->setSource(url, QTextDocument::HtmlResource);
}

bool HelpWindow::findInPage(const QString& text, bool backwards) {
  // Empty text searches nothing and leaves the status bar as it was.
  if (text.isEmpty()) return false;
  QTextDocument::FindFlags flags = backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
  if (browser_->find(text, flags)) return true;
  // Round the end of the page and once more; when the page does not have
  // the text at all, the selection stays where it was.
  QTextCursor before = browser_->textCursor();
  QTextCursor round = before;
  // A backwards search starts its second try at the end of the page, a forward one at the start.
  round.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
  browser_->setTextCursor(round);
  bool found = browser_->find(text, flags);
  if (!found) browser_->setTextCursor(before);
  // An empty message clears an earlier "not on this page" once the text is found.
  statusBar()->showMessage(found ? QString() : tr("\"%1\" is not on this page").arg(text));
  return found;
}

}  // namespace vantic
