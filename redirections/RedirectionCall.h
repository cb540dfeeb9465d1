// The handler convention of the host's redirections, as one small reader/writer over a call's
// operands. A redirection handler receives (interpreter, esp, managed-object list, called method,
// is-new-object flag); the operands lie below esp, receiver lowest, last argument just below esp.
//
// Use: make a RedirectionCall, read the operands from the top down (the last argument first,
// the receiver last), then end with exactly one Return...: it releases every operand not read
// yet (top down, so early ends pop cleanly too), writes or pushes the result into the lowest
// operand slot and answers the new stack pointer.
//
// Reading: floats, ints and bools from the slot's first word (a bool is true exactly when it is
// 1); everything else through the interpreter's slot-to-object conversion, then coerced to the
// declared host type of the parameter (an interpreted instance passed for a host type becomes its
// adaptor); each slot read is released. Instance() reads without coercion.
//
// Lives within one handler call; main thread (the interpreter's).
#pragma once

#include <cstdint>
#include <string>

#include "platform/interp/domain/interp.h"
#include "platform/runtime/object.h"

namespace Quarn::Core {

class RedirectionCall {
public:
    // isNewObj: a constructor call, whose object is not on the stack.
    RedirectionCall(interp::Interpreter& intp, interp::Slot* esp, const interp::IMethod& method,
                    bool isNewObj = false);

    interp::Interpreter& Intp() const { return intp_; }
    const interp::IMethod& Method() const { return method_; }
    // Operands: the parameters, plus the receiver of an instance method.
    int OperandCount() const { return count_; }
    // The lowest operand slot (the receiver's, or the first argument's).
    interp::Slot* Base() const { return base_; }
    // Operands not read yet.
    int Remaining() const { return next_; }
    // The call's type argument i (generic calls); null when there is none.
    interp::ITypePtr GenericArgument(size_t i = 0) const;

    // The next operand from the top. Past the last operand: System.InvalidOperationException.
    float Float();
    int32_t Int();
    bool Bool();
    // Converted and coerced to the operand's declared host type (the declaring type for the
    // receiver); types the domain does not know are not coerced.
    runtime::Object Object();
    // The converted operand as it is: an interpreted instance stays the instance (what a
    // parameter of type object receives).
    runtime::Object ObjectAsIs();
    // The converted operand without coercion, as an interpreted instance; null when it is none.
    // With required, a value that is no interpreted instance is System.InvalidCastException (a
    // null one too).
    interp::InstancePtr Instance(bool required = false);
    // Releases the next operand unread.
    void Skip();
    // The next operand's slot, left unreleased: a by-ref argument written through after the
    // call. The caller releases it (top down) before the ending.
    interp::Slot* Hold() { return Take(); }

    // The endings. Each releases what is left and answers the new stack pointer.
    interp::Slot* ReturnVoid();
    // Pushed unboxed unless box.
    interp::Slot* Return(const runtime::Object& result, bool box = false);
    interp::Slot* ReturnInt(int32_t value);
    interp::Slot* ReturnBool(bool value) { return ReturnInt(value ? 1 : 0); }
    interp::Slot* ReturnLong(int64_t value);
    // A primitive already in its stack form.
    interp::Slot* ReturnSlot(const interp::Slot& value);

private:
    // The next slot to read (top down); counts it as read.
    interp::Slot* Take();
    // The declared type name of the operand at index (0 = lowest).
    std::string DeclaredTypeName(int index) const;
    void ReleaseRest();

    interp::Interpreter& intp_;
    const interp::IMethod& method_;
    bool receiver_;  // whether the lowest operand is the receiver
    interp::Slot* base_;
    int count_;
    int next_;  // operands left; the next one read is base_[next_ - 1]
};

}  // namespace Quarn::Core
