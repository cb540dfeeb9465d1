// Tasks, their awaiters, TaskCompletionSource`1 and the builders that async methods compile to.
// A task is one completion object; the builders and awaiters (structs in C#) are mutable host
// objects held by the state machine's fields, like the collections' enumerators. The first await
// that suspends boxes the state machine (a copy of the struct instance); every later MoveNext
// runs on that box, so its fields persist between the steps.
#include "platform/interp/corlib/corlib_tasks.h"

#include <exception>
#include <mutex>

#include "platform/interp/corlib/corlib_binding.h"
#include "platform/task/timer.h"

namespace interp {
namespace corlib {

namespace {

// Both prefixes end in a dot, so a full type name is the prefix plus the bare name.
const std::string kTasks = "System.Threading.Tasks.";
const std::string kServices = "System.Runtime.CompilerServices.";

// The values of System.Threading.Tasks.TaskStatus this library reports.
constexpr int32_t kWaitingForActivation = 1;
constexpr int32_t kRanToCompletion = 5;
constexpr int32_t kCanceled = 6;
constexpr int32_t kFaulted = 7;

// The name a type argument takes in member signatures.
std::string ArgName(const ITypePtr& t) {
    return t->IsInterpreted() ? std::string(kInstanceTypeName) : t->FullName();
}

// A null pointer means the plain Task. With "System.Int32" the result is
// "System.Threading.Tasks.Task`1<System.Int32>".
std::string TaskTypeName(const std::string* resultType) {
    return resultType ? kTasks + "Task`1<" + *resultType + ">" : kTasks + "Task";
}

// The host exception an exception object stands for (an interpreted exception by its carrier).
runtime::ExceptionPtr HostException(const runtime::Object& exc) {
    // Object points to const, so the cast back is needed to hand out an ExceptionPtr.
    if (auto e = std::dynamic_pointer_cast<const runtime::Exception>(exc))
        return std::const_pointer_cast<runtime::Exception>(e);
    if (auto inst = std::dynamic_pointer_cast<const Instance>(exc)) {
        for (const runtime::Object& o : {inst->HostBase(), inst->CLRInstance()}) {
            if (auto e = std::dynamic_pointer_cast<const runtime::Exception>(o))
                return std::const_pointer_cast<runtime::Exception>(e);
        }
    }
    return runtime::MakeException("System.Exception", exc ? exc->TypeName() + " was thrown" : "");
}

// The completion object behind Task and Task`1. It starts pending and takes its final state at
// most once, through Finish; readers and OnDone may run on other threads, so the state below the
// mutex is touched only under it.
class TaskObject final : public runtime::IObject {
public:
    TaskObject(std::string typeName, ValueKind kind)
        : typeName_(std::move(typeName)), kind_(kind) {}

    std::string TypeName() const override { return typeName_; }
    std::string ToString() const override { return ReflectionName(typeName_); }
    ValueKind Kind() const { return kind_; }

    // Like Fail and Cancel, returns false and changes nothing when the task already has a final
    // state; callers decide whether that is an error.
    bool Complete(Value result) { return Finish(kRanToCompletion, std::move(result), nullptr); }
    bool Fail(runtime::Object exc) { return Finish(kFaulted, {}, std::move(exc)); }
    // Cancellation stores an exception too, so awaiting a cancelled task throws
    // TaskCanceledException through the same path as a fault.
    bool Cancel() {
        return Finish(
            kCanceled, {},
            runtime::MakeException(kTasks + "TaskCanceledException", "A task was canceled."));
    }

    int32_t Status() const {
        std::lock_guard lock(mutex_);
        return status_;
    }
    bool IsCompleted() const { return Status() != kWaitingForActivation; }

    // Runs the continuation when the task completes (at once when it has).
    void OnDone(std::function<void()> continuation) {
        {
            // The check and the push share one lock with Finish. If they were separate, the task
            // could complete in between and the continuation would sit in a list nobody runs
            // again.
            std::lock_guard lock(mutex_);
            if (status_ == kWaitingForActivation) {
                continuations_.push_back(std::move(continuation));
                return;
            }
        }
        // Reached only when the task is final. It runs on the caller's thread and outside the
        // lock, because the continuation usually reads this task's result and the mutex is not
        // recursive.
        continuation();
    }

    // What an await gives: the result, or the failure itself rethrown.
    Ret AwaitResult() const {
        std::lock_guard lock(mutex_);
        if (status_ == kWaitingForActivation)
            runtime::Throw("System.InvalidOperationException",
                           "The task has not completed yet; waiting for it would block.");
        if (status_ != kRanToCompletion) throw runtime::ManagedError(HostException(error_));
        return Ret(result_);
    }

    // Result and Wait: a failure comes wrapped in an AggregateException.
    Ret WaitResult() const {
        // Exception() takes and releases the lock before AwaitResult takes it again. It gives null
        // for a pending task, which then gets its InvalidOperationException from AwaitResult.
        if (runtime::Object agg = Exception()) runtime::Throw(HostException(agg));
        return AwaitResult();
    }

    // The AggregateException of a failed or cancelled task; null otherwise.
    runtime::Object Exception() const {
        std::lock_guard lock(mutex_);
        if (status_ != kFaulted && status_ != kCanceled) return nullptr;
        // Built on the first request and kept, so repeated reads of Exception give the same
        // object.
        if (!aggregate_)
            aggregate_ = runtime::MakeException(
                "System.AggregateException", "One or more errors occurred.", HostException(error_));
        return aggregate_;
    }

private:
    // The single place where the state changes. The first caller wins: after Complete(1), a
    // Complete(2) returns false and the result stays 1.
    bool Finish(int32_t status, Value result, runtime::Object error) {
        std::vector<std::function<void()>> run;
        {
            std::lock_guard lock(mutex_);
            if (status_ != kWaitingForActivation) return false;
            status_ = status;
            result_ = std::move(result);
            error_ = std::move(error);
            // Taking the list in the same locked step as the status change makes each continuation
            // run once: those added earlier are in run, and later ones see the final status and
            // run inside OnDone. It also drops the task's hold on whatever they captured.
            run.swap(continuations_);
        }
        // Every continuation runs; the first failure (an async void method's) leaves after them.
        std::exception_ptr failure;
        // Runs with the mutex released, on the completing thread, in order of registration. Code
        // resumed here may query this task or add further continuations to it.
        for (auto& c : run) {
            try {
                c();
            } catch (...) {
                if (!failure) failure = std::current_exception();
            }
        }
        // The state is already final at this point, so an exception leaving Complete, Fail or
        // Cancel does not mean that the completion failed.
        if (failure) std::rethrow_exception(failure);
        return true;
    }

    std::string typeName_;
    // The value kind of the result, derived from its type name; TaskOf uses it to convert an
    // object result.
    ValueKind kind_;
    // Guards the status, result, error, aggregate and continuation list. Mutable because the const
    // readers lock it.
    mutable std::mutex mutex_;
    int32_t status_ = kWaitingForActivation;
    Value result_;
    // Set for faulted and cancelled tasks, null for successful ones.
    runtime::Object error_;
    mutable runtime::Object aggregate_;
    std::vector<std::function<void()>> continuations_;
};

using TaskPtr = std::shared_ptr<TaskObject>;

// Gives a pending task. A plain Task has no result type, so its kind is Object and its result
// stays an empty Value.
TaskPtr NewTask(const std::string* resultType) {
    return std::make_shared<TaskObject>(TaskTypeName(resultType),
                                        resultType ? ValueKindOf(*resultType) : ValueKind::Object);
}

// The receiver arrives as a pointer to const, but completing a task or adding a continuation
// changes it, hence the const cast.
TaskPtr SelfTask(Call& c) {
    auto t = std::dynamic_pointer_cast<const TaskObject>(c.Self());
    if (!t) runtime::Throw("System.InvalidCastException", "unexpected receiver");
    return std::const_pointer_cast<TaskObject>(t);
}

// A named host object over a task: the awaiters, the builders and the completion sources.
class TaskHolder : public runtime::IObject {
public:
    TaskHolder(std::string typeName, TaskPtr t)
        : typeName_(std::move(typeName)), task(std::move(t)) {}
    std::string TypeName() const override { return typeName_; }
    std::string ToString() const override { return ReflectionName(typeName_); }

    std::string typeName_;
    TaskPtr task;
};

// TaskAwaiter / TaskAwaiter`1: the awaited task.
class AwaiterObject final : public TaskHolder {
    using TaskHolder::TaskHolder;
};

std::shared_ptr<const AwaiterObject> SelfAwaiter(Call& c) {
    // A default awaiter (never given a task) is null.
    auto a = std::dynamic_pointer_cast<const AwaiterObject>(c.SelfOrNull());
    if (!a) ThrowNullRef();
    return a;
}

// The builder of an async method: its task (none for async void) and the boxed state machine
// once an await suspended it (weak: the pending continuation holds it).
class BuilderObject final : public TaskHolder {
public:
    using TaskHolder::TaskHolder;
    // A strong pointer here could form a cycle, as the state machine's fields hold the builder.
    // While MoveNext runs on the box from a continuation, that continuation keeps it alive, so
    // lock() finds it at the next await.
    std::weak_ptr<const runtime::IObject> box;
};

// A builder exists only after Create has run; a default one is null and is reported as an
// InvalidOperationException.
std::shared_ptr<BuilderObject> SelfBuilder(Call& c) {
    auto b = std::dynamic_pointer_cast<const BuilderObject>(c.SelfOrNull());
    if (!b) runtime::Throw("System.InvalidOperationException", "The builder was not created.");
    return std::const_pointer_cast<BuilderObject>(b);
}

runtime::Object StateMachineArg(Call& c, int i) {
    runtime::Object sm = c.Arg(i);
    if (!sm) ThrowArgNull("stateMachine");
    return sm;
}

// Runs MoveNext of a state machine (an interpreted struct instance, mutated in place).
void MoveNext(AppDomain& domain, const runtime::Object& sm) {
    auto inst = std::dynamic_pointer_cast<const Instance>(sm);
    IMethodPtr next = inst ? inst->Type()->GetMethod("MoveNext", 0) : nullptr;
    if (!next)
        runtime::Throw("System.InvalidOperationException", sm->TypeName() + " has no MoveNext");
    domain.Invoke(*next, sm, {});
}

// AwaitOnCompleted / AwaitUnsafeOnCompleted: boxes the state machine on the first suspension and
// resumes the box when the awaited task completes.
Ret AwaitOnCompleted(Call& c) {
    auto builder = SelfBuilder(c);
    auto awaiter = std::dynamic_pointer_cast<const AwaiterObject>(c.Arg(0));
    // Other awaiters have no TaskObject to register a continuation on, so they are refused.
    if (!awaiter) runtime::Throw("System.NotSupportedException", "only tasks can be awaited");
    runtime::Object sm = StateMachineArg(c, 1);
    runtime::Object box = builder->box.lock();
    // On the first suspension the builder has no box, so the two differ and a copy is made. On
    // later ones MoveNext runs on the box, sm is that same object, and it is reused; cloning again
    // would leave the builder pointing at a different copy from the running one.
    if (box != sm) {
        auto inst = std::dynamic_pointer_cast<const Instance>(sm);
        if (!inst)
            runtime::Throw("System.NotSupportedException", "the state machine is not interpreted");
        // A class state machine is its own box.
        box = inst->Type()->IsValueType() ? runtime::Object(inst->Clone()) : sm;
        // Must come before OnDone: if the awaited task has completed meanwhile, OnDone resumes the
        // box at once, and a second await inside that run has to find it here.
        builder->box = box;
    }
    // A pending await must not keep the domain alive. If the domain is gone when the task
    // completes, the step is skipped.
    std::weak_ptr<AppDomain> domain = c.Domain().weak_from_this();
    // The box is captured by strong pointer, and between the steps this is what keeps the state
    // machine alive.
    awaiter->task->OnDone([domain, box] {
        if (auto d = domain.lock()) MoveNext(*d, box);
    });
    return {};
}

// Runs the first step synchronously on the caller's own struct. A method that never suspends
// therefore finishes here without any copy being made.
Ret Start(Call& c) {
    MoveNext(c.Domain(), StateMachineArg(c, 0));
    return {};
}

// Only the argument is checked, since AwaitOnCompleted records the box itself.
Ret SetStateMachine(Call& c) {
    if (!c.Arg(0)) ThrowArgNull("stateMachine");
    return {};
}

// The builder's end: the box is no longer needed, and the task completes.
Ret SetResult(Call& c, bool hasValue) {
    auto b = SelfBuilder(c);
    b->box.reset();
    if (b->task && !b->task->Complete(hasValue ? c.Val(0) : Value{}))
        runtime::Throw("System.InvalidOperationException", "The task was already completed.");
    return {};
}

Ret SetException(Call& c) {
    auto b = SelfBuilder(c);
    runtime::Object exc = c.Arg(0);
    if (!exc) ThrowArgNull("exception");
    b->box.reset();
    // An async void method has nobody to observe its failure: it leaves through the caller.
    if (!b->task) throw runtime::ManagedError(HostException(exc));
    if (!b->task->Fail(exc))
        runtime::Throw("System.InvalidOperationException", "The task was already completed.");
    return {};
}

// Builder types: async Task (result null), async Task<T> and async void (no task).
std::shared_ptr<HostType> BuilderType(const std::string& name, const std::string* result,
                                      bool hasTask) {
    auto t = NewType(name, "System.Object");
    std::vector<std::string> args;
    if (result) args.push_back(*result);
    // The lambda in Create outlives this call, while the result pointer may refer to a caller's
    // temporary. So the name is copied, and only the fact that there was one is captured, as a
    // bool that hides the pointer's name.
    const std::string resultType = result ? *result : std::string();
    TypeDecl decl(t, args);
    // Each Create gives a new builder with its own pending task, so every call of the async method
    // completes separately.
    decl.Static("Create", {}, name,
                [name, resultType, result = result != nullptr, hasTask](Call&) -> Ret {
                    return std::make_shared<BuilderObject>(
                        name, hasTask ? NewTask(result ? &resultType : nullptr) : nullptr);
                })
        .Generic("Start", 1, {"!!0&"}, "System.Void", Start)
        .Method("SetStateMachine", {kServices + "IAsyncStateMachine"}, "System.Void",
                SetStateMachine)
        .Generic("AwaitOnCompleted", 2, {"!!0&", "!!1&"}, "System.Void", AwaitOnCompleted)
        .Generic("AwaitUnsafeOnCompleted", 2, {"!!0&", "!!1&"}, "System.Void", AwaitOnCompleted)
        .Method("SetException", {"System.Exception"}, "System.Void", SetException);
    // "!0" stands for the type argument, so the generic builder's SetResult takes one value and
    // the others take none.
    if (result) {
        decl.Method("SetResult", {"!0"}, "System.Void",
                    [](Call& c) -> Ret { return SetResult(c, true); });
    } else {
        decl.Method("SetResult", {}, "System.Void",
                    [](Call& c) -> Ret { return SetResult(c, false); });
    }
    if (hasTask) {
        decl.Method("get_Task", {}, TaskTypeName(result),
                    [](Call& c) -> Ret { return runtime::Object(SelfBuilder(c)->task); });
    }
    return t;
}

std::shared_ptr<HostType> AwaiterType(const std::string& name, const std::string* result) {
    auto t = NewType(name, "System.Object");
    std::vector<std::string> args;
    if (result) args.push_back(*result);
    // Shared by OnCompleted and UnsafeOnCompleted. The captured delegate stays alive until the
    // task completes; on a completed task it is invoked before this returns.
    auto onCompleted = [](Call& c) -> Ret {
        runtime::Object action = c.Arg(0);
        if (!action) ThrowArgNull("continuation");
        SelfAwaiter(c)->task->OnDone([action] { InvokeDelegate(action, {}); });
        return {};
    };
    TypeDecl(t, args)
        .Method("get_IsCompleted", {}, "System.Boolean",
                [](Call& c) -> Ret { return SelfAwaiter(c)->task->IsCompleted(); })
        .Method("GetResult", {}, result ? "!0" : "System.Void",
                [](Call& c) -> Ret { return SelfAwaiter(c)->task->AwaitResult(); })
        .Method("OnCompleted", {"System.Action"}, "System.Void", onCompleted)
        .Method("UnsafeOnCompleted", {"System.Action"}, "System.Void", onCompleted);
    // Find needs the interfaces to be published already, which is why RegisterTasks publishes them
    // before it builds any awaiter type.
    t->AddInterface(HostTypes::Find(kServices + "INotifyCompletion"));
    t->AddInterface(HostTypes::Find(kServices + "ICriticalNotifyCompletion"));
    return t;
}

// Derives from Task, so members such as get_Status are declared there once. GetAwaiter is declared
// again because its awaiter returns a value.
std::shared_ptr<HostType> GenericTaskType(const std::string& name, const std::string& result) {
    auto t = NewType(name, kTasks + "Task");
    TypeDecl(t, {result})
        .Method("get_Result", {}, "!0", [](Call& c) -> Ret { return SelfTask(c)->WaitResult(); })
        .Method("GetAwaiter", {}, kServices + "TaskAwaiter`1<!0>", [name](Call& c) -> Ret {
            // The awaiter's name reuses the argument list of the task's name:
            // "Task`1<System.Int32>" gives "<System.Int32>", hence "TaskAwaiter`1<System.Int32>".
            // The name must contain a '<', as substr throws std::out_of_range otherwise.
            return std::make_shared<AwaiterObject>(
                kServices + "TaskAwaiter`1" + name.substr(name.find('<')), SelfTask(c));
        });
    return t;
}

// TaskCompletionSource`1: the completing side of a Task`1.
class SourceObject final : public TaskHolder {
    using TaskHolder::TaskHolder;
};

TaskPtr SourceTask(Call& c) {
    auto s = std::dynamic_pointer_cast<const SourceObject>(c.Self());
    if (!s) runtime::Throw("System.InvalidCastException", "unexpected receiver");
    return s->task;
}

// Turns the outcome of a completion into the Set or TrySet form. With done false, Set throws and
// TrySet returns false; with done true, Set returns nothing and TrySet returns true.
Ret Once(bool done, bool trying) {
    if (!done && !trying)
        runtime::Throw("System.InvalidOperationException",
                       "An attempt was made to transition a task to a final state when it had "
                       "already completed.");
    return trying ? Ret(done) : Ret();
}

std::shared_ptr<HostType> SourceType(const std::string& name, const std::string& result) {
    auto t = NewType(name, "System.Object");
    TypeDecl decl(t, {result});
    decl.Ctor({}, [name, result](Call&) -> Ret {
        return std::make_shared<SourceObject>(name, NewTask(&result));
    });
    decl.Method("get_Task", {}, kTasks + "Task`1<!0>",
                [](Call& c) -> Ret { return runtime::Object(SourceTask(c)); });
    // Two passes over three declarations give SetResult, SetException, SetCanceled and their
    // TrySet forms. They differ only in the return type and in how Once treats a task that is
    // already completed.
    for (bool trying : {false, true}) {
        const std::string prefix = trying ? "TrySet" : "Set";
        const std::string ret = trying ? "System.Boolean" : "System.Void";
        decl.Method(prefix + "Result", {"!0"}, ret, [trying](Call& c) -> Ret {
            return Once(SourceTask(c)->Complete(c.Val(0)), trying);
        });
        decl.Method(prefix + "Exception", {"System.Exception"}, ret, [trying](Call& c) -> Ret {
            runtime::Object exc = c.Arg(0);
            // A null exception is an argument error in the TrySet form as well, and the task stays
            // pending.
            if (!exc) ThrowArgNull("exception");
            return Once(SourceTask(c)->Fail(exc), trying);
        });
        decl.Method(prefix + "Canceled", {}, ret,
                    [trying](Call& c) -> Ret { return Once(SourceTask(c)->Cancel(), trying); });
    }
    return t;
}

// Each pair is a method name and the type of its one parameter; an empty type declares a method
// without parameters. All methods return void.
std::shared_ptr<HostType> Interface(const std::string& name,
                                    std::vector<std::pair<std::string, std::string>> members) {
    auto t = NewType(name, "", {.isInterface = true, .isAbstract = true});
    TypeDecl decl(t);
    for (auto& [member, param] : members) {
        std::vector<std::string> params;
        if (!param.empty()) params.push_back(param);
        decl.Abstract(member, params, "System.Void");
    }
    return t;
}

}  // namespace

// The order matters: interfaces come first because AwaiterType looks them up, and the plain Task
// is published before the generic definitions that name it as their base.
void RegisterTasks() {
    Publish(Interface(kServices + "IAsyncStateMachine",
                      {{"MoveNext", ""}, {"SetStateMachine", kServices + "IAsyncStateMachine"}}));
    Publish(Interface(kServices + "INotifyCompletion", {{"OnCompleted", "System.Action"}}));
    Publish(Interface(kServices + "ICriticalNotifyCompletion",
                      {{"UnsafeOnCompleted", "System.Action"}}));
    auto status = NewType(kTasks + "TaskStatus", "System.Enum", {.isEnum = true});
    // The array index is the enum value, so entries must not be reordered. Tasks here report only
    // 1, 5, 6 and 7; the other names exist so that code can refer to them.
    const char* names[] = {"Created",
                           "WaitingForActivation",
                           "WaitingToRun",
                           "Running",
                           "WaitingForChildrenToComplete",
                           "RanToCompletion",
                           "Canceled",
                           "Faulted"};
    for (int32_t v = 0; v < 8; ++v) {
        status->AddField(
            HostFieldSpec{.name = names[v],
                          .typeName = kTasks + "TaskStatus",
                          .isStatic = true,
                          .get = [v](const runtime::Object&) { return runtime::Box(v); },
                          .constant = v});
    }
    Publish(status);

    auto taskType = NewType(kTasks + "Task", "System.Object");
    TypeDecl(taskType)
        .Method("get_IsCompleted", {}, "System.Boolean",
                [](Call& c) -> Ret { return SelfTask(c)->IsCompleted(); })
        .Method("get_IsFaulted", {}, "System.Boolean",
                [](Call& c) -> Ret { return SelfTask(c)->Status() == kFaulted; })
        .Method("get_IsCanceled", {}, "System.Boolean",
                [](Call& c) -> Ret { return SelfTask(c)->Status() == kCanceled; })
        .Method("get_Status", {}, kTasks + "TaskStatus",
                [](Call& c) -> Ret { return SelfTask(c)->Status(); })
        .Method("get_Exception", {}, "System.AggregateException",
                [](Call& c) -> Ret { return SelfTask(c)->Exception(); })
        .Method("Wait", {}, "System.Void",
                [](Call& c) -> Ret {
                    // The call is made for its exceptions: a failure arrives wrapped in an
                    // AggregateException, and a pending task throws instead of blocking.
                    SelfTask(c)->WaitResult();
                    return {};
                })
        .Method("GetAwaiter", {}, kServices + "TaskAwaiter",
                [](Call& c) -> Ret {
                    return std::make_shared<AwaiterObject>(kServices + "TaskAwaiter", SelfTask(c));
                })
        .StaticGeneric("FromResult", 1, {"!!0"}, kTasks + "Task`1<!!0>",
                       [](Call& c) -> Ret {
                           // The type argument of the called method decides the task's type name,
                           // so FromResult<int> gives a "Task`1<System.Int32>".
                           std::string arg = ArgName(c.Method().GenericArguments()[0]);
                           TaskPtr t = NewTask(&arg);
                           // Nobody else has seen the task yet, so this cannot fail and there are
                           // no continuations to run. An await on it continues without suspending.
                           t->Complete(c.Val(0));
                           return runtime::Object(t);
                       })
        .Static("get_CompletedTask", {}, kTasks + "Task",
                [](Call&) -> Ret {
                    // A new completed task on each read, not a shared instance.
                    TaskPtr t = NewTask(nullptr);
                    t->Complete({});
                    return runtime::Object(t);
                })
        .Static("Delay", {"System.Int32"}, kTasks + "Task", [](Call& c) -> Ret {
            int32_t ms = c.I32(0);
            // -1 is the infinite delay, so -2 and below are rejected, while 0 and above go to the
            // platform timer.
            if (ms < -1) ThrowArgOutOfRange("millisecondsDelay");
            if (ms == -1) return runtime::Object(NewTask(nullptr));  // never completes
            return TaskOf(task::Delay(ms));
        });
    Publish(taskType);
    Publish(AwaiterType(kServices + "TaskAwaiter", nullptr));
    Publish(BuilderType(kServices + "AsyncTaskMethodBuilder", nullptr, true));
    Publish(BuilderType(kServices + "AsyncVoidMethodBuilder", nullptr, false));

    // Registers a generic definition with one type parameter. The factory gets the constructed
    // type's full name and the name of its argument.
    auto generic = [](const char* def, auto make) {
        HostTypes::RegisterGeneric(def, 1, [make](const auto& args, const std::string& name) {
            return make(name, ArgNames(args)[0]);
        });
    };
    generic("System.Threading.Tasks.Task`1", GenericTaskType);
    generic("System.Threading.Tasks.TaskCompletionSource`1", SourceType);
    generic("System.Runtime.CompilerServices.TaskAwaiter`1",
            [](const std::string& name, const std::string& result) {
                // The pointer is valid only during this call, so AwaiterType and BuilderType must
                // not keep it in the lambdas they store.
                return AwaiterType(name, &result);
            });
    generic("System.Runtime.CompilerServices.AsyncTaskMethodBuilder`1",
            [](const std::string& name, const std::string& result) {
                return BuilderType(name, &result, true);
            });
}

}  // namespace corlib

namespace {

// Completes the task from the platform task's outcome.
template <class T, class Fn>
runtime::Object Bridge(task::Task<T> t, corlib::TaskPtr target, Fn result) {
    // The callback holds both tasks, so the target lives until the platform task completes even if
    // the script dropped it. The platform task is captured so that its result can be read there.
    t.OnCompleted([t, target, result] {
        corlib::Value value;
        try {
            value = result(t);
        } catch (...) {
            // Reading the result rethrows the platform task's failure, which becomes the error of
            // the target.
            target->Fail(runtime::FromCurrentException());
            return;
        }
        // Kept outside the try block: Complete can rethrow a continuation's failure, and the
        // handler would take that for a failure of the platform task and swallow it, because Fail
        // does nothing on a completed task.
        target->Complete(std::move(value));
    });
    return target;
}

}  // namespace

runtime::Object TaskOf(task::Task<void> t) {
    return Bridge(std::move(t), corlib::NewTask(nullptr), [](const task::Task<void>& done) {
        // A void task has no value, but GetResult must still be called, as this is what brings its
        // failure into Bridge.
        done.GetResult();
        return corlib::Value{};
    });
}

runtime::Object TaskOf(task::Task<runtime::Object> t, const std::string& resultTypeName) {
    corlib::TaskPtr target = corlib::NewTask(&resultTypeName);
    // Read once here so that the lambda captures just the kind. ValueFromObject then turns the
    // object into the form that the declared result type calls for.
    const ValueKind kind = target->Kind();
    return Bridge(std::move(t), target, [kind](const task::Task<runtime::Object>& done) {
        return corlib::ValueFromObject(done.GetResult(), kind);
    });
}

}  // namespace interp
