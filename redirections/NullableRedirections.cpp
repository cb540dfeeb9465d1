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

using interp::ValueKind;

[[noreturn]] void Overflow(const char* typeName) {
    runtime::Throw("System.OverflowException",
                   std::string("Value was either too large or too small for ") + typeName + ".");
}

[[noreturn]] void InvalidCast(const runtime::Object& o, const char* typeName) {
    runtime::Throw("System.InvalidCastException", "Unable to cast object of type '" +
                                                      (o ? o->TypeName() : std::string("null")) +
                                                      "' to type '" + typeName + "'.");
}

// The runtime's general conversion of an object to a primitive: numbers of every size (floating
// point rounded half to even), bools, texts parsed in the current culture; anything else is an
// invalid cast. Chars convert only to and from integers and one-character texts.
template <typename T>
T ConvertTo(const runtime::Object& o) {
    constexpr const char* kName = runtime::RuntimeTypeName<T>();
    constexpr bool kChar = std::is_same_v<T, char16_t>;
    constexpr bool kBool = std::is_same_v<T, bool>;
    constexpr bool kReal = std::is_floating_point_v<T>;
    if (auto b = runtime::Unbox<bool>(o)) {
        if constexpr (kChar) InvalidCast(o, kName);
        return static_cast<T>(*b);
    }
    if (auto s = runtime::Unbox<std::string>(o)) {
        if constexpr (kBool) {
            return runtime::ParseBoolean(*s);
        } else if constexpr (kChar) {
            return runtime::ParseChar(*s);
        } else {
            return runtime::Parse<T>(*s);
        }
    }
    auto integer = [&](auto v) -> T {
        if constexpr (kBool) {
            return v != 0;
        } else if constexpr (kReal) {
            return static_cast<T>(v);
        } else {
            using Range = std::conditional_t<kChar, uint16_t, T>;
            if (!std::in_range<Range>(v)) Overflow(kName);
            return static_cast<T>(v);
        }
    };
    if (auto v = runtime::Unbox<int32_t>(o)) return integer(*v);
    if (auto v = runtime::Unbox<int64_t>(o)) return integer(*v);
    if (auto v = runtime::Unbox<uint64_t>(o)) return integer(*v);
    if (auto* p = dynamic_cast<const interp::PrimitiveBox*>(o.get())) {
        // char, the small integers, uint32 and enums: all fit a long.
        interp::Slot bits;
        if (p->Kind() == ValueKind::Char && (kBool || kReal)) InvalidCast(o, kName);
        if (p->Kind() == ValueKind::UInt64) {
            return integer(static_cast<uint64_t>(p->Bits().AsLong()));
        }
        if (!interp::UnboxToSlot(ValueKind::Int64, o, bits)) InvalidCast(o, kName);
        return integer(bits.AsLong());
    }
    std::optional<double> d = runtime::Unbox<double>(o);
    if (!d) {
        if (auto f = runtime::Unbox<float>(o)) d = *f;
    }
    if (d) {
        if constexpr (kBool) {
            return *d != 0;
        } else if constexpr (kChar) {
            InvalidCast(o, kName);
        } else if constexpr (kReal) {
            return static_cast<T>(*d);
        } else {
            double r = std::nearbyint(*d);  // the default rounding: half to even
            constexpr int kBits =
                std::numeric_limits<std::conditional_t<kChar, uint16_t, T>>::digits;
            const double low = std::is_signed_v<T> ? -std::ldexp(1.0, kBits) : 0.0;
            if (!(r >= low && r < std::ldexp(1.0, kBits))) Overflow(kName);
            return static_cast<T>(r);
        }
    }
    InvalidCast(o, kName);
}

// The nullable's box: exactly of its value type, so that unboxing and GetType see that type; an
// enum box read from the place keeps its enum type.
template <typename T>
runtime::Object BoxNullable(std::optional<T> v, ValueKind kind, const runtime::Object& held) {
    if (!v) return nullptr;
    interp::ITypePtr enumType;
    if (auto* p = dynamic_cast<const interp::PrimitiveBox*>(held.get()); p && p->Kind() == kind) {
        enumType = p->EnumType();
    }
    return interp::BoxPrimitive(kind, interp::SlotOf(*v), enumType);
}

template <typename T>
constexpr ValueKind KindOf() {
    if constexpr (std::is_same_v<T, bool>) return ValueKind::Boolean;
    if constexpr (std::is_same_v<T, char16_t>) return ValueKind::Char;
    if constexpr (std::is_same_v<T, int8_t>) return ValueKind::SByte;
    if constexpr (std::is_same_v<T, uint8_t>) return ValueKind::Byte;
    if constexpr (std::is_same_v<T, int16_t>) return ValueKind::Int16;
    if constexpr (std::is_same_v<T, uint16_t>) return ValueKind::UInt16;
    if constexpr (std::is_same_v<T, int32_t>) return ValueKind::Int32;
    if constexpr (std::is_same_v<T, uint32_t>) return ValueKind::UInt32;
    if constexpr (std::is_same_v<T, int64_t>) return ValueKind::Int64;
    if constexpr (std::is_same_v<T, uint64_t>) return ValueKind::UInt64;
    if constexpr (std::is_same_v<T, float>) return ValueKind::Single;
    if constexpr (std::is_same_v<T, double>) return ValueKind::Double;
}

template <typename T>
interp::Slot* ValueOrDefault(interp::Interpreter& intp, interp::Slot* esp, interp::ManagedObjects&,
                             const interp::IMethod& method, bool) {
    constexpr ValueKind kKind = KindOf<T>();
    RedirectionCall call(intp, esp, method);
    interp::Slot* self = intp.Follow(call.Base());
    runtime::Object held = intp.ToObject(self, kKind);
    std::optional<T> nullable;
    if (held) nullable = ConvertTo<T>(held);
    intp.WriteBack(self, BoxNullable(nullable, kKind, held));
    return call.ReturnSlot(interp::SlotOf(nullable.value_or(T{})));
}

}  // namespace

const std::vector<RegisterMethodRedirection::NullableOf>& RegisterMethodRedirection::Nullables() {
    static const std::vector<NullableOf> all{
        {kNullableBoolTypeName, &GetValueOrDefault_0},
        {kNullableUInt32TypeName, &GetValueOrDefault_1},
        {kNullableUInt64TypeName, &GetValueOrDefault_2},
        {"System.Nullable`1<System.Char>", &ValueOrDefault<char16_t>},
        {"System.Nullable`1<System.SByte>", &ValueOrDefault<int8_t>},
        {"System.Nullable`1<System.Byte>", &ValueOrDefault<uint8_t>},
        {"System.Nullable`1<System.Int16>", &ValueOrDefault<int16_t>},
        {"System.Nullable`1<System.UInt16>", &ValueOrDefault<uint16_t>},
        {"System.Nullable`1<System.Int32>", &ValueOrDefault<int32_t>},
        {"System.Nullable`1<System.Int64>", &ValueOrDefault<int64_t>},
        {"System.Nullable`1<System.Single>", &ValueOrDefault<float>},
        {"System.Nullable`1<System.Double>", &ValueOrDefault<double>},
    };
    return all;
}

interp::Slot* RegisterMethodRedirection::GetValueOrDefault_0(interp::Interpreter& intp,
                                                             interp::Slot* esp,
                                                             interp::ManagedObjects& mStack,
                                                             const interp::IMethod& method,
                                                             bool isNewObj) {
    return ValueOrDefault<bool>(intp, esp, mStack, method, isNewObj);
}

interp::Slot* RegisterMethodRedirection::GetValueOrDefault_1(interp::Interpreter& intp,
                                                             interp::Slot* esp,
                                                             interp::ManagedObjects& mStack,
                                                             const interp::IMethod& method,
                                                             bool isNewObj) {
    return ValueOrDefault<uint32_t>(intp, esp, mStack, method, isNewObj);
}

interp::Slot* RegisterMethodRedirection::GetValueOrDefault_2(interp::Interpreter& intp,
                                                             interp::Slot* esp,
                                                             interp::ManagedObjects& mStack,
                                                             const interp::IMethod& method,
                                                             bool isNewObj) {
    return ValueOrDefault<uint64_t>(intp, esp, mStack, method, isNewObj);
}

void RegisterMethodRedirection::WriteBackInstance(interp::Interpreter& intp, interp::Slot* slot,
                                                  std::optional<bool> value) {
    intp.WriteBack(slot, BoxNullable(value, ValueKind::Boolean, nullptr));
}

void RegisterMethodRedirection::WriteBackInstance(interp::Interpreter& intp, interp::Slot* slot,
                                                  std::optional<uint32_t> value) {
    intp.WriteBack(slot, BoxNullable(value, ValueKind::UInt32, nullptr));
}

void RegisterMethodRedirection::WriteBackInstance(interp::Interpreter& intp, interp::Slot* slot,
                                                  std::optional<uint64_t> value) {
    intp.WriteBack(slot, BoxNullable(value, ValueKind::UInt64, nullptr));
}

}  // namespace Quarn::Core
