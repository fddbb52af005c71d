// compile_speed [LINES] [RUNS]
//
// Writes a generated program of about LINES lines (default 1,000,000) that
// uses every kind of statement, declaration and expression, builds it into an
// applet RUNS times (default 3) through the same path as vncc (read the
// file, compile, write the applet) and reports the best run. Each run is a
// fresh child process, so it pays for its memory as a vncc run does. The
// last line is for scripts:
//   compile-lines-per-second N
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "compiler/compile.h"
#include "vm/ref_string.h"

namespace {

// One generated unit: a structure, globals and three functions, about 60
// lines; `k` makes the names unique.
std::string unit(int k) {
  std::string n = std::to_string(k);
  std::string s;
  s += "// unit " + n + "\n";
  s += "struct Item" + n + " {\n  int id;\n  string name;\n  float weight;\n  int tags[4];\n};\n";
  s += "Item" + n + " items" + n + "[8];\n";
  s += "int total" + n + " = " + n + ";\n";
  s += "string label" + n + " = \"unit \" + " + n + ";\n";
  s += "int score" + n + "(int a, int b, float f) {\n";
  s += "  int result = 0;\n";
  s += "  for (int i = 0; i < a; i++) {\n";
  s += "    if (i % 3 == 0 && b > 2 || f < 1.5) result += i * b;\n";
  s += "    else result -= (i << 1) ^ 0x5A;\n";
  s += "  }\n";
  s += "  while (result > 1000) result /= 2;\n";
  s += "  return result;\n";
  s += "}\n";
  s += "string describe" + n + "(Item" + n + "* item) {\n";
  s += "  string text = item->name + \" #\" + item->id;\n";
  s += "  switch (item->id % 4) {\n";
  s += "    case 0: text += \" zero\"; break;\n";
  s += "    case 1: text += \" one\"; break;\n";
  s += "    case 2: text += \" two\";\n";
  s += "    default: text += \" many\";\n";
  s += "  }\n";
  s += "  if (str_length(text) > 20) text = str_left(text, 20);\n";
  s += "  return text;\n";
  s += "}\n";
  s += "void fill" + n + "() {\n";
  s += "  int count = 0;\n";
  s += "  for (int i = 0; i < 8; i++) {\n";
  s += "    Item" + n + "* it = &items" + n + "[i];\n";
  s += "    it->id = i + total" + n + ";\n";
  s += "    it->name = label" + n + ";\n";
  s += "    it->weight = i * 0.25 + 1.0;\n";
  s += "    it->tags[i % 4] = count++;\n";
  s += "    do {\n";
  s += "      count += score" + n + "(i, 3, it->weight);\n";
  s += "    } while (count < 10);\n";
  s += "    total" + n + " += count > 100 ? 1 : 2;\n";
  s += "  }\n";
  s += "  con_write_line(describe" + n + "(&items" + n + "[0]));\n";
  s += "}\n";
  s += "\n";
  return s;
}

int countLines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

// Builds in a child process and gives the time it took.
bool timedBuild(const std::string& sourcePath, const std::string& appletPath, double& seconds) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    close(fds[0]);
    vantic::compiler::DiskFiles files;
    auto start = std::chrono::steady_clock::now();
    vantic::compiler::CompileResult result = vantic::compiler::buildApplet(sourcePath, appletPath, files);
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!result.ok) {
      std::fprintf(stderr, "%s:%d: %s\n", result.error.file.c_str(), result.error.line,
                   vantic::utf8FromUtf16(result.error.text).c_str());
      _exit(1);
    }
    _exit(write(fds[1], &elapsed, sizeof elapsed) == ssize_t(sizeof elapsed) ? 0 : 1);
  }
  close(fds[1]);
  bool ok = read(fds[0], &seconds, sizeof seconds) == ssize_t(sizeof seconds);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  long wanted = argc > 1 ? std::atol(argv[1]) : 1000000;
  int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  if (wanted <= 0 || runs <= 0) {
    std::fprintf(stderr, "usage: compile_speed [LINES] [RUNS]\n");
    return 2;
  }
  std::string source;
  int units = 0;
  while (countLines(source) < wanted) {
    std::string chunk;
    for (int i = 0; i < 100; ++i) chunk += unit(units++);
    source += chunk;
  }
  std::string mainFunction = "void main() {\n";
  for (int k = 0; k < units; k += std::max(1, units / 50)) mainFunction += "  fill" + std::to_string(k) + "();\n";
  mainFunction += "}\n";
  source += mainFunction;
  int lines = countLines(source);

  std::filesystem::path dir = std::filesystem::temp_directory_path() / "vantic-compile-speed";
  std::filesystem::create_directories(dir);
  std::string sourcePath = (dir / "generated.vn").string();
  std::string appletPath = (dir / "generated.app").string();
  std::ofstream(sourcePath, std::ios::binary) << source;

  source.clear();
  source.shrink_to_fit();
  double best = 1e30;
  for (int r = 0; r < runs; ++r) {
    double seconds = 0;
    if (!timedBuild(sourcePath, appletPath, seconds)) return 1;
    best = std::min(best, seconds);
  }
  std::filesystem::remove_all(dir);
  long perSecond = long(lines / best);
  std::printf("compiled %d lines (%d functions) in %.3f s (best of %d)\n", lines, units * 3 + 1, best, runs);
  std::printf("compile-lines-per-second %ld\n", perSecond);
  return 0;
}
