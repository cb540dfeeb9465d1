// The value-type binder of the engine's 2-component vector: values live unboxed as two float
// slots (x, y). Conversions to the 3-component vector give their result through the domain's
// Vector3Binder when it has one (looked up once, on first use), else boxed. One per interpreter
// domain; handlers run on the thread that runs interpreted code.
#pragma once

#include "host/binders/Vector3Binder.h"
#include "platform/engine/math.h"
#include "platform/interp/interp.h"

class Vector2Binder : public interp::ValueTypeBinderOf<engine::Vector2> {
public:
    void RegisterCLRRedirection(interp::AppDomain& domain) override;
    void CopyValueTypeToStack(const engine::Vector2& ins, interp::Slot* ptr,
                              interp::ManagedObjects& mStack) override;
    void AssignFromStack(engine::Vector2& ins, const interp::Slot* ptr,
                         interp::ManagedObjects& mStack) override;

    static void ParseVector2(engine::Vector2& vec, interp::Interpreter& intp, interp::Slot* ptr,
                             interp::ManagedObjects& mStack);
    interp::Slot* PushVector2(const engine::Vector2& vec, interp::Interpreter& intp,
                              interp::Slot* ptr, interp::ManagedObjects& mStack);
    // A 3-component vector result: unboxed through the domain's Vector3Binder, else boxed.
    interp::Slot* PushVector3(const engine::Vector3& vec, interp::Interpreter& intp,
                              interp::Slot* ptr, interp::ManagedObjects& mStack);

private:
    Vector3Binder* vector3Binder = nullptr;
    bool vector3BinderGot = false;
};
