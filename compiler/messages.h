// The compiler's message table: numbered texts shared with the editor, which
// shows them after a failed build. Placeholders (%s, %d) are filled in order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vantic::compiler {

// Message numbers the compiler reports (the table has more).
enum MessageId : int32_t {
  kMsgNoError = 1,
  kMsgExpectedToken = 2,
  kMsgSyntaxError = 3,
  kMsgExpectedConstant = 4,
  kMsgIncludeNeedsFile = 5,
  kMsgLibraryNeedsName = 6,
  kMsgUnknownType = 7,
  kMsgMissingIdentifier = 8,
  kMsgNoEntryFunction = 9,
  kMsgExpectedType = 10,
  kMsgFunctionBodyMissing = 11,
  kMsgExpressionRequired = 12,
  kMsgBreakOutside = 13,
  kMsgContinueOutside = 14,
  kMsgCaseNotConstant = 15,
  kMsgMultipleDefault = 16,
  kMsgIllegalAssignment = 17,
  kMsgIncrementConstant = 18,
  kMsgIllegalCall = 19,
  kMsgMissingArguments = 20,
  kMsgConfusedExpression = 21,
  kMsgIncludeTooDeep = 22,
  kMsgStringTooLong = 23,
  kMsgDefineNeedsName = 24,
  kMsgIfdefNeedsName = 25,
  kMsgIfndefNeedsName = 26,
  kMsgElseWithoutIf = 27,
  kMsgEndifWithoutIf = 28,
  kMsgUnexpectedEnd = 29,
  kMsgIdentifierTooLong = 30,
  kMsgNumberTooLong = 31,
  kMsgLexicalError = 32,
  kMsgEmptySource = 33,
  kMsgCannotOpen = 34,
  kMsgCompilerName = 35,
  kMsgExpectedComma = 36,
  kMsgDeclarationSyntax = 37,
  kMsgWhileAfterDo = 38,
  kMsgUndeclared = 40,
  kMsgTooManyArguments = 41,
  kMsgOutOfMemory = 42,
  kMsgFunctionNotDefined = 44,
  kMsgFunctionRedefined = 45,
  kMsgParameterDiffers = 46,
  kMsgParameterCountDiffers = 47,
  kMsgResourceSyntax = 49,
  kMsgResourceMissing = 50,
  kMsgCannotCreateApplet = 51,
  kMsgResourceIdNotPositive = 52,
  kMsgResourceIdDuplicate = 53,
  kMsgLibraryNeedsFunction = 54,
  kMsgPrototypeFirst = 55,
  kMsgNotAFunction = 58,
  kMsgSwitchTooDeep = 59,
  kMsgDuplicateGlobal = 60,
  kMsgDuplicateLocal = 61,
  kMsgDuplicateMacro = 64,
  kMsgFunctionProgress = 65,
  kMsgBuildSuccess = 66,
  kMsgBuildFailed = 67,
};

// The text of a message number with its placeholders as they stand; empty
// for numbers the table does not have.
std::u16string_view messageTemplate(int32_t id);

// One argument for a placeholder: a text for %s, a number for %d.
struct MessageArg {
  MessageArg(std::u16string_view s) : text(s) {}
  MessageArg(const std::u16string& s) : text(s) {}
  MessageArg(const char16_t* s) : text(s) {}
  MessageArg(int32_t n) : number(n), isNumber(true) {}
  std::u16string_view text;
  int32_t number = 0;
  bool isNumber = false;
};

// The message with its placeholders filled in order. A placeholder without
// an argument stays empty.
std::u16string formatMessage(int32_t id, std::initializer_list<MessageArg> args = {});

}  // namespace vantic::compiler
