// The help viewer's window: the page in a text browser, a tool bar with
// back, forward, home and find in page, and a list of the help file's
// anchors that a search field narrows down.
#pragma once

#include <QMainWindow>
#include <QStringList>

#include "viewer/help_address.h"

class QAction;
class QLineEdit;
class QListWidget;
class QTextBrowser;

namespace vantic {

class HelpWindow : public QMainWindow {
 public:
  HelpWindow();

  // Shows the page at the address; false (and a message in the status bar)
  // when the file cannot be read.
  bool open(const HelpAddress& address);

  QTextBrowser* browser() const { return browser_; }
  // The anchors of the page shown, in the order the page has them.
  const QStringList& anchors() const { return anchors_; }
  // Narrows the anchor list to names that hold `text` (any case).
  void searchAnchors(const QString& text);
  // The anchors the list shows now.
  QStringList shownAnchors() const;
  // Finds `text` in the page, forwards or backwards from the selection,
  // going round at the end; false when the page does not have it.
  bool findInPage(const QString& text, bool backwards = false);

 private:
  void buildToolBar();
  void buildAnchorList();
  void pageLoaded();
  void goToAnchor(const QString& anchor);

  QTextBrowser* browser_;
  QLineEdit* findField_ = nullptr;
  QLineEdit* searchField_ = nullptr;
  QListWidget* anchorList_ = nullptr;
  QStringList anchors_;
};

}  // namespace vantic
