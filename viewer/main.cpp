// vnhelp: the help viewer. `vnhelp [--root DIR] file:PATH#ANCHOR` shows the
// help file at the anchor; without an address it shows the contents of the
// help file installed with it. While a viewer of this user runs, a later
// start shows its address in that one and ends.
#include <cstdio>

#include <QApplication>

#include "platform/device_files.h"
#include "platform/help_file.h"
#include "platform/install_layout.h"
#include "platform/pooled_threads/pooled_threads_wait.h"
#include "viewer/help_address.h"
#include "viewer/help_instance.h"
#include "viewer/help_window.h"

namespace {

constexpr const char* kUsage = "usage: vnhelp [--root DIR] [file:PATH[#ANCHOR]]\n";

// The address with the file as a native path, for this or another viewer.
QString nativeAddress(const vantic::HelpAddress& address) {
  QString text = QStringLiteral("file:") + address.file;
  if (!address.anchor.isEmpty()) text += u'#' + address.anchor;
  return text;
}

// The contents of the help file installed with the viewer; empty when
// there is none.
QString installedHelpAddress() {
  std::string file = vantic::bundledHelpFile(vantic::runningProgramFolder());
  if (file.empty()) return {};
  return QStringLiteral("file:") + QString::fromStdString(file) + QStringLiteral("#Main-Contents");
}

}  // namespace

int main(int argc, char** argv) {
  vantic::PooledThreadsWait pooledThreads;  // goes after the application
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("vnhelp"));
  QStringList arguments = QApplication::arguments().mid(1);
  QString root, address;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == QStringLiteral("--root") && i + 1 < arguments.size()) {
      root = arguments[++i];
    } else if (arguments[i] == QStringLiteral("--help")) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (address.isEmpty()) {
      address = arguments[i];
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (address.isEmpty()) address = installedHelpAddress();
  vantic::DeviceFiles files(root.toStdString());
  vantic::HelpAddress help = vantic::parseHelpAddress(address, files);
  if (!help.file.isEmpty() && vantic::HelpInstance::handOver(nativeAddress(help))) return 0;

  vantic::HelpWindow window;
  vantic::HelpInstance instance([&window, &files](const QString& text) {
    window.open(vantic::parseHelpAddress(text, files));
    window.show();
    window.raise();
    window.activateWindow();
  });
  if (!instance.listen() && !help.file.isEmpty() && vantic::HelpInstance::handOver(nativeAddress(help))) return 0;
  if (!help.file.isEmpty()) window.open(help);
  window.show();
  return QApplication::exec();
}
