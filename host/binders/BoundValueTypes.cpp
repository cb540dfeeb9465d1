/*
 * Turns a name, a list of field names sharing one type and a list of member signatures into a
 * registered host type, and supplies the lists for QnInt. DescribeValueType finds or creates, so
 * its arguments count only while the name is still unregistered.
 */
#include "host/binders/BoundValueTypes.h"

#include <string>
#include <vector>

#include "host/binders/BinderSupport.h"

namespace Quarn::Core {

namespace detail {

interp::ITypePtr DescribeValueType(const std::string& name,
                                   const std::vector<std::string>& fieldNames,
                                   const std::string& fieldType,
                                   const std::vector<MemberSignature>& members) {
    if (auto known = interp::HostTypes::Find(name)) return known;
    auto type = interp::HostType::Create(name, {.isValueType = true});
    for (const auto& f : fieldNames) type->AddField({.name = f, .typeName = fieldType});
    for (const auto& m : members) {
        std::vector<interp::Parameter> ps;
        // Signatures carry types but no names, so parameters are named by position: two of them
        // become p0 and p1.
        for (size_t i = 0; i < m.parameters.size(); ++i)
            ps.push_back({"p" + std::to_string(i), m.parameters[i]});
        // A constructor is declared as a non-static method returning System.Void whatever its
        // signature says, which is why ctor below can leave the result empty.
        type->AddMethod({.name = m.name,
                         .parameters = ps,
                         .returnType = m.isConstructor ? "System.Void" : m.result,
                         .isStatic = m.isStatic && !m.isConstructor,
                         .isConstructor = m.isConstructor});
    }
    interp::HostTypes::Register(type);
    // Looked up again so that the caller gets the registered descriptor even if another thread
    // registered the name after the first Find.
    return interp::HostTypes::Find(name);
}

}  // namespace detail

// The float tuples' descriptors come from their binder's member table (FloatTupleBinder.cpp).

interp::ITypePtr QnIntHostType() {
    const std::string Q = kQnIntTypeName;
    const std::string I = "System.Int32";
    auto ctor = [](std::string parameter) {
        return detail::MemberSignature{".ctor", {std::move(parameter)}, "", false, true};
    };
    // QnIntBinder refuses to register unless exactly one op_Implicit takes a System.Int32 and
    // returns this type.
    return detail::DescribeValueType(Q, {"_key", "_value", "_check"}, I,
                                     {ctor(I),
                                      ctor("System.String"),
                                      {"op_Implicit", {I}, Q},
                                      {"op_Implicit", {Q}, I},
                                      {"op_Addition", {Q, Q}, Q},
                                      {"op_Addition", {Q, I}, Q}});
}

}  // namespace Quarn::Core
