// Interpreted exception classes as host exceptions: an instance of an interpreted class that
// derives from the runtime's base exception reaches host code as an ExceptionAdapter::Adaptor,
// a runtime::Exception whose own members call the interpreted class's members of the same
// names.
//
// Host code that holds the object as a runtime::Exception sees the base exception's values
// (its message names the adaptor type); only the adaptor's own members, and its ToString,
// answer with the interpreted ones.
//
// Ownership: the domain makes one adaptor object per interpreted exception; the instance keeps
// it, and it keeps the instance, so that a thrown exception keeps its interpreted object.
// Threads: the caller's. No locks.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/adaptors/AdaptorSupport.h"
#include "platform/interp/domain/interp.h"
#include "platform/runtime/exception.h"

class ExceptionAdapter final : public Quarn::Core::detail::AdaptorRegistration {
public:
    class Adaptor;

    ExceptionAdapter();
    // The runtime's base exception type.
    interp::ITypePtr BaseHostType() const override;
};

// Every member looks its interpreted method up on its first call and keeps the handle (a missing
// one too): missing, a member gives null (nothing for the setters). A result of another type than
// the member's is System.InvalidCastException; exceptions of the interpreted methods pass
// unchanged.
class ExceptionAdapter::Adaptor final : public runtime::Exception, public interp::IAdaptor {
public:
    Adaptor();
    Adaptor(interp::AppDomain& appdomain, interp::InstancePtr instance);

    // The interpreted "ToString"; "" (the null text) when the class has none.
    std::string ToString() const override;
    // "GetObjectData" with the serialisation record and the boxed streaming context.
    void GetObjectData(const runtime::Object& info, const runtime::Object& context);
    runtime::ExceptionPtr GetBaseException() const;
    interp::InstancePtr HotInstance() const override { return instance; }
    // The instance is held here: a pair nothing else holds is reclaimed (interp::IAdaptor).
    void Traverse(const interp::ReferenceVisitor& visit) const override { visit(instance); }
    void ClearReferences() override { instance.reset(); }

    // Not the base exception's members: these answer only through the adaptor type.
    std::optional<std::string> Message() const;
    runtime::Object Data() const;
    runtime::ExceptionPtr InnerException() const;
    runtime::Object TargetSite() const;
    std::optional<std::string> StackTrace() const;
    std::optional<std::string> HelpLink() const;
    void HelpLink(const std::optional<std::string>& value);
    std::optional<std::string> Source() const;
    void Source(const std::optional<std::string>& value);
    runtime::Object GetType() const;

private:
    // The interpreted members it calls, in the order of kMemberNames.
    enum Member : std::size_t {
        kGetMessage,
        kGetData,
        kGetBaseException,
        kGetInnerException,
        kGetTargetSite,
        kGetStackTrace,
        kGetHelpLink,
        kSetHelpLink,
        kGetSource,
        kSetSource,
        kToString,
        kGetObjectData,
        kGetType,
        kMemberCount
    };

    runtime::Object Call(Member member, const std::vector<runtime::Object>& args) const;
    std::optional<std::string> Text(Member member) const;
    runtime::ExceptionPtr AsException(Member member) const;

    interp::InstancePtr instance;
    std::weak_ptr<interp::AppDomain> appdomain;
    // One lookup per member: the handle (null when the class has none) and whether it has been
    // looked up. Written by the const members too.
    mutable std::array<interp::IMethodPtr, kMemberCount> methods_{};
    mutable std::array<bool, kMemberCount> methodsGot_{};
};
