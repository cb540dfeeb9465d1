#include "host/samples/ExampleAPI.h"

#include <memory>

#include "host/adaptors/AdaptorSupport.h"
#include "host/core/Log.h"
#include "platform/engine/managed_object.h"
#include "platform/runtime/exception.h"

namespace {

// The receiver's host object: an adaptor for an interpreted instance, else the object itself.
template <class T>
std::shared_ptr<const T> HostObjectOf(const runtime::Object& receiver) {
    runtime::Object host = receiver;
    if (auto inst = interp::AsInstance(receiver)) host = inst->CLRInstance();
    return std::dynamic_pointer_cast<const T>(host);
}

interp::Slot* RunExampleMethod(interp::Interpreter& intp, interp::Slot* esp,
                               interp::ManagedObjects&, const interp::IMethod&, bool) {
    interp::Slot* self = esp - 1;
    runtime::Object receiver = intp.ToObject(self);
    intp.Free(self);
    auto api = HostObjectOf<ExampleAPI>(receiver);
    if (!api) runtime::Throw("System.NullReferenceException", "ExampleMethod on a null ExampleAPI");
    const_cast<ExampleAPI&>(*api).ExampleMethod();
    return self;
}

interp::Slot* RunLogTest(interp::Interpreter& intp, interp::Slot* esp, interp::ManagedObjects&,
                         const interp::IMethod&, bool) {
    interp::Slot* self = esp - 1;
    runtime::Object receiver = intp.ToObject(self);
    intp.Free(self);
    auto example = HostObjectOf<GenericExample>(receiver);
    if (!example) runtime::Throw("System.NullReferenceException", "LogTest on a null object");
    example->LogTest();
    return self;
}

// The base constructor an interpreted subclass runs: the engine makes the component, so there
// is nothing to build.
interp::Slot* RunConstructor(interp::Interpreter& intp, interp::Slot* esp, interp::ManagedObjects&,
                             const interp::IMethod&, bool isNewObj) {
    if (isNewObj) {
        runtime::Throw("System.MissingMethodException",
                       "ExampleAPI is a component: add it to a scene object");
    }
    interp::Slot* self = esp - 1;
    intp.Free(self);
    return self;
}

}  // namespace

void ExampleAPI::ExampleMethod() {
    Quarn::Core::Log::Print(runtime::Box("ExampleAPI::ExampleMethod"));
}

interp::ITypePtr ExampleAPIHostType() {
    static const interp::ITypePtr type = [] {
        auto t = interp::HostType::Create(ExampleAPI::kTypeName,
                                          {.baseType = Quarn::Core::detail::RuntimeHostType(
                                               engine::ManagedTypeName("ScriptBehaviour"), {})});
        t->AddMethod(
            {.name = "ExampleMethod", .isVirtual = true, .implementation = &RunExampleMethod});
        t->AddMethod({.name = ".ctor", .isConstructor = true, .implementation = &RunConstructor});
        // A descriptor registered before under the name stays.
        interp::HostTypes::Register(t);
        return interp::ITypePtr(interp::HostTypes::Find(ExampleAPI::kTypeName));
    }();
    return type;
}

void GenericExample::LogTest() const {
    Quarn::Core::Log::Print(
        runtime::Box("GenericExample::LogTest, and the type of T is " + typeArgument_));
}

interp::ITypePtr GenericExampleHostType(const std::string& typeArgument) {
    const std::string name = "GenericExample`1<" + typeArgument + ">";
    auto t = interp::HostType::Create(name, {.baseType = Quarn::Core::detail::RuntimeHostType(
                                                 engine::ManagedTypeName("ScriptBehaviour"), {})});
    t->AddMethod({.name = "LogTest", .implementation = &RunLogTest});
    // A descriptor registered before under the name stays.
    interp::HostTypes::Register(t);
    return interp::HostTypes::Find(name);
}
