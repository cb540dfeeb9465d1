// The value-type binder of the engine's float tuples (the 2- and 3-component vectors and the
// rotation): a value lives unboxed as one float slot per component, in field order, and the
// binder's handlers serve the members its type's table lists (FloatTupleBinder.cpp) straight
// from those slots. The same table makes the type's descriptor (BoundValueTypes.h). A
// 3-component vector result of another tuple's member goes through the domain's Vector3Binder
// when it has one (looked up once, on first use), else boxed. One per interpreter domain,
// registered with AppDomain::RegisterValueTypeBinder for the type's descriptor; it installs its
// handlers then. Handlers run on the thread that runs interpreted code.
#pragma once

#include "platform/engine/math.h"
#include "platform/interp/domain/interp.h"

namespace Quarn::Core {

template <typename T>
class FloatTupleBinder : public interp::ValueTypeBinderOf<T> {
public:
    void RegisterCLRRedirection(interp::AppDomain& domain) override;
    void CopyValueTypeToStack(const T& ins, interp::Slot* ptr,
                              interp::ManagedObjects& mStack) override;
    void AssignFromStack(T& ins, const interp::Slot* ptr, interp::ManagedObjects& mStack) override;

    // Reads one operand of the type from a slot (releasing the slot).
    static T Parse(interp::Interpreter& intp, interp::Slot* ptr);
    // The same, knowing this binder's values by their header's type index.
    T ParseOwn(interp::Interpreter& intp, interp::Slot* ptr) const;
    // Writes a value unboxed into a slot; returns the slot above it.
    interp::Slot* Push(const T& value, interp::Interpreter& intp, interp::Slot* ptr,
                       interp::ManagedObjects& mStack);
    // A 3-component vector result: Push for the vector's own binder; for the others unboxed
    // through the domain's Vector3Binder, else boxed.
    interp::Slot* PushVector3(const engine::Vector3& vec, interp::Interpreter& intp,
                              interp::Slot* ptr, interp::ManagedObjects& mStack);

private:
    // Push for a descriptor laid out otherwise: the fields as it declares them.
    [[gnu::noinline]] interp::Slot* PushByType(const T& value, interp::Interpreter& intp,
                                               interp::Slot* ptr, interp::ManagedObjects& mStack);

    FloatTupleBinder<engine::Vector3>* vector3Binder = nullptr;
    bool vector3BinderGot = false;
    // The descriptor's fields are exactly the tuple's floats: values are written whole in place.
    bool plainLayout = false;
};

extern template class FloatTupleBinder<engine::Vector2>;
extern template class FloatTupleBinder<engine::Vector3>;
extern template class FloatTupleBinder<engine::Quaternion>;

}  // namespace Quarn::Core
