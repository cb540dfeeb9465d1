/*
 * Reads a redirected call's operands from the interpreter stack, top down, and leaves the result
 * where the lowest operand was. The constructor fixes base_ and count_; after that only next_
 * moves, lowered by Take for the readers and by ReleaseRest for the endings. An ending must come
 * last, since it overwrites or gives up the operand slots.
 */
#include "redirections/RedirectionCall.h"

#include "platform/runtime/exception.h"

namespace Quarn::Core {

// An instance method with two parameters gives count_ 3 and base_ esp - 3; with isNewObj set it
// gives 2 and esp - 2. The initialisers rely on the members' declaration order: receiver_ before
// base_ and count_, and count_ before next_.
RedirectionCall::RedirectionCall(interp::Interpreter& intp, interp::Slot* esp,
                                 const interp::IMethod& method, bool isNewObj)
    : intp_(intp),
      method_(method),
      receiver_(method.HasThis() && !isNewObj),
      base_(esp - (method.ParameterCount() + (receiver_ ? 1 : 0))),
      count_(method.ParameterCount() + (receiver_ ? 1 : 0)),
      next_(count_) {
    // base_ has only been computed so far; nothing may read through it until this check has
    // passed.
    if (intp.IndexOf(esp) < count_) {
        runtime::Throw("System.InvalidOperationException",
                       "fewer operands on the stack than " + method.ToString() + " takes");
    }
}

interp::ITypePtr RedirectionCall::GenericArgument(size_t i) const {
    const auto& args = method_.GenericArguments();
    return i < args.size() ? args[i] : nullptr;
}

interp::Slot* RedirectionCall::Take() {
    if (next_ < 1) {
        runtime::Throw("System.InvalidOperationException",
                       "no operand left to read for " + method_.ToString());
    }
    // With count_ 3, successive calls give base_[2], base_[1] and base_[0]; a fourth throws above.
    return base_ + --next_;
}

std::string RedirectionCall::DeclaredTypeName(int index) const {
    if (receiver_) {
        if (index == 0) {
            auto* t = method_.DeclaringType();
            return t ? t->FullName() : std::string();
        }
        // Parameters are numbered without the receiver: operand 2 of an instance call is parameter
        // 1.
        --index;
    }
    const auto& params = method_.Parameters();
    return index >= 0 && index < static_cast<int>(params.size())
               ? params[static_cast<size_t>(index)].typeName
               : std::string();
}

float RedirectionCall::Float() {
    return Take()->AsFloat();
}

int32_t RedirectionCall::Int() {
    return Take()->value;
}

bool RedirectionCall::Bool() {
    return Take()->value == 1;
}

runtime::Object RedirectionCall::Object() {
    interp::Slot* slot = Take();
    // Take has already lowered next_, so it now equals the index of the slot just read.
    int index = next_;
    runtime::Object obj = intp_.ToObject(slot);
    intp_.Free(slot);
    auto name = DeclaredTypeName(index);
    if (!obj || name.empty()) return obj;
    auto type = intp_.Domain().GetType(name);
    if (!type || type->IsInterpreted()) return obj;
    return intp_.CoerceToHostType(obj, *type);
}

runtime::Object RedirectionCall::ObjectAsIs() {
    interp::Slot* slot = Take();
    runtime::Object obj = intp_.ToObject(slot);
    intp_.Free(slot);
    return obj;
}

interp::InstancePtr RedirectionCall::Instance(bool required) {
    interp::Slot* slot = Take();
    runtime::Object obj = intp_.ToObject(slot);
    intp_.Free(slot);
    auto instance = interp::AsInstance(obj);
    if (!instance && required) {
        runtime::Throw(
            "System.InvalidCastException",
            (obj ? obj->TypeName() : std::string("null")) + " is not an interpreted instance");
    }
    return instance;
}

void RedirectionCall::Skip() {
    intp_.Free(Take());
}

// Slots handed out by Hold count as read, so they are not released here.
void RedirectionCall::ReleaseRest() {
    while (next_ > 0) intp_.Free(base_ + --next_);
}

interp::Slot* RedirectionCall::ReturnVoid() {
    ReleaseRest();
    return base_;
}

interp::Slot* RedirectionCall::Return(const runtime::Object& result, bool box) {
    // Must precede the push, because the result takes over the slot of operand 0.
    ReleaseRest();
    return intp_.PushObject(base_, result, box);
}

interp::Slot* RedirectionCall::ReturnInt(int32_t value) {
    ReleaseRest();
    *base_ = interp::Slot::Int(value);
    return base_ + 1;
}

interp::Slot* RedirectionCall::ReturnLong(int64_t value) {
    ReleaseRest();
    *base_ = interp::Slot::Long(value);
    return base_ + 1;
}

interp::Slot* RedirectionCall::ReturnSlot(const interp::Slot& value) {
    ReleaseRest();
    *base_ = value;
    return base_ + 1;
}

}  // namespace Quarn::Core
