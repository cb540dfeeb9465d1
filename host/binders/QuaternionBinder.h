// The value-type binder of the engine's rotation: values live unboxed as four float slots
// (x, y, z, w). 3-component vector results go through the domain's Vector3Binder when it has
// one (looked up once, on first use), else boxed. One per interpreter domain; handlers run on
// the thread that runs interpreted code.
#pragma once

#include "host/binders/Vector3Binder.h"
#include "platform/engine/math.h"
#include "platform/interp/interp.h"

class QuaternionBinder : public interp::ValueTypeBinderOf<engine::Quaternion> {
public:
    void RegisterCLRRedirection(interp::AppDomain& domain) override;
    void CopyValueTypeToStack(const engine::Quaternion& ins, interp::Slot* ptr,
                              interp::ManagedObjects& mStack) override;
    void AssignFromStack(engine::Quaternion& ins, const interp::Slot* ptr,
                         interp::ManagedObjects& mStack) override;

    static void ParseQuaternion(engine::Quaternion& q, interp::Interpreter& intp, interp::Slot* ptr,
                                interp::ManagedObjects& mStack);
    interp::Slot* PushQuaternion(const engine::Quaternion& q, interp::Interpreter& intp,
                                 interp::Slot* ptr, interp::ManagedObjects& mStack);
    // A 3-component vector result: unboxed through the domain's Vector3Binder, else boxed.
    interp::Slot* PushVector3(const engine::Vector3& vec, interp::Interpreter& intp,
                              interp::Slot* ptr, interp::ManagedObjects& mStack);

private:
    Vector3Binder* vector3Binder = nullptr;
    bool vector3BinderGot = false;
};
