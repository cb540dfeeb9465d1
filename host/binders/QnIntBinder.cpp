/*
 * Carries QnInt between its host form and interpreter slots, and handles its constructors, its
 * conversion from int and its two additions. FromHeader and ToHeader move the raw fields, and the
 * other conversions build on them. Additions push their result unboxed through PushQnInt, while
 * the conversion and a creating constructor push a boxed object.
 */
#include "host/binders/QnIntBinder.h"

#include <optional>
#include <string>
#include <vector>

#include "host/binders/BinderSupport.h"
#include "host/binders/BoundValueTypes.h"

namespace Quarn::AntiCheat::ValueTypeBinders {

using interp::Interpreter;
using interp::ManagedObjects;
using interp::Slot;
using Quarn::Core::detail::Declared;
using Quarn::Core::detail::ParseBound;

namespace {

QnInt FromHeader(const Slot* header) {
    QnInt::Fields f{};
    // Field i lies at header[-(i + 1)]. The cast comes before the minus because negating an
    // unsigned size_t would wrap around instead of giving -1.
    for (size_t i = 0; i < f.size(); ++i) f[i] = header[-static_cast<int>(i + 1)].value;
    return QnInt::FromRawFields(f);
}

void ToHeader(const QnInt& value, Slot* header) {
    QnInt::Fields f = value.RawFields();
    // Writes just the slots' values and leaves their kinds alone, so the fields must already be
    // laid out, by AllocValueType or as an existing value.
    for (size_t i = 0; i < f.size(); ++i) header[-static_cast<int>(i + 1)].value = f[i];
}

}  // namespace

void QnIntBinder::CopyValueTypeToStack(const QnInt& ins, Slot* ptr, ManagedObjects&) {
    ToHeader(ins, ptr);
}

void QnIntBinder::AssignFromStack(QnInt& ins, const Slot* ptr, ManagedObjects&) {
    ins = FromHeader(ptr);
}

void QnIntBinder::ParseQnInt(QnInt& value, Interpreter& intp, Slot* ptr, ManagedObjects&) {
    value = ParseBound<QnInt>(intp, ptr, Quarn::Core::kQnIntTypeName,
                              [](QnInt& v, const Slot* h) { v = FromHeader(h); });
}

Slot* QnIntBinder::PushQnInt(const QnInt& value, Interpreter& intp, Slot* ptr,
                             ManagedObjects& mStack) {
    intp.AllocValueType(ptr, *CLRType());
    CopyValueTypeToStack(value, intp.SlotAt(ptr->value), mStack);
    return ptr + 1;
}

runtime::Object QnIntBinder::Boxed(const QnInt& value) const {
    return interp::BoxValue(value, CLRType()->FullName());
}

void QnIntBinder::WriteBackInstance(Interpreter& intp, Slot* ptr, ManagedObjects&,
                                    const QnInt& value) {
    Slot* s = intp.Follow(ptr);
    // A value living in slots is overwritten in place; any other target is replaced by a boxed
    // copy.
    if (s->kind == interp::SlotKind::ValueTypeObjectReference) {
        ToHeader(value, intp.SlotAt(s->value));
        return;
    }
    intp.WriteBack(ptr, Boxed(value));
}

void QnIntBinder::RegisterCLRRedirection(interp::AppDomain& domain) {
    const interp::IType& t = *CLRType();
    const std::string Q = t.FullName();
    const std::string I = "System.Int32";

    // The one implicit conversion from int: exactly one must exist.
    interp::IMethodPtr implicitFromInt;
    int matches = 0;
    for (const auto& m : t.Methods()) {
        if (m->Name() != "op_Implicit" || m->GenericParameterCount() != 0) continue;
        // The return type is tested as well because the opposite conversion, from QnInt to int, is
        // also named op_Implicit.
        if (m->ReturnTypeName() != Q || m->ParameterCount() != 1) continue;
        if (m->Parameters()[0].typeName != I) continue;
        implicitFromInt = m;
        ++matches;
    }
    // Checked before the first handler is installed, so a failure leaves no partial registration
    // from this method.
    if (matches != 1) {
        runtime::Throw("System.InvalidOperationException",
                       matches == 0 ? "Sequence contains no matching element"
                                    : "Sequence contains more than one matching element");
    }

    // Rows 1 and 2: a new value is pushed boxed; on an existing value it is written back.
    auto construct = [this](Interpreter& intp, Slot* esp, ManagedObjects& m, bool isNewObj,
                            const QnInt& value) -> Slot* {
        // The single argument is at esp - 1 and, for an existing value, the receiver at esp - 2.
        // Creating reuses the argument's slot for the result; the other form pushes nothing and
        // drops both slots.
        if (isNewObj) return intp.PushObject(esp - 1, Boxed(value), true);
        WriteBackInstance(intp, esp - 2, m, value);
        return esp - 2;
    };
    // The handlers hold copies of construct and, through it, this binder's pointer, so the binder
    // must outlive them.
    domain.RegisterCLRMethodRedirection(
        Declared(t, ".ctor", {I}), [construct](Interpreter& intp, Slot* esp, ManagedObjects& m,
                                               const interp::IMethod&, bool isNewObj) {
            return construct(intp, esp, m, isNewObj, QnInt(esp[-1].value));
        });
    domain.RegisterCLRMethodRedirection(
        Declared(t, ".ctor", {"System.String"}),
        [construct](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&,
                    bool isNewObj) {
            runtime::Object o = intp.ToObject(esp - 1);
            std::optional<std::string> text = runtime::Unbox<std::string>(o);
            // A null argument passes and is handled below; an object that is not a string throws.
            if (o && !text) {
                runtime::Throw("System.InvalidCastException", "Specified cast is not valid.");
            }
            // Freed only after the text has been copied out, and before construct reuses the slot.
            intp.Free(esp - 1);
            // Null goes on as a null const char*, the cast naming which constructor receives it.
            QnInt value = text ? QnInt(*text) : QnInt(static_cast<const char*>(nullptr));
            return construct(intp, esp, m, isNewObj, value);
        });
    domain.RegisterCLRMethodRedirection(
        implicitFromInt,
        [this](Interpreter& intp, Slot* esp, ManagedObjects&, const interp::IMethod&, bool) {
            // The int is read and boxed before PushObject overwrites its slot.
            return intp.PushObject(esp - 1, Boxed(QnInt(esp[-1].value)), true);
        });
    domain.RegisterCLRMethodRedirection(
        Declared(t, "op_Addition", {Q, Q}),
        [this](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&, bool) {
            QnInt b, a;
            // The right operand is on top and is read first; the sum then takes the left operand's
            // slot, leaving the top at esp - 1.
            ParseQnInt(b, intp, esp - 1, m);
            ParseQnInt(a, intp, esp - 2, m);
            return PushQnInt(a + b, intp, esp - 2, m);
        });
    domain.RegisterCLRMethodRedirection(
        Declared(t, "op_Addition", {Q, I}),
        [this](Interpreter& intp, Slot* esp, ManagedObjects& m, const interp::IMethod&, bool) {
            // An int lies directly in its slot, so it needs no parsing.
            int32_t b = esp[-1].value;
            QnInt a;
            ParseQnInt(a, intp, esp - 2, m);
            return PushQnInt(a + b, intp, esp - 2, m);
        });
}

}  // namespace Quarn::AntiCheat::ValueTypeBinders
