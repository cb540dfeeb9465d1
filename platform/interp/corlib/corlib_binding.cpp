/*
 * Connects the interpreter's evaluation stack with the C++ functions that implement host-library
 * methods. Bind wraps such a function in a handler: a Call locates the operands below the stack
 * top, the function reads them and returns a Ret, and Call::Finish frees the operands and stores
 * the result where the first one stood. TypeDecl builds the method and field specs those handlers
 * are attached to. The rest is shared by the library's types: equality, hashing, ordering, case
 * mapping and UTF-8/UTF-16 conversion. RegisterCoreLibrary must run before interpreted code can
 * find these types.
 */
#include "platform/interp/corlib/corlib_binding.h"

#include <cmath>
#include <cstring>
#include <mutex>

namespace interp {
namespace corlib {

namespace {

// The index counts declared parameters and leaves out the receiver, so it matches the i of Arg,
// Val and OutValue and not the raw stack position.
ValueKind ParamKind(const IMethod& m, int i) {
    return m.Kinds().parameters[static_cast<size_t>(i)];
}

bool IsPrimitiveSlot(SlotKind k) {
    return k == SlotKind::Integer || k == SlotKind::Long || k == SlotKind::Float ||
           k == SlotKind::Double;
}

// Converts primitive bits to the slot form of a kind.
Slot ConvertBits(const Slot& s, ValueKind kind) {
    // A slot already in the target form is returned untouched. Kinds that share a form, such as
    // Int32 and Char in an Integer slot, therefore pass through without being narrowed.
    if (s.kind == SlotKindOf(kind)) return s;
    Slot out{SlotKindOf(kind), 0, 0};
    // Bits of a primitive always convert; for a non-primitive kind the zero slot stands.
    static_cast<void>(UnboxToSlot(kind, BoxSlot(ValueKind::Object, s), out));
    return out;
}

}  // namespace

// A Value holding a null object still becomes Kind::Obj and not Kind::None. Finish relies on the
// difference: for a struct constructed in place, None leaves the target as it is, while Obj is
// written back to it.
Ret::Ret(Value v) {
    if (v.IsPrimitive()) {
        kind_ = Kind::Prim;
        slot_ = v.slot;
    } else {
        kind_ = Kind::Obj;
        obj_ = std::move(v.obj);
    }
}

// --- calls ---------------------------------------------------------------------------------------

Call::Call(Interpreter& intp, Slot* esp, const IMethod& method, bool isNewObj)
    : intp_(intp),
      esp_(esp),
      method_(method),
      isNewObj_(isNewObj),
      hasSelf_(method.HasThis() && !isNewObj) {
    // For newobj the receiver does not exist yet, so just the arguments are counted. An instance
    // call with two arguments takes three slots, a newobj with two arguments takes two.
    int count = method.ParameterCount() + (hasSelf_ ? 1 : 0);
    // Checked before base_ is computed, because a short stack would put base_ below the first
    // slot, and every later operand access and the freeing in Finish would run out of bounds.
    if (intp.IndexOf(esp) < count) {
        runtime::Throw("System.InvalidProgramException",
                       "fewer operands than " + method.ToString() + " takes");
    }
    // base_ is the receiver if there is one, else the first argument. It is also where Finish puts
    // the result.
    base_ = esp - count;
}

runtime::Object Call::SelfOrNull() {
    if (!hasSelf_) return nullptr;
    const IType* t = method_.DeclaringType();
    // The declaring type's kind goes along because the bits of a primitive receiver do not say
    // which type they are: an Integer slot may hold an int or a char.
    return intp_.ToObject(intp_.Follow(base_), t ? t->Kind() : ValueKind::Object);
}

runtime::Object Call::Self() {
    runtime::Object o = SelfOrNull();
    if (!o) ThrowNullRef();
    return o;
}

// Returns a reference into the string object the operand holds, not a copy, so it must not be kept
// after Finish has freed the operands. A receiver that is null or no string raises
// NullReferenceException.
const std::string& Call::SelfStr() {
    Slot* s = hasSelf_ ? intp_.Follow(base_) : nullptr;
    if (s && s->kind == SlotKind::Object) {
        const auto& o = intp_.Objects().at(static_cast<size_t>(s->value));
        if (const std::string* str = runtime::StringValue(o)) return *str;
    }
    ThrowNullRef();
}

Slot Call::SelfBits() {
    Slot* s = hasSelf_ ? intp_.Follow(base_) : nullptr;
    if (!s) ThrowNullRef();
    const IType* t = method_.DeclaringType();
    return Bits(s, t ? t->Kind() : ValueKind::Int32);
}

// The result has the slot form of the requested kind on every path, which is what lets I32, I64,
// F64 and F32 read it back with the matching accessor. Primitive bits are converted directly; a
// boxed number is unboxed first.
Slot Call::Bits(Slot* s, ValueKind kind) {
    if (IsPrimitiveSlot(s->kind)) return ConvertBits(*s, kind);
    Slot out{SlotKindOf(kind), 0, 0};
    // Null, or an object that is no number box, reads as the kind's zero.
    if (s->kind != SlotKind::Null) static_cast<void>(UnboxToSlot(kind, intp_.ToObject(s), out));
    return out;
}

runtime::Object Call::Arg(int i) {
    return intp_.ToObject(Operand(i), ParamKind(method_, i));
}

Value Call::Val(int i) {
    return ValueOf(intp_, Operand(i), ParamKind(method_, i));
}

// Gives a pointer into the operand's own string, or null both for a null argument and for an
// object that is no string. Members that must tell null from "" use this and not Str.
const std::string* Call::StrOrNull(int i) {
    Slot* s = Operand(i);
    if (s->kind == SlotKind::Object) {
        const auto& o = intp_.Objects().at(static_cast<size_t>(s->value));
        return runtime::StringValue(o);
    }
    return nullptr;
}

const std::string& Call::Str(int i) {
    // Static, so that the reference returned for a missing string stays valid after the call.
    static const std::string empty;
    const std::string* s = StrOrNull(i);
    return s ? *s : empty;
}

int32_t Call::I32(int i) {
    return Bits(Operand(i), ValueKind::Int32).value;
}
int64_t Call::I64(int i) {
    return Bits(Operand(i), ValueKind::Int64).AsLong();
}
double Call::F64(int i) {
    return Bits(Operand(i), ValueKind::Double).AsDouble();
}
float Call::F32(int i) {
    return Bits(Operand(i), ValueKind::Single).AsFloat();
}

// Normalises the object to the parameter's kind first, so a boxed number reaches OutValue as bits
// and can go straight into a primitive local.
void Call::Out(int i, const runtime::Object& value) {
    OutValue(i, ValueFromObject(value, ParamKind(method_, i)));
}

void Call::OutValue(int i, const Value& value) {
    Slot* raw = base_ + (hasSelf_ ? 1 : 0) + i;
    // Both slots are needed: target shows what the reference leads to, while WriteBack takes the
    // raw operand, since it has to store through the reference itself. This must happen before
    // Finish frees the operands.
    Slot* target = intp_.Follow(raw);
    // A local of a primitive type lives in its own slot: write the bits there.
    if (value.IsPrimitive() && IsPrimitiveSlot(target->kind)) {
        *target = ConvertBits(value.slot, ParamKind(method_, i));
        return;
    }
    intp_.WriteBack(raw, BoxValueOf(value, ParamKind(method_, i)));
}

// Ends the call and returns the new stack top: base_ when nothing is pushed, one slot further when
// there is a result. The order is fixed: write an in-place struct through the receiver, free the
// operands, then reuse base_ for the result.
Slot* Call::Finish(const Ret& r) {
    const IType* declaring = method_.DeclaringType();
    if (method_.IsConstructor() && hasSelf_ && declaring && declaring->IsValueType()) {
        // A value constructed in place (a struct local's constructor call).
        Slot* target = intp_.Follow(base_);
        if (r.kind() == Ret::Kind::Prim && IsPrimitiveSlot(target->kind)) {
            *target = r.slot();
        } else if (r.kind() != Ret::Kind::None) {
            // A primitive result whose target is no primitive slot is boxed, because WriteBack
            // stores objects.
            intp_.WriteBack(base_, r.kind() == Ret::Kind::Prim
                                       ? BoxSlot(ValueKind::Object, r.slot())
                                       : r.obj());
        }
    }
    // Frees from the top down to base_. The result is held by r meanwhile, so it survives even
    // when it is the same object as one of the operands. With no operands the loop does not run.
    for (Slot* s = esp_ - 1; s >= base_; --s) intp_.Free(s);
    if (method_.IsConstructor()) {
        // A constructor called without newobj, such as a base constructor call or a struct
        // local's, leaves nothing on the stack.
        if (!isNewObj_) return base_;
        if (r.kind() == Ret::Kind::Prim) {
            *base_ = r.slot();
            return base_ + 1;
        }
        return intp_.PushObject(base_, r.obj(), true);
    }
    const IMethod::HostKinds& kinds = method_.Kinds();
    if (!kinds.hasResult) return base_;
    ValueKind kind = kinds.result;
    // A primitive return kind must leave a slot of exactly that form, whatever the function
    // returned. An int result from a method declared to return Double is converted here, and a
    // null object leaves the zero the slot starts with.
    if (kind != ValueKind::Object) {
        Slot s{SlotKindOf(kind), 0, 0};
        if (r.kind() == Ret::Kind::Prim) {
            s = ConvertBits(r.slot(), kind);
        } else if (r.obj()) {
            // A result that is no number box returns the kind's zero, as a null result does.
            static_cast<void>(UnboxToSlot(kind, r.obj(), s));
        }
        *base_ = s;
        return base_ + 1;
    }
    runtime::Object obj =
        r.kind() == Ret::Kind::Prim ? BoxSlot(ValueKind::Object, r.slot()) : r.obj();
    // Values typed as objects stay boxed; an interpreted struct is copied out unboxed.
    return intp_.PushObject(base_, obj, !kinds.resultIsInstance);
}

// Each invocation gets its own Call on the C++ stack, so fn must not keep a reference to it. When
// fn throws, Finish is skipped and this handler does not free the operands.
RedirectionHandler Bind(Fn fn) {
    return [fn = std::move(fn)](Interpreter& intp, Slot* esp, ManagedObjects&, const IMethod& m,
                                bool isNewObj) {
        Call c(intp, esp, m, isNewObj);
        Ret r = fn(c);
        return c.Finish(r);
    };
}

// --- values --------------------------------------------------------------------------------------

Value ValueOf(Interpreter& intp, Slot* slot, ValueKind kind) {
    Value v;
    Slot* s = intp.Follow(slot);
    // Void is treated like Object, so a caller without a concrete primitive kind still gets the
    // operand as an object.
    if (kind == ValueKind::Object || kind == ValueKind::Void) {
        v.obj = intp.ToObject(s);
        return v;
    }
    if (IsPrimitiveSlot(s->kind)) {
        v.slot = ConvertBits(*s, kind);
        return v;
    }
    // A null operand of a primitive kind becomes that kind's zero, and a box is unwrapped to bits.
    // An object that cannot be unboxed stays an object in the Value.
    return ValueFromObject(s->kind == SlotKind::Null ? nullptr : intp.ToObject(s), kind);
}

Value ValueFromObject(const runtime::Object& o, ValueKind kind) {
    Value v;
    if (kind == ValueKind::Object || kind == ValueKind::Void) {
        v.obj = o;
        return v;
    }
    v.slot = Slot{SlotKindOf(kind), 0, 0};
    if (o && !UnboxToSlot(kind, o, v.slot)) {
        // The slot is reset so that the Value counts as an object. With the zero slot left in
        // place it would read as a primitive 0 and the object would be ignored.
        v.slot = Slot{};
        v.obj = o;
    }
    return v;
}

runtime::Object ZeroObject(const ITypePtr& type) {
    if (!type || !type->IsValueType()) return nullptr;
    // Enums are tested before interpreted types, so that an enum defined in interpreted code
    // yields a number box carrying its enum type and not an instance.
    if (type->IsEnum() || type->IsPrimitive()) {
        ValueKind k = type->Kind();
        return BoxPrimitive(k, Slot{SlotKindOf(k), 0, 0}, type->IsEnum() ? type : nullptr);
    }
    // Makes a new instance on each call, so that two default values of a struct do not share their
    // fields.
    if (type->IsInterpreted()) return static_cast<const ILType&>(*type).Instantiate();
    return ZeroHostValue(*type);
}

Value ZeroOf(const ITypePtr& type, ValueKind kind) {
    Value v;
    // For primitive kinds the kind alone decides and type is not looked at; it matters just for
    // the object case.
    if (kind != ValueKind::Object && kind != ValueKind::Void) {
        v.slot = Slot{SlotKindOf(kind), 0, 0};
        return v;
    }
    v.obj = ZeroObject(type);
    return v;
}

runtime::Object BoxValueOf(const Value& v, ValueKind kind) {
    if (v.IsPrimitive()) return BoxSlot(kind, v.slot);
    return v.obj;
}

namespace {
bool IsUnsigned(ValueKind k) {
    return k == ValueKind::Byte || k == ValueKind::UInt16 || k == ValueKind::UInt32 ||
           k == ValueKind::UInt64 || k == ValueKind::Char || k == ValueKind::UIntPtr;
}
int32_t DoubleHash(double d) {
    // 0.0 and -0.0 differ in their sign bit but compare equal in ValueEquals, so both must hash to
    // 0 or a lookup with the other zero would miss.
    if (d == 0) return 0;
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    // Folds the upper half into the lower. For 1.0 the bits are 0x3FF0000000000000, so the hash is
    // 0x3FF00000, which is 1072693248.
    return static_cast<int32_t>(static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32));
}
template <typename T>
int Order(T a, T b) {
    // Compares instead of subtracting, since a difference can overflow: for int, the minimum value
    // minus 1 would come out positive.
    return a < b ? -1 : (b < a ? 1 : 0);
}
template <typename F>
int FloatOrder(F a, F b) {
    // Places NaN below every number and equal to itself. Plain < and > are false for NaN, which
    // would make it look equal to everything and leave a sort without a consistent order.
    if (std::isnan(a)) return std::isnan(b) ? 0 : -1;
    if (std::isnan(b)) return 1;
    return Order(a, b);
}
}  // namespace

// Expects both values in the same slot form, since just a's form is examined. A primitive never
// equals an object here, even a box of the same number. NaN equals NaN, unlike with ==, so a NaN
// key can be found again.
bool ValueEquals(const Value& a, const Value& b, ValueKind kind) {
    if (!a.IsPrimitive() || !b.IsPrimitive()) {
        if (a.IsPrimitive() != b.IsPrimitive()) return false;
        return ObjectEquals(a.obj, b.obj);
    }
    switch (a.slot.kind) {
        case SlotKind::Float: {
            float x = a.slot.AsFloat(), y = b.slot.AsFloat();
            return x == y || (std::isnan(x) && std::isnan(y));
        }
        case SlotKind::Double: {
            double x = a.slot.AsDouble(), y = b.slot.AsDouble();
            return x == y || (std::isnan(x) && std::isnan(y));
        }
        case SlotKind::Long:
            return a.slot.AsLong() == b.slot.AsLong();
        default:
            (void)kind;
            return a.slot.value == b.slot.value;
    }
}

// Must agree with ValueEquals: values that are equal there need the same hash, hence the special
// treatment of floating-point zero.
int32_t ValueHash(const Value& v, ValueKind kind) {
    if (!v.IsPrimitive()) return ObjectHashCode(v.obj);
    switch (v.slot.kind) {
        case SlotKind::Float: {
            float f = v.slot.AsFloat();
            return f == 0 ? 0 : v.slot.value;
        }
        case SlotKind::Double:
            return DoubleHash(v.slot.AsDouble());
        case SlotKind::Long:
            // Folds the two halves of the 64-bit value. For -1 both halves are all ones, so the
            // hash is 0.
            return v.slot.value ^ v.slot.value2;
        default:
            // As the runtime hashes the small integers (a char and a short fill both halves).
            switch (kind) {
                // For 'A' (65) this gives 65 + 65 * 65536 = 4259905.
                case ValueKind::Char: return v.slot.value | (v.slot.value << 16);
                case ValueKind::SByte: {
                    int32_t x = static_cast<int8_t>(v.slot.value);
                    // The shift is done unsigned because shifting a negative int left is not
                    // portable. For -1 the shifted value is 0xFFFFFF00, and the XOR gives 255.
                    return x ^ static_cast<int32_t>(static_cast<uint32_t>(x) << 8);
                }
                case ValueKind::Int16: {
                    int32_t x = static_cast<int16_t>(v.slot.value);
                    return static_cast<int32_t>(static_cast<uint16_t>(x) |
                                                (static_cast<uint32_t>(x) << 16));
                }
                default: return v.slot.value;
            }
    }
}

int ValueCompare(AppDomain& domain, const Value& a, const Value& b, ValueKind kind) {
    if (!a.IsPrimitive() || !b.IsPrimitive()) {
        // Values that are not both primitive are boxed and compared as objects. CompareObjects
        // calls back here for two boxes of one kind, but then with bits on both sides, so the two
        // do not loop.
        return CompareObjects(domain, BoxValueOf(a, kind), BoxValueOf(b, kind));
    }
    switch (a.slot.kind) {
        case SlotKind::Float:
            return FloatOrder(a.slot.AsFloat(), b.slot.AsFloat());
        case SlotKind::Double:
            return FloatOrder(a.slot.AsDouble(), b.slot.AsDouble());
        case SlotKind::Long:
            // The slot stores 64 bits as a signed number. Without the cast, the largest UInt64
            // would read as -1 and sort below 0.
            if (IsUnsigned(kind)) {
                return Order(static_cast<uint64_t>(a.slot.AsLong()),
                             static_cast<uint64_t>(b.slot.AsLong()));
            }
            return Order(a.slot.AsLong(), b.slot.AsLong());
        default:
            // The small integers and char compare by their difference, as their CompareTo does.
            if (kind == ValueKind::SByte || kind == ValueKind::Byte || kind == ValueKind::Int16 ||
                kind == ValueKind::UInt16 || kind == ValueKind::Char)
                return a.slot.value - b.slot.value;
            // The same holds for 32 bits: 4000000000 is stored as -294967296 and must be compared
            // as unsigned.
            if (IsUnsigned(kind)) {
                return Order(static_cast<uint32_t>(a.slot.value),
                             static_cast<uint32_t>(b.slot.value));
            }
            return Order(a.slot.value, b.slot.value);
    }
}

namespace {
// The ordering weight of an ASCII character in culture-sensitive comparison: punctuation and
// symbols, then digits, then letters (case folded).
int Weight(unsigned char c) {
    // The ranges do not overlap: symbols keep their code below 128, digits take 500 to 509,
    // letters start at 1000. So '_' is 95, '7' is 507, and 'c' and 'C' are both 1004.
    if (c >= 'a' && c <= 'z') return 1000 + (c - 'a') * 2;
    if (c >= 'A' && c <= 'Z') return 1000 + (c - 'A') * 2;
    if (c >= '0' && c <= '9') return 500 + (c - '0');
    return c;
}
}  // namespace

namespace {

// Lower-case units [first, last] map to upper case by adding delta; a oneWay run has no
// lower-case image of its own.
struct CaseRun {
    char16_t first, last;
    // Signed and wider than a UTF-16 unit, because deltas run in both directions: 0xff + 0x79
    // gives 0x178, while 0x2c65 - 10795 gives 0x23a.
    int32_t delta;
    bool oneWay;
};
// Both ends of a run are inclusive, and UpperOf and LowerOf read the same table in opposite
// directions. Gaps matter: 0x3c2, the final sigma, lies between two runs and so maps to itself.
constexpr CaseRun kCaseRuns[] = {
    {0x61, 0x7a, -32, false},
    {0xe0, 0xf6, -32, false},
    {0xf8, 0xfe, -32, false},
    {0xff, 0xff, 0x79, false},
    {0x3ac, 0x3ac, -38, false},
    {0x3ad, 0x3af, -37, false},
    {0x3b1, 0x3c1, -32, false},
    {0x3c3, 0x3cb, -32, false},
    {0x3cc, 0x3cc, -64, false},
    {0x3cd, 0x3ce, -63, false},
    {0x430, 0x44f, -32, false},
    {0x450, 0x45f, -80, false},
    {0x4cf, 0x4cf, -15, false},
    {0x561, 0x586, -48, false},
    {0x2170, 0x217f, -16, false},
    {0x24d0, 0x24e9, -26, false},
    {0x2c30, 0x2c5e, -48, false},
    {0xff41, 0xff5a, -32, false},
    // Latin Extended-B, IPA and Greek units without a neighbouring partner.
    {0x37b, 0x37d, 0x82, false},
    {0x180, 0x180, 195, false},
    {0x253, 0x253, -210, false},
    {0x254, 0x254, -206, false},
    {0x256, 0x256, -205, false},
    {0x257, 0x257, -205, false},
    {0x1dd, 0x1dd, -79, false},
    {0x259, 0x259, -202, false},
    {0x25b, 0x25b, -203, false},
    {0x260, 0x260, -205, false},
    {0x263, 0x263, -207, false},
    {0x195, 0x195, 97, false},
    {0x269, 0x269, -211, false},
    {0x268, 0x268, -209, false},
    {0x19a, 0x19a, 163, false},
    {0x26f, 0x26f, -211, false},
    {0x272, 0x272, -213, false},
    {0x19e, 0x19e, 130, false},
    {0x275, 0x275, -214, false},
    {0x280, 0x280, -218, false},
    {0x283, 0x283, -218, false},
    {0x288, 0x288, -218, false},
    {0x28a, 0x28a, -217, false},
    {0x28b, 0x28b, -217, false},
    {0x292, 0x292, -219, false},
    {0x1bf, 0x1bf, 56, false},
    {0x1c6, 0x1c6, -2, false},
    {0x1c9, 0x1c9, -2, false},
    {0x1cc, 0x1cc, -2, false},
    {0x1f3, 0x1f3, -2, false},
    {0x2c65, 0x2c65, -10795, false},
    {0x2c66, 0x2c66, -10792, false},
    {0x289, 0x289, -69, false},
    {0x28c, 0x28c, -71, false},
    {0x3d7, 0x3d7, -8, false},
    {0x3f2, 0x3f2, 7, false},
};
// Alternating pairs: the unit at an even offset from first is upper case, the next its lower.
constexpr std::pair<char16_t, char16_t> kCasePairs[] = {
    {0x100, 0x12f},   {0x132, 0x137},   {0x139, 0x148}, {0x14a, 0x177}, {0x179, 0x17e},
    {0x1cd, 0x1dc},   {0x1de, 0x1ef},   {0x1f8, 0x21f}, {0x222, 0x233}, {0x246, 0x24f},
    {0x3d8, 0x3ef},   {0x460, 0x481},   {0x48a, 0x4bf}, {0x4c1, 0x4ce}, {0x4d0, 0x523},
    {0x1e00, 0x1e95}, {0x1ea0, 0x1eff}, {0x182, 0x185}, {0x187, 0x188}, {0x18b, 0x18c},
    {0x191, 0x192},   {0x198, 0x199},   {0x1a0, 0x1a5}, {0x1a7, 0x1a8}, {0x1ac, 0x1ad},
    {0x1af, 0x1b0},   {0x1b3, 0x1b6},   {0x1b8, 0x1b9}, {0x1bc, 0x1bd}, {0x1f4, 0x1f5},
    {0x23b, 0x23c},   {0x241, 0x242},   {0x370, 0x373}, {0x376, 0x377}, {0x3f7, 0x3f8},
    {0x3fa, 0x3fb},   {0x2183, 0x2184},
};

}  // namespace

// Works on one unit and gives one unit, so the text keeps its length. Surrogates are in neither
// table, so characters above U+FFFF keep their case.
char16_t UpperOf(char16_t c) {
    if (c < 0x80) return c >= 'a' && c <= 'z' ? static_cast<char16_t>(c - 32) : c;
    for (const CaseRun& r : kCaseRuns) {
        if (c >= r.first && c <= r.last) return static_cast<char16_t>(c + r.delta);
    }
    for (auto [first, last] : kCasePairs) {
        // The odd offset picks the lower-case half of a pair. 0x101 is at offset 1 from 0x100 and
        // becomes 0x100, while 0x102 is at offset 2, is already upper case, and is returned as it
        // is.
        if (c > first && c <= last && (c - first) % 2 == 1) return static_cast<char16_t>(c - 1);
    }
    return c;
}

char16_t LowerOf(char16_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 32) : c;
    for (const CaseRun& r : kCaseRuns) {
        // Shifts the run by delta to get its upper-case range, then undoes the delta. For 0xe0 to
        // 0xf6 with -32 that range is 0xc0 to 0xd6, so 0xc9 becomes 0xe9.
        if (!r.oneWay && c >= r.first + r.delta && c <= r.last + r.delta)
            return static_cast<char16_t>(c - r.delta);
    }
    for (auto [first, last] : kCasePairs) {
        if (c >= first && c < last && (c - first) % 2 == 0) return static_cast<char16_t>(c + 1);
    }
    return c;
}

// Walks the UTF-8 bytes and remembers the first difference in case as a tie-breaker. "Ab" sorts
// before "aC": the case difference in the first letter is noted, but b before C decides.
int CultureCompare(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    int caseOrder = 0;
    for (size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x == y) continue;
        if (x < 0x80 && y < 0x80) {
            int wx = Weight(x), wy = Weight(y);
            if (wx != wy) return wx < wy ? -1 : 1;
            // Same letter in another case: lower case first, unless later letters decide.
            if (!caseOrder) caseOrder = (x >= 'a') ? -1 : 1;
            continue;
        }
        // Once a non-ASCII byte is involved the raw bytes decide. UTF-8 bytes sort in code point
        // order, so non-ASCII text comes after ASCII.
        return x < y ? -1 : 1;
    }
    // Length outranks case: "A" sorts before "ab", although on its own "A" comes after "a".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return caseOrder;
}

int CompareObjects(AppDomain& domain, const runtime::Object& a, const runtime::Object& b) {
    // Null sorts before every object and equals null, so the code below can dereference both.
    if (!a || !b) return !a ? (!b ? 0 : -1) : 1;
    const std::string* sa = runtime::StringValue(a);
    const std::string* sb = runtime::StringValue(b);
    if (sa && sb) return CultureCompare(*sa, *sb);
    // Boxed small integers and chars compare by their difference, as their CompareTo does.
    auto* pa = dynamic_cast<const PrimitiveBox*>(a.get());
    auto* pb = dynamic_cast<const PrimitiveBox*>(b.get());
    // Enum, Boolean and UInt32 boxes, and boxes of differing kinds, go on to the checks below.
    if (pa && pb && pa->Kind() == pb->Kind() && !pa->EnumType() && !pb->EnumType() &&
        pa->Kind() != ValueKind::Boolean && pa->Kind() != ValueKind::UInt32)
        return ValueCompare(domain, Value{pa->Bits(), nullptr}, Value{pb->Bits(), nullptr},
                            pa->Kind());
    Slot x, y;
    // The type names must match, so an Int32 and a Double are not compared by value here. Unboxing
    // to Double serves as the test that both are numbers.
    if (a->TypeName() == b->TypeName() && UnboxToSlot(ValueKind::Double, a, x) &&
        UnboxToSlot(ValueKind::Double, b, y)) {
        Slot lx, ly;
        // Integers are compared as Int64, since a double cannot hold them all: 9007199254740992
        // and 9007199254740993 would come out equal.
        if (!runtime::Unbox<float>(a) && !runtime::Unbox<double>(a) &&
            UnboxToSlot(ValueKind::Int64, a, lx) && UnboxToSlot(ValueKind::Int64, b, ly)) {
            // A UInt64 above the Int64 range has turned negative in lx or ly, so the bits are read
            // as unsigned again.
            if (runtime::Unbox<uint64_t>(a)) {
                return Order(static_cast<uint64_t>(lx.AsLong()),
                             static_cast<uint64_t>(ly.AsLong()));
            }
            return Order(lx.AsLong(), ly.AsLong());
        }
        return FloatOrder(x.AsDouble(), y.AsDouble());
    }
    // The last resort is a's own CompareTo with one parameter, found through the interface for an
    // interpreted instance and by type name for a host object. b's is not tried. Without one, or
    // if its result is no number, the exception below is raised.
    IMethodPtr compareTo;
    if (auto inst = AsInstance(a)) {
        compareTo = inst->Type()->GetInterfaceMethod("CompareTo", 1);
    } else if (ITypePtr t = domain.GetType(a->TypeName())) {
        compareTo = t->GetMethod("CompareTo", 1);
    }
    if (compareTo) {
        runtime::Object r = domain.Invoke(*compareTo, a, {b});
        Slot s;
        if (UnboxToSlot(ValueKind::Int32, r, s)) return s.value;
    }
    runtime::Throw("System.InvalidOperationException",
                   "Failed to compare two elements in the array.",
                   runtime::MakeException("System.ArgumentException",
                                          "At least one object must implement IComparable."));
}

std::string ObjectText(const runtime::Object& o) {
    return runtime::TextOf(o);
}

runtime::Object InvokeDelegate(const runtime::Object& dele,
                               const std::vector<runtime::Object>& args) {
    if (!dele) ThrowNullRef();
    auto* d = dynamic_cast<const Delegate*>(dele.get());
    if (!d) runtime::Throw("System.InvalidCastException", dele->TypeName() + " is no delegate");
    runtime::Object r = d->Invoke(args);
    // An interpreted method's enum result comes as its number: the library keeps it as the enum
    // (a Select(x => x) over enums prints their names).
    const IMethodPtr& m = d->Method();
    // A result that already is a PrimitiveBox is returned as it is. For the others the return type
    // is looked up by name, and the number is wrapped when that type is an enum.
    if (r && m && m->IsInterpreted() && m->HasReturn() && !dynamic_cast<const PrimitiveBox*>(r.get())) {
        if (auto domain = d->Domain()) {
            ITypePtr t = domain->GetType(m->ReturnTypeName());
            Slot s;
            if (t && t->IsEnum() && UnboxToSlot(t->Kind(), r, s)) return BoxPrimitive(t->Kind(), s, t);
        }
    }
    return r;
}

// --- declaring members ---------------------------------------------------------------------------

std::string TypeDecl::Sub(const std::string& typeName) const {
    // Replaces !0, !1 and so on with the type's arguments. With the arguments System.Int32 and
    // System.String, "!1" becomes "System.String".
    if (typeName.find('!') == std::string::npos) return typeName;
    std::string out;
    for (size_t i = 0; i < typeName.size();) {
        if (typeName[i] != '!') {
            out += typeName[i++];
            continue;
        }
        // Must be tested before the digits are read. Both marks are copied at once, so in "!!0"
        // the second one is not taken for the type's own parameter 0.
        if (i + 1 < typeName.size() && typeName[i + 1] == '!') {  // a method's own parameter
            out += "!!";
            i += 2;
            continue;
        }
        size_t j = i + 1;
        size_t n = 0;
        // Reads all the digits, so "!10" is parameter 10 and not parameter 1 followed by a 0.
        while (j < typeName.size() && typeName[j] >= '0' && typeName[j] <= '9')
            n = n * 10 + static_cast<size_t>(typeName[j++] - '0');
        // A mark without digits, or with an index beyond the arguments, is copied as plain text.
        // Advancing by one character keeps the loop moving.
        if (j == i + 1 || n >= args_.size()) {
            out += typeName[i++];
            continue;
        }
        out += args_[n];
        i = j;
    }
    return out;
}

TypeDecl& TypeDecl::Add(std::string name, std::vector<std::string> params, std::string ret,
                        bool isStatic, bool isCtor, int generic, Fn fn) {
    HostMethodSpec spec;
    for (size_t i = 0; i < params.size(); ++i) {
        std::string p = params[i];
        bool byRef = !p.empty() && p.back() == '&';
        // The by-reference mark is removed before Sub, and byRef carries it from here on, so the
        // type name is that of the element.
        if (byRef) p.pop_back();
        spec.parameters.push_back(Parameter{"arg" + std::to_string(i), Sub(p), byRef});
    }
    spec.isVirtual =
        !isStatic && !isCtor && (name == "ToString" || name == "Equals" || name == "GetHashCode");
    // The name is moved away here, so isVirtual, which looks at it, has to be set before.
    spec.name = std::move(name);
    spec.returnType = Sub(ret);
    spec.isStatic = isStatic;
    spec.isConstructor = isCtor;
    spec.genericParameterCount = generic;
    // Without a function the spec has no implementation, which is how Abstract declares its
    // members.
    if (fn) spec.implementation = Bind(std::move(fn));
    type_->AddMethod(std::move(spec));
    return *this;
}

TypeDecl& TypeDecl::Method(std::string name, std::vector<std::string> params, std::string ret,
                           Fn fn) {
    return Add(std::move(name), std::move(params), std::move(ret), false, false, 0, std::move(fn));
}

TypeDecl& TypeDecl::Static(std::string name, std::vector<std::string> params, std::string ret,
                           Fn fn) {
    return Add(std::move(name), std::move(params), std::move(ret), true, false, 0, std::move(fn));
}

// The return type is declared as void; the new object or struct value travels in the Ret that fn
// returns. Finish pushes it for newobj or writes it into the struct being constructed.
TypeDecl& TypeDecl::Ctor(std::vector<std::string> params, Fn fn) {
    return Add(".ctor", std::move(params), "System.Void", false, true, 0, std::move(fn));
}

// The method's own type parameters are written !!0, !!1 in params and ret, which Sub leaves as
// they are; !0 still means the declaring type's argument.
TypeDecl& TypeDecl::StaticGeneric(std::string name, int count, std::vector<std::string> params,
                                  std::string ret, Fn fn) {
    return Add(std::move(name), std::move(params), std::move(ret), true, false, count,
               std::move(fn));
}

TypeDecl& TypeDecl::Generic(std::string name, int count, std::vector<std::string> params,
                            std::string ret, Fn fn) {
    return Add(std::move(name), std::move(params), std::move(ret), false, false, count,
               std::move(fn));
}

TypeDecl& TypeDecl::Abstract(std::string name, std::vector<std::string> params, std::string ret) {
    return Add(std::move(name), std::move(params), std::move(ret), false, false, 0, nullptr);
}

TypeDecl& TypeDecl::StaticField(std::string name, std::string typeName,
                                std::function<runtime::Object()> get) {
    // The field is backed by a getter and not by a stored value. The object passed to it is
    // ignored because the field is static, and no setter is given.
    type_->AddField(
        HostFieldSpec{.name = std::move(name),
                      .typeName = Sub(typeName),
                      .isStatic = true,
                      .get = [get = std::move(get)](const runtime::Object&) { return get(); }});
    return *this;
}

std::shared_ptr<HostType> NewType(const std::string& fullName, const std::string& baseName,
                                  HostType::Options options) {
    // The base is looked up by name right now, so it must have been published earlier. A base type
    // already set in options takes precedence. The new type is not registered until Publish is
    // called.
    if (!baseName.empty() && !options.baseType) options.baseType = HostTypes::Find(baseName);
    return HostType::Create(fullName, options);
}

void Publish(const std::shared_ptr<HostType>& type) {
    HostTypes::Register(type);
}

// All interpreted types share one name here, so two different interpreted arguments cannot be told
// apart by the result.
std::vector<std::string> ArgNames(const std::vector<ITypePtr>& args) {
    std::vector<std::string> out;
    for (const auto& a : args)
        out.push_back(a->IsInterpreted() ? std::string(kInstanceTypeName) : a->FullName());
    return out;
}

void ThrowArgNull(const std::string& param) {
    auto e = runtime::MakeException("System.ArgumentNullException",
                                    "Value cannot be null.\nParameter name: " + param);
    // The parameter name is also stored in Data, apart from the message, so that it can be read
    // without parsing the text.
    e->Data()["ParamName"] = runtime::Box(param);
    runtime::Throw(e);
}

void ThrowArgOutOfRange(const std::string& param, const std::string& message) {
    std::string m =
        message.empty() ? "Specified argument was out of the range of valid values." : message;
    auto e = runtime::MakeException("System.ArgumentOutOfRangeException",
                                    m + "\nParameter name: " + param);
    e->Data()["ParamName"] = runtime::Box(param);
    runtime::Throw(e);
}

// Must not return: Self and SelfStr count on it to end the call, and SelfStr has no return
// statement after it.
void ThrowNullRef() {
    runtime::Throw("System.NullReferenceException",
                   "Object reference not set to an instance of an object");
}

// --- UTF-16 over UTF-8 ---------------------------------------------------------------------------

bool IsAscii(std::string_view s) {
    for (char c : s) {
        // The cast is needed where char is signed: bytes from 0x80 up would be negative there and
        // pass as ASCII.
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

namespace {
// Decodes one code point at i (advancing i); invalid bytes give U+FFFD.
char32_t Decode(std::string_view s, size_t& i) {
    // The caller must ensure i < s.size(). At least this one byte is consumed on every path, so
    // loops that decode until the end terminate even on invalid text.
    auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    // Counts the continuation bytes the lead byte announces. Stray continuation bytes and 0xc0 and
    // 0xc1, which could just start overlong forms, give -1. Bytes from 0xf8 up come out as 2 and
    // are rejected on the next line.
    int extra = b >= 0xf0 && b < 0xf8 ? 3 : b >= 0xe0 ? 2 : b >= 0xc2 && b < 0xe0 ? 1 : -1;
    if (extra < 0 || b >= 0xf8) return 0xfffd;
    // Keeps the payload bits of the lead byte: five, four or three for one, two or three
    // continuation bytes. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
    char32_t cp = b & (0x3f >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so it is decoded on its own next: C3 41 gives U+FFFD
        // and then 'A'.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xc0) != 0x80) return 0xfffd;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3f);
    }
    static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, values beyond Unicode and encoded surrogates. E0 80 80 decodes to 0,
    // which is below the 0x800 a three-byte form must reach.
    if (cp < kMin[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp < 0xe000)) return 0xfffd;
    return cp;
}

// Does not check for surrogates; CharText and Utf16ToUtf8 replace them before calling. U+20AC, for
// example, becomes E2 82 AC.
void Encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xc0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xe0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
}
}  // namespace

// Turns a UTF-16 index into a byte offset by decoding from the start, so the cost grows with the
// index. An index past the end gives s.size(). One that falls inside a surrogate pair gives the
// offset after the whole character: in "a", U+1F600, "b", both 2 and 3 give 5.
size_t Utf8Offset(std::string_view s, size_t units) {
    size_t i = 0;
    size_t u = 0;
    while (i < s.size() && u < units) {
        char32_t cp = Decode(s, i);
        u += cp >= 0x10000 ? 2 : 1;
    }
    return i;
}

std::string CharText(char16_t c) {
    std::string out;
    Encode(c >= 0xd800 && c < 0xe000 ? 0xfffd : c, out);
    return out;
}

}  // namespace corlib

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    // Enough for any input, as no code point takes more UTF-16 units than it has UTF-8 bytes.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t cp = corlib::Decode(s, i);
        if (cp >= 0x10000) {
            // Splits the 20 bits left after the subtraction into two halves of 10. U+1F600 leaves
            // 0xF600, which gives D83D and DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xd800 + (cp >> 10));
            out += static_cast<char16_t>(0xdc00 + (cp & 0x3ff));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xd800 && c < 0xdc00 && i + 1 < s.size() && s[i + 1] >= 0xdc00 &&
            s[i + 1] < 0xe000) {
            // Joins the pair, the reverse of Utf8ToUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200
            // = 0x1F600. The second unit is then skipped, or it would be written again as a lone
            // surrogate.
            c = 0x10000 + ((c - 0xd800) << 10) + (s[i + 1] - 0xdc00);
            ++i;
        } else if (c >= 0xd800 && c < 0xe000) {
            c = 0xfffd;
        }
        corlib::Encode(c, out);
    }
    return out;
}

size_t Utf16Length(std::string_view s) {
    // ASCII text has one unit per byte, so nothing needs decoding. The loop below uses the same
    // Decode as Utf8ToUtf16, so the two agree on the length of invalid text as well.
    if (corlib::IsAscii(s)) return s.size();
    size_t n = 0;
    for (size_t i = 0; i < s.size();) n += corlib::Decode(s, i) >= 0x10000 ? 2 : 1;
    return n;
}

void RegisterCoreLibrary() {
    static std::once_flag once;
    // Callers arriving during the first run wait until it has finished. If a step throws, the flag
    // stays unset and the next call starts again from the first step.
    std::call_once(once, [] {
        // The order matters because NewType finds base types by name: a step that derives from
        // another step's type must come after it.
        corlib::RegisterObjects();
        corlib::RegisterExceptions();
        corlib::RegisterStrings();
        corlib::RegisterNumbers();
        corlib::RegisterMath();
        corlib::RegisterCollections();
        corlib::RegisterMisc();
        corlib::RegisterTasks();
        corlib::RegisterIo();
        corlib::RegisterConvertAndBits();
        corlib::RegisterDecimal();
        corlib::RegisterValues();
        corlib::RegisterSupport();
        corlib::RegisterEnum();
        corlib::RegisterMoreCollections();
        corlib::RegisterLinq();
    });
}

}  // namespace interp
