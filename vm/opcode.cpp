#include "vm/opcode.h"

namespace vantic {
namespace {

struct OpcodeInfo {
  const char* name;
  int operandBytes;
};

constexpr OpcodeInfo kOpcodes[kOpcodeNameCount] = {
    {"CInt", 4},         {"CChar", 4},        {"CFloat", 8},        {"CString", 4},
    {"ToInt", 0},        {"ToChar", 0},       {"ToFloat", 0},       {"ToString", 0},
    {"Load", 0},         {"Save", 0},         {"Array", 0},         {"IncA", 0},
    {"DecA", 0},         {"IncB", 0},         {"DecB", 0},          {"Add", 0},
    {"Sub", 0},          {"Mult", 0},         {"Div", 0},           {"Mod", 0},
    {"Neg", 0},          {"Not", 0},          {"And", 0},           {"Or", 0},
    {"Eq", 0},           {"NEq", 0},          {"LT", 0},            {"LTE", 0},
    {"GT", 0},           {"GTE", 0},          {"Jmp", 4},           {"JmpZ", 4},
    {"JmpNZ", 4},        {"Ret", 4},          {"SetRet", 4},        {"SetRet0", 0},
    {"Pop", 0},          {"PopN", 4},         {"Link", 4},          {"UnLink", 0},
    {"Halt", 0},         {"Swap", 0},         {"BAnd", 0},          {"BOr", 0},
    {"BNot", 0},         {"SL", 0},           {"SR", 0},            {"Xor", 0},
    {"WordPFP", 4},      {"RelativeCall", 4}, {"RelativeStackCall", 0}, {"DirectCall", 4},
    {"DirectStackCall", 0}, {"DupTop", 4},    {"DupTopBlock", 4},   {"LibraryCall", 4},
    {"LoadN", 4},        {"SaveN", 4},        {"EqBlock", 4},       {"StackToGlobal", 0},
    {"StackInit", 4},    {"StaticLibCall", 4}, {"Invalid", 0},      {"Invalid", 0},
};

}  // namespace

const char* opcodeName(int code) {
  if (code < 0 || code >= kOpcodeNameCount) return "Invalid";
  return kOpcodes[code].name;
}

int operandSize(int code) {
  if (code < 0 || code >= kOpcodeCount) return 0;
  return kOpcodes[code].operandBytes;
}

}  // namespace vantic
