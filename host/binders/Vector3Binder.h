// The value-type binder of the engine's 3-component vector: values live unboxed as three float
// slots (x, y, z), and the binder's handlers serve the constructors, operators and most-used
// members straight from those slots. One per interpreter domain, registered with
// AppDomain::RegisterValueTypeBinder for Vector3HostType(); it installs its handlers then.
// Handlers run on the thread that runs interpreted code.
#pragma once

#include "platform/engine/math.h"
#include "platform/interp/interp.h"

class Vector3Binder : public interp::ValueTypeBinderOf<engine::Vector3> {
public:
    void RegisterCLRRedirection(interp::AppDomain& domain) override;
    void CopyValueTypeToStack(const engine::Vector3& ins, interp::Slot* ptr,
                              interp::ManagedObjects& mStack) override;
    void AssignFromStack(engine::Vector3& ins, const interp::Slot* ptr,
                         interp::ManagedObjects& mStack) override;

    // Reads one vector operand from a slot (releasing the slot).
    static void ParseVector3(engine::Vector3& vec, interp::Interpreter& intp, interp::Slot* ptr,
                             interp::ManagedObjects& mStack);
    // Writes a vector result unboxed into a slot; returns the slot above it.
    interp::Slot* PushVector3(const engine::Vector3& vec, interp::Interpreter& intp,
                              interp::Slot* ptr, interp::ManagedObjects& mStack);
};
