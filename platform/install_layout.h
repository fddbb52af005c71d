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

// <program folder>/../lib/vantic; empty when the program folder is unknown.
std::string installedLibraryFolder();

// <program folder>/../share/vantic; empty when the program folder is unknown.
std::string installedDataFolder();

}  // namespace vantic
