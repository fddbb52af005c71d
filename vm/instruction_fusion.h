// Fused instructions: sequences the compiler emits over and over (load a
// local, index an array, compare and branch, ...) run as one dispatch.
//
// Fusion never changes the instruction array's numbering or contents: the
// first instruction of a sequence is only marked, and the instructions after
// it stay as they are, so a jump into the middle of a sequence runs the
// plain instructions. A fused sequence handles only its plain cases and
// otherwise runs its first instruction alone, so every warning, failure and
// runtime error comes from the same instruction as without fusion.
#pragma once

#include <cstdint>
#include <vector>

#include "vm/applet_format.h"

namespace vantic {

// The fused sequences, X(name): the exec code Fuse<name>, run by the
// dispatch loop's label fuse_<name>.
#define VANTIC_FUSED_SEQUENCES(X)                                                           \
  X(LoadLocal)                /* WordPFP n; Load */                                         \
  X(LoadGlobal)               /* CInt a; Load */                                            \
  X(LocalElement)             /* WordPFP n; Load; CInt k; Add; Load */                      \
  X(LocalElementAddress)      /* WordPFP n; Load; CInt k; Add */                            \
  X(StepLocal)                /* WordPFP n; IncA|IncB|DecA|DecB; Pop */                     \
  X(SavePop)                  /* Save; Pop */                                               \
  X(ConstAdd)                 /* CInt k; Add (an offset: the commonest constant operation) */ \
  X(ConstOp)                  /* CInt k; Add|Sub|Mult|Div|Mod|BAnd|BOr|Xor|SL|SR|Eq..GTE */ \
  X(CompareJump)              /* Eq..GTE; JmpZ|JmpNZ */                                     \
  X(LocalConstCompareJump)    /* WordPFP n; Load; CInt k; Eq..GTE; JmpZ|JmpNZ */            \
  X(LocalLocalOp)             /* WordPFP a; Load; WordPFP b; Load; Add..GTE (as ConstOp) */ \
  X(LocalLocalElement)        /* WordPFP a; Load; WordPFP b; Load; Add; Load (p[i]) */      \
  X(LocalLocalCompareJump)    /* WordPFP a; Load; WordPFP b; Load; Eq..GTE; JmpZ|JmpNZ */   \
  X(ConstSavePop)             /* CInt k; Save; Pop */                                       \
  X(AddressLoadLocal)         /* WordPFP a; WordPFP b; Load (a target, then a local) */     \
  X(ReturnValue)              /* SetRet 1; UnLink; Ret n */                                 \
  X(CallLink)                 /* DirectCall f, where instruction f is Link n */

enum FusedOp : uint8_t {
  kFusedFirst = 64,
  kFusedBefore = kFusedFirst - 1,
#define VANTIC_FUSED_ENUM(name) Fuse##name,
  VANTIC_FUSED_SEQUENCES(VANTIC_FUSED_ENUM)
#undef VANTIC_FUSED_ENUM
  kFusedEnd,
};

// Marks every instruction's `exec` with the opcode or the fused sequence
// that starts there. `code` ends with the end-of-code instruction.
void fuseInstructions(std::vector<Instruction>& code);

}  // namespace vantic
