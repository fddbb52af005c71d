// Starting other programs. The program gets its arguments as a list, exactly
// as given; nothing ever goes through a shell command line. Started programs
// run in a session of their own and inherit standard output and error; the
// caller never waits for them longer than it asks to.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace vantic {

struct ProcessRequest {
  std::string program;  // a path; a bare name is looked up on PATH
  std::vector<std::string> arguments;
  std::string input;  // written to the program's standard input, which is then closed
};

enum class ProcessVerdict {
  NotStarted,    // not found, or could not be executed
  Failed,        // ended with a nonzero status or by a signal
  Succeeded,     // ended with status 0
  StillRunning,  // still running when the wait ended; it goes on on its own
};

// The executable file `name` in `folder` when there is one there, else the
// one a PATH search finds; empty when neither has it. A name with a "/" is
// taken as it is when it is executable.
std::string findProgram(std::string_view name, const std::string& folder = {});

// Starts the program and returns without waiting. False when it could not
// be started.
bool startDetached(const ProcessRequest& request);

// Starts the program and waits at most `limit` for it to end.
ProcessVerdict runWithin(const ProcessRequest& request, std::chrono::milliseconds limit);

}  // namespace vantic
