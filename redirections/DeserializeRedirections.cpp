#include <memory>
#include <string>

#include "platform/runtime/exception.h"
#include "platform/serial/serializer.h"
#include "redirections/RedirectionCall.h"
#include "redirections/RegisterMethodRedirection.h"

namespace Quarn::Core {

namespace {

std::shared_ptr<runtime::Stream> RequireStream(const runtime::Object& obj) {
    auto stream = serial::StreamOf(obj);
    if (!stream) {
        runtime::Throw("System.ArgumentNullException",
                       "Value cannot be null.\nParameter name: source");
    }
    return stream;
}

}  // namespace

interp::Slot* RegisterMethodRedirection::Deserialize_1(interp::Interpreter& intp, interp::Slot* esp,
                                                       interp::ManagedObjects&,
                                                       const interp::IMethod& method, bool) {
    RedirectionCall call(intp, esp, method);
    auto stream = RequireStream(call.Object());
    interp::ITypePtr type = serial::TypeOf(call.Object());
    if (!type) {
        runtime::Throw("System.ArgumentNullException",
                       "Value cannot be null.\nParameter name: type");
    }
    runtime::Object result = serial::Serializer::Deserialize(*type, *stream);
    if (auto instance = interp::HotInstanceOf(result)) result = instance;
    return call.Return(result, true);
}

interp::Slot* RegisterMethodRedirection::Deserialize_2(interp::Interpreter& intp, interp::Slot* esp,
                                                       interp::ManagedObjects&,
                                                       const interp::IMethod& method, bool) {
    RedirectionCall call(intp, esp, method);
    auto stream = RequireStream(call.Object());
    interp::ITypePtr type = call.GenericArgument(0);
    if (!type) {
        runtime::Throw("System.InvalidOperationException",
                       method.ToString() + " was called without its type argument");
    }
    return call.Return(serial::Serializer::Deserialize(*type, *stream));
}

}  // namespace Quarn::Core
