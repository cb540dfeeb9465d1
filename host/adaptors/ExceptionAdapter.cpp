/*
 * Presents an interpreted exception class as a host exception by forwarding the exception members
 * to interpreted methods. All of them pass through Call, which picks the method by Member index
 * and argument count, invokes it in the live domain and swaps an interpreted result for its host
 * object. Text and AsException add the type checks for members that answer strings or exceptions,
 * whereas Data, TargetSite and GetType hand the result on unchecked. A null result passes through
 * as absent.
 */
#include "host/adaptors/ExceptionAdapter.h"

#include <iterator>

#include "host/adaptors/AdaptorSupport.h"

namespace {

constexpr const char* kAdaptorType = "ExceptionAdapter/Adaptor";

// What a parameterless base exception constructor says.
std::string DefaultMessage() {
    return std::string("Exception of type '") + kAdaptorType + "' was thrown.";
}

// The interpreted members by ExceptionAdapter::Adaptor's Member order.
constexpr const char* kMemberNames[] = {
    "get_Message",    "get_Data",      "GetBaseException", "get_InnerException", "get_TargetSite",
    "get_StackTrace", "get_HelpLink",  "set_HelpLink",     "get_Source",         "set_Source",
    "ToString",       "GetObjectData", "GetType"};

// got must not be null, since its type name goes into the message; callers check for null first.
[[noreturn]] void WrongType(const char* member, const runtime::Object& got, const char* wanted) {
    runtime::Throw("System.InvalidCastException",
                   std::string(member) + " gave " + got->TypeName() + ", not " + wanted);
}

// An absent text becomes a null object, so the interpreted setter can tell it from a text that is
// present.
runtime::Object Boxed(const std::optional<std::string>& text) {
    return text ? runtime::Box(*text) : nullptr;
}

}  // namespace

ExceptionAdapter::ExceptionAdapter()
    : AdaptorRegistration(kAdaptorType, &Quarn::Core::detail::MakeHostObject<Adaptor>) {}

interp::ITypePtr ExceptionAdapter::BaseHostType() const {
    return Quarn::Core::detail::RuntimeHostType("System.Exception", {});
}

// Without an instance Call finds no method and answers null, so Message is absent here, although
// the base class was given the default text.
ExceptionAdapter::Adaptor::Adaptor() : runtime::Exception(kAdaptorType, DefaultMessage()) {}

ExceptionAdapter::Adaptor::Adaptor(interp::AppDomain& appdomain_, interp::InstancePtr instance_)
    : runtime::Exception(kAdaptorType, DefaultMessage()),
      instance(std::move(instance_)),
      appdomain(appdomain_.weak_from_this()) {}

runtime::Object ExceptionAdapter::Adaptor::Call(Member member,
                                                const std::vector<runtime::Object>& args) const {
    // Catches a name table of the wrong length, but not two names in the wrong order; a new Member
    // needs its name at the same position.
    static_assert(std::size(kMemberNames) == kMemberCount);
    // The argument count is part of the lookup: "get_Source" is sought with 0 parameters,
    // "set_Source" with 1 and "GetObjectData" with 2. As the handle is kept per member, a member
    // has to be called with the same count each time.
    const auto& method =
        Quarn::Core::detail::LookupOnce(methodsGot_[member], methods_[member], instance,
                                        kMemberNames[member], static_cast<int>(args.size()));
    // A missing method and a method that answers null look the same to the caller. This return
    // also comes before the domain check, so a missing method never raises the error for a domain
    // that is gone.
    if (!method) return nullptr;
    auto domain = Quarn::Core::detail::LiveDomain(appdomain);
    runtime::Object result = domain->Invoke(*method, instance, args);
    // An interpreted object travels to host code as the host object that stands for it.
    if (auto hot = interp::AsInstance(result)) result = hot->CLRInstance();
    return result;
}

std::optional<std::string> ExceptionAdapter::Adaptor::Text(Member member) const {
    runtime::Object r = Call(member, {});
    if (!r) return std::nullopt;
    auto text = runtime::Unbox<std::string>(r);
    // Nothing is converted: a getter that answers a boxed number raises
    // System.InvalidCastException instead of giving its digits.
    if (!text) WrongType(kMemberNames[member], r, "System.String");
    return text;
}

runtime::ExceptionPtr ExceptionAdapter::Adaptor::AsException(Member member) const {
    runtime::Object r = Call(member, {});
    if (!r) return nullptr;
    auto e = std::dynamic_pointer_cast<const runtime::Exception>(r);
    if (!e) WrongType(kMemberNames[member], r, "System.Exception");
    // Both casts share ownership with the result, so the exception stays alive with the returned
    // pointer. The const is removed only because ExceptionPtr points to a mutable exception.
    return std::const_pointer_cast<runtime::Exception>(e);
}

std::string ExceptionAdapter::Adaptor::ToString() const {
    runtime::Object r = Call(kToString, {});
    // Null is let through to TextOf; only a result that is present and not a string is refused.
    if (r && !runtime::Unbox<std::string>(r)) WrongType("ToString", r, "System.String");
    return runtime::TextOf(r);
}

void ExceptionAdapter::Adaptor::GetObjectData(const runtime::Object& info,
                                              const runtime::Object& context) {
    // Whatever the interpreted method returns is dropped, but its exceptions reach the caller.
    Call(kGetObjectData, {info, context});
}

runtime::ExceptionPtr ExceptionAdapter::Adaptor::GetBaseException() const {
    return AsException(kGetBaseException);
}

std::optional<std::string> ExceptionAdapter::Adaptor::Message() const {
    return Text(kGetMessage);
}

runtime::Object ExceptionAdapter::Adaptor::Data() const {
    return Call(kGetData, {});
}

runtime::ExceptionPtr ExceptionAdapter::Adaptor::InnerException() const {
    return AsException(kGetInnerException);
}

runtime::Object ExceptionAdapter::Adaptor::TargetSite() const {
    return Call(kGetTargetSite, {});
}

std::optional<std::string> ExceptionAdapter::Adaptor::StackTrace() const {
    return Text(kGetStackTrace);
}

std::optional<std::string> ExceptionAdapter::Adaptor::HelpLink() const {
    return Text(kGetHelpLink);
}

void ExceptionAdapter::Adaptor::HelpLink(const std::optional<std::string>& value) {
    // The list holds one element even when the value is absent, so the one-parameter setter is
    // still the method looked up.
    Call(kSetHelpLink, {Boxed(value)});
}

std::optional<std::string> ExceptionAdapter::Adaptor::Source() const {
    return Text(kGetSource);
}

void ExceptionAdapter::Adaptor::Source(const std::optional<std::string>& value) {
    Call(kSetSource, {Boxed(value)});
}

// The answer is whatever object the interpreted method gives, or null when the lookup finds none,
// so callers have to allow for null.
runtime::Object ExceptionAdapter::Adaptor::GetType() const {
    return Call(kGetType, {});
}
