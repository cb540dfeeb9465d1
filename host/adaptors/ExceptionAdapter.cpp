#include "host/adaptors/ExceptionAdapter.h"

#include "host/adaptors/AdaptorSupport.h"

namespace {

constexpr const char* kAdaptorType = "ExceptionAdapter/Adaptor";

// What a parameterless base exception constructor says.
std::string DefaultMessage() {
    return std::string("Exception of type '") + kAdaptorType + "' was thrown.";
}

[[noreturn]] void WrongType(const char* member, const runtime::Object& got, const char* wanted) {
    runtime::Throw("System.InvalidCastException",
                   std::string(member) + " gave " + got->TypeName() + ", not " + wanted);
}

runtime::Object Boxed(const std::optional<std::string>& text) {
    return text ? runtime::Box(*text) : nullptr;
}

}  // namespace

ExceptionAdapter::ExceptionAdapter()
    : AdaptorRegistration(kAdaptorType, &Quarn::Core::detail::MakeHostObject<Adaptor>) {}

interp::ITypePtr ExceptionAdapter::BaseHostType() const {
    return Quarn::Core::detail::RuntimeHostType("System.Exception", {});
}

ExceptionAdapter::Adaptor::Adaptor() : runtime::Exception(kAdaptorType, DefaultMessage()) {}

ExceptionAdapter::Adaptor::Adaptor(interp::AppDomain& appdomain_, interp::InstancePtr instance_)
    : runtime::Exception(kAdaptorType, DefaultMessage()),
      instance(std::move(instance_)),
      appdomain(appdomain_.weak_from_this()) {}

runtime::Object ExceptionAdapter::Adaptor::Call(bool& got, interp::IMethodPtr& handle,
                                                const char* name,
                                                const std::vector<runtime::Object>& args) const {
    const auto& method =
        Quarn::Core::detail::LookupOnce(got, handle, instance, name, static_cast<int>(args.size()));
    if (!method) return nullptr;
    auto domain = Quarn::Core::detail::LiveDomain(appdomain);
    runtime::Object result = domain->Invoke(*method, instance, args);
    // An interpreted object travels to host code as the host object that stands for it.
    if (auto hot = interp::AsInstance(result)) result = hot->CLRInstance();
    return result;
}

std::optional<std::string> ExceptionAdapter::Adaptor::Text(bool& got, interp::IMethodPtr& handle,
                                                           const char* name) const {
    runtime::Object r = Call(got, handle, name, {});
    if (!r) return std::nullopt;
    auto text = runtime::Unbox<std::string>(r);
    if (!text) WrongType(name, r, "System.String");
    return text;
}

runtime::ExceptionPtr ExceptionAdapter::Adaptor::AsException(bool& got, interp::IMethodPtr& handle,
                                                             const char* name) const {
    runtime::Object r = Call(got, handle, name, {});
    if (!r) return nullptr;
    auto e = std::dynamic_pointer_cast<const runtime::Exception>(r);
    if (!e) WrongType(name, r, "System.Exception");
    return std::const_pointer_cast<runtime::Exception>(e);
}

std::string ExceptionAdapter::Adaptor::ToString() const {
    runtime::Object r = Call(m_bToStringGot, m_ToString, "ToString", {});
    if (r && !runtime::Unbox<std::string>(r)) WrongType("ToString", r, "System.String");
    return runtime::TextOf(r);
}

void ExceptionAdapter::Adaptor::GetObjectData(const runtime::Object& info,
                                              const runtime::Object& context) {
    Call(m_bGetObjectDataGot, m_GetObjectData, "GetObjectData", {info, context});
}

runtime::ExceptionPtr ExceptionAdapter::Adaptor::GetBaseException() const {
    return AsException(m_bGetBaseExceptionGot, m_GetBaseException, "GetBaseException");
}

std::optional<std::string> ExceptionAdapter::Adaptor::Message() const {
    return Text(m_bget_MessageGot, m_get_Message, "get_Message");
}

runtime::Object ExceptionAdapter::Adaptor::Data() const {
    return Call(m_bget_DataGot, m_get_Data, "get_Data", {});
}

runtime::ExceptionPtr ExceptionAdapter::Adaptor::InnerException() const {
    return AsException(m_bget_InnerExceptionGot, m_get_InnerException, "get_InnerException");
}

runtime::Object ExceptionAdapter::Adaptor::TargetSite() const {
    return Call(m_bget_TargetSiteGot, m_get_TargetSite, "get_TargetSite", {});
}

std::optional<std::string> ExceptionAdapter::Adaptor::StackTrace() const {
    return Text(m_bget_StackTraceGot, m_get_StackTrace, "get_StackTrace");
}

std::optional<std::string> ExceptionAdapter::Adaptor::HelpLink() const {
    return Text(m_bget_HelpLinkGot, m_get_HelpLink, "get_HelpLink");
}

void ExceptionAdapter::Adaptor::HelpLink(const std::optional<std::string>& value) {
    Call(m_bset_HelpLinkGot, m_set_HelpLink, "set_HelpLink", {Boxed(value)});
}

std::optional<std::string> ExceptionAdapter::Adaptor::Source() const {
    return Text(m_bget_SourceGot, m_get_Source, "get_Source");
}

void ExceptionAdapter::Adaptor::Source(const std::optional<std::string>& value) {
    Call(m_bset_SourceGot, m_set_Source, "set_Source", {Boxed(value)});
}

runtime::Object ExceptionAdapter::Adaptor::GetType() const {
    return Call(m_bGetTypeGot, m_GetType, "GetType", {});
}
