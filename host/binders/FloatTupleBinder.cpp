/*
 * Runs the members of the engine's vectors and rotation directly on interpreter slots, with one
 * member table per type behind both the descriptor and the handlers. AddMembers fills a
 * MemberTable whose rows pair a signature with a handler; TupleHostType keeps the signatures,
 * while RegisterCLRRedirection installs the handlers with the binder as their state. At a call,
 * CallMember reads the operands, applies a stateless function and writes the result where the
 * first operand lay. Registration also decides whether Push may write the floats itself; until
 * then it goes through the descriptor.
 */
#include "host/binders/FloatTupleBinder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/binders/BinderSupport.h"
#include "host/binders/BoundValueTypes.h"

namespace Quarn::Core {

namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using interp::Interpreter;
using interp::ManagedObjects;
using interp::Slot;
using namespace detail;

constexpr const char* kFloatName = "System.Single";
constexpr const char* kBoolName = "System.Boolean";

// ---- the tuple types: name and fields in slot order ------------------------------------------

template <typename T>
struct Field {
    const char* name;
    float T::*member;
};

// Left undefined, so a type without a specialisation fails to compile. The order of kFields fixes
// the layout: component i lies at header[-(i + 1)], so x is at header[-1] and z at header[-3].
template <typename T>
struct Tuple;
template <>
struct Tuple<Vector2> {
    static constexpr const char* kName = kVector2TypeName;
    static constexpr Field<Vector2> kFields[] = {{"x", &Vector2::x}, {"y", &Vector2::y}};
};
template <>
struct Tuple<Vector3> {
    static constexpr const char* kName = kVector3TypeName;
    static constexpr Field<Vector3> kFields[] = {
        {"x", &Vector3::x}, {"y", &Vector3::y}, {"z", &Vector3::z}};
};
template <>
struct Tuple<Quaternion> {
    static constexpr const char* kName = kQuaternionTypeName;
    static constexpr Field<Quaternion> kFields[] = {
        {"x", &Quaternion::x}, {"y", &Quaternion::y}, {"z", &Quaternion::z}, {"w", &Quaternion::w}};
};

template <typename T>
constexpr int kCount = static_cast<int>(std::size(Tuple<T>::kFields));

// Calls fn(index, member) for each field, unrolled.
template <typename T, typename Fn>
inline void ForEachField(Fn&& fn) {
    // The comma fold runs left to right, so fn sees the fields in slot order.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (fn(static_cast<int>(I), Tuple<T>::kFields[I].member), ...);
    }
    (std::make_index_sequence<kCount<T>>{});
}

template <typename T>
inline T FromHeader(const Slot* header) {
    T v{};
    ForEachField<T>([&](int i, float T::*f) { v.*f = FieldFloat(header, i); });
    return v;
}

template <typename T, typename Op>
inline T Map(const T& a, Op op) {
    T r{};
    ForEachField<T>([&](int, float T::*f) { r.*f = op(a.*f); });
    return r;
}

template <typename T, typename Op>
inline T Zip(const T& a, const T& b, Op op) {
    T r{};
    ForEachField<T>([&](int, float T::*f) { r.*f = op(a.*f, b.*f); });
    return r;
}

// ---- the engine's rules, in single precision ---------------------------------------------------

constexpr float kVectorEpsilonSqr = 9.99999944e-11f;
constexpr float kRadToDeg = 57.29578f;

// Summed from the first component on: ((x*x' + y*y') + z*z') ...
template <typename T>
float Dot(const T& a, const T& b) {
    // A left fold, because float addition is not associative: another grouping could change the
    // last bits, and with them a comparison against a bound.
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return (... + (a.*Tuple<T>::kFields[I].member * b.*Tuple<T>::kFields[I].member));
    }
    (std::make_index_sequence<kCount<T>>{});
}
template <typename T>
float Magnitude(const T& v) {
    return std::sqrt(Dot(v, v));
}
template <typename T>
T Difference(const T& a, const T& b) {
    return Zip(a, b, std::minus<>{});
}
// Vectors are equal when the squared length of their difference is below the engine's bound.
template <typename T>
bool Near(const T& a, const T& b) {
    // A difference of 0.000005 in one component squares to 2.5e-11 and counts as equal; 0.00002
    // gives 4e-10 and does not. A NaN component makes the comparison false, so such a value is
    // unequal even to itself.
    T d = Difference(a, b);
    return Dot(d, d) < kVectorEpsilonSqr;
}
template <typename T>
T Normalized(const T& v) {
    float m = Magnitude(v);
    // (3, 4) has length 5 and becomes (0.6, 0.8). A vector too short to give a direction becomes
    // zero, which also keeps a zero length out of the division; a NaN length fails the test and
    // ends as zero too.
    return m > 1e-5f ? Map(v, [m](float c) { return c / m; }) : T{};
}
template <typename T>
T Filled(float c) {
    return Map(T{}, [c](float) { return c; });
}

// For unit rotations the dot product is the cosine of half the angle between them, so this bound
// accepts about 0.16 degrees. The sign matters: q and -q turn a vector alike, but their dot
// product is -1 and they count as unequal.
bool IsEqualUsingDot(float dot) {
    return dot > 0.999999f;
}
// Degrees in [0, 360), for the rotation order of Quaternion::Euler (z, then x, then y).
Vector3 EulerAngles(const Quaternion& q) {
    // fmod keeps the sign of its dividend, hence the added turn: -90 stays -90 and becomes 270,
    // while 450 becomes 90.
    auto wrap = [](float deg) {
        float r = std::fmod(deg, 360.0f);
        return r < 0 ? r + 360.0f : r;
    };
    float sx = 2.0f * (q.w * q.x - q.y * q.z);
    // Rounding can carry the sine slightly past 1 or -1, where asin would return NaN.
    sx = sx > 1.0f ? 1.0f : (sx < -1.0f ? -1.0f : sx);
    // asin gives -90 to 90 degrees, so x comes out wrapped as 0 to 90 or as 270 and above; y and z
    // use atan2 and cover the full turn.
    float x = std::asin(sx);
    float y = std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    float z = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    return {wrap(x * kRadToDeg), wrap(y * kRadToDeg), wrap(z * kRadToDeg)};
}
float Angle(const Quaternion& a, const Quaternion& b) {
    float dot = Dot(a, b);
    if (IsEqualUsingDot(dot)) return 0.0f;  // exactly 0 when called equal
    // abs makes q and -q zero degrees apart although op_Equality calls them unequal, and min keeps
    // a dot product rounded above 1 within the domain of acos. A dot product of 0.7071 gives 45
    // degrees, doubled to 90.
    return std::acos(std::min(std::abs(dot), 1.0f)) * 2.0f * kRadToDeg;
}

// ---- handlers --------------------------------------------------------------------------------

template <typename Fn>
struct CallShape : CallShape<decltype(&Fn::operator())> {};
// Matches the call operator of a plain lambda; a mutable or generic one does not fit. Operands
// holds decayed types so that the values can be stored: (V a, float d) gives a tuple of V and
// float.
template <typename C, typename R, typename... A>
struct CallShape<R (C::*)(A...) const> {
    using Result = R;
    using Operands = std::tuple<std::decay_t<A>...>;
};

// An operand of the binder's own type is recognised with this binder's type index. Another tuple
// type has no binder at hand and goes through its static Parse, as the vector in a rotation times
// a vector does.
template <typename U, typename T>
U ReadOperand(const FloatTupleBinder<T>& self, Interpreter& intp, Slot* slot) {
    if constexpr (std::is_same_v<U, float>) {
        return FloatOperand(intp, slot);
    } else if constexpr (std::is_same_v<U, T>) {
        return self.ParseOwn(intp, slot);
    } else {
        return FloatTupleBinder<U>::Parse(intp, slot);
    }
}

// The test for T comes before the Vector3 fallback, so a Vector3 binder pushes its own results
// directly. A member returning some further type stops at the assertion until a branch is added
// for it.
template <typename T, typename R>
Slot* WriteResult(FloatTupleBinder<T>& self, const R& r, Interpreter& intp, Slot* at,
                  ManagedObjects& m) {
    if constexpr (std::is_same_v<R, float>) {
        return WriteFloat(at, r);
    } else if constexpr (std::is_same_v<R, bool>) {
        return WriteBool(at, r);
    } else if constexpr (std::is_same_v<R, T>) {
        return self.Push(r, intp, at, m);
    } else {
        static_assert(std::is_same_v<R, Vector3>, "a member's result is its own type or a vector");
        return self.PushVector3(r, intp, at, m);
    }
}

// Reads the operands in first .. first + n - 1 top down, as each read may release its slot.
template <typename T, typename Operands, std::size_t... I>
Operands ReadOperands(const FloatTupleBinder<T>& self, Interpreter& intp, Slot* first,
                      std::index_sequence<I...>) {
    constexpr std::size_t n = sizeof...(I);
    // Filled by assignment inside a comma fold because that fixes the order, whereas the arguments
    // of one constructor call may be evaluated in any order. With two operands, element 1 is read
    // from first + 1, then element 0 from first. This needs operand types that can be default
    // constructed.
    Operands operands;
    ((std::get<n - 1 - I>(operands) =
          ReadOperand<std::tuple_element_t<n - 1 - I, Operands>>(self, intp, first + (n - 1 - I))),
     ...);
    return operands;
}

// A member computed by Fn (a lambda without captures, so made here): its operands (the receiver
// first, for an instance member) lie in esp - n .. esp - 1; the result goes into the first
// operand's slot. state is the binder.
template <typename T, typename Fn>
Slot* CallMember(void* state, Interpreter& intp, Slot* esp, ManagedObjects& m,
                 const interp::IMethod&, bool) {
    // The handler knows just the type Fn and makes a fresh object from it, so a captured value
    // could not reach the call.
    static_assert(std::is_empty_v<Fn>, "a member's function captures nothing");
    auto& self = *static_cast<FloatTupleBinder<T>*>(state);
    using Operands = typename CallShape<Fn>::Operands;
    constexpr std::size_t n = std::tuple_size_v<Operands>;
    // For two operands this is esp - 2, and a pushed tuple leaves the top at esp - 1. With no
    // operands, as for one and zero, it is esp itself and the result takes a new slot.
    Slot* first = esp - n;
    // The operands are copied out in full before the result is written, since the result reuses
    // the first one's slot.
    Operands operands = ReadOperands<T, Operands>(self, intp, first, std::make_index_sequence<n>{});
    return WriteResult(self, std::apply(Fn{}, operands), intp, first, m);
}

// A constructor from the first Floats components, the others 0: the creating form pushes the
// value into the first argument's slot, the existing-value form writes it into the receiver.
template <typename T, int Floats>
Slot* Construct(void* state, Interpreter& intp, Slot* esp, ManagedObjects& m,
                const interp::IMethod&, bool isNewObj) {
    auto& self = *static_cast<FloatTupleBinder<T>*>(state);
    Slot* first = esp - Floats;
    T v{};
    // The index test also guards the read: with two floats, first[2] would be esp, which is above
    // the arguments. Vector3 from (1, 2) becomes (1, 2, 0).
    ForEachField<T>([&](int i, float T::*f) { v.*f = i < Floats ? first[i].AsFloat() : 0.0f; });
    if (isNewObj) return self.Push(v, intp, first, m);
    // Boxing sits in a lambda so that the boxed copy is made only if ConstructInPlace asks for it.
    return ConstructInPlace(intp, esp, Floats, kCount<T>,
                            [&] { return interp::BoxValue(v, self.CLRType()->FullName()); });
}

// ---- member tables ---------------------------------------------------------------------------

template <typename T>
struct TupleMember {
    MemberSignature signature;
    interp::DirectHandler::Function handler;  // its state is the binder
};

// A tuple type's members in declaration order; `self` is the name the type's own parameters and
// results carry.
template <typename T>
class MemberTable {
public:
    explicit MemberTable(std::string self) : self_(std::move(self)) {}

    template <int Floats>
    MemberTable& Ctor() {
        // Ctor<2>() declares .ctor(System.Single, System.Single); the count must match the one
        // given to Construct, which uses it to find the first argument.
        rows.push_back({{".ctor", std::vector<std::string>(Floats, kFloatName), "", false, true},
                        &Construct<T, Floats>});
        return *this;
    }
    // A static member: fn's parameters and result are the member's.
    template <typename Fn>
    MemberTable& Static(std::string name, Fn fn) {
        return Add(std::move(name), fn, true);
    }
    // The instance getter get_<name>: fn's one parameter is the receiver.
    template <typename Fn>
    MemberTable& Getter(const std::string& name, Fn fn) {
        // The receiver is an operand for CallMember but not a declared parameter, so a getter's
        // signature has an empty parameter list.
        return Add("get_" + name, fn, false);
    }
    template <typename Fn>
    MemberTable& StaticGetter(const std::string& name, Fn fn) {
        return Add("get_" + name, fn, true);
    }

    std::vector<TupleMember<T>> rows;

private:
    // Maps a C++ operand or result type to the name used in signatures. Names must agree with the
    // descriptor's, or the lookup at registration would look for a different overload.
    template <typename U>
    std::string NameOf() const {
        if constexpr (std::is_same_v<U, float>) {
            return kFloatName;
        } else if constexpr (std::is_same_v<U, bool>) {
            return kBoolName;
        } else if constexpr (std::is_same_v<U, T>) {
            return self_;
        } else {
            return Tuple<U>::kName;
        }
    }
    template <typename Fn>
    MemberTable& Add(std::string name, Fn fn, bool isStatic) {
        using Shape = CallShape<Fn>;
        std::vector<std::string> parameters;
        if (isStatic) {
            // The default-made tuple serves only to walk the operand types; its values are unused.
            // For (V a, float d) the list becomes the type's own name, then System.Single.
            std::apply(
                [&](auto... operand) { (parameters.push_back(NameOf<decltype(operand)>()), ...); },
                typename Shape::Operands{});
        }
        (void)fn;
        // Each lambda has its own type, so CallMember<T, Fn> is a separate plain function per
        // member and fn itself need not be kept.
        rows.push_back({{std::move(name), std::move(parameters), NameOf<typename Shape::Result>(),
                         isStatic, false},
                        &CallMember<T, Fn>});
        return *this;
    }

    // Tuple<T>::kName while the descriptor is being made, but the bound type's FullName when
    // handlers are installed.
    std::string self_;
};

// What the vectors share, in three runs around their own members: the operators, then Dot, then
// the distance and the getters.
template <typename V>
void AddVectorOperators(MemberTable<V>& m) {
    // The two op_Multiply rows differ just in operand order and are told apart by parameter types.
    // Division works per component under float rules: dividing by zero yields infinities or NaN
    // and throws nothing.
    m.Static("op_Addition", [](V a, V b) { return Zip(a, b, std::plus<>{}); })
        .Static("op_Subtraction", [](V a, V b) { return Difference(a, b); })
        .Static("op_Multiply", [](V a, float d) { return Map(a, [d](float c) { return c * d; }); })
        .Static("op_Multiply", [](float d, V a) { return Map(a, [d](float c) { return c * d; }); })
        .Static("op_Division", [](V a, float d) { return Map(a, [d](float c) { return c / d; }); })
        .Static("op_UnaryNegation", [](V a) { return Map(a, std::negate<>{}); })
        .Static("op_Equality", [](V a, V b) { return Near(a, b); })
        .Static("op_Inequality", [](V a, V b) { return !Near(a, b); });
}
template <typename V>
void AddVectorDot(MemberTable<V>& m) {
    m.Static("Dot", [](V a, V b) { return Dot(a, b); });
}
template <typename V>
void AddVectorMeasures(MemberTable<V>& m) {
    m.Static("Distance", [](V a, V b) { return Magnitude(Difference(a, b)); })
        .Getter("magnitude", [](V a) { return Magnitude(a); })
        .Getter("sqrMagnitude", [](V a) { return Dot(a, a); })
        .Getter("normalized", [](V a) { return Normalized(a); })
        .StaticGetter("one", [] { return Filled<V>(1.0f); })
        .StaticGetter("zero", [] { return Filled<V>(0.0f); });
}

void AddMembers(MemberTable<Vector3>& m) {
    m.Ctor<3>().Ctor<2>();
    AddVectorOperators(m);
    AddVectorDot(m);
    m.Static("Cross", [](Vector3 a, Vector3 b) { return Vector3::Cross(a, b); });
    AddVectorMeasures(m);
}

void AddMembers(MemberTable<Vector2>& m) {
    m.Ctor<2>();
    AddVectorOperators(m);
    // Both conversions belong to this type's table. The first returns a Vector3 and so leaves
    // through PushVector3; the second reads a Vector3 operand and drops z, turning (1, 2, 3) into
    // (1, 2).
    m.Static("op_Implicit", [](Vector2 a) {
         return Vector3{a.x, a.y, 0.0f};
     }).Static("op_Implicit", [](Vector3 a) {
        return Vector2{a.x, a.y};
    });
    AddVectorDot(m);
    AddVectorMeasures(m);
}

void AddMembers(MemberTable<Quaternion>& m) {
    using Q = Quaternion;
    // The product with a Vector3 yields a vector and not a rotation, so its result also leaves
    // through PushVector3.
    m.Ctor<4>()
        .Static("op_Multiply", [](Q a, Q b) { return a * b; })
        .Static("op_Multiply", [](Q a, Vector3 v) { return a * v; })
        .Static("op_Equality", [](Q a, Q b) { return IsEqualUsingDot(Dot(a, b)); })
        .Static("op_Inequality", [](Q a, Q b) { return !IsEqualUsingDot(Dot(a, b)); })
        .Static("Dot", [](Q a, Q b) { return Dot(a, b); })
        .Static("Angle", [](Q a, Q b) { return Angle(a, b); })
        .Static("Euler", [](Vector3 e) { return Q::Euler(e.x, e.y, e.z); })
        .Static("Euler", [](float x, float y, float z) { return Q::Euler(x, y, z); })
        .Getter("eulerAngles", [](Q q) { return EulerAngles(q); })
        .StaticGetter("identity", [] { return Q::identity(); });
}

template <typename T>
std::vector<TupleMember<T>> Members(std::string self) {
    MemberTable<T> table(std::move(self));
    AddMembers(table);
    // The explicit move matters: rows is a member of a local object, so a plain return would copy
    // the vector.
    return std::move(table.rows);
}

template <typename T>
interp::ITypePtr TupleHostType() {
    std::vector<std::string> fieldNames;
    for (const auto& f : Tuple<T>::kFields) fieldNames.push_back(f.name);
    std::vector<MemberSignature> signatures;
    for (auto& member : Members<T>(Tuple<T>::kName))
        signatures.push_back(std::move(member.signature));
    // DescribeValueType looks for a registered type only now, so the whole table is built on every
    // call, even when the descriptor already exists.
    return DescribeValueType(Tuple<T>::kName, fieldNames, kFloatName, signatures);
}

}  // namespace

// ---- the binder ------------------------------------------------------------------------------

template <typename T>
void FloatTupleBinder<T>::CopyValueTypeToStack(const T& ins, Slot* ptr, ManagedObjects&) {
    // ptr is the value's header slot, not the stack slot that refers to it; PushByType follows the
    // reference before calling this.
    ForEachField<T>([&](int i, float T::*f) { SetFieldFloat(ptr, i, ins.*f); });
}

template <typename T>
void FloatTupleBinder<T>::AssignFromStack(T& ins, const Slot* ptr, ManagedObjects&) {
    ins = FromHeader<T>(ptr);
}

template <typename T>
T FloatTupleBinder<T>::Parse(Interpreter& intp, Slot* ptr) {
    return ParseBound<T>(intp, ptr, Tuple<T>::kName,
                         [](T& v, const Slot* header) { v = FromHeader<T>(header); });
}

template <typename T>
T FloatTupleBinder<T>::ParseOwn(Interpreter& intp, Slot* ptr) const {
    return ParseBound<T>(
        intp, ptr, Tuple<T>::kName, [](T& v, const Slot* header) { v = FromHeader<T>(header); },
        this->TypeIndex());
}

template <typename T>
Slot* FloatTupleBinder<T>::Push(const T& value, Interpreter& intp, Slot* ptr,
                                ManagedObjects& mStack) {
    // The direct path replaces whole slots with Slot::Float, which fits only a layout made of
    // exactly these floats. (1, 2, 3) puts 1 at header[-1], 2 at header[-2] and 3 at header[-3].
    if (plainLayout) {
        Slot* header = intp.AllocValueSlots(ptr, this->TypeIndex(), kCount<T>);
        ForEachField<T>([&](int i, float T::*f) { header[-(i + 1)] = Slot::Float(value.*f); });
        return ptr + 1;
    }
    return PushByType(value, intp, ptr, mStack);
}

template <typename T>
Slot* FloatTupleBinder<T>::PushByType(const T& value, Interpreter& intp, Slot* ptr,
                                      ManagedObjects& mStack) {
    // Must come first: it lays out the fields as the descriptor declares them and leaves the
    // header's position in ptr->value, which the next line reads.
    intp.AllocValueType(ptr, *this->CLRType());
    CopyValueTypeToStack(value, intp.SlotAt(ptr->value), mStack);
    return ptr + 1;
}

template <typename T>
Slot* FloatTupleBinder<T>::PushVector3(const Vector3& vec, Interpreter& intp, Slot* ptr,
                                       ManagedObjects& mStack) {
    if constexpr (std::is_same_v<T, Vector3>) {
        return Push(vec, intp, ptr, mStack);
    } else {
        // The flag is kept apart from the pointer so that a lookup that found nothing is not
        // repeated. A Vector3 binder registered after the first such result is therefore not
        // noticed by this one.
        if (!vector3BinderGot) {
            interp::AppDomain* domain = this->Domain();
            interp::ITypePtr t = domain->GetType(kVector3TypeName);
            // A binder of another class for Vector3 casts to null, and the result is boxed as if
            // there were none.
            vector3Binder =
                t ? dynamic_cast<FloatTupleBinder<Vector3>*>(domain->FindValueTypeBinder(*t))
                  : nullptr;
            vector3BinderGot = true;
        }
        if (vector3Binder) return vector3Binder->Push(vec, intp, ptr, mStack);
        return intp.PushObject(ptr, interp::BoxValue(vec, kVector3TypeName), true);
    }
}

template <typename T>
void FloatTupleBinder<T>::RegisterCLRRedirection(interp::AppDomain& domain) {
    const interp::IType& t = *this->CLRType();
    // One extra field, or one that is not a Single, turns the direct path off: a Vector3
    // descriptor with four fields goes through PushByType. The loop stops at the first mismatch.
    plainLayout = this->FieldCount() == kCount<T>;
    for (int i = 0; plainLayout && i < kCount<T>; ++i) {
        const interp::Field* f = t.InstanceField(i);
        plainLayout = f && f->kind == interp::ValueKind::Single;
    }
    for (auto& member : Members<T>(t.FullName())) {
        // The handler keeps a bare pointer to this binder, so the binder must live as long as the
        // domain can call it. Parameter types are passed along with the name because names such as
        // op_Multiply and Euler repeat.
        domain.RegisterCLRMethodRedirection(
            Declared(t, member.signature.name, member.signature.parameters),
            interp::DirectHandler{member.handler, this});
    }
}

// The member templates are defined in this file alone and the header declares these instantiations
// extern. A further tuple type needs a line in both places, a Tuple specialisation and an
// AddMembers overload.
template class FloatTupleBinder<Vector2>;
template class FloatTupleBinder<Vector3>;
template class FloatTupleBinder<Quaternion>;

interp::ITypePtr Vector3HostType() {
    return TupleHostType<Vector3>();
}
interp::ITypePtr Vector2HostType() {
    return TupleHostType<Vector2>();
}
interp::ITypePtr QuaternionHostType() {
    return TupleHostType<Quaternion>();
}

}  // namespace Quarn::Core
