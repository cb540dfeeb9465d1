// The value-type binder of QnInt: values live unboxed as QnInt's three 32-bit fields, copied as
// they are (the hidden form never leaves its protection). Serves the constructors, the implicit
// conversion from int and the two additions. One per interpreter domain; handlers run on the
// thread that runs interpreted code.
#pragma once

#include "platform/interp/domain/interp.h"
#include "protected_values/QnValue.h"

namespace Quarn::AntiCheat::ValueTypeBinders {

class QnIntBinder : public interp::ValueTypeBinderOf<QnInt> {
public:
    // System.InvalidOperationException unless QnInt declares exactly one non-generic
    // op_Implicit from int to QnInt.
    void RegisterCLRRedirection(interp::AppDomain& domain) override;
    void CopyValueTypeToStack(const QnInt& ins, interp::Slot* ptr,
                              interp::ManagedObjects& mStack) override;
    void AssignFromStack(QnInt& ins, const interp::Slot* ptr,
                         interp::ManagedObjects& mStack) override;

    static void ParseQnInt(QnInt& value, interp::Interpreter& intp, interp::Slot* ptr,
                           interp::ManagedObjects& mStack);
    interp::Slot* PushQnInt(const QnInt& value, interp::Interpreter& intp, interp::Slot* ptr,
                            interp::ManagedObjects& mStack);
    // Stores a new value into the place the receiver slot refers to (a stack-object reference
    // is followed): a static field, an object slot's entry, an instance or host field, an array
    // element, each boxed; a value in the unboxed layout gets the fields themselves.
    void WriteBackInstance(interp::Interpreter& intp, interp::Slot* ptr,
                           interp::ManagedObjects& mStack, const QnInt& value);

private:
    runtime::Object Boxed(const QnInt& value) const;
};

}  // namespace Quarn::AntiCheat::ValueTypeBinders
