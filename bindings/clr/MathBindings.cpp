// Vectors and rotations: the fields in slot order and the members the value-type binders serve
// (declared here with exactly the binders' parameter types, so that the binders install their
// handlers on these descriptors), plus equality, hashing and text of boxed values.
#include <cstdio>
#include <cstring>
#include <functional>

#include "bindings/clr/CLRBindings.h"
#include "bindings/clr/Values.h"
#include "host/binders/BoundValueTypes.h"

namespace Quarn::Bindings {

namespace {

const std::string F = "System.Single", B = "System.Boolean";

template <class T>
void Fields(TypeSpec& s, const std::vector<std::pair<const char*, float T::*>>& fields) {
    for (const auto& [name, member] : fields) {
        s.Field(
            name, F,
            [member = member](const runtime::Object& owner) -> runtime::Object {
                const T* v = interp::UnboxValue<T>(owner);
                return v ? runtime::Box(v->*member) : nullptr;
            },
            nullptr);
    }
}

// Equals, GetHashCode and ToString over the components ("(1.00, 2.00, 3.00)").
template <class T>
void ValueMembers(TypeSpec& s, std::vector<float T::*> parts) {
    // default(T) has every component zero (a default Quaternion too, unlike T{}).
    T zero{};
    for (auto p : parts) zero.*p = 0.0f;
    s.zero = [box = interp::BoxValue(zero, s.name)] { return box; };
    s.Method("Equals", {"System.Object"}, B, [](Call& c) {
        const T* a = interp::UnboxValue<T>(c.Self());
        const T* b = interp::UnboxValue<T>(c.Arg(0));
        return Ret(a && b && *a == *b);
    });
    s.Method("GetHashCode", {}, "System.Int32", [parts](Call& c) {
        const T* v = interp::UnboxValue<T>(c.Self());
        int32_t h = 0;
        for (auto p : parts) {
            int32_t bits = 0;
            float f = v ? v->*p : 0.0f;
            std::memcpy(&bits, &f, sizeof bits);
            h = h * 31 + bits;
        }
        return Ret(h);
    });
    s.Method("ToString", {}, "System.String", [parts](Call& c) {
        const T* v = interp::UnboxValue<T>(c.Self());
        std::string text = "(";
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i) text += ", ";
            char part[32];
            std::snprintf(part, sizeof part, "%.2f", v ? static_cast<double>(v->*parts[i]) : 0.0);
            text += part;
        }
        return Ret(text + ")");
    });
}

void Arithmetic(TypeSpec& s, const std::string& V) {
    for (const char* op : {"op_Addition", "op_Subtraction"}) s.Served(op, {V, V}, V, true);
    s.Served("op_Multiply", {V, F}, V, true);
    s.Served("op_Multiply", {F, V}, V, true);
    s.Served("op_Division", {V, F}, V, true);
    s.Served("op_UnaryNegation", {V}, V, true);
    s.Served("op_Equality", {V, V}, B, true);
    s.Served("op_Inequality", {V, V}, B, true);
}

void Lengths(TypeSpec& s, const std::string& V) {
    s.Served("get_magnitude", {}, F, false);
    s.Served("get_sqrMagnitude", {}, F, false);
    s.Served("get_normalized", {}, V, false);
    s.Served("get_one", {}, V, true);
    s.Served("get_zero", {}, V, true);
}

TypeSpec Vector3Type() {
    const std::string V = Quarn::Core::kVector3TypeName;
    TypeSpec s{.name = V, .options = {.isValueType = true}};
    Fields<engine::Vector3>(
        s, {{"x", &engine::Vector3::x}, {"y", &engine::Vector3::y}, {"z", &engine::Vector3::z}});
    s.Served(".ctor", {F, F, F}, "System.Void", false, true);
    s.Served(".ctor", {F, F}, "System.Void", false, true);
    Arithmetic(s, V);
    s.Served("Dot", {V, V}, F, true);
    s.Served("Cross", {V, V}, V, true);
    s.Served("Distance", {V, V}, F, true);
    Lengths(s, V);
    ValueMembers<engine::Vector3>(s,
                                  {&engine::Vector3::x, &engine::Vector3::y, &engine::Vector3::z});
    return s;
}

TypeSpec Vector2Type() {
    const std::string V = Quarn::Core::kVector2TypeName, V3 = Quarn::Core::kVector3TypeName;
    TypeSpec s{.name = V, .options = {.isValueType = true}};
    Fields<engine::Vector2>(s, {{"x", &engine::Vector2::x}, {"y", &engine::Vector2::y}});
    s.Served(".ctor", {F, F}, "System.Void", false, true);
    Arithmetic(s, V);
    s.Served("op_Implicit", {V}, V3, true);
    s.Served("op_Implicit", {V3}, V, true);
    s.Served("Dot", {V, V}, F, true);
    s.Served("Distance", {V, V}, F, true);
    Lengths(s, V);
    ValueMembers<engine::Vector2>(s, {&engine::Vector2::x, &engine::Vector2::y});
    return s;
}

TypeSpec QuaternionType() {
    const std::string Q = Quarn::Core::kQuaternionTypeName, V3 = Quarn::Core::kVector3TypeName;
    TypeSpec s{.name = Q, .options = {.isValueType = true}};
    Fields<engine::Quaternion>(s, {{"x", &engine::Quaternion::x},
                                   {"y", &engine::Quaternion::y},
                                   {"z", &engine::Quaternion::z},
                                   {"w", &engine::Quaternion::w}});
    s.Served(".ctor", {F, F, F, F}, "System.Void", false, true);
    s.Served("op_Multiply", {Q, Q}, Q, true);
    s.Served("op_Multiply", {Q, V3}, V3, true);
    s.Served("op_Equality", {Q, Q}, B, true);
    s.Served("op_Inequality", {Q, Q}, B, true);
    s.Served("Dot", {Q, Q}, F, true);
    s.Served("Angle", {Q, Q}, F, true);
    s.Served("Euler", {V3}, Q, true);
    s.Served("Euler", {F, F, F}, Q, true);
    s.Served("get_eulerAngles", {}, V3, false);
    s.Served("get_identity", {}, Q, true);
    ValueMembers<engine::Quaternion>(s, {&engine::Quaternion::x, &engine::Quaternion::y,
                                         &engine::Quaternion::z, &engine::Quaternion::w});
    return s;
}

}  // namespace

void DescribeMath(std::vector<TypeSpec>& out) {
    out.push_back(Vector3Type());
    out.push_back(Vector2Type());
    out.push_back(QuaternionType());
}

}  // namespace Quarn::Bindings
