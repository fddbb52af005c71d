/*
 * Runs the parser on a main file or on given text and turns the outcome into a CompileResult. A
 * CompileError becomes the first error, and running out of memory becomes the out-of-memory
 * message for the main file. Warnings reach the listener only after the run. buildApplet adds
 * writing the image and reports success or failure as a progress message.
 */
#include "compiler/compile.h"

#include <new>

#include "compiler/messages.h"
#include "compiler/parser.h"
#include "vm/ref_string.h"

namespace vantic::compiler {
namespace {

CompileResult run(const std::string& path, const std::u16string* text, SourceFiles& files,
                  std::u16string_view entry, BuildListener* listener) {
  CompileResult result;
  try {
    Parser parser(files, listener);
    BuildOutput out = parser.compile(path, entry, text);
    result.image = std::move(out.image);
    result.warnings = std::move(out.warnings);
    result.ok = true;
  } catch (const CompileError& e) {
    result.error = e.diagnostic;
  } catch (const std::bad_alloc&) {
    result.error.id = kMsgOutOfMemory;
    result.error.file = path;
    result.error.text = formatMessage(kMsgOutOfMemory);
  }
  // Warnings are moved out only when the parse succeeds, so a failed compile passes none to the
  // listener.
  if (listener) {
    for (const Diagnostic& w : result.warnings) listener->warning(w);
  }
  return result;
}

}  // namespace

CompileResult compileFile(const std::string& path, SourceFiles& files, std::u16string_view entry,
                          BuildListener* listener) {
  return run(path, nullptr, files, entry, listener);
}

CompileResult compileText(const std::string& path, std::u16string_view text, SourceFiles& files,
                          std::u16string_view entry, BuildListener* listener) {
  // The view is copied into a string that lives until the run returns, because the parser takes a
  // pointer to a u16string.
  std::u16string copy(text);
  return run(path, &copy, files, entry, listener);
}

CompileResult buildApplet(const std::string& sourcePath, const std::string& appletPath, SourceFiles& files,
                          std::u16string_view entry, BuildListener* listener) {
  CompileResult result = compileFile(sourcePath, files, entry, listener);
  if (result.ok && (appletPath.empty() || !writeAppletFile(result.image, appletPath))) {
    result.ok = false;
    result.error.id = kMsgCannotCreateApplet;
    result.error.file = sourcePath;
    result.error.line = 0;
    result.error.text = formatMessage(kMsgCannotCreateApplet, {utf16FromUtf8(appletPath)});
  }
  if (listener) listener->progress(formatMessage(result.ok ? kMsgBuildSuccess : kMsgBuildFailed));
  return result;
}

}  // namespace vantic::compiler
