/*
 * Chooses, for each instruction of a loaded applet, the exec code the dispatch loop runs: either
 * the fused sequence that starts there or the instruction's own opcode. fuseInstructions asks
 * fusedAt for each position, and fusedAt asks sequenceAt. sequenceAt tries the patterns from
 * longest to shortest using matches and the opcode predicates. It then turns a family's final
 * operation (and jump) into an exec code through operationCode or branchCode. Matching reads only
 * opcode, never exec, so each position is decided from the unchanged instructions.
 */
#include "vm/instruction_fusion.h"

#include <initializer_list>

namespace vantic {
namespace {

// Treats every opcode from Eq to GTE as a comparison, so the six comparisons must be numbered as
// one unbroken run.
bool isComparison(uint8_t op) { return op >= Eq && op <= GTE; }
bool isConditionalJump(uint8_t op) { return op == JmpZ || op == JmpNZ; }
bool isStep(uint8_t op) { return op == IncA || op == IncB || op == DecA || op == DecB; }
// These are the binary operations an integer family can end in; the float family uses the narrower
// isFloatOperand instead, which leaves out Mod and the bit operations.
bool isConstOperand(uint8_t op) {
  switch (op) {
    case Add: case Sub: case Mult: case Div: case Mod: case BAnd: case BOr: case Xor: case SL: case SR:
      return true;
    default:
      return isComparison(op);
  }
}

// The instructions from `at` match the predicates in order.
template <class... Tests>
bool matches(const std::vector<Instruction>& code, size_t at, Tests... tests) {
  // A pattern that would reach past the end of code fails instead of reading out of range.
  size_t k = at;
  // Each predicate is converted to a plain function pointer so the pack can be walked in order as
  // one initializer_list.
  for (bool (*test)(uint8_t) : {static_cast<bool (*)(uint8_t)>(tests)...}) {
    if (k >= code.size() || !test(code[k].opcode)) return false;
    ++k;
  }
  return true;
}

bool isWordPFP(uint8_t op) { return op == WordPFP; }
bool isLoad(uint8_t op) { return op == Load; }
bool isCInt(uint8_t op) { return op == CInt; }
bool isAdd(uint8_t op) { return op == Add; }
bool isPop(uint8_t op) { return op == Pop; }
bool isSave(uint8_t op) { return op == Save; }
bool isUnLink(uint8_t op) { return op == UnLink; }
bool isRet(uint8_t op) { return op == Ret; }
bool isPopOrPopN(uint8_t op) { return op == Pop || op == PopN; }

bool isCFloat(uint8_t op) { return op == CFloat; }
bool isFloatOperand(uint8_t op) { return op == Add || op == Sub || op == Mult || op == Div || isComparison(op); }

// One enumerator per family, listed by the header macro; it is used only to pick the exec code
// below.
enum class OperationFamily {
#define VANTIC_FAMILY_NAME(family, operations) family,
  VANTIC_FUSED_OPERATION_FAMILIES(VANTIC_FAMILY_NAME)
#undef VANTIC_FAMILY_NAME
};
enum class BranchFamily {
#define VANTIC_FAMILY_NAME(family) family,
  VANTIC_FUSED_BRANCH_FAMILIES(VANTIC_FAMILY_NAME)
#undef VANTIC_FAMILY_NAME
};

// The exec code of a family for one operation; 0 when the family has none
// (the caller's pattern only asks for operations the family has).
uint16_t operationCode(OperationFamily family, uint8_t op) {
// Expands to one if for each (family, operation) pair the header declares, for example LocalOp
// with Add gives FuseLocalOp_Add; any pair outside the family falls through to 0.
#define VANTIC_OPERATION_CASE(name, operation) \
  if (family == OperationFamily::name && op == operation) return Fuse##name##_##operation;
#define VANTIC_FAMILY_CASES(name, operations) operations(VANTIC_OPERATION_CASE, name)
  VANTIC_FUSED_OPERATION_FAMILIES(VANTIC_FAMILY_CASES)
#undef VANTIC_FAMILY_CASES
#undef VANTIC_OPERATION_CASE
  return 0;
}

// Works like operationCode for the comparison-and-jump families: ConstCompareJump with LT and JmpZ
// gives FuseConstCompareJump_LT_JmpZ.
uint16_t branchCode(BranchFamily family, uint8_t comparison, uint8_t jump) {
#define VANTIC_BRANCH_CASE(name, operation, jumpOp) \
  if (family == BranchFamily::name && comparison == operation && jump == jumpOp) return Fuse##name##_##operation##_##jumpOp;
#define VANTIC_FAMILY_CASES(name) VANTIC_FUSED_BRANCHES(VANTIC_BRANCH_CASE, name)
  VANTIC_FUSED_BRANCH_FAMILIES(VANTIC_FAMILY_CASES)
#undef VANTIC_FAMILY_CASES
#undef VANTIC_BRANCH_CASE
  return 0;
}

// A function's end: SetRet 1 or SetRet0, then Pop, PopN k or nothing, then
// UnLink; Ret n. 0 when none starts at i.
uint16_t returnAt(const std::vector<Instruction>& code, size_t i) {
  // Only SetRet with operand 1 counts as returning a value; SetRet with any other operand starts
  // no return sequence.
  bool value = code[i].opcode == SetRet && code[i].operand.i == 1;
  if (!value && code[i].opcode != SetRet0) return 0;
  if (matches(code, i + 1, isUnLink, isRet)) return value ? FuseReturnValue : FuseReturnNothing;
  if (!matches(code, i + 1, isPopOrPopN, isUnLink, isRet)) return 0;
  // matches has just proved code[i + 1] exists; if it is not Pop, it is PopN, which carries its
  // own count.
  if (code[i + 1].opcode == Pop) return value ? FuseReturnValueDropOne : FuseReturnNothingDropOne;
  return value ? FuseReturnValueDropN : FuseReturnNothingDropN;
}

// The longest sequence that starts at i, or the opcode itself. A code of 0
// from the tables above would mean a pattern asked for an operation its
// family lacks; the patterns never do, and the opcode is kept then.
uint16_t sequenceAt(const std::vector<Instruction>& code, size_t i) {
  // Reads code[i + k] unchecked, so op is only used for positions a successful matches has just
  // covered.
  auto op = [&](size_t k) { return code[i + k].opcode; };
  // Each pattern comes before any shorter pattern that is its prefix, so the longest sequence
  // wins.
  if (matches(code, i, isWordPFP, isWordPFP, isLoad, isWordPFP, isLoad, isConstOperand, isSave, isPop))
    return operationCode(OperationFamily::StoreLocalLocalOp, op(5));
  if (matches(code, i, isWordPFP, isWordPFP, isLoad, isCInt, isConstOperand, isSave, isPop))
    return operationCode(OperationFamily::StoreLocalConstOp, op(4));
  if (matches(code, i, isWordPFP, isLoad, isWordPFP, isLoad, isComparison, isConditionalJump))
    return branchCode(BranchFamily::LocalLocalCompareJump, op(4), op(5));
  if (matches(code, i, isWordPFP, isLoad, isWordPFP, isLoad, isAdd, isLoad)) return FuseLocalLocalElement;
  if (matches(code, i, isWordPFP, isLoad, isWordPFP, isLoad, isConstOperand))
    return operationCode(OperationFamily::LocalLocalOp, op(4));
  if (matches(code, i, isWordPFP, isLoad, isCInt, isComparison, isConditionalJump))
    return branchCode(BranchFamily::LocalConstCompareJump, op(3), op(4));
  // Return endings begin with SetRet or SetRet0, which no pattern above starts with, so trying
  // them here loses nothing.
  if (uint16_t ret = returnAt(code, i)) return ret;
  if (code[i].opcode == DirectCall) {
    // A negative target becomes a large unsigned number and fails the bounds check, so a call is
    // fused only when it targets an in-range Link.
    auto callee = uint32_t(code[i].operand.i);
    if (callee < code.size() && code[callee].opcode == Link) return FuseCallLink;
  }
  // Trace: WordPFP n; Load; CInt 5; Add; Load fails every pattern above and gives FuseLocalElement
  // here. If LocalConstOp were tried first, it would match only up to the Add.
  if (matches(code, i, isWordPFP, isLoad, isCInt, isAdd, isLoad)) return FuseLocalElement;
  if (matches(code, i, isWordPFP, isLoad, isCInt, isAdd)) return FuseLocalElementAddress;
  if (matches(code, i, isWordPFP, isLoad, isCInt, isConstOperand))
    return operationCode(OperationFamily::LocalConstOp, op(3));
  // The step is op(1); in the local-local test the comparison and jump are op(7) and op(8), and in
  // the constant test below they are op(6) and op(7).
  if (matches(code, i, isWordPFP, isStep, isPop, isWordPFP, isLoad, isWordPFP, isLoad, isComparison,
              isConditionalJump))
    return branchCode(BranchFamily::StepLocalLocalCompareJump, op(7), op(8));
  if (matches(code, i, isWordPFP, isStep, isPop, isWordPFP, isLoad, isCInt, isComparison, isConditionalJump))
    return branchCode(BranchFamily::StepLocalConstCompareJump, op(6), op(7));
  // A local's step with no test after it.
  if (matches(code, i, isWordPFP, isStep, isPop)) return FuseStepLocal;
  if (matches(code, i, isWordPFP, isLoad, isConstOperand, isSave, isPop))
    return operationCode(OperationFamily::LocalOpSavePop, op(2));
  if (matches(code, i, isWordPFP, isLoad, isConstOperand)) return operationCode(OperationFamily::LocalOp, op(2));
  if (matches(code, i, isWordPFP, isLoad, isLoad)) return FuseLocalDeref;
  if (matches(code, i, isWordPFP, isLoad)) return FuseLoadLocal;
  // Only when the local's load would not start a longer sequence itself.
  if (matches(code, i, isWordPFP, isWordPFP, isLoad) && sequenceAt(code, i + 1) == FuseLoadLocal)
    return FuseAddressLoadLocal;
  // The CInt patterns follow the same longest-first rule: ConstAddConstAdd, ConstAddLoad and
  // ConstCompareJump all come before ConstOp, which would also match their first two instructions.
  if (matches(code, i, isCInt, isLoad)) return FuseLoadGlobal;
  if (matches(code, i, isCInt, isAdd, isCInt, isAdd)) return FuseConstAddConstAdd;
  if (matches(code, i, isCInt, isAdd, isLoad)) return FuseConstAddLoad;
  if (matches(code, i, isCInt, isComparison, isConditionalJump))
    return branchCode(BranchFamily::ConstCompareJump, op(1), op(2));
  if (matches(code, i, isCInt, isConstOperand, isSave, isPop))
    return operationCode(OperationFamily::ConstOpSavePop, op(1));
  if (matches(code, i, isCInt, isConstOperand)) return operationCode(OperationFamily::ConstOp, op(1));
  if (matches(code, i, isCFloat, isComparison, isConditionalJump))
    return branchCode(BranchFamily::FloatConstCompareJump, op(1), op(2));
  if (matches(code, i, isCFloat, isFloatOperand)) return operationCode(OperationFamily::FloatConstOp, op(1));
  // Reached only when CInt is directly followed by Save, since ConstOpSavePop needs an operation
  // in between.
  if (matches(code, i, isCInt, isSave, isPop)) return FuseConstSavePop;
  if (matches(code, i, isSave, isPop)) return FuseSavePop;
  // A comparison directly followed by JmpZ or JmpNZ, whatever computed its operands.
  if (matches(code, i, isComparison, isConditionalJump)) return branchCode(BranchFamily::CompareJump, op(0), op(1));
  // No pattern starts here, so the instruction runs as itself.
  return code[i].opcode;
}

uint16_t fusedAt(const std::vector<Instruction>& code, size_t i) {
  uint16_t exec = sequenceAt(code, i);
  return exec == 0 ? code[i].opcode : exec;
}

}  // namespace

void fuseInstructions(std::vector<Instruction>& code) {
  // Each exec depends only on opcodes, so one front-to-back pass suffices. An instruction inside a
  // fused sequence still gets its own exec, which is what a jump into it runs.
  for (size_t i = 0; i < code.size(); ++i) code[i].exec = fusedAt(code, i);
}

}  // namespace vantic
