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

#include <memory>
#include <optional>
#include <string>

#include "host/adaptors/AdaptorSupport.h"
#include "platform/interp/interp.h"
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
    runtime::Object Call(bool& got, interp::IMethodPtr& handle, const char* name,
                         const std::vector<runtime::Object>& args) const;
    std::optional<std::string> Text(bool& got, interp::IMethodPtr& handle, const char* name) const;
    runtime::ExceptionPtr AsException(bool& got, interp::IMethodPtr& handle,
                                      const char* name) const;

    interp::InstancePtr instance;
    std::weak_ptr<interp::AppDomain> appdomain;

    mutable bool m_bget_MessageGot = false;
    mutable interp::IMethodPtr m_get_Message;
    mutable bool m_bget_DataGot = false;
    mutable interp::IMethodPtr m_get_Data;
    mutable bool m_bGetBaseExceptionGot = false;
    mutable interp::IMethodPtr m_GetBaseException;
    mutable bool m_bget_InnerExceptionGot = false;
    mutable interp::IMethodPtr m_get_InnerException;
    mutable bool m_bget_TargetSiteGot = false;
    mutable interp::IMethodPtr m_get_TargetSite;
    mutable bool m_bget_StackTraceGot = false;
    mutable interp::IMethodPtr m_get_StackTrace;
    mutable bool m_bget_HelpLinkGot = false;
    mutable interp::IMethodPtr m_get_HelpLink;
    bool m_bset_HelpLinkGot = false;
    interp::IMethodPtr m_set_HelpLink;
    mutable bool m_bget_SourceGot = false;
    mutable interp::IMethodPtr m_get_Source;
    bool m_bset_SourceGot = false;
    interp::IMethodPtr m_set_Source;
    mutable bool m_bToStringGot = false;
    mutable interp::IMethodPtr m_ToString;
    bool m_bGetObjectDataGot = false;
    interp::IMethodPtr m_GetObjectData;
    mutable bool m_bGetTypeGot = false;
    mutable interp::IMethodPtr m_GetType;
};
