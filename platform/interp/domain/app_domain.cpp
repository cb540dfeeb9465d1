// The domain itself: making it, its interpreters, method bodies, instances and invocation from
// host code.
#include "platform/interp/domain/app_domain.h"

#include <atomic>
#include <typeinfo>

#include "platform/runtime/exception.h"

namespace interp {

namespace {
constexpr int kMaxHostNesting = 512;

// Interpreted frames of one call; records the interpreted stack on exceptions that leave it.
// Calls from host code into interpreted bodies nest on the native stack: their depth is bounded
// (the executor's own calls do not count, they keep to its value stack).
class FrameGuard {
public:
    FrameGuard(std::vector<const IMethod*>& frames, int& nesting, const IMethod& m)
        : frames_(frames), nesting_(nesting) {
        if (nesting_ >= kMaxHostNesting) {
            runtime::Throw("System.StackOverflowException", "interpreted calls nest too deep");
        }
        ++nesting_;
        frames_.push_back(&m);
    }
    ~FrameGuard() {
        frames_.pop_back();
        --nesting_;
    }
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;

private:
    std::vector<const IMethod*>& frames_;
    int& nesting_;
};

void AttachStackTrace(const runtime::ExceptionPtr& e, const Interpreter& intp) {
    if (e && e->StackTrace().empty() && !e->Data().count("StackTrace"))
        e->Data()["StackTrace"] = runtime::Box(intp.StackTraceText());
}

// Saves and restores the interpreter's stack around a call from host code.
class StackMark {
public:
    explicit StackMark(Interpreter& intp) : intp_(intp), mark_(intp.Save()) {}
    ~StackMark() { intp_.Restore(mark_); }
    StackMark(const StackMark&) = delete;
    StackMark& operator=(const StackMark&) = delete;

private:
    Interpreter& intp_;
    Interpreter::Mark mark_;
};

class FunctionBody final : public IMethodBody {
public:
    explicit FunctionBody(std::function<runtime::Object(Invocation&)> fn) : fn_(std::move(fn)) {}
    runtime::Object Invoke(Invocation& call) const override { return fn_(call); }

private:
    std::function<runtime::Object(Invocation&)> fn_;
};

}  // namespace

// --- bodies and invocations ----------------------------------------------------------------------

std::shared_ptr<IMethodBody> MakeBody(std::function<runtime::Object(Invocation&)> fn) {
    return std::make_shared<FunctionBody>(std::move(fn));
}

const runtime::Object& Invocation::Arg(size_t i) const {
    if (i >= args_.size())
        runtime::Throw("System.ArgumentOutOfRangeException", "argument index out of range");
    return args_[i];
}

int32_t Invocation::IntArg(size_t i) const {
    Slot s;
    if (!UnboxToSlot(ValueKind::Int32, Arg(i), s))
        runtime::Throw("System.InvalidCastException", "argument is not a number");
    return s.value;
}

float Invocation::FloatArg(size_t i) const {
    Slot s;
    if (!UnboxToSlot(ValueKind::Single, Arg(i), s))
        runtime::Throw("System.InvalidCastException", "argument is not a number");
    return s.AsFloat();
}

bool Invocation::BoolArg(size_t i) const {
    Slot s;
    if (!UnboxToSlot(ValueKind::Boolean, Arg(i), s))
        runtime::Throw("System.InvalidCastException", "argument is not a bool");
    return s.value != 0;
}

std::string Invocation::StringArg(size_t i) const {
    return runtime::TextOf(Arg(i));
}

InstancePtr HotInstanceOf(const runtime::Object& obj) {
    if (!obj || typeid(*obj) == typeid(Instance)) return nullptr;  // the cross cast is slow
    if (auto* a = dynamic_cast<const IAdaptor*>(obj.get())) return a->HotInstance();
    return nullptr;
}

bool OverrideInvoker::Invoke(AppDomain& domain, const InstancePtr& instance,
                             const std::vector<runtime::Object>& args, runtime::Object* result) {
    if (!instance || invoking_) return false;
    if (!looked_) {
        looked_ = true;
        method_ = instance->Type()->GetMethod(name_, parameterCount_);
        if (method_ && !method_->IsInterpreted()) method_ = nullptr;
    }
    if (!method_) return false;
    invoking_ = true;
    try {
        runtime::Object r = domain.Invoke(*method_, instance, args);
        invoking_ = false;
        if (result) *result = std::move(r);
    } catch (...) {
        invoking_ = false;
        throw;
    }
    return true;
}

// --- the domain ----------------------------------------------------------------------------------

std::shared_ptr<AppDomain> AppDomain::Create(const DomainParts& parts, int jitFlags) {
    if (!parts.makeBody || !parts.makeState || !parts.releaseState) {
        runtime::Throw("System.InvalidOperationException", "a domain needs an executor");
    }
    if (parts.registerLibrary) parts.registerLibrary();
    auto d = std::make_shared<AppDomain>(jitFlags, parts);
    d->delegates_.domain_ = d;
    return d;
}

namespace {
// Never the same for two domains, so that the per-thread cache below never matches a domain gone.
std::atomic<uint64_t> domainSerial{0};
// The calling thread's interpreter in the domain it last entered.
struct LastInterpreter {
    uint64_t domain = 0;
    Interpreter* intp = nullptr;
};
thread_local LastInterpreter t_lastInterpreter;
}  // namespace

AppDomain::AppDomain(int jitFlags, const DomainParts& parts)
    : jitFlags_(jitFlags),
      serial_(domainSerial.fetch_add(1, std::memory_order_relaxed) + 1),
      defaultBody_(parts.makeBody()),
      execState_(parts.makeState()),
      releaseState_(parts.releaseState),
      completeLinks_(parts.completeLinks) {}

AppDomain::~AppDomain() {
    releaseState_(*this);
    // Static fields hold instances that hold their types: drop them so that the types can go.
    for (const auto& t : loadedOrder_) {
        if (auto* il = dynamic_cast<ILType*>(t.get())) il->statics_.reset();
    }
}

Interpreter& AppDomain::CurrentInterpreter() {
    // A thread's interpreter lives as long as the domain.
    if (t_lastInterpreter.domain == serial_) return *t_lastInterpreter.intp;
    std::lock_guard lock(interpretersMutex_);
    auto& slot = interpreters_[std::this_thread::get_id()];
    if (!slot) slot = std::make_unique<Interpreter>(*this);
    t_lastInterpreter = LastInterpreter{serial_, slot.get()};
    return *slot;
}

// --- instances -----------------------------------------------------------------------------------

InstancePtr AppDomain::NewInstance(const ILType& type) {
    InstancePtr inst = type.Instantiate();
    if (const CrossBindingAdaptor* a = AdaptorFor(type)) {
        inst->SetCLRInstance(a->CreateHostInstance(*this, inst));
    }
    return inst;
}

InstancePtr AppDomain::Instantiate(std::string_view typeName,
                                   const std::vector<runtime::Object>& args) {
    ITypePtr t = GetType(typeName);
    if (!t || !t->IsInterpreted()) return nullptr;
    return Instantiate(static_cast<const ILType&>(*t), args);
}

InstancePtr AppDomain::Instantiate(const ILType& type, const std::vector<runtime::Object>& args) {
    InstancePtr inst = NewInstance(type);
    IMethodPtr ctor = type.GetConstructor(static_cast<int>(args.size()));
    if (!ctor) {
        if (!args.empty()) {
            runtime::Throw("System.MissingMethodException",
                           type.FullName() + " has no constructor with " +
                               std::to_string(args.size()) + " parameters");
        }
        return inst;
    }
    Invoke(*ctor, inst, args);
    return inst;
}

runtime::Object AppDomain::CreateDefaultInstance(const IType& type) {
    if (auto it = factories_.find(type.FullName()); it != factories_.end()) return it->second();
    if (type.IsInterpreted() && type.IsValueType()) {
        if (type.IsEnum()) return runtime::Box(int32_t{0});
        return static_cast<const ILType&>(type).Instantiate();
    }
    if (type.IsPrimitive()) return BoxSlot(type.Kind(), Slot{SlotKindOf(type.Kind()), 0, 0});
    return ZeroHostValue(type);
}

// --- invocation ----------------------------------------------------------------------------------

std::shared_ptr<IMethodBody> AppDomain::BodyOf(const IMethod& method) const {
    if (!method.IsInterpreted()) return nullptr;
    if (auto b = static_cast<const ILMethod&>(method).Body()) return b;
    return defaultBody_;
}

void AppDomain::SetMethodBody(const IMethod& method, std::shared_ptr<IMethodBody> body) {
    if (!method.IsInterpreted())
        runtime::Throw("System.ArgumentException", method.ToString() + " is a host method");
    const_cast<ILMethod&>(static_cast<const ILMethod&>(method)).SetBody(std::move(body));
}

void AppDomain::SetMethodBody(std::string_view typeName, std::string_view methodName,
                              int parameterCount, std::shared_ptr<IMethodBody> body) {
    ITypePtr t = GetType(typeName);
    IMethodPtr m = t ? t->GetMethod(methodName, parameterCount, true) : nullptr;
    if (!m) {
        runtime::Throw("System.MissingMethodException",
                       std::string(typeName) + "." + std::string(methodName) + " with " +
                           std::to_string(parameterCount) + " parameters");
    }
    SetMethodBody(*m, std::move(body));
}

runtime::Object AppDomain::Invoke(const IMethod& method, const runtime::Object& instance,
                                  const std::vector<runtime::Object>& args) {
    Interpreter& intp = CurrentInterpreter();
    if (method.IsInterpreted()) return InvokeInterpreted(intp, method, instance, args);
    return InvokeHost(intp, method, instance, args, false);
}

runtime::Object AppDomain::Invoke(std::string_view typeName, std::string_view methodName,
                                  const runtime::Object& instance,
                                  const std::vector<runtime::Object>& args) {
    ITypePtr t = GetType(typeName);
    if (!t) return nullptr;
    IMethodPtr m = t->GetMethod(methodName, static_cast<int>(args.size()));
    if (!m) return nullptr;
    return Invoke(*m, instance, args);
}

runtime::Object AppDomain::InvokeInterpreted(Interpreter& intp, const IMethod& method,
                                             const runtime::Object& self,
                                             const std::vector<runtime::Object>& args) {
    if (args.size() != static_cast<size_t>(method.ParameterCount())) {
        runtime::Throw("System.Reflection.TargetParameterCountException",
                       method.ToString() + " takes " + std::to_string(method.ParameterCount()) +
                           " arguments, not " + std::to_string(args.size()));
    }
    // Most methods run the default body: it lives as long as the domain, so no count is taken.
    std::shared_ptr<IMethodBody> bound;
    const IMethodBody* body = defaultBody_.get();
    if (static_cast<const ILMethod&>(method).MayHaveBody()) {
        bound = BodyOf(method);
        body = bound.get();
    }
    if (!body && method.IsConstructor())
        return nullptr;  // field defaults are all a bodiless constructor sets
    runtime::Object hot = HotInstanceOf(self);  // an adaptor passes its instance
    const runtime::Object& receiver = hot ? hot : self;
    gc::InterpretedScope running;
    StackMark mark(intp);
    FrameGuard frame(intp.frames_, intp.hostNesting_, method);
    try {
        if (!body)
            runtime::Throw("System.NotImplementedException",
                           "no body is bound to " + method.ToString());
        if (method.HasThis() && !receiver)
            runtime::Throw("System.NullReferenceException",
                           "instance method " + method.ToString() + " called without an instance");
        Invocation call(*this, intp, method, receiver, args);
        return body->Invoke(call);
    } catch (const runtime::ManagedError& e) {
        AttachStackTrace(e.exception(), intp);
        throw;
    } catch (...) {
        runtime::ExceptionPtr e = runtime::FromCurrentException();
        AttachStackTrace(e, intp);
        throw runtime::ManagedError(e);
    }
}

runtime::Object AppDomain::InvokeHost(Interpreter& intp, const IMethod& method,
                                      const runtime::Object& self,
                                      const std::vector<runtime::Object>& args, bool isNewObj) {
    if (args.size() != static_cast<size_t>(method.ParameterCount())) {
        runtime::Throw(
            "System.Reflection.TargetParameterCountException",
            method.ToString() + " takes " + std::to_string(method.ParameterCount()) + " arguments");
    }
    StackMark mark(intp);
    Slot* base = intp.Esp();
    Slot* esp = base;
    if (method.HasThis() && !isNewObj) esp = intp.PushObject(esp, self);
    for (size_t i = 0; i < args.size(); ++i) {
        ValueKind kind = ValueKindOf(method.Parameters()[i].typeName);
        Slot s;
        if (kind != ValueKind::Object && UnboxToSlot(kind, args[i], s)) {
            esp = intp.PushObject(esp, nullptr);
            esp[-1] = s;
        } else {
            esp = intp.PushObject(esp, args[i]);
        }
    }
    intp.SetEsp(esp);
    Slot* ret = intp.Call(method, esp, isNewObj);
    if ((method.HasReturn() || isNewObj) && ret > base)
        return intp.ToObject(base, ValueKindOf(method.ReturnTypeName()));
    return nullptr;
}

runtime::Object AppDomain::Intern(const std::string& text) {
    std::lock_guard lock(internMutex_);
    auto [it, added] = interned_.try_emplace(text);
    if (added) it->second = runtime::Box(text);
    return it->second;
}

runtime::Object AppDomain::IsInterned(const std::string& text) const {
    std::lock_guard lock(internMutex_);
    auto it = interned_.find(text);
    return it == interned_.end() ? nullptr : it->second;
}

}  // namespace interp
