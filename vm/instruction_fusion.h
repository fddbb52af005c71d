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

enum FusedOp : uint8_t {
  kFusedFirst = 64,
  FuseLoadLocal = kFusedFirst,  // WordPFP n; Load
  FuseLoadGlobal,               // CInt a; Load
  FuseLocalElement,             // WordPFP n; Load; CInt k; Add; Load
  FuseLocalElementAddress,      // WordPFP n; Load; CInt k; Add
  FuseStepLocal,                // WordPFP n; IncA|IncB|DecA|DecB; Pop
  FuseSavePop,                  // Save; Pop
  FuseConstOp,                  // CInt k; Add|Sub|Mult|Div|Mod|BAnd|BOr|Xor|SL|SR|Eq..GTE
  FuseCompareJump,              // Eq..GTE; JmpZ|JmpNZ
  FuseLocalConstCompareJump,    // WordPFP n; Load; CInt k; Eq..GTE; JmpZ|JmpNZ
  FuseLocalLocalOp,             // WordPFP a; Load; WordPFP b; Load; Add..GTE (as FuseConstOp)
  FuseLocalLocalCompareJump,    // WordPFP a; Load; WordPFP b; Load; Eq..GTE; JmpZ|JmpNZ
  FuseConstSavePop,             // CInt k; Save; Pop
  FuseAddressLoadLocal,         // WordPFP a; WordPFP b; Load (an assignment's target, then a local)
  FuseReturnValue,              // SetRet 1; UnLink; Ret n
  FuseCallLink,                 // DirectCall f, where instruction f is Link n
  kFusedEnd,
};

// Marks every instruction's `exec` with the opcode or the fused sequence
// that starts there. `code` ends with the end-of-code instruction.
void fuseInstructions(std::vector<Instruction>& code);

}  // namespace vantic
