// Where the programs of one user meet: a folder only that user can enter,
// holding the local sockets of the running runtimes and of the help viewer.
#pragma once

#include <string>

namespace vantic {

// $XDG_RUNTIME_DIR/vantic, else vantic-UID in the temporary folder; created
// with mode 0700. Empty when the folder is not this user's own or cannot be
// closed to everyone else.
std::string userSocketFolder();

// True when the process at the other end of this connected local socket runs
// as this user; every program that listens in the folder checks its callers.
bool socketPeerIsThisUser(int descriptor);

}  // namespace vantic
