// Calls runtime-library members the way the executor does: operands pushed on the slot stack
// (a primitive receiver and by-ref arguments as references to local slots), intp.Call, the
// result read from the lowest operand slot.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/interp/corlib/corlib.h"
#include "platform/interp/domain/interp.h"
#include "platform/runtime/exception.h"
#include "tests/support/thrown.h"

namespace interp::testing {

using testsupport::Thrown;

// GoogleTest builds a new fixture for each test, so each starts with its own domain. Static, New
// and the named Call look a member up through Method and hand it to the Call that works on slots.
class CorlibTest : public ::testing::Test {
protected:
    std::shared_ptr<AppDomain> domain = AppDomain::Create();

    // A missing type is reported without ending the test, so callers must cope with a null result.
    ITypePtr Type(const std::string& name) {
        ITypePtr t = domain->GetType(name);
        EXPECT_TRUE(t) << name;
        return t;
    }

    // Tries the exact parameter type names among the declared methods first.
    IMethodPtr Method(const std::string& type, const std::string& name,
                      const std::vector<std::string>& params) {
        ITypePtr t = Type(type);
        IMethodPtr m = t ? t->GetDeclaredMethod(name, params) : nullptr;
        // The fallback for types with a base compares just the name and the parameter count. If
        // several candidates fit, the last one listed wins.
        if (!m && t && t->BaseType()) {
            for (const auto& cand : t->GetMethods(name)) {
                if (cand->ParameterCount() == static_cast<int>(params.size())) m = cand;
            }
        }
        if (!m) ADD_FAILURE() << type << "." << name << " is not bound";
        return m;
    }

    // Calls a member; by-ref arguments come back through args.
    runtime::Object Call(const IMethodPtr& m, const runtime::Object& self,
                         std::vector<runtime::Object>& args, bool isNewObj = false) {
        // Method has already recorded the failure for a null member, so the test can go on.
        if (!m) return nullptr;
        Interpreter& intp = domain->CurrentInterpreter();
        // Taken before anything is pushed, so both exits can put the stack back as it was.
        Interpreter::Mark mark = intp.Save();
        Slot* base = intp.Esp();
        Slot* esp = base;
        // Writes a value at a slot and returns the next free one. A non-null value of a primitive
        // kind is unboxed into the slot; null, or a value that doesn't unbox to that kind, goes
        // through PushObject.
        auto put = [&](Slot* at, const runtime::Object& o, ValueKind kind) {
            Slot s;
            if (kind != ValueKind::Object && o && UnboxToSlot(kind, o, s)) {
                *at = s;
                return at + 1;
            }
            return intp.PushObject(at, o, true);
        };
        // Locals first: a primitive receiver and the by-ref arguments live there.
        const IType* declaring = m->DeclaringType();
        // A constructor called as new gets no receiver from the caller, even though the method has
        // a this.
        bool hasSelf = m->HasThis() && !isNewObj;
        bool selfByRef = hasSelf && declaring->IsValueType();
        std::vector<Slot*> locals(args.size(), nullptr);
        Slot* selfLocal = nullptr;
        if (selfByRef) {
            selfLocal = esp;
            esp = put(esp, self, declaring->Kind());
        }
        for (size_t i = 0; i < args.size(); ++i) {
            // An entry of locals stays null for a by-value argument; the loops below use that to
            // tell the two sorts apart.
            if (!m->Parameters()[i].byRef) continue;
            locals[i] = esp;
            esp = put(esp, args[i], ValueKindOf(m->Parameters()[i].typeName));
        }
        // The operands start above the locals, and the result is expected in this same slot.
        Slot* operands = esp;
        if (hasSelf) {
            if (selfByRef) {
                *esp++ = Slot{SlotKind::StackObjectReference, intp.IndexOf(selfLocal), 0};
            } else {
                esp = intp.PushObject(esp, self, true);
            }
        }
        for (size_t i = 0; i < args.size(); ++i) {
            if (locals[i]) {
                *esp++ = Slot{SlotKind::StackObjectReference, intp.IndexOf(locals[i]), 0};
            } else {
                esp = put(esp, args[i], ValueKindOf(m->Parameters()[i].typeName));
            }
        }
        intp.SetEsp(esp);
        runtime::Object result;
        try {
            Slot* ret = intp.Call(*m, esp, isNewObj);
            // A returned top above operands means that the call left a value. For a new object it
            // is read as Object, whatever the constructor's return kind.
            if (ret > operands) {
                result = intp.ToObject(operands, isNewObj ? ValueKind::Object : m->ReturnKind());
            }
            // Checks stack balance: one slot for a result, none for void. An operand left behind
            // would fail here even if the value were right.
            EXPECT_EQ(ret - operands, (m->HasReturn() || isNewObj) ? 1 : 0) << m->ToString();
            // By-ref locals must be read before Restore gives up their slots.
            for (size_t i = 0; i < args.size(); ++i) {
                if (locals[i])
                    args[i] = intp.ToObject(locals[i], ValueKindOf(m->Parameters()[i].typeName));
            }
        } catch (...) {
            // Lets a test that expects an exception keep using the same domain.
            intp.Restore(mark);
            throw;
        }
        intp.Restore(mark);
        return result;
    }

    runtime::Object Call(const std::string& type, const std::string& name,
                         const std::vector<std::string>& params, const runtime::Object& self,
                         std::vector<runtime::Object> args) {
        // Here args is this function's own copy, so values written to by-ref parameters don't
        // reach the caller; a test that needs them must use the overload above.
        return Call(Method(type, name, params), self, args);
    }
    runtime::Object Static(const std::string& type, const std::string& name,
                           const std::vector<std::string>& params,
                           std::vector<runtime::Object> args) {
        return Call(Method(type, name, params), nullptr, args);
    }
    runtime::Object New(const std::string& type, const std::vector<std::string>& params,
                        std::vector<runtime::Object> args) {
        // The true flag marks a new-object call, so the null receiver isn't pushed.
        return Call(Method(type, ".ctor", params), nullptr, args, true);
    }
};

inline runtime::Object S(const char* s) {
    return runtime::Box(s);
}
// Also serves for System.Char and enum parameters, which the tests pass as numbers.
inline runtime::Object I(int32_t v) {
    return runtime::Box(v);
}
// Null gets a marker of its own, so that it differs from an empty string.
inline std::string Text(const runtime::Object& o) {
    return o ? o->ToString() : "<null>";
}
// The texts of an array's elements between separators.
inline std::string JoinedElements(const runtime::Object& arr, const std::string& separator) {
    // A null or an object that isn't a ManagedArray gives a marker text, so the comparison fails
    // with a readable message instead of a crash.
    auto* a = dynamic_cast<const ManagedArray*>(arr.get());
    if (!a) return "<no array>";
    std::string out;
    // The separator goes before each element but the first, and a null element shows as "<null>".
    for (size_t i = 0; i < a->Length(); ++i) out += (i ? separator : "") + Text(a->Get(i));
    return out;
}

}  // namespace interp::testing
