// One slot of the interpreter's stack: a kind and two 32-bit value words. Object kinds keep an
// index into the managed-object list in the first word; reference kinds keep a slot index, a type
// index or an owner index and a field / element index.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/runtime/object.h"

namespace interp {

enum class SlotKind : uint8_t {
    Null,
    Integer,  // bool, char and integers of up to 32 bits: value
    Long,     // 64-bit integers: value (low word), value2 (high word)
    Float,    // IEEE-754 single bits in value
    Double,   // IEEE-754 double bits: value (low word), value2 (high word)
    Object,   // value: index into the managed-object list
    // A value type kept unboxed: value is the index of its header slot; field i lies in the slot
    // at header - (i + 1).
    ValueTypeObjectReference,
    ValueTypeDescriptor,   // a header: value = the type's index in the domain, value2 = field count
    StackObjectReference,  // value: index of the slot referred to
    StaticFieldReference,  // value: the type's index in the domain, value2: static field index
    FieldReference,        // value: owner's managed-object index, value2: field index
    ArrayReference,        // value: the array's managed-object index, value2: element index
};

struct Slot {
    SlotKind kind = SlotKind::Null;
    int32_t value = 0;
    int32_t value2 = 0;

    static Slot Int(int32_t v) { return Slot{SlotKind::Integer, v, 0}; }
    static Slot Long(int64_t v) {
        auto u = static_cast<uint64_t>(v);
        return Slot{SlotKind::Long, static_cast<int32_t>(static_cast<uint32_t>(u)),
                    static_cast<int32_t>(static_cast<uint32_t>(u >> 32))};
    }
    static Slot Float(float f) {
        int32_t bits;
        std::memcpy(&bits, &f, 4);
        return Slot{SlotKind::Float, bits, 0};
    }
    static Slot Double(double d) {
        uint64_t u;
        std::memcpy(&u, &d, 8);
        return Slot{SlotKind::Double, static_cast<int32_t>(static_cast<uint32_t>(u)),
                    static_cast<int32_t>(static_cast<uint32_t>(u >> 32))};
    }

    int64_t AsLong() const {
        return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(value2)) << 32) |
                                    static_cast<uint32_t>(value));
    }
    float AsFloat() const {
        float f;
        std::memcpy(&f, &value, 4);
        return f;
    }
    double AsDouble() const {
        uint64_t u = static_cast<uint64_t>(AsLong());
        double d;
        std::memcpy(&d, &u, 8);
        return d;
    }
    bool AsBool() const { return value == 1; }
};

// A number as the slot of its kind: float and double as such, 64-bit integers as Long, the rest
// (bool, char, up to 32 bits) as Integer.
template <typename T>
Slot SlotOf(T v) {
    if constexpr (std::is_same_v<T, float>) {
        return Slot::Float(v);
    } else if constexpr (std::is_same_v<T, double>) {
        return Slot::Double(v);
    } else if constexpr (sizeof(T) == 8) {
        return Slot::Long(static_cast<int64_t>(v));
    } else {
        return Slot::Int(static_cast<int32_t>(v));
    }
}

// The objects that object slots refer to by index.
using ManagedObjects = std::vector<runtime::Object>;

}  // namespace interp
