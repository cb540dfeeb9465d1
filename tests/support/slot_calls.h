// Calls made on the interpreter's stack the way interpreted code makes them: operands pushed
// from the top, the method called, its result taken back off; and a body run inside an
// interpreted method, so that an interpreted frame lies under the calls it makes.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/interp/domain/interp.h"

namespace testsupport {

// Runs body in place of the body of the domain's static parameterless method type.method, and
// calls that method.
inline void RunInterpreted(interp::AppDomain& domain, const std::string& type,
                           const std::string& method,
                           const std::function<void(interp::Interpreter&)>& body) {
    domain.SetMethodBody(type, method, 0,
                         interp::MakeBody([&body](interp::Invocation& inv) -> runtime::Object {
                             body(inv.Intp());
                             return nullptr;
                         }));
    domain.Invoke(type, method, nullptr, {});
}

// Gives the interpreter's stack extent back when it goes, also when the call under it threw.
class StackMark {
public:
    explicit StackMark(interp::Interpreter& intp) : intp_(intp), mark_(intp.Save()) {}
    ~StackMark() { intp_.Restore(mark_); }
    StackMark(const StackMark&) = delete;
    StackMark& operator=(const StackMark&) = delete;

private:
    interp::Interpreter& intp_;
    interp::Interpreter::Mark mark_;
};

// One call from the interpreter's current stack top: push the operands, then call.
class SlotCall {
public:
    explicit SlotCall(interp::Interpreter& intp)
        : intp_(intp), base_(intp.Esp()), esp_(base_), objects_(intp.Objects().size()) {}

    SlotCall& Object(const runtime::Object& o) {
        esp_ = intp_.PushObject(esp_, o, true);
        return *this;
    }
    SlotCall& Objects(const std::vector<runtime::Object>& objects) {
        for (const auto& o : objects) Object(o);
        return *this;
    }
    SlotCall& Int(int32_t v) {
        esp_ = intp_.PushInt(esp_, v);
        return *this;
    }
    SlotCall& Bool(bool v) {
        esp_ = intp_.PushBool(esp_, v);
        return *this;
    }
    SlotCall& Float(float v) {
        esp_ = intp_.PushFloat(esp_, v);
        return *this;
    }
    SlotCall& Raw(const interp::Slot& slot) {
        *esp_ = slot;
        ++esp_;
        return *this;
    }
    // Each operand as the method's parameter of the same place declares it: a float or a boolean
    // unboxed, anything else as an object.
    SlotCall& AsDeclared(const interp::IMethod& m, const std::vector<runtime::Object>& operands) {
        for (size_t i = 0; i < operands.size(); ++i) {
            const std::string& type = m.Parameters()[i].typeName;
            if (type == "System.Single") {
                Float(runtime::Unbox<float>(operands[i]).value());
            } else if (type == "System.Boolean") {
                Bool(runtime::Unbox<bool>(operands[i]).value());
            } else {
                Object(operands[i]);
            }
        }
        return *this;
    }

    // Calls with what was pushed; answers the new top, unchecked.
    interp::Slot* Call(const interp::IMethod& m) { return intp_.Call(m, esp_); }
    // Calls a method that leaves nothing: checks that exactly the operands were popped and that
    // no object was left in the table.
    void NoResult(const interp::IMethod& m, const std::string& what = {}) {
        EXPECT_EQ(Call(m), base_) << what;
        EXPECT_EQ(intp_.Objects().size(), objects_) << what;
    }
    // Calls a method that leaves one result: checks that it replaced exactly the operands, and
    // answers it as an object taken off the stack again, with no object left in the table.
    runtime::Object Result(const interp::IMethod& m, const std::string& what = {}) {
        EXPECT_EQ(Call(m), base_ + 1) << what;
        return TakeResult(intp_.ToObject(base_), what);
    }
    // The same, the result read as a value of the kind.
    runtime::Object Result(const interp::IMethod& m, interp::ValueKind kind,
                           const std::string& what = {}) {
        EXPECT_EQ(Call(m), base_ + 1) << what;
        return TakeResult(intp_.ToObject(base_, kind), what);
    }

    interp::Slot* base() const { return base_; }
    interp::Slot* top() const { return esp_; }

private:
    runtime::Object TakeResult(runtime::Object result, const std::string& what) {
        intp_.Free(base_);
        EXPECT_EQ(intp_.Objects().size(), objects_) << what;
        return result;
    }

    interp::Interpreter& intp_;
    interp::Slot* base_;
    interp::Slot* esp_;
    size_t objects_;
};

}  // namespace testsupport
