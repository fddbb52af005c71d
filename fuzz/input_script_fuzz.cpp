// The input scripts of headless runs, as files: any bytes must be read as
// steps or refused with a message naming the line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/input_file.h"
#include "host/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = vantic::fuzz::writeInputFile(data, size);
  if (path.empty()) return 0;
  std::vector<vantic::ScriptStep> steps;
  std::string error;
  if (!vantic::readInputScript(path, steps, error) && error.find(path + ":") != 0) std::abort();
  return 0;
}
