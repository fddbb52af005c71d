/*
 * Runs the applet shell inside the main window. build creates a list widget over the screen,
 * registers it in the window table and fills it through refreshCatalog; activating an item calls
 * startSelected, which launches this program once per selected applet. Menu commands reach remove,
 * refreshCatalog or the window's cleanUp through command. The list rows and catalog_ are filled in
 * the same order, so row i names catalog_[i], and each deletion rescans and refills both.
 */
#include "host/applet_shell.h"

#include <cstdio>

#include <QCoreApplication>
#include <QMenu>
#include <QProcess>

#include "builtins/ui/window_messages.h"
#include "host/dialogs.h"
#include "host/main_window.h"
#include "host/startup_options.h"
#include "host/window_table.h"
#include "platform/device_files.h"

namespace vantic {
namespace {

QString qs(std::u16string_view text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }

}  // namespace

AppletShell::AppletShell(MainWindow& window, WindowTable& windows, DialogPresenter& dialogs,
                         const DeviceFiles& files, const StartupOptions& options)
    : window_(window),
      windows_(windows),
      dialogs_(dialogs),
      files_(files),
      options_(options),
      runtimeProgram_(QCoreApplication::applicationFilePath()) {}

void AppletShell::build() {
  // A second call while the list exists does nothing; the QPointer turns null if the widget is
  // destroyed, so a later call builds a new one.
  if (list_) return;
  list_ = new QListWidget(window_.screen());
  list_->setObjectName(QStringLiteral("appletList"));
  list_->setViewMode(QListView::ListMode);
  list_->setFlow(QListView::TopToBottom);
  list_->setWrapping(true);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setGeometry(window_.screen()->rect());
  windows_.add(list_, kShellListId, WindowTable::Place::Child);
  QObject::connect(list_, &QListWidget::itemActivated, list_, [this] { startSelected(); });
  refreshCatalog();
  list_->show();
  list_->setFocus();
}

void AppletShell::refreshCatalog() {
  catalog_ = scanApplets(files_);
  // The catalog is scanned even before the list exists, so catalog() holds entries without the
  // shell being built.
  if (!list_) return;
  list_->clear();
  for (const CatalogEntry& entry : catalog_) list_->addItem(qs(displayName(entry.devicePath)));
}

void AppletShell::command(int32_t command) {
  switch (command) {
    case kCommandRemove: remove(); break;
    case kCommandRefresh: refreshCatalog(); break;
    case kCommandExit: window_.cleanUp(); break;
    default: break;
  }
}

void AppletShell::startSelected() {
  if (!list_) return;
  // Every launched runtime gets this root; the screen size is passed only when it is not 240x320,
  // so 480x640 adds "--screen 480x640".
  QStringList common{QStringLiteral("--root"), QString::fromStdString(files_.root())};
  if (options_.screenWidth != 240 || options_.screenHeight != 320)
    common << QStringLiteral("--screen")
           << QStringLiteral("%1x%2").arg(options_.screenWidth).arg(options_.screenHeight);
  // Bounded by both sizes so that no row without a catalog entry is ever indexed.
  for (int i = 0; i < list_->count() && size_t(i) < catalog_.size(); ++i) {
    if (!list_->item(i)->isSelected()) continue;
    QStringList arguments = common;
    arguments << QStringLiteral("--") << qs(catalog_[size_t(i)].devicePath);
    // Each applet gets its own detached process, with its device path placed after a "--"
    // argument.
    QProcess::startDetached(runtimeProgram_, arguments);
  }
}

void AppletShell::remove() {
  QMenu menu(&window_);
  menu.addAction(QObject::tr("Erase"))->setData(1);
  menu.addSeparator();
  for (size_t i = 0; i < catalog_.size(); ++i)
    menu.addAction(qs(displayName(catalog_[i].devicePath)))->setData(int(i + 1));
  // The menu pops up at device point (0, 25) mapped to screen coordinates; a dismissed menu
  // returns null and nothing is deleted.
  QAction* chosen = menu.exec(window_.devicePointToGlobal(0, 25));
  if (chosen && chosen->data().toInt() != 0) confirmAndDelete(chosen->data().toInt() - 1);
}

void AppletShell::confirmAndDelete(int32_t index) {
  bool known = index >= 0 && size_t(index) < catalog_.size();
  std::u16string path = known ? catalog_[size_t(index)].devicePath : std::u16string();
  DialogAnswer answer = dialogs_.ask({path, u"Delete File", MessageIcon::None, MessageButtons::YesNo}, &window_);
  // Only No stops here; Yes and any other answer, a failed dialog included, go on to the deletion
  // and the rescan.
  if (answer == DialogAnswer::No) return;
  // The result of std::remove is not checked; the rescan that follows shows whether the file is
  // gone. An out-of-range index still asks, with an empty path, but deletes nothing.
  if (known) std::remove(catalog_[size_t(index)].nativePath.c_str());
  refreshCatalog();
}

}  // namespace vantic
