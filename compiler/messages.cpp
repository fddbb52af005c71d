/*
 * Holds the compiler's numbered message texts in a constant table and turns a number plus
 * arguments into a finished message. messageTemplate looks the number up, and formatMessage copies
 * that template, replacing each %s or %d from left to right with the next argument. Numbers are
 * written in decimal and texts are inserted as they are. Extra arguments are ignored, and a number
 * the table lacks yields an empty string.
 */
#include "compiler/messages.h"

#include <utility>

namespace vantic::compiler {
namespace {

// The texts view string literals, so a view returned by messageTemplate stays valid for the whole
// run of the program.
struct Entry {
  int32_t id;
  std::u16string_view text;
};

// The numbers have gaps (there is no 68), so the table is searched rather than indexed by number.
constexpr Entry kMessages[] = {
    {1, u"no compile error "},
    {2, u"expected token %s"},
    {3, u"syntax error"},
    {4, u"expected constant integer"},
    {5, u"preprocessor keyword [#include] requires a file name or file path"},
    {6, u"preprocessor keyword [#library] requires a library name"},
    {7, u"data type is unrecognized"},
    {8, u"missing identifier"},
    {9, u"entry function main() is not found "},
    {10, u"expected type"},
    {11, u"function body is missing"},
    {12, u"expression required"},
    {13, u"keyword [break] is used outside of [while] [for] [do] [switch] statement"},
    {14, u"keyword [continue] is used outside of [while] [for] [do] loop statements"},
    {15, u"keyword [case] value must be a constant value"},
    {16, u"keyword [switch] statement does not allow to have multipe [default] statements"},
    {17, u"illegal assignment"},
    {18, u"attempt to increment or decrement a constant value"},
    {19, u"illegal function call"},
    {20, u"function call missing one or more parameters"},
    {21, u"confused in expression"},
    {22, u"only 3 levels of [include] is allowed"},
    {23, u"string constant is too long"},
    {24, u"preprocessor keyword [#define] requires an identifier"},
    {25, u"preprocessor keyword [#ifdef] requires an identifier"},
    {26, u"preprocessor keyword [#ifndef] requires an identifier"},
    {27, u"preprocessor keyword [#else] is used without [#ifdef] or [#ifndef]"},
    {28, u"preprocessor keyword [#endif] is used without [#ifdef] or [#ifndef]"},
    {29, u"unexpected end of file"},
    {30, u"identifier is too long"},
    {31, u"numeric constant is too long"},
    {32, u"lexical error.\n(Please make sure source code format is Unicode. Thanks)"},
    {33, u"source file is empty"},
    {34, u"failed to open file \"%s\""},
    {35, u"Vantic Compiler 2.0"},
    {36, u"comma is expected in function argument list"},
    {37, u"syntax error in declaration"},
    {38, u"keyword [while] is required after using keyword [do]"},
    {39, u"keyword [switch] statement doesnot allow to have multiple keyword [default] statements."},
    {40, u"Undeclared identifier (%s)"},
    {41, u"character ) expected at end of function call, possibly too many arguments to the function call"},
    {42, u"Running Out of Memory"},
    {43, u"File [%s] Line [%d] \nError Message: %s "},
    {44, u"Function definition %s is not found"},
    {45, u"Function definition %s is already defined"},
    {46, u"Function %s parameter %d differs from its declaration"},
    {47, u"Function %s is declared already with different # of parameters"},
    {48, u"File [%s] Line [%d] ErrorID [%d]\nError Message: %s \nReported by the subsystem [%s]\n"},
    {49, u"preprocessor keyword [#resource] requires a file name or file path. \nFor example: #resource 100 "
         u"\"/development/res/app.bmp\"\n 100 is the reource ID and must have no duplicate value."},
    {50, u"Failed to find resource file <%s>"},
    {51, u"Failed to create applet <%s>"},
    {52, u"resource ID must be a positive number.  It cannot be 0 or negative."},
    {53, u"resource ID is already defined for <%s>.  Please use a unique positive integer."},
    {54, u"Keyword [#library] requires a prototype function name as the second parameter."},
    {55, u"Function [%s]'s prototype must be defined first."},
    {56, u"Fail to build.  Error occured Relocation Function."},
    {57, u"Problem @ File %s Line %d"},
    {58, u"Symbol [%s] seems to be a variable's name, not a function."},
    {59, u"Too many nested switch statement"},
    {60, u"Duplicated global variable definition [%s] is not allowed!"},
    {61, u"Duplicated local variable definition [%s] is not allowed!"},
    {62, u"File [%s] Line [%d] WarningID [%d]\nWarning Message: %s \nReported by the subsystem [%s]\n"},
    {63, u"File [%s] Line [%d] \nWarning Message: %s "},
    {64, u"Duplicated Macro symbol [%s] definition has been detected."},
    {65, u"function: [%s]"},
    {66, u"build success"},
    {67, u"build failed"},
    {69, u"no documentation"},
    {70, u"#declare statement is missing library name"},
};

}  // namespace

std::u16string_view messageTemplate(int32_t id) {
  // This is a linear scan over about seventy entries, and the first entry with a matching number
  // wins.
  for (const Entry& e : kMessages) {
    if (e.id == id) return e.text;
  }
  // For an unknown number the view is empty, so formatMessage then produces an empty string
  // whatever the arguments.
  return {};
}

std::u16string formatMessage(int32_t id, std::initializer_list<MessageArg> args) {
  std::u16string_view pattern = messageTemplate(id);
  std::u16string out;
  // The extra 32 characters allow for argument text; longer results simply grow the string.
  out.reserve(pattern.size() + 32);
  auto next = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    char16_t c = pattern[i];
    // Only %s and %d are placeholders; any other % is copied literally, including one at the very
    // end. Example: template 65 with {u"main"} gives "function: [main]".
    if (c == u'%' && i + 1 < pattern.size() && (pattern[i + 1] == u's' || pattern[i + 1] == u'd')) {
      if (next != args.end()) {
        // The argument's own kind decides the output, not the placeholder letter, so a number
        // given for %s still prints as digits.
        if (next->isNumber) {
          // std::to_string yields ASCII digits and a leading '-', so widening each char is exact:
          // -12 becomes u"-12".
          for (char ch : std::to_string(next->number)) out += char16_t(ch);
        } else {
          out += next->text;
        }
        ++next;
      }
      // The placeholder letter is skipped even when no argument is left, so an unfilled
      // placeholder disappears completely.
      ++i;
      continue;
    }
    out += c;
  }
  return out;
}

}  // namespace vantic::compiler
