// Prints the MIME type the desktop's shared database gives each file named
// on the command line (by name and by content), one a line. The database is
// read from $XDG_DATA_DIRS, so a test can point it at an installed tree.
#include <cstdio>

#include <QCoreApplication>
#include <QMimeDatabase>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QMimeDatabase database;
  for (const QString& path : QCoreApplication::arguments().mid(1))
    std::printf("%s\n", qPrintable(database.mimeTypeForFile(path).name()));
  return 0;
}
