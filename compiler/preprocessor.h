// The preprocessor: the token stream the parser reads.
//
// It reads the main file and the files it includes (at most three levels
// deep), expands #define names, drops the lines of inactive #ifdef/#ifndef
// groups, and hands #library, #resource and #window lines to a handler.
// Tokens can also be pushed back to be read again (the parser replays the
// condition of a loop after its body this way).
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "compiler/lexer.h"
#include "compiler/source_files.h"

namespace vantic::compiler {

constexpr int kMaxIncludeDepth = 3;

// One function named on a #library line, with its number in the library.
struct LibraryBinding {
  Token name;
  int32_t number = -1;  // -1: the number after the previous one
};

// The directives that reach beyond the token stream.
class DirectiveHandler {
 public:
  virtual ~DirectiveHandler() = default;
  virtual void onLibrary(const Token& where, std::u16string_view library,
                         const std::vector<LibraryBinding>& functions) = 0;
  virtual void onResource(const Token& where, int32_t id, const std::string& path) = 0;
  virtual void onWindowMode(const Token& where, int32_t mode) = 0;
};

class Preprocessor : public ErrorSink {
 public:
  Preprocessor(SourceFiles& files, DirectiveHandler& handler) : files_(files), handler_(handler) {}

  // Opens the main file. Errors: the file cannot be read (34), it is empty (33).
  void openMain(const std::string& path);
  // Compiles from a text already in memory, as if read from `path`.
  void openText(const std::string& path, std::u16string text);

  Token next();
  // Tokens to be read before anything else, in order.
  void pushBack(std::vector<Token> tokens);

  const std::string& filePath(uint16_t file) const { return files_list_[file]->path; }
  size_t fileCount() const { return files_list_.size(); }
  // The last line of the main file (for errors that belong to no token).
  int32_t mainLastLine() const;
  size_t mainTextSize() const { return files_list_.empty() ? 0 : files_list_[0]->text.size(); }
  bool isDefined(std::u16string_view name) const { return macros_.count(name) != 0; }

  [[noreturn]] void fail(int32_t id, uint16_t file, int32_t line, std::u16string text) override;
  [[noreturn]] void failAt(const Token& where, int32_t id, std::u16string text = {});

  // Warnings raised while reading (duplicate macro definitions).
  std::vector<Diagnostic> takeWarnings() { return std::move(warnings_); }

 private:
  struct File {
    std::string path;
    std::u16string text;
  };
  struct Macro {
    std::vector<Token> body;
    bool expanding = false;
  };
  // A file being read, with its open conditional groups.
  struct FileSource {
    std::unique_ptr<Lexer> lexer;
    int depth = 0;  // 0 for the main file
    // One entry per open #ifdef group: true while its lines are skipped
    // because of the group itself or an enclosing one; `elseSeen` guards
    // against a second #else.
    struct Group {
      bool parentActive;
      bool active;
      bool elseSeen;
    };
    std::vector<Group> groups;
  };
  // Tokens read back: a macro's body or replayed tokens.
  struct TokenList {
    std::vector<Token> tokens;
    size_t next = 0;
    Macro* macro = nullptr;  // cleared of `expanding` once the list is used up
    bool expand = true;      // false for replayed tokens, expanded already
  };

  uint16_t addFile(std::string path, std::u16string text);
  void pushFile(uint16_t file, int depth);
  Token nextFromFiles();
  void directive(FileSource& source);
  bool groupActive(const FileSource& source) const {
    return source.groups.empty() || source.groups.back().active;
  }
  void skipInactive(FileSource& source);
  Token directiveToken(FileSource& source);
  void expectLineEnd(FileSource& source, const Token& where);

  void doInclude(FileSource& source, const Token& where);
  void doDefine(FileSource& source, const Token& where);
  void doUndef(FileSource& source, const Token& where);
  void doIfdef(FileSource& source, const Token& where, bool wantDefined);
  void doElse(FileSource& source, const Token& where);
  void doEndif(FileSource& source, const Token& where);
  void doLibrary(FileSource& source, const Token& where);
  void doResource(FileSource& source, const Token& where);
  void doWindow(FileSource& source, const Token& where);

  SourceFiles& files_;
  DirectiveHandler& handler_;
  std::deque<std::unique_ptr<File>> files_list_;
  std::vector<FileSource> fileStack_;
  std::vector<TokenList> lists_;
  std::unordered_map<std::u16string_view, Macro> macros_;
  std::vector<Diagnostic> warnings_;
};

}  // namespace vantic::compiler
