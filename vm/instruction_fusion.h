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
#define VANTIC_FUSED_SEQUENCES(X)                                                       \
  X(LoadLocal)           /* WordPFP n; Load */                                          \
  X(LoadGlobal)          /* CInt a; Load */                                             \
  X(LocalElement)        /* WordPFP n; Load; CInt k; Add; Load */                       \
  X(LocalElementAddress) /* WordPFP n; Load; CInt k; Add */                             \
  X(StepLocal)           /* WordPFP n; IncA|IncB|DecA|DecB; Pop */                      \
  X(SavePop)             /* Save; Pop */                                                \
  X(ConstSavePop)        /* CInt k; Save; Pop */                                        \
  X(LocalLocalElement)   /* WordPFP a; Load; WordPFP b; Load; Add; Load (p[i]) */       \
  X(AddressLoadLocal)    /* WordPFP a; WordPFP b; Load (a target, then a local) */      \
  X(LocalDeref)          /* WordPFP n; Load; Load (*p) */                               \
  X(ConstAddConstAdd)    /* CInt a; Add; CInt b; Add (an element's field) */            \
  X(ConstAddLoad)        /* CInt a; Add; Load (an element of a computed index) */       \
  X(ReturnValue)         /* SetRet 1; UnLink; Ret n */                                  \
  X(ReturnValueDropOne)  /* SetRet 1; Pop; UnLink; Ret n */                             \
  X(ReturnValueDropN)    /* SetRet 1; PopN k; UnLink; Ret n */                          \
  X(ReturnNothing)       /* SetRet0; UnLink; Ret n */                                   \
  X(ReturnNothingDropOne) /* SetRet0; Pop; UnLink; Ret n */                             \
  X(ReturnNothingDropN)  /* SetRet0; PopN k; UnLink; Ret n */                           \
  X(CallLink)            /* DirectCall f, where instruction f is Link n */

// Sequences that end in a binary operation have one exec code for each
// operation, Fuse<family>_<operation>, chosen when the code is installed, so
// that the code run needs no choice of operation:
// X(family, operations) where operations(Y, family) names Y(family, op) for
// every operation the family is made for.
#define VANTIC_FUSED_OPERATION_FAMILIES(X)                                        \
  X(ConstOp, VANTIC_FUSED_EVERY_OPERATION)       /* CInt k; op (top op k) */       \
  X(FloatConstOp, VANTIC_FUSED_FLOAT_OPERATIONS) /* CFloat k; op (top op k) */     \
  X(LocalOp, VANTIC_FUSED_EVERY_OPERATION)       /* WordPFP n; Load; op (top op n) */ \
  X(LocalConstOp, VANTIC_FUSED_EVERY_OPERATION)  /* WordPFP n; Load; CInt k; op (n op k) */ \
  X(LocalLocalOp, VANTIC_FUSED_EVERY_OPERATION)  /* WordPFP a; Load; WordPFP b; Load; op */ \
  /* The same ended by a store, Save; Pop, into the address below: */         \
  X(ConstOpSavePop, VANTIC_FUSED_EVERY_OPERATION) /* CInt k; op; Save; Pop */ \
  X(LocalOpSavePop, VANTIC_FUSED_EVERY_OPERATION) /* WordPFP n; Load; op; Save; Pop */ \
  /* An assignment to a local t: */                                          \
  X(StoreLocalConstOp, VANTIC_FUSED_EVERY_OPERATION) /* WordPFP t; WordPFP a; Load; CInt k; op; Save; Pop */ \
  X(StoreLocalLocalOp, VANTIC_FUSED_EVERY_OPERATION) /* WordPFP t; WordPFP a; Load; WordPFP b; Load; op; Save; Pop */

// Sequences that end in a comparison and a conditional jump have one exec
// code for each comparison and jump, Fuse<family>_<comparison>_<jump>.
#define VANTIC_FUSED_BRANCH_FAMILIES(X)                                      \
  X(CompareJump)           /* cmp; jump */                                    \
  X(ConstCompareJump)      /* CInt k; cmp; jump */                            \
  X(FloatConstCompareJump) /* CFloat k; cmp; jump */                          \
  X(LocalConstCompareJump) /* WordPFP n; Load; CInt k; cmp; jump */           \
  X(LocalLocalCompareJump) /* WordPFP a; Load; WordPFP b; Load; cmp; jump */      \
  /* A loop's step and its test: a step of a local, then the last two: */    \
  X(StepLocalConstCompareJump) /* WordPFP s; step; Pop; WordPFP n; Load; CInt k; cmp; jump */ \
  X(StepLocalLocalCompareJump) /* WordPFP s; step; Pop; WordPFP a; Load; WordPFP b; Load; cmp; jump */

#define VANTIC_FUSED_COMPARISONS(X, family) \
  X(family, Eq) X(family, NEq) X(family, LT) X(family, LTE) X(family, GT) X(family, GTE)
// Mod and the bit operations are no float operations.
#define VANTIC_FUSED_FLOAT_OPERATIONS(X, family) \
  X(family, Add) X(family, Sub) X(family, Mult) X(family, Div) VANTIC_FUSED_COMPARISONS(X, family)
#define VANTIC_FUSED_EVERY_OPERATION(X, family)                                                          \
  VANTIC_FUSED_FLOAT_OPERATIONS(X, family) X(family, Mod) X(family, BAnd) X(family, BOr) X(family, Xor) \
  X(family, SL) X(family, SR)
#define VANTIC_FUSED_BRANCHES(X, family)                                                                  \
  X(family, Eq, JmpZ) X(family, Eq, JmpNZ) X(family, NEq, JmpZ) X(family, NEq, JmpNZ) X(family, LT, JmpZ) \
  X(family, LT, JmpNZ) X(family, LTE, JmpZ) X(family, LTE, JmpNZ) X(family, GT, JmpZ)                   \
  X(family, GT, JmpNZ) X(family, GTE, JmpZ) X(family, GTE, JmpNZ)

enum FusedOp : uint16_t {
  kFusedFirst = 64,
  kFusedBefore = kFusedFirst - 1,
#define VANTIC_FUSED_ENUM(name) Fuse##name,
  VANTIC_FUSED_SEQUENCES(VANTIC_FUSED_ENUM)
#undef VANTIC_FUSED_ENUM
#define VANTIC_FUSED_OPERATION_ENUM(family, op) Fuse##family##_##op,
#define VANTIC_FUSED_FAMILY_ENUM(family, operations) operations(VANTIC_FUSED_OPERATION_ENUM, family)
  VANTIC_FUSED_OPERATION_FAMILIES(VANTIC_FUSED_FAMILY_ENUM)
#undef VANTIC_FUSED_FAMILY_ENUM
#undef VANTIC_FUSED_OPERATION_ENUM
#define VANTIC_FUSED_BRANCH_ENUM(family, op, jump) Fuse##family##_##op##_##jump,
#define VANTIC_FUSED_BRANCH_FAMILY_ENUM(family) VANTIC_FUSED_BRANCHES(VANTIC_FUSED_BRANCH_ENUM, family)
  VANTIC_FUSED_BRANCH_FAMILIES(VANTIC_FUSED_BRANCH_FAMILY_ENUM)
#undef VANTIC_FUSED_BRANCH_FAMILY_ENUM
#undef VANTIC_FUSED_BRANCH_ENUM
  kFusedEnd,
};

// Marks every instruction's `exec` with the opcode or the fused sequence
// that starts there. `code` ends with the end-of-code instruction.
void fuseInstructions(std::vector<Instruction>& code);

}  // namespace vantic
