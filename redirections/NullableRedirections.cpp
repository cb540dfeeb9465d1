#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/runtime/exception.h"
#include "platform/runtime/number_text.h"
#include "redirections/RedirectionCall.h"
#include "redirections/RegisterMethodRedirection.h"

namespace Quarn::Core {

namespace {

[[noreturn]] void Overflow(const char* typeName) {
    runtime::Throw("System.OverflowException",
                   std::string("Value was either too large or too small for ") + typeName + ".");
}

// The runtime's general conversion of an object to bool or an unsigned integer: numbers (floating
// point rounded half to even), bools, texts parsed in the current culture; anything else is an
// invalid cast.
template <typename T>
T ConvertTo(const runtime::Object& o) {
    constexpr const char* kName = runtime::RuntimeTypeName<T>();
    if (auto b = runtime::Unbox<bool>(o)) return static_cast<T>(*b);
    if (auto s = runtime::Unbox<std::string>(o)) {
        if constexpr (std::is_same_v<T, bool>) {
            return runtime::ParseBoolean(*s);
        } else {
            return runtime::Parse<T>(*s);
        }
    }
    auto integer = [&](auto v) -> T {
        if constexpr (std::is_same_v<T, bool>) {
            return v != 0;
        } else {
            if (!std::in_range<T>(v)) Overflow(kName);
            return static_cast<T>(v);
        }
    };
    if (auto v = runtime::Unbox<int32_t>(o)) return integer(*v);
    if (auto v = runtime::Unbox<int64_t>(o)) return integer(*v);
    if (auto v = runtime::Unbox<uint64_t>(o)) return integer(*v);
    std::optional<double> d = runtime::Unbox<double>(o);
    if (!d) {
        if (auto f = runtime::Unbox<float>(o)) d = *f;
    }
    if (d) {
        if constexpr (std::is_same_v<T, bool>) {
            return *d != 0;
        } else {
            double r = std::nearbyint(*d);  // the default rounding: half to even
            if (!(r >= 0 && r < std::ldexp(1.0, std::numeric_limits<T>::digits))) Overflow(kName);
            return static_cast<T>(r);
        }
    }
    runtime::Throw("System.InvalidCastException", "Unable to cast object of type '" +
                                                      (o ? o->TypeName() : std::string("null")) +
                                                      "' to type '" + kName + "'.");
}

runtime::Object BoxNullable(std::optional<bool> v) {
    return v ? runtime::Box(*v) : nullptr;
}
runtime::Object BoxNullable(std::optional<uint32_t> v) {
    return v ? runtime::Box(static_cast<int64_t>(*v)) : nullptr;
}
runtime::Object BoxNullable(std::optional<uint64_t> v) {
    return v ? runtime::Box(*v) : nullptr;
}

template <typename T>
interp::Slot* ValueOrDefault(interp::Interpreter& intp, interp::Slot* esp,
                             const interp::IMethod& method, interp::ValueKind kind) {
    RedirectionCall call(intp, esp, method);
    interp::Slot* self = intp.Follow(call.Base());
    runtime::Object held = intp.ToObject(self, kind);
    std::optional<T> nullable;
    if (held) nullable = ConvertTo<T>(held);
    RegisterMethodRedirection::WriteBackInstance(intp, self, nullable);
    T result = nullable.value_or(T{});
    if constexpr (sizeof(T) == 8) {
        return call.ReturnLong(static_cast<int64_t>(result));
    } else {
        return call.ReturnInt(static_cast<int32_t>(result));
    }
}

}  // namespace

interp::Slot* RegisterMethodRedirection::GetValueOrDefault_0(interp::Interpreter& intp,
                                                             interp::Slot* esp,
                                                             interp::ManagedObjects&,
                                                             const interp::IMethod& method, bool) {
    return ValueOrDefault<bool>(intp, esp, method, interp::ValueKind::Boolean);
}

interp::Slot* RegisterMethodRedirection::GetValueOrDefault_1(interp::Interpreter& intp,
                                                             interp::Slot* esp,
                                                             interp::ManagedObjects&,
                                                             const interp::IMethod& method, bool) {
    return ValueOrDefault<uint32_t>(intp, esp, method, interp::ValueKind::UInt32);
}

interp::Slot* RegisterMethodRedirection::GetValueOrDefault_2(interp::Interpreter& intp,
                                                             interp::Slot* esp,
                                                             interp::ManagedObjects&,
                                                             const interp::IMethod& method, bool) {
    return ValueOrDefault<uint64_t>(intp, esp, method, interp::ValueKind::UInt64);
}

void RegisterMethodRedirection::WriteBackInstance(interp::Interpreter& intp, interp::Slot* slot,
                                                  std::optional<bool> value) {
    intp.WriteBack(slot, BoxNullable(value));
}

void RegisterMethodRedirection::WriteBackInstance(interp::Interpreter& intp, interp::Slot* slot,
                                                  std::optional<uint32_t> value) {
    intp.WriteBack(slot, BoxNullable(value));
}

void RegisterMethodRedirection::WriteBackInstance(interp::Interpreter& intp, interp::Slot* slot,
                                                  std::optional<uint64_t> value) {
    intp.WriteBack(slot, BoxNullable(value));
}

}  // namespace Quarn::Core
