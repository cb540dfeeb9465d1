#include "redirections/InvokeRedirections.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/coroutine.h"
#include "platform/engine/managed_object.h"
#include "platform/engine/time.h"
#include "platform/runtime/exception.h"
#include "platform/task/timer.h"
#include "redirections/RedirectionCall.h"
#include "redirections/RegisterMethodRedirection.h"
#include "services/core/Loom.h"

namespace Quarn::Core::InvokeRedirections {

namespace {

using Tokens = RegisterMethodRedirection;
using SourcePtr = std::shared_ptr<task::CancellationTokenSource>;

// The receiver of a call: the interpreted behaviour and the adaptor that stands for it.
struct Receiver {
    interp::InstancePtr instance;
    std::shared_ptr<engine::ScriptBehaviour> adaptor;
};

// Reads the receiver (the last operand left), unconverted.
Receiver ReadReceiver(RedirectionCall& call) {
    runtime::Object receiver = call.Intp().ToObject(call.Base());
    call.Skip();
    if (!receiver) {
        runtime::Throw("System.NullReferenceException",
                       call.Method().Name() + " was called on a null receiver");
    }
    auto instance = interp::AsInstance(receiver);
    if (!instance) {
        runtime::Throw("System.InvalidCastException",
                       receiver->TypeName() + " is not an interpreted instance");
    }
    auto adaptor = std::dynamic_pointer_cast<engine::ScriptBehaviour>(
        engine::FromManaged(instance->CLRInstance()));
    if (!engine::Object::IsAlive(adaptor)) {
        runtime::Throw("System.NullReferenceException",
                       instance->Type()->FullName() + " has no live behaviour on a scene object");
    }
    return {instance, adaptor};
}

std::string ReadName(RedirectionCall& call) {
    runtime::Object name = call.Object();
    return name ? runtime::TextOf(name) : std::string();
}

// The first method of that name on the class or its bases, whatever its parameters.
interp::IMethodPtr HotMethod(const Receiver& r, const std::string& name) {
    return r.instance->Type()->GetMethod(name);
}

// Every method of the class and of its interpreted bases.
std::vector<interp::IMethodPtr> AllMethods(const Receiver& r) {
    std::vector<interp::IMethodPtr> out;
    for (interp::ITypePtr t = std::const_pointer_cast<interp::ILType>(r.instance->Type());
         t && t->IsInterpreted(); t = t->BaseType()) {
        for (auto& m : t->Methods()) out.push_back(std::move(m));
    }
    return out;
}

bool Pending(const SourcePtr& source) {
    return source && !source->IsCancellationRequested();
}
void CancelIfPresent(const SourcePtr& source) {
    if (source) source->Cancel();
}

// An entry whose call has ended: a cancelled source reads as "no pending call". Only the call's
// own entry is ended, so a newer call of the same method stays pending and cancellable.
SourcePtr EndedSource() {
    auto source = std::make_shared<task::CancellationTokenSource>();
    source->Cancel();
    return source;
}
void EndInvokeEntry(const interp::IMethodPtr& method, const SourcePtr& own) {
    if (Tokens::GetInvokeToken(*method) == own) Tokens::SetInvokeToken(method, EndedSource());
}

task::CancellationToken TokenOf(const SourcePtr& source) {
    return source ? source->Token() : task::CancellationToken();
}

bool Alive(const std::weak_ptr<engine::SceneObject>& go) {
    return engine::Object::IsAlive(go.lock());
}

// Queues the parameterless call of the method on the instance for the next drain.
void QueueCall(const interp::InstancePtr& instance, const interp::IMethodPtr& method) {
    Loom::QueueOnMainThread(
        [instance, method](const runtime::Object&) {
            if (!method) return;
            auto domain = instance->Type()->Domain();
            if (!domain) {
                runtime::Throw("System.NullReferenceException",
                               "the interpreter domain of " + method->ToString() + " is gone");
            }
            domain->Invoke(*method, instance, {});
        },
        nullptr);
}

interp::Slot* StartRoutine(interp::Interpreter& intp, interp::Slot* esp,
                           const interp::IMethod& called, bool withValue) {
    RedirectionCall call(intp, esp, called);
    runtime::Object value = withValue ? call.Object() : nullptr;
    std::string name = ReadName(call);
    Receiver r = ReadReceiver(call);
    auto method = HotMethod(r, name);
    if (!method) runtime::Throw("System.Exception", kMethodNotFound + name);
    std::vector<runtime::Object> args;
    if (value) args.push_back(value);
    runtime::Object result = intp.Domain().Invoke(*method, r.instance, args);
    auto enumerator = std::dynamic_pointer_cast<const engine::IEnumerator>(result);
    if (!enumerator) {
        if (auto hot = interp::AsInstance(result)) {
            enumerator = std::dynamic_pointer_cast<const engine::IEnumerator>(hot->CLRInstance());
        }
    }
    if (!enumerator) {
        runtime::Throw("System.InvalidCastException",
                       method->ToString() + " did not return an enumerator");
    }
    auto routine =
        r.adaptor->StartCoroutine(std::const_pointer_cast<engine::IEnumerator>(enumerator));
    Tokens::SetCoroutine(r.adaptor->GetInstanceID(), name, routine);
    return call.Return(routine);
}

}  // namespace

task::Task<void> Wait(float seconds, task::CancellationToken token,
                      std::weak_ptr<engine::SceneObject> sceneObject) {
    const double start = engine::Time::realTimeSinceStartAsDouble();
    try {
        for (;;) {
            if (token.IsCancellationRequested() || !Alive(sceneObject)) break;
            float scale = engine::Time::timeScale();
            if (scale != 0.0f) {
                double elapsedMs =
                    std::floor((engine::Time::realTimeSinceStartAsDouble() - start) * 1000.0);
                if (elapsedMs >= static_cast<double>(seconds) * 1000.0 / scale) break;
            }
            co_await task::Delay(1);
        }
    } catch (...) {
        // Any failure ends the wait like its end.
    }
}

task::Task<void> DoInvoke(interp::InstancePtr instance, interp::IMethodPtr method, float seconds,
                          std::weak_ptr<engine::SceneObject> sceneObject) {
    SourcePtr own = Tokens::GetInvokeToken(*method);
    if (seconds > 0.0f) co_await Wait(seconds, TokenOf(own), sceneObject);
    if (!Alive(sceneObject)) co_return;
    if (!(own && own->IsCancellationRequested())) QueueCall(instance, method);
    EndInvokeEntry(method, own);
}

task::Task<void> DoInvokeRepeating(interp::InstancePtr instance, interp::IMethodPtr method,
                                   float firstDelay, float interval,
                                   std::weak_ptr<engine::SceneObject> sceneObject) {
    if (firstDelay > 0.0f) {
        co_await Wait(firstDelay, TokenOf(Tokens::GetInvokeRepeatingToken(*method)), sceneObject);
    }
    for (;;) {
        // The current entry: a newer repeated call of the method takes this routine over too.
        SourcePtr current = Tokens::GetInvokeRepeatingToken(*method);
        if (!current || current->IsCancellationRequested()) co_return;
        if (Alive(sceneObject)) {
            QueueCall(instance, method);
        } else {
            current->Cancel();
        }
        if (interval > 0.0f) {
            co_await Wait(interval, current->Token(), sceneObject);
        } else {
            co_await task::Delay(1);  // not positive: once per frame rather than a busy loop
        }
    }
}

interp::Slot* StartCoroutine_6(interp::Interpreter& intp, interp::Slot* esp,
                               interp::ManagedObjects&, const interp::IMethod& method, bool) {
    return StartRoutine(intp, esp, method, false);
}

interp::Slot* StartCoroutine_7(interp::Interpreter& intp, interp::Slot* esp,
                               interp::ManagedObjects&, const interp::IMethod& method, bool) {
    return StartRoutine(intp, esp, method, true);
}

interp::Slot* StopCoroutine_8(interp::Interpreter& intp, interp::Slot* esp, interp::ManagedObjects&,
                              const interp::IMethod& method, bool) {
    RedirectionCall call(intp, esp, method);
    std::string name = ReadName(call);
    Receiver r = ReadReceiver(call);
    if (auto routine = Tokens::GetCoroutine(r.adaptor->GetInstanceID(), name)) {
        r.adaptor->StopCoroutine(routine);
    }
    return call.ReturnVoid();
}

interp::Slot* Invoke_1(interp::Interpreter& intp, interp::Slot* esp, interp::ManagedObjects&,
                       const interp::IMethod& method, bool) {
    RedirectionCall call(intp, esp, method);
    float delay = call.Float();
    std::string name = ReadName(call);
    Receiver r = ReadReceiver(call);
    auto hot = HotMethod(r, name);
    if (!hot || hot->ParameterCount() > 0) {
        r.adaptor->Invoke(name, delay);
        return call.ReturnVoid();
    }
    Tokens::SetInvokeToken(hot, std::make_shared<task::CancellationTokenSource>());
    task::Forget(DoInvoke(r.instance, hot, delay, r.adaptor->sceneObject()));
    return call.ReturnVoid();
}

interp::Slot* InvokeRepeating_2(interp::Interpreter& intp, interp::Slot* esp,
                                interp::ManagedObjects&, const interp::IMethod& method, bool) {
    RedirectionCall call(intp, esp, method);
    float interval = call.Float();
    float first = call.Float();
    std::string name = ReadName(call);
    Receiver r = ReadReceiver(call);
    auto hot = HotMethod(r, name);
    if (!hot || hot->ParameterCount() > 0) {
        r.adaptor->InvokeRepeating(name, first, interval);
        return call.ReturnVoid();
    }
    Tokens::SetInvokeRepeatingToken(hot, std::make_shared<task::CancellationTokenSource>());
    task::Forget(DoInvokeRepeating(r.instance, hot, first, interval, r.adaptor->sceneObject()));
    return call.ReturnVoid();
}

interp::Slot* CancelInvoke_3(interp::Interpreter& intp, interp::Slot* esp, interp::ManagedObjects&,
                             const interp::IMethod& method, bool) {
    RedirectionCall call(intp, esp, method);
    Receiver r = ReadReceiver(call);
    r.adaptor->CancelInvoke();
    for (const auto& m : AllMethods(r)) {
        CancelIfPresent(Tokens::GetInvokeToken(*m));
        CancelIfPresent(Tokens::GetInvokeRepeatingToken(*m));
    }
    return call.ReturnVoid();
}

interp::Slot* CancelInvoke_4(interp::Interpreter& intp, interp::Slot* esp, interp::ManagedObjects&,
                             const interp::IMethod& method, bool) {
    RedirectionCall call(intp, esp, method);
    std::string name = ReadName(call);
    Receiver r = ReadReceiver(call);
    auto hot = HotMethod(r, name);
    if (!hot) {
        r.adaptor->CancelInvoke(name);
        return call.ReturnVoid();
    }
    CancelIfPresent(Tokens::GetInvokeToken(*hot));
    CancelIfPresent(Tokens::GetInvokeRepeatingToken(*hot));
    return call.ReturnVoid();
}

interp::Slot* IsInvoking_5(interp::Interpreter& intp, interp::Slot* esp, interp::ManagedObjects&,
                           const interp::IMethod& method, bool) {
    RedirectionCall call(intp, esp, method);
    Receiver r = ReadReceiver(call);
    if (r.adaptor->IsInvoking()) return call.ReturnBool(true);
    for (const auto& m : AllMethods(r)) {
        if (Pending(Tokens::GetInvokeToken(*m)) || Pending(Tokens::GetInvokeRepeatingToken(*m))) {
            return call.ReturnBool(true);
        }
    }
    return call.ReturnBool(false);
}

interp::Slot* IsInvoking_6(interp::Interpreter& intp, interp::Slot* esp, interp::ManagedObjects&,
                           const interp::IMethod& method, bool) {
    RedirectionCall call(intp, esp, method);
    std::string name = ReadName(call);
    Receiver r = ReadReceiver(call);
    if (r.adaptor->IsInvoking(name)) return call.ReturnBool(true);
    auto hot = HotMethod(r, name);
    if (!hot) return call.ReturnBool(false);
    return call.ReturnBool(Pending(Tokens::GetInvokeToken(*hot)) ||
                           Pending(Tokens::GetInvokeRepeatingToken(*hot)));
}

int Register(interp::AppDomain& domain) {
    auto type = domain.GetType(engine::ManagedTypeName("ScriptBehaviour"));
    if (!type) return 0;
    const std::string text = "System.String", single = "System.Single", object = "System.Object";
    struct Row {
        const char* name;
        std::vector<std::string> parameters;
        Handler* handler;
    };
    const std::vector<Row> rows{
        {"StartCoroutine", {text}, &StartCoroutine_6},
        {"StartCoroutine", {text, object}, &StartCoroutine_7},
        {"StopCoroutine", {text}, &StopCoroutine_8},
        {"Invoke", {text, single}, &Invoke_1},
        {"InvokeRepeating", {text, single, single}, &InvokeRepeating_2},
        {"CancelInvoke", {}, &CancelInvoke_3},
        {"CancelInvoke", {text}, &CancelInvoke_4},
        {"IsInvoking", {}, &IsInvoking_5},
        {"IsInvoking", {text}, &IsInvoking_6},
    };
    int taken = 0;
    for (const auto& row : rows) {
        auto m = type->GetDeclaredMethod(row.name, row.parameters);
        if (m && domain.RegisterCLRMethodRedirection(m, row.handler)) ++taken;
    }
    return taken;
}

}  // namespace Quarn::Core::InvokeRedirections
