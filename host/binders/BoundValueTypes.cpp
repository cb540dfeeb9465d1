#include "host/binders/BoundValueTypes.h"

#include <string>
#include <vector>

namespace Quarn::Core {

namespace {

using interp::HostType;
using interp::Parameter;

struct Member {
    std::string name;
    std::vector<std::string> parameters;
    std::string result;
    bool isStatic = true;
    bool isConstructor = false;
};

interp::ITypePtr Describe(const std::string& name, const std::vector<std::string>& fieldNames,
                          const std::string& fieldType, const std::vector<Member>& members) {
    if (auto known = interp::HostTypes::Find(name)) return known;
    auto type = HostType::Create(name, {.isValueType = true});
    for (const auto& f : fieldNames) type->AddField({.name = f, .typeName = fieldType});
    for (const auto& m : members) {
        std::vector<Parameter> ps;
        for (size_t i = 0; i < m.parameters.size(); ++i)
            ps.push_back({"p" + std::to_string(i), m.parameters[i]});
        type->AddMethod({.name = m.name,
                         .parameters = ps,
                         .returnType = m.isConstructor ? "System.Void" : m.result,
                         .isStatic = m.isStatic && !m.isConstructor,
                         .isConstructor = m.isConstructor});
    }
    interp::HostTypes::Register(type);
    return interp::HostTypes::Find(name);
}

Member Ctor(std::vector<std::string> ps) {
    return {".ctor", std::move(ps), "", false, true};
}
Member Getter(std::string name, std::string result, bool isStatic = false) {
    return {"get_" + name, {}, std::move(result), isStatic, false};
}

constexpr const char* F = "System.Single";
constexpr const char* B = "System.Boolean";

}  // namespace

interp::ITypePtr Vector3HostType() {
    const std::string V = kVector3TypeName;
    return Describe(V, {"x", "y", "z"}, F,
                    {Ctor({F, F, F}),
                     Ctor({F, F}),
                     {"op_Addition", {V, V}, V},
                     {"op_Subtraction", {V, V}, V},
                     {"op_Multiply", {V, F}, V},
                     {"op_Multiply", {F, V}, V},
                     {"op_Division", {V, F}, V},
                     {"op_UnaryNegation", {V}, V},
                     {"op_Equality", {V, V}, B},
                     {"op_Inequality", {V, V}, B},
                     {"Dot", {V, V}, F},
                     {"Cross", {V, V}, V},
                     {"Distance", {V, V}, F},
                     Getter("magnitude", F),
                     Getter("sqrMagnitude", F),
                     Getter("normalized", V),
                     Getter("one", V, true),
                     Getter("zero", V, true)});
}

interp::ITypePtr Vector2HostType() {
    const std::string V = kVector2TypeName;
    const std::string V3 = kVector3TypeName;
    return Describe(V, {"x", "y"}, F,
                    {Ctor({F, F}),
                     {"op_Addition", {V, V}, V},
                     {"op_Subtraction", {V, V}, V},
                     {"op_Multiply", {V, F}, V},
                     {"op_Multiply", {F, V}, V},
                     {"op_Division", {V, F}, V},
                     {"op_UnaryNegation", {V}, V},
                     {"op_Equality", {V, V}, B},
                     {"op_Inequality", {V, V}, B},
                     {"op_Implicit", {V}, V3},
                     {"op_Implicit", {V3}, V},
                     {"Dot", {V, V}, F},
                     {"Distance", {V, V}, F},
                     Getter("magnitude", F),
                     Getter("sqrMagnitude", F),
                     Getter("normalized", V),
                     Getter("one", V, true),
                     Getter("zero", V, true)});
}

interp::ITypePtr QuaternionHostType() {
    const std::string Q = kQuaternionTypeName;
    const std::string V3 = kVector3TypeName;
    return Describe(Q, {"x", "y", "z", "w"}, F,
                    {Ctor({F, F, F, F}),
                     {"op_Multiply", {Q, Q}, Q},
                     {"op_Multiply", {Q, V3}, V3},
                     {"op_Equality", {Q, Q}, B},
                     {"op_Inequality", {Q, Q}, B},
                     {"Dot", {Q, Q}, F},
                     {"Angle", {Q, Q}, F},
                     {"Euler", {V3}, Q},
                     {"Euler", {F, F, F}, Q},
                     Getter("eulerAngles", V3),
                     Getter("identity", Q, true)});
}

interp::ITypePtr QnIntHostType() {
    const std::string Q = kQnIntTypeName;
    const std::string I = "System.Int32";
    return Describe(Q, {"_key", "_value", "_check"}, I,
                    {Ctor({I}),
                     Ctor({"System.String"}),
                     {"op_Implicit", {I}, Q},
                     {"op_Implicit", {Q}, I},
                     {"op_Addition", {Q, Q}, Q},
                     {"op_Addition", {Q, I}, Q}});
}

}  // namespace Quarn::Core
