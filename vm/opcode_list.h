// The one list of the instruction set. Everything that depends on an
// opcode's code is generated from it: the Opcode enumeration, the names,
// the operand kinds, the handler table and the dispatch loop's jump table.
// An opcode added here without its handler or its fast-path label does not
// build.
//
// X(name, operand, handler, label):
// - name:    the opcode, in code order from 0;
// - operand: None, Int (4 bytes) or Float (8 bytes) after the opcode byte;
// - handler: Handler (opcodes::op<name> defines the opcode) or NoHandler
//   (the opcode has no defined effect: running it is a runtime error);
// - label:   the dispatch loop's code for it: op_<name> for its own fast
//   path, op_IntOp for integer operations done by the shared integer rule,
//   generic when only the handler runs it.
#pragma once

#define VANTIC_OPCODES(X)                                  \
  X(CInt, Int, Handler, op_CInt)                           \
  X(CChar, Int, Handler, op_CChar)                         \
  X(CFloat, Float, Handler, op_CFloat)                     \
  X(CString, Int, Handler, op_CString)                     \
  X(ToInt, None, Handler, op_ToInt)                        \
  X(ToChar, None, Handler, generic)                        \
  X(ToFloat, None, Handler, op_ToFloat)                    \
  X(ToString, None, Handler, generic)                      \
  X(Load, None, Handler, op_Load)                          \
  X(Save, None, Handler, op_Save)                          \
  X(Array, None, NoHandler, generic)                       \
  X(IncA, None, Handler, op_IncA)                          \
  X(DecA, None, Handler, op_DecA)                          \
  X(IncB, None, Handler, op_IncB)                          \
  X(DecB, None, Handler, op_DecB)                          \
  X(Add, None, Handler, op_Add)                            \
  X(Sub, None, Handler, op_Sub)                            \
  X(Mult, None, Handler, op_Mult)                          \
  X(Div, None, Handler, op_Div)                            \
  X(Mod, None, Handler, op_IntOp)                          \
  X(Neg, None, Handler, op_Neg)                            \
  X(Not, None, Handler, op_Not)                            \
  X(And, None, Handler, generic)                           \
  X(Or, None, Handler, generic)                            \
  X(Eq, None, Handler, op_Eq)                              \
  X(NEq, None, Handler, op_NEq)                            \
  X(LT, None, Handler, op_LT)                              \
  X(LTE, None, Handler, op_LTE)                            \
  X(GT, None, Handler, op_GT)                              \
  X(GTE, None, Handler, op_GTE)                            \
  X(Jmp, Int, Handler, op_Jmp)                             \
  X(JmpZ, Int, Handler, op_JmpZ)                           \
  X(JmpNZ, Int, Handler, op_JmpNZ)                         \
  X(Ret, Int, Handler, op_Ret)                             \
  X(SetRet, Int, Handler, op_SetRet)                       \
  X(SetRet0, None, Handler, op_SetRet0)                    \
  X(Pop, None, Handler, op_Pop)                            \
  X(PopN, Int, Handler, op_PopN)                           \
  X(Link, Int, Handler, op_Link)                           \
  X(UnLink, None, Handler, op_UnLink)                      \
  X(Halt, None, Handler, op_Halt)                          \
  X(Swap, None, Handler, op_Swap)                          \
  X(BAnd, None, Handler, op_IntOp)                         \
  X(BOr, None, Handler, op_IntOp)                          \
  X(BNot, None, Handler, generic)                          \
  X(SL, None, Handler, op_IntOp)                           \
  X(SR, None, Handler, op_IntOp)                           \
  X(Xor, None, Handler, op_IntOp)                          \
  X(WordPFP, Int, Handler, op_WordPFP)                     \
  X(RelativeCall, Int, NoHandler, generic)                 \
  X(RelativeStackCall, None, NoHandler, generic)           \
  X(DirectCall, Int, Handler, op_DirectCall)               \
  X(DirectStackCall, None, Handler, op_DirectStackCall)    \
  X(DupTop, Int, Handler, generic)                         \
  X(DupTopBlock, Int, Handler, generic)                    \
  X(LibraryCall, Int, Handler, generic)                    \
  X(LoadN, Int, Handler, generic)                          \
  X(SaveN, Int, Handler, generic)                          \
  X(EqBlock, Int, Handler, generic)                        \
  X(StackToGlobal, None, NoHandler, generic)               \
  X(StackInit, Int, Handler, generic)                      \
  X(StaticLibCall, Int, NoHandler, generic)
