/*
 * Words the automation error box as "<operation>: " followed by either the exception's code and
 * description or a fixed text chosen by the failure code, with the argument number after the texts
 * that take one. The result is cut to kAutomationErrorUnits code units.
 */
#include "builtins/automation/automation_errors.h"

namespace vantic {
namespace {

struct ErrorText {
  VnResult result;
  std::u16string_view text;  // after "<operation>: "
  bool withArgument;         // followed by ", argument <n>."
};

// Failure codes with their texts; a code not listed gets the generic text.
constexpr ErrorText kErrorTexts[] = {
    {VN_DISP_E_MEMBERNOTFOUND, u"method or property not found.", false},
    {VN_DISP_E_PARAMNOTFOUND, u"Argument not found", true},
    {VN_DISP_E_TYPEMISMATCH, u"Type mismatch", true},
    {VN_DISP_E_UNKNOWNNAME, u"Unknown name or named argument.", false},
    {VN_DISP_E_NONAMEDARGS, u"Object implementation does not support named arguments.", false},
    {VN_DISP_E_OVERFLOW, u"Overflow while coercing argument values.", false},
    {VN_DISP_E_UNKNOWNLCID, u"The locale ID is unknown.", false},
    {VN_DISP_E_BADPARAMCOUNT, u"Incorrect number of arguments.", false},
    {VN_DISP_E_PARAMNOTOPTIONAL, u"Missing a required parameter.", false},
};

std::u16string decimal(int64_t number) {
  std::string ascii = std::to_string(number);
  return std::u16string(ascii.begin(), ascii.end());
}

// "Error <code>: " then the description, or a placeholder when the description is empty.
std::u16string exceptionText(const VnExcepInfo& exception) {
  std::u16string text = u"Error " + decimal(exception.code) + u": ";
  uint32_t length = vn_string_length(exception.description);
  if (length)
    text.append(exception.description, length);
  else
    text += u"<<No Description>>";
  return text;
}

}  // namespace

std::u16string automationErrorText(std::u16string_view operation, VnResult result, const VnExcepInfo& exception,
                                   uint32_t argumentError) {
  std::u16string text(operation);
  text += u": ";
  if (result == VN_DISP_E_EXCEPTION) {
    text += exceptionText(exception);
  } else {
    std::u16string_view detail = u"Unknown error occured.";
    bool withArgument = false;
    // No break: if a code appeared twice, the last entry would win.
    for (const ErrorText& entry : kErrorTexts) {
      if (entry.result == result) {
        detail = entry.text;
        withArgument = entry.withArgument;
      }
    }
    text += detail;
    if (withArgument) text += u", argument " + decimal(int32_t(argumentError)) + u".";
  }
  // For example, a 600-unit text is cut to 511, then to 510 if unit 511 opens a surrogate pair.
  if (text.size() > kAutomationErrorUnits) {
    text.resize(kAutomationErrorUnits);
    // Never end on the first half of a surrogate pair.
    if (text.back() >= 0xD800 && text.back() <= 0xDBFF) text.pop_back();
  }
  return text;
}

}  // namespace vantic
