// Where the programs find the files installed with them. Everything is
// placed relative to the folder of the running program, so an installation
// can be moved as a whole:
//   bin/           vnrun, vnedit, vncc, vnreg, vnhelp
//   lib/vantic/    libvncomp.so, libvantic.so, the sample libraries
//   share/vantic/  the help file and the examples
// The build tree has the same shape (build/bin, build/lib/vantic,
// build/share/vantic).
#pragma once

#include <string>

namespace vantic {

// The folder of the running program's executable; empty when it cannot be
// read.
std::string runningProgramFolder();

// <programFolder>/../lib/vantic and <programFolder>/../share/vantic: the
// folders installed with the programs in `programFolder`; empty when it is.
std::string libraryFolderBeside(const std::string& programFolder);
std::string dataFolderBeside(const std::string& programFolder);

// The same for the running program; empty when its folder is unknown.
std::string installedLibraryFolder();
std::string installedDataFolder();

}  // namespace vantic
