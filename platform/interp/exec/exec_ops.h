// The executor's instruction set: what the decoder emits and the run loop executes.
#pragma once

#include <cstdint>

namespace interp::exec {

enum Op : uint16_t {
    OP_NOP,
    OP_INVALID,  // p: message; reached only by code the verifier refused to follow
    OP_LD,       // a: slot
    OP_LD_P,     // a: slot of a primitive
    OP_ST_P,     // a: slot of a 32- or 64-bit integer or a double
    OP_LD_S,     // a: slot; a struct copy
    OP_ST,       // a: slot, k: kind
    OP_LDA,      // a: slot
    OP_LDNULL,
    OP_LDC,    // b: bits
    OP_LDSTR,  // p: const runtime::Object*
    OP_DUP,
    OP_DUP_S,
    OP_POP,
    // Arithmetic; k selects I4 / I8 / F where one op serves all.
    OP_ADD_I4,
    OP_SUB_I4,
    OP_MUL_I4,
    OP_DIV_I4,
    OP_DIV_UN_I4,
    OP_REM_I4,
    OP_REM_UN_I4,
    OP_ADD_I8,
    OP_SUB_I8,
    OP_MUL_I8,
    OP_DIV_I8,
    OP_DIV_UN_I8,
    OP_REM_I8,
    OP_REM_UN_I8,
    OP_ADD_F,
    OP_SUB_F,
    OP_MUL_F,
    OP_DIV_F,
    OP_REM_F,
    OP_NEG_F,
    OP_AND,
    OP_OR,
    OP_XOR,
    OP_NOT,
    OP_NEG_I4,
    OP_NEG_I8,
    OP_SHL_I4,
    OP_SHR_I4,
    OP_SHR_UN_I4,
    OP_SHL_I8,
    OP_SHR_I8,
    OP_SHR_UN_I8,
    OP_ADD_OVF_I4,
    OP_ADD_OVF_UN_I4,
    OP_SUB_OVF_I4,
    OP_SUB_OVF_UN_I4,
    OP_MUL_OVF_I4,
    OP_MUL_OVF_UN_I4,
    OP_ADD_OVF_I8,
    OP_ADD_OVF_UN_I8,
    OP_SUB_OVF_I8,
    OP_SUB_OVF_UN_I8,
    OP_MUL_OVF_I8,
    OP_MUL_OVF_UN_I8,
    // Compare: k2 = condition; the operand type selects the op.
    OP_CMP_I4,
    OP_CMP_I8,
    OP_CMP_F,
    OP_CMP_O,
    OP_BR,  // a: target
    OP_BRTRUE,
    OP_BRFALSE,  // integers and references alike (i or o)
    OP_BCMP_I4,
    OP_BCMP_I8,
    OP_BCMP_F,
    OP_BCMP_O,  // k2 = condition, a: target
    OP_SWITCH,  // p: std::vector<int32_t>*
    // Conversions: k = target kind, k2 = flags (1 checked, 2 unsigned source).
    OP_CONV_I4,
    OP_CONV_I8,
    OP_CONV_F,
    OP_CKFINITE,
    // Fields: a = field index, k = kind.
    OP_LDFLD,
    OP_LDFLD_S,
    OP_STFLD,
    OP_LDFLDA,
    OP_LDSFLD,
    OP_LDSFLD_S,
    OP_STSFLD,
    OP_LDSFLDA,  // p: ILType* (statics owner)
    OP_LDFLD_HOST,
    OP_STFLD_HOST,
    OP_LDSFLD_HOST,
    OP_STSFLD_HOST,  // p: const Field*
    OP_CCTOR,        // p: TypeInfoX*
    // Calls.
    OP_CALL,
    OP_CALLVIRT,
    OP_NEWOBJ,  // p: CallSite*
    OP_RET,     // a: 1 with a value
    // Objects.
    OP_CASTCLASS,
    OP_ISINST,        // p: IType*
    OP_BOX,           // p: IType*, k: kind
    OP_BOX_NULLABLE,  // p: the enum type argument: the boxed value gets its enum type
    OP_UNBOX_ANY,     // p: IType*, k: kind
    OP_UNBOX,         // p: IType*
    OP_NEWARR,        // p: IType* (element)
    OP_LDLEN,
    OP_LDELEM,    // k: kind
    OP_LDELEM_S,  // struct copy
    OP_STELEM,    // k: kind
    OP_LDELEMA,
    // Multi-dimensional arrays; a: rank, k: element kind, p: element IType*.
    OP_MDNEW,  // k2: 1 when lower bounds come with the lengths
    OP_MDGET,
    OP_MDSET,
    OP_MDADDR,
    OP_INITOBJ,    // p: IType*, k: kind
    OP_LDOBJ,      // k: kind
    OP_STOBJ,      // k: kind
    OP_CPOBJ,      // k: kind
    OP_LDTOKEN,    // p: const runtime::Object*
    OP_LDFTN,      // p: CallSite* (method)
    OP_LDVIRTFTN,  // p: CallSite*
    OP_THROW,
    OP_RETHROW,
    OP_LEAVE,  // p: LeaveInfo*
    OP_ENDFINALLY,
    OP_ENDFILTER,
    OP_SIZEOF,   // a: size
    OP_MISSING,  // p: message, k: 1 for a field; a host member nobody bound, raised when reached
    // Fused sequences of the common shapes (the instructions they cover stay, unreached).
    OP_BCMP_LC_I4,  // local a against constant b, k2 condition, p target (as int)
    OP_BCMP_LL_I4,  // local a against local k (index in b), k2 condition
    OP_ADDC_L_I4,   // push local a + constant b
    OP_ADD_LL_I4,   // push local a + local b
    OP_INC_L_I4,    // local a += constant b
    OP_COUNT
};

// Conditions of compares and conditional branches.
enum Cond : uint8_t { C_EQ, C_NE, C_GE, C_GT, C_LE, C_LT, C_GE_UN, C_GT_UN, C_LE_UN, C_LT_UN };

}  // namespace interp::exec
