/*
 * Runs the interpreter's domain: it turns type metadata, read from an image or built in C++, into
 * interpreted types, and calls their methods from host code. LoadAssembly and DefineTypes both end
 * in Register, which links, lays out and then commits the types to tables that GetType reads.
 * Invoke sends a call either to a body bound to the method or across the interpreter's slot stack
 * to a host method. Host types come from a process-wide registry; a name not known yet gets a
 * placeholder that is swapped once the real type is registered. Adaptors, binders, redirections
 * and delegate signatures must be registered before the lookups that need them.
 */
#include "platform/interp/app_domain.h"

#include "platform/interp/executor.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/interp/corlib.h"
#include "platform/runtime/exception.h"

namespace interp {

namespace {
// Counts nested calls from host code per interpreter: with 512 already running, the next one
// throws. This turns runaway recursion through host code into a managed exception before the
// native stack is used up.
constexpr int kMaxHostNesting = 512;
constexpr size_t kMaxImageBytes = size_t{512} << 20;

// Reads until the stream returns zero or less. The limit is tested before a chunk is appended, so
// the buffer does not grow past 536870912 bytes; an input of exactly that size still passes.
std::vector<uint8_t> ReadAll(runtime::Stream& stream) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> chunk(65536);
    for (;;) {
        int32_t n = stream.Read(chunk, 0, static_cast<int32_t>(chunk.size()));
        if (n <= 0) break;
        if (out.size() + static_cast<size_t>(n) > kMaxImageBytes) {
            runtime::Throw("System.BadImageFormatException",
                           "Invalid CIL image: larger than 512 MB");
        }
        out.insert(out.end(), chunk.begin(), chunk.begin() + n);
    }
    return out;
}

// The integer value of a literal (enum members and integer constants); nullopt for others.
std::optional<int64_t> ConstantValue(const metadata::ConstantInfo& c) {
    using metadata::ElementType;
    // Joins n bytes with the lowest first, whatever the byte order of the machine, and gives
    // nullopt when the blob is too short. The result is not sign-extended: the bytes FE FF FF FF
    // read as 4294967294.
    auto read = [&](size_t n) -> std::optional<int64_t> {
        if (c.value.size() < n) return std::nullopt;
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(c.value[i]) << (8 * i);
        return static_cast<int64_t>(v);
    };
    switch (c.type) {
        case ElementType::Boolean:
        case ElementType::U1: return read(1);
        // Signed types go through their own width to get the sign back: the byte FF reads as 255
        // and becomes -1 here. A blob that is too short breaks out to the nullopt at the end.
        case ElementType::I1: if (auto v = read(1)) return static_cast<int8_t>(*v); break;
        case ElementType::Char:
        case ElementType::U2: return read(2);
        case ElementType::I2: if (auto v = read(2)) return static_cast<int16_t>(*v); break;
        case ElementType::U4: return read(4);
        case ElementType::I4: if (auto v = read(4)) return static_cast<int32_t>(*v); break;
        case ElementType::I8:
        // An unsigned 64-bit constant above the int64_t range comes out negative with the same
        // bits, so a reader has to cast it back to uint64_t.
        case ElementType::U8: return read(8);
        default: break;
    }
    return std::nullopt;
}

bool IsCtorName(const std::string& n) {
    return n == ".ctor" || n == ".cctor";
}

// Copies the type names and arguments, so a type, field or method has its own list and does not
// point into the module's metadata.
std::vector<CustomAttribute> Attributes(const std::vector<metadata::CustomAttributeInfo>& in) {
    std::vector<CustomAttribute> out;
    for (const auto& a : in) out.push_back(CustomAttribute{a.typeName, a.arguments});
    return out;
}

// Interpreted frames of one call; records the interpreted stack on exceptions that leave it.
// Calls from host code into interpreted bodies nest on the native stack: their depth is bounded
// (the executor's own calls do not count, they keep to its value stack).
class FrameGuard {
public:
    FrameGuard(std::vector<const IMethod*>& frames, int& nesting, const IMethod& m)
        : frames_(frames), nesting_(nesting) {
        // The test stands before both changes. A constructor that throws here has no destructor
        // call to follow, so the counter and the frame list stay in balance.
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

// Only the first trace is kept. When an exception crosses several nested calls, the innermost
// handler runs first and sees the deepest stack; the outer handlers find the entry present and
// leave it alone.
void AttachStackTrace(const runtime::ExceptionPtr& e, const Interpreter& intp) {
    if (e && !e->Data().count("StackTrace"))
        e->Data()["StackTrace"] = runtime::Box(intp.StackTraceText());
}

// Saves and restores the interpreter's stack around a call from host code.
class StackMark {
public:
    // Takes the mark on construction and restores it on every way out, exceptions included, so a
    // failed call leaves no arguments on the interpreter's stack. Marks must end in the reverse
    // order of their making, which scoped objects ensure.
    explicit StackMark(Interpreter& intp) : intp_(intp), mark_(intp.Save()) {}
    ~StackMark() { intp_.Restore(mark_); }
    StackMark(const StackMark&) = delete;
    StackMark& operator=(const StackMark&) = delete;

private:
    Interpreter& intp_;
    Interpreter::Mark mark_;
};

// Adapts a plain callable to the body interface, so that C++ code can stand in for the
// instructions of an interpreted method.
class FunctionBody final : public IMethodBody {
public:
    explicit FunctionBody(std::function<runtime::Object(Invocation&)> fn) : fn_(std::move(fn)) {}
    runtime::Object Invoke(Invocation& call) const override { return fn_(call); }

private:
    std::function<runtime::Object(Invocation&)> fn_;
};

// Describes a type by name alone, to be looked up when Register runs. The element is Class even
// for a name such as System.Int32, so the layout step takes a field's kind from the resolved type
// and not from its name.
metadata::SigType SigOf(const std::string& typeName) {
    metadata::SigType t;
    t.fullName = typeName;
    t.definitionName = typeName;
    t.element = metadata::ElementType::Class;
    return t;
}

}  // namespace

// --- bodies and invocations ----------------------------------------------------------------------

std::shared_ptr<IMethodBody> MakeBody(std::function<runtime::Object(Invocation&)> fn) {
    return std::make_shared<FunctionBody>(std::move(fn));
}

// Checks the index because bodies written in C++ choose it freely. The reference points into the
// argument list of the running call and must not be kept after it.
const runtime::Object& Invocation::Arg(size_t i) const {
    if (i >= args_.size())
        runtime::Throw("System.ArgumentOutOfRangeException", "argument index out of range");
    return args_[i];
}

// Goes through the same unboxing as arguments that enter the slot stack, so C++ bodies and host
// calls convert numbers by one set of rules. What cannot be converted throws instead of reading as
// 0.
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

// Gives the interpreted instance behind an adaptor. Null, or an object that is no adaptor, gives
// null, and InvokeInterpreted then keeps the receiver it was handed.
InstancePtr HotInstanceOf(const runtime::Object& obj) {
    if (auto* a = dynamic_cast<const IAdaptor*>(obj.get())) return a->HotInstance();
    return nullptr;
}

// Calls the interpreted override of a host virtual. True means it ran; false means that there is
// none or that it is running already, so the caller has to carry on with the host's own behaviour.
// The method found first is kept for good, so one invoker must serve instances of one type.
bool OverrideInvoker::Invoke(AppDomain& domain, const InstancePtr& instance,
                             const std::vector<runtime::Object>& args, runtime::Object* result) {
    // Stops endless recursion: an override that calls its base method comes back through the
    // adaptor while invoking_ is set, gets false, and so reaches the host code.
    if (!instance || invoking_) return false;
    if (!looked_) {
        // Set before the lookup, so a miss is remembered as well and later calls do not search
        // again.
        looked_ = true;
        method_ = instance->Type()->GetMethod(name_, parameterCount_);
        // A host method found by that name is the very one being overridden; calling it from here
        // would lead back into the adaptor, so it counts as no override.
        if (method_ && !method_->IsInterpreted()) method_ = nullptr;
    }
    if (!method_) return false;
    invoking_ = true;
    try {
        runtime::Object r = domain.Invoke(*method_, instance, args);
        invoking_ = false;
        if (result) *result = std::move(r);
    } catch (...) {
        // The flag must drop on failure too, or the override would be skipped in later calls
        // through this invoker.
        invoking_ = false;
        throw;
    }
    return true;
}

// Zero until RegisterValueTypeBinder has given the binder its type.
int ValueTypeBinder::FieldCount() const {
    return type_ ? type_->InstanceFieldCount() : 0;
}

// --- delegates -----------------------------------------------------------------------------------

bool DelegateSignature::operator<(const DelegateSignature& o) const {
    // Compares the kind first, so actions sort before functions, then the parameter names in
    // order, then the result. Two signatures are equivalent under this order only when all three
    // parts agree.
    return std::tie(isFunction, parameterTypes, resultType) <
           std::tie(o.isFunction, o.parameterTypes, o.resultType);
}

// Spells the constructed name used to match delegate types. A function adds its result as the last
// argument: one System.Int32 parameter and a System.Boolean result give
// System.Func<System.Int32,System.Boolean>. An action without parameters is plain System.Action.
std::string DelegateSignature::TypeName() const {
    std::vector<std::string> args = parameterTypes;
    if (isFunction) args.push_back(resultType);
    std::string s = isFunction ? "System.Func" : "System.Action";
    if (args.empty()) return s;
    s += "<";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) s += ",";
        s += args[i];
    }
    return s + ">";
}

Delegate::Delegate(DelegateSignature signature, std::weak_ptr<AppDomain> domain, IMethodPtr method,
                   runtime::Object target, std::string typeName)
    : signature_(std::move(signature)),
      domain_(std::move(domain)),
      method_(std::move(method)),
      target_(std::move(target)),
      typeName_(std::move(typeName)) {}

// Hands the target and the list entries to the collector's deferred release instead of letting the
// member destructors drop them one inside the other.
Delegate::~Delegate() {
    gc::DeferredRelease release;
    release.Add(std::move(target_));
    for (auto& d : list_) release.Add(std::move(d));
}

// For a combined delegate the last entry answers, in the .NET manner. Entries are single
// delegates, since Combine flattens its operands, so one step into the list is enough.
const IMethodPtr& Delegate::Method() const { return list_.empty() ? method_ : list_.back()->method_; }

const runtime::Object& Delegate::Target() const {
    return list_.empty() ? target_ : list_.back()->target_;
}

// An explicit name wins; otherwise the name is built from the signature. Combine compares these
// names, so an empty typeName_ and the spelled-out signature name count as the same type.
std::string Delegate::TypeName() const {
    return typeName_.empty() ? signature_.TypeName() : typeName_;
}

// A combined delegate calls its entries in list order and returns the result of the last; an
// exception from one keeps the later ones from running. A single delegate checks the argument
// count against its signature and then goes through AppDomain::Invoke.
runtime::Object Delegate::Invoke(const std::vector<runtime::Object>& args) const {
    if (!list_.empty()) {
        runtime::Object last;
        for (const auto& d : list_) last = d->Invoke(args);
        return last;
    }
    // The domain is held weakly so that a delegate stored by host code does not keep it alive. The
    // locked pointer then holds it for the length of the call.
    auto domain = domain_.lock();
    if (!domain) runtime::Throw("System.ObjectDisposedException", "the delegate's domain is gone");
    if (args.size() != signature_.parameterTypes.size()) {
        runtime::Throw("System.ArgumentException",
                       "wrong number of arguments for " + signature_.TypeName());
    }
    runtime::Object target = target_;
    // A static method closed over its first argument takes the target as that argument.
    if (method_->IsStatic() && target_ && method_->ParameterCount() == static_cast<int>(args.size()) + 1) {
        // With one argument given and a static method of two parameters, 2 == 1 + 1 holds and the
        // method receives the target followed by the argument. The signature then names one
        // parameter fewer than the method has.
        std::vector<runtime::Object> all{target_};
        all.insert(all.end(), args.begin(), args.end());
        return domain->Invoke(*method_, nullptr, all);
    }
    return domain->Invoke(*method_, target, args);
}

// Reports the strong references the collector must follow. Keep it in step with ClearReferences: a
// new owning field has to appear in both, or cycles through it cannot be found or broken.
void Delegate::Traverse(const ReferenceVisitor& visit) const {
    if (target_) visit(target_);
    for (const auto& d : list_) visit(d);
}

void Delegate::ClearReferences() {
    target_.reset();
    list_.clear();
}

// Single delegates are equal when they share the same method object and their targets are equal.
// Combined ones need the same length and equal entries in the same order, and a combined delegate
// never equals a single one.
bool Delegate::Equals(const runtime::IObject& other) const {
    auto* o = dynamic_cast<const Delegate*>(&other);
    if (!o) return false;
    if (list_.empty() != o->list_.empty()) return false;
    if (!list_.empty()) {
        if (list_.size() != o->list_.size()) return false;
        for (size_t i = 0; i < list_.size(); ++i) {
            if (!list_[i]->Equals(*o->list_[i])) return false;
        }
        return true;
    }
    return method_.get() == o->method_.get() && runtime::Equals(target_, o->target_);
}

// Builds a new delegate and leaves both operands as they were, so a list being invoked does not
// change under the caller. Null is the neutral element: the other operand comes back as it is.
runtime::Object Delegate::Combine(const runtime::Object& a, const runtime::Object& b) {
    if (!a) return b;
    if (!b) return a;
    auto* da = dynamic_cast<const Delegate*>(a.get());
    auto* db = dynamic_cast<const Delegate*>(b.get());
    if (!da || !db) runtime::Throw("System.ArgumentException", "only delegates can be combined");
    if (da->TypeName() != db->TypeName())
        runtime::Throw("System.ArgumentException", "Delegates must be of the same type.");
    // Flattens an operand: a single delegate becomes a list of one, a combined one gives a copy of
    // its entries. Combining [A,B] with C thus gives [A,B,C] and not a nested list.
    auto single = [](const runtime::Object& o, const Delegate* d) {
        std::vector<std::shared_ptr<const Delegate>> out;
        if (d->list_.empty()) {
            out.push_back(std::static_pointer_cast<const Delegate>(o));
        } else {
            out = d->list_;
        }
        return out;
    };
    auto list = single(a, da);
    auto more = single(b, db);
    list.insert(list.end(), more.begin(), more.end());
    // A combined delegate has no method or target of its own; both are read from the last entry.
    // The domain and type name are taken from the first operand.
    auto m = std::make_shared<Delegate>(da->signature_, da->domain_, nullptr, nullptr, da->typeName_);
    m->list_ = std::move(list);
    return m;
}

// Takes one run of entries out and returns the rest as a new delegate, leaving the source
// unchanged. Null or non-delegate operands, and a value that does not occur, give the source back.
runtime::Object Delegate::Remove(const runtime::Object& source, const runtime::Object& value) {
    if (!source || !value) return source;
    auto* ds = dynamic_cast<const Delegate*>(source.get());
    auto* dv = dynamic_cast<const Delegate*>(value.get());
    if (!ds || !dv) return source;
    std::vector<std::shared_ptr<const Delegate>> list =
        ds->list_.empty() ? std::vector<std::shared_ptr<const Delegate>>{std::static_pointer_cast<const Delegate>(source)} : ds->list_;
    std::vector<std::shared_ptr<const Delegate>> remove =
        dv->list_.empty() ? std::vector<std::shared_ptr<const Delegate>>{std::static_pointer_cast<const Delegate>(value)} : dv->list_;
    // The last occurrence of the removed list as a contiguous run goes.
    if (remove.size() > list.size()) return source;
    // Counts down with the test before the decrement, which suits an unsigned index. Removing [B]
    // from [A,B,C,B] starts at 4 - 1 + 1 = 4, so the first position tried is 3; it matches and
    // leaves [A,B,C].
    for (size_t start = list.size() - remove.size() + 1; start-- > 0;) {
        bool same = true;
        for (size_t k = 0; k < remove.size() && same; ++k) same = list[start + k]->Equals(*remove[k]);
        if (!same) continue;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(start),
                   list.begin() + static_cast<std::ptrdiff_t>(start + remove.size()));
        // Nothing left is null, and one entry is returned as the single delegate it is. A combined
        // delegate therefore has at least two entries, and an empty list_ reliably marks a single
        // one.
        if (list.empty()) return nullptr;
        if (list.size() == 1) return list[0];
        auto m = std::make_shared<Delegate>(ds->signature_, ds->domain_, nullptr, nullptr, ds->typeName_);
        m->list_ = std::move(list);
        return m;
    }
    return source;
}

// False means the signature was known already. That includes the action without parameters, which
// HasSignature accepts without an entry.
bool DelegateManager::RegisterMethodDelegate(std::vector<std::string> parameterTypes) {
    DelegateSignature s{false, std::move(parameterTypes), {}};
    if (HasSignature(s)) return false;
    signatures_.push_back(std::move(s));
    return true;
}

bool DelegateManager::RegisterFunctionDelegate(std::vector<std::string> parameterTypes,
                                               std::string resultType) {
    DelegateSignature s{true, std::move(parameterTypes), std::move(resultType)};
    if (HasSignature(s)) return false;
    signatures_.push_back(std::move(s));
    return true;
}

// A second converter for the same delegate type replaces the first, unlike the signature
// registrations, which keep what is there.
void DelegateManager::RegisterDelegateConvertor(std::string delegateTypeName,
                                                DelegateConverter converter) {
    converters_[std::move(delegateTypeName)] = std::move(converter);
}

bool DelegateManager::HasSignature(const DelegateSignature& s) const {
    if (!s.isFunction && s.parameterTypes.empty()) return true;  // the parameterless action
    return std::find(signatures_.begin(), signatures_.end(), s) != signatures_.end();
}

const DelegateConverter* DelegateManager::FindConvertor(std::string_view delegateTypeName) const {
    auto it = converters_.find(delegateTypeName);
    return it == converters_.end() ? nullptr : &it->second;
}

// Derives the signature from the method, requires it to be registered, and wraps method and target
// in a plain delegate. When the caller wants another delegate type, the converter registered under
// that name turns the plain one into it; a missing signature or converter throws.
runtime::Object DelegateManager::CreateDelegate(std::string_view delegateTypeName,
                                                const IMethodPtr& method,
                                                const runtime::Object& target) const {
    if (!method) runtime::Throw("System.ArgumentNullException", "method is null");
    DelegateSignature sig;
    sig.isFunction = method->HasReturn();
    for (const auto& p : method->Parameters()) sig.parameterTypes.push_back(p.typeName);
    if (sig.isFunction) sig.resultType = method->ReturnTypeName();
    if (!HasSignature(sig)) {
        runtime::Throw("System.Collections.Generic.KeyNotFoundException",
                       "no delegate signature is registered for " + sig.TypeName() + " (" +
                           method->ToString() + ")");
    }
    auto dele = std::make_shared<Delegate>(sig, domain_, method, target);
    // An empty name, or the signature's own name, needs no converter. A method from System.Int32
    // to System.Boolean asked for as System.Func<System.Int32,System.Boolean> returns here.
    if (delegateTypeName.empty() || delegateTypeName == sig.TypeName()) return dele;
    const DelegateConverter* conv = FindConvertor(delegateTypeName);
    if (!conv) {
        runtime::Throw("System.Collections.Generic.KeyNotFoundException",
                       "no delegate converter is registered for " + std::string(delegateTypeName));
    }
    return (*conv)(dele);
}

// --- symbols -------------------------------------------------------------------------------------

void MdbSymbolReader::Read(const metadata::ModuleInfo& module, runtime::Stream& symbols) {
    std::vector<uint8_t> b = ReadAll(symbols);
    static const uint8_t kMagic[8] = {0x14, 0xa6, 0x7f, 0xfd, 0x23, 0x26, 0xe8, 0x45};
    if (b.size() < 32 || std::memcmp(b.data(), kMagic, 8) != 0) {
        runtime::Throw("System.BadImageFormatException", "not a Mono symbol file");
    }
    if (b[8] != 50 || b[9] != 0 || b[10] != 0 || b[11] != 0) {
        runtime::Throw("System.BadImageFormatException", "unsupported Mono symbol file version");
    }
    // The id ties symbols to one build of the module: a file from another build has a different
    // one and is refused, even when the names match.
    if (std::memcmp(b.data() + 16, module.mvid.data(), 16) != 0) {
        runtime::Throw("System.BadImageFormatException",
                       "the symbol file does not belong to " + module.moduleName);
    }
}

// A portable symbol file is a metadata container with a stream named #Pdb. Finding that stream
// name is the whole test, and nothing is kept from the file.
void PdbSymbolReader::Read(const metadata::ModuleInfo& module, runtime::Stream& symbols) {
    std::vector<uint8_t> b = ReadAll(symbols);
    auto names = metadata::ReadMetadataStreamNames(b);
    if (std::find(names.begin(), names.end(), "#Pdb") == names.end()) {
        runtime::Throw("System.BadImageFormatException",
                       "not a portable symbol file for " + module.moduleName);
    }
}

// --- C++-defined types ---------------------------------------------------------------------------

TypeBuilder::TypeBuilder(std::string ns, std::string name) {
    // The full name is the key for lookups, so it must be right before the builder is handed over:
    // namespace and name joined by a dot, or the bare name when the namespace is empty.
    info_.ns = std::move(ns);
    info_.name = std::move(name);
    info_.fullName = info_.ns.empty() ? info_.name : info_.ns + "." + info_.name;
    info_.flags = 0x1;  // public
    info_.extends = SigOf("System.Object");
}

TypeBuilder& TypeBuilder::Base(std::string fullName) {
    info_.extends = SigOf(fullName);
    return *this;
}

TypeBuilder& TypeBuilder::Interface(std::string fullName) {
    info_.interfaces.push_back(SigOf(fullName));
    return *this;
}

TypeBuilder& TypeBuilder::ValueType() {
    // Being a value type follows from the base: Register sets the flag on types whose direct base
    // has this name. A later call to Base would undo it.
    return Base("System.ValueType");
}

// Nested names use a slash, as in Outer/Inner, and carry no namespace, in line with CLI metadata.
// The outer type must be defined in the same DefineTypes call, which turns its name into an index.
TypeBuilder& TypeBuilder::NestedIn(std::string outerFullName) {
    outer_ = std::move(outerFullName);
    info_.fullName = outer_ + "/" + info_.name;
    info_.ns.clear();
    return *this;
}

TypeBuilder& TypeBuilder::Field(std::string name, std::string typeName, bool isStatic) {
    metadata::FieldInfo f;
    f.name = std::move(name);
    f.type = SigOf(typeName);
    f.flags = metadata::flags::kFieldPublic | (isStatic ? metadata::flags::kFieldStatic : 0);
    info_.fields.push_back(std::move(f));
    return *this;
}

// Adds the signature and the body in one step. DefineTypes passes both lists on, and Register
// pairs them by position, so info_.methods and bodies_ must stay equally long and in the same
// order.
TypeBuilder& TypeBuilder::Method(std::string name, std::vector<std::string> parameterTypes,
                                 std::string returnType, bool isStatic,
                                 std::shared_ptr<IMethodBody> body, bool isVirtual) {
    metadata::MethodInfo m;
    m.name = std::move(name);
    m.flags = static_cast<uint16_t>(metadata::flags::kMethodPublic |
                                    (isStatic ? metadata::flags::kMethodStatic : 0) |
                                    (isVirtual ? metadata::flags::kMethodVirtual : 0));
    m.signature.hasThis = !isStatic;
    m.signature.returnType = SigOf(returnType);
    for (size_t i = 0; i < parameterTypes.size(); ++i) {
        metadata::ParamInfo p;
        p.name = "arg" + std::to_string(i);
        p.type = SigOf(parameterTypes[i]);
        m.signature.parameters.push_back(std::move(p));
    }
    info_.methods.push_back(std::move(m));
    bodies_.push_back(std::move(body));
    return *this;
}

// Register recognises constructors by name, so the fixed name .ctor is what makes this one.
TypeBuilder& TypeBuilder::Constructor(std::vector<std::string> parameterTypes,
                                      std::shared_ptr<IMethodBody> body) {
    return Method(".ctor", std::move(parameterTypes), "System.Void", false, std::move(body));
}

// --- host type registry --------------------------------------------------------------------------

namespace {
struct HostRegistry {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<HostType>> types;
};
// Allocated once and not freed, so static objects destroyed at process exit can still look types
// up. The initialisation of a function-local static is thread-safe.
HostRegistry& Registry() {
    static auto* r = new HostRegistry;
    return *r;
}
}  // namespace

// The first type registered under a full name stays; a later one gives false and is dropped.
// Callers that need the type in force should look it up again.
bool HostTypes::Register(const std::shared_ptr<HostType>& type) {
    if (!type) return false;
    auto& r = Registry();
    std::lock_guard lock(r.mutex);
    return r.types.emplace(type->FullName(), type).second;
}

std::shared_ptr<HostType> HostTypes::Find(std::string_view fullName) {
    auto& r = Registry();
    std::lock_guard lock(r.mutex);
    auto it = r.types.find(std::string(fullName));
    return it == r.types.end() ? nullptr : it->second;
}

// --- generic host types --------------------------------------------------------------------------

namespace {
struct GenericRegistry {
    std::mutex mutex;
    std::unordered_map<std::string, std::pair<int, HostTypes::GenericFactory>> factories;
};
GenericRegistry& Generics() {
    static auto* r = new GenericRegistry;
    return *r;
}

// "Def<A,B<C,D>>" -> "Def" and {"A", "B<C,D>"}; false when the name is no constructed name.
bool SplitConstructedName(std::string_view name, std::string_view& def,
                          std::vector<std::string>& args) {
    size_t lt = name.find('<');
    // The first bracket must have a name before it and the last character must close it. Finding a
    // bracket also proves that the name is not empty, which back() requires.
    if (lt == std::string_view::npos || lt == 0 || name.back() != '>') return false;
    def = name.substr(0, lt);
    int depth = 0;
    size_t start = lt + 1;
    for (size_t i = lt + 1; i + 1 < name.size(); ++i) {
        char c = name[i];
        if (c == '<') ++depth;
        // The loop stops before the closing bracket, so one that takes the depth below zero here
        // is surplus, as in Def<A>B>.
        if (c == '>' && --depth < 0) return false;
        // Only a comma outside nested brackets separates arguments. In Def<A,B<C,D>> the comma
        // after A is at depth 0 and splits, while the one between C and D is at depth 1 and stays
        // inside its argument.
        if (c == ',' && depth == 0) {
            args.emplace_back(name.substr(start, i - start));
            start = i + 1;
        }
    }
    if (depth != 0) return false;
    args.emplace_back(name.substr(start, name.size() - 1 - start));
    for (const auto& a : args) {
        if (a.empty()) return false;
    }
    return true;
}

// A host generic type named by its constructed name, arguments found through resolve.
ITypePtr ConstructByName(std::string_view name,
                         const std::function<ITypePtr(const std::string&)>& resolve) {
    std::string_view def;
    std::vector<std::string> argNames;
    if (!SplitConstructedName(name, def, argNames)) return nullptr;
    {
        // Asks for the factory before any argument is resolved, because resolving can leave
        // placeholders behind. The lock ends with this block: an argument may itself be a
        // constructed name and lead back here.
        auto& g = Generics();
        std::lock_guard lock(g.mutex);
        if (!g.factories.count(std::string(def))) return nullptr;
    }
    std::vector<ITypePtr> args;
    for (const auto& a : argNames) {
        ITypePtr t = a == kInstanceTypeName ? InstanceType() : resolve(a);
        if (!t) return nullptr;
        args.push_back(std::move(t));
    }
    return HostTypes::Construct(def, args);
}
}  // namespace

// The first factory for a definition name stays. A null factory or an arity below one is ignored
// without an error.
void HostTypes::RegisterGeneric(std::string definitionName, int arity, GenericFactory factory) {
    if (!factory || arity <= 0) return;
    auto& g = Generics();
    std::lock_guard lock(g.mutex);
    g.factories.emplace(std::move(definitionName), std::make_pair(arity, std::move(factory)));
}

// Interpreted arguments, and null ones, are all written as the instance type. Def<A> and Def<B>
// with both arguments interpreted therefore have one name and share one host type.
std::string HostTypes::ConstructedName(std::string_view definitionName,
                                       const std::vector<ITypePtr>& args) {
    std::string name(definitionName);
    name += '<';
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) name += ',';
        name += !args[i] || args[i]->IsInterpreted() ? std::string(kInstanceTypeName)
                                                     : args[i]->FullName();
    }
    return name + ">";
}

// Returns the registered type of that name or builds it through the factory. A null argument, an
// unknown definition, a wrong argument count or a factory that declines gives null.
std::shared_ptr<HostType> HostTypes::Construct(std::string_view definitionName,
                                               const std::vector<ITypePtr>& args) {
    for (const auto& a : args) {
        if (!a) return nullptr;
    }
    std::string name = ConstructedName(definitionName, args);
    if (auto t = Find(name)) return t;
    GenericFactory factory;
    {
        auto& g = Generics();
        std::lock_guard lock(g.mutex);
        auto it = g.factories.find(std::string(definitionName));
        if (it == g.factories.end() || it->second.first != static_cast<int>(args.size()))
            return nullptr;
        factory = it->second.second;
    }
    // Built outside the lock: a factory may construct the types its members name.
    std::vector<ITypePtr> mapped;
    // The factory sees the instance type in place of interpreted arguments, which agrees with the
    // name computed above.
    for (const auto& a : args) mapped.push_back(a->IsInterpreted() ? InstanceType() : a);
    auto t = factory(mapped, name);
    if (!t) return nullptr;
    Register(t);
    // Looks the type up again instead of returning t: when another thread registered the same name
    // first, both callers must get that one object, as types are compared by address. The factory
    // has to give the type the name it was passed.
    return Find(name);
}

// --- the domain ----------------------------------------------------------------------------------

std::shared_ptr<AppDomain> AppDomain::Create(int jitFlags) {
    RegisterCoreLibrary();
    auto d = std::make_shared<AppDomain>(jitFlags);
    // Cannot be done in the constructor, where the shared pointer does not exist yet. The link is
    // weak, so the manager does not keep its own domain alive; without it, delegates made later
    // would throw as having no domain.
    d->delegates_.domain_ = d;
    return d;
}

AppDomain::AppDomain(int jitFlags)
    : jitFlags_(jitFlags), defaultBody_(MakeExecutorBody()), execState_(MakeExecutorState()) {}

AppDomain::~AppDomain() {
    ReleaseExecutorState(*this);
    // Static fields hold instances that hold their types: drop them so that the types can go.
    for (const auto& t : loadedOrder_) {
        // Host types are passed over: they can belong to the process-wide registry and serve other
        // domains.
        if (auto* il = dynamic_cast<ILType*>(t.get())) il->statics_.reset();
    }
}

// One interpreter per thread, made on first use, so threads do not share a value stack. The
// reference stays valid after the lock is released, because the map holds a pointer and the object
// does not move when the map grows.
Interpreter& AppDomain::CurrentInterpreter() {
    std::lock_guard lock(interpretersMutex_);
    auto& slot = interpreters_[std::this_thread::get_id()];
    if (!slot) slot = std::make_unique<Interpreter>(*this);
    return *slot;
}

// The first type under a name stays, and loadedOrder_ gains an entry only with it. TypeIndexOf
// takes the same mutex again inside this lock, so typesMutex_ has to be recursive.
void AppDomain::AddLoaded(const ITypePtr& type) {
    std::lock_guard lock(typesMutex_);
    if (loaded_.emplace(type->FullName(), type).second) loadedOrder_.push_back(type);
    TypeIndexOf(*type);
}

// Numbers types from 0 in the order they are first asked for, and a number once given is not
// reused. The type must be owned by a shared pointer; the copy in byIndex_ keeps it alive, so its
// address stays a valid key.
int AppDomain::TypeIndexOf(const IType& type) {
    std::lock_guard lock(typesMutex_);
    auto it = indexOf_.find(&type);
    if (it != indexOf_.end()) return it->second;
    int index = static_cast<int>(byIndex_.size());
    byIndex_.push_back(std::const_pointer_cast<IType>(type.shared_from_this()));
    indexOf_[&type] = index;
    return index;
}

ITypePtr AppDomain::GetTypeByIndex(int index) const {
    std::lock_guard lock(typesMutex_);
    if (index < 0 || static_cast<size_t>(index) >= byIndex_.size()) return nullptr;
    return byIndex_[static_cast<size_t>(index)];
}

// Asks about loaded types only. A host type that GetType could still bring in gives false until
// then.
bool AppDomain::HasType(std::string_view fullName) const {
    std::lock_guard lock(typesMutex_);
    return loaded_.count(std::string(fullName)) > 0;
}

// Looks in the loaded types, then the domain's host types, then the process-wide registry, and
// last tries to build a constructed generic name. What is found is also loaded, so it gets an
// index and the next call ends at the first step. An unknown name gives null.
ITypePtr AppDomain::GetType(std::string_view fullName) {
    std::string name(fullName);
    // A placeholder gives way to a host type registered since.
    auto upgrade = [&](const ITypePtr& t) -> ITypePtr {
        auto* host = dynamic_cast<HostType*>(t.get());
        if (host && host->IsPlaceholder()) {
            if (auto real = HostTypes::Find(name)) {
                ReplacePlaceholder(real);
                return real;
            }
        }
        return t;
    };
    {
        std::lock_guard lock(typesMutex_);
        if (auto it = loaded_.find(name); it != loaded_.end()) return upgrade(it->second);
        if (auto h = hostTypes_.find(name); h != hostTypes_.end()) {
            ITypePtr t = upgrade(h->second);
            AddLoaded(t);
            return t;
        }
        if (auto real = HostTypes::Find(name)) {
            hostTypes_[name] = real;
            AddLoaded(real);
            return real;
        }
    }
    // Constructed outside the lock: the factories look their arguments up.
    if (ITypePtr t = ConstructByName(name, [this](const std::string& a) {
            // An argument unknown everywhere gets a placeholder, so a constructed name does not
            // fail only because one of its arguments is registered later.
            ITypePtr at = GetType(a);
            return at ? at : GetOrPlaceholderHostType(a);
        })) {
        std::lock_guard lock(typesMutex_);
        if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;  // made meanwhile
        AddLoaded(t);
        loaded_.emplace(name, t);  // also under the name asked for (interpreted arguments)
        return t;
    }
    return nullptr;
}

// False for null or when a real type holds the name already. A placeholder does not count as
// taken: it is replaced, also inside the interpreted types linked to it.
bool AppDomain::RegisterHostType(const std::shared_ptr<HostType>& type) {
    if (!type) return false;
    std::lock_guard lock(typesMutex_);
    auto it = hostTypes_.find(type->FullName());
    if (it != hostTypes_.end() && !it->second->IsPlaceholder()) return false;
    if (it != hostTypes_.end()) {
        ReplacePlaceholder(type);
    } else {
        hostTypes_[type->FullName()] = type;
    }
    return true;
}

// Puts the real type wherever the placeholder was recorded: the host table, the loaded types, the
// index table, and the bases, interfaces and fields of loaded interpreted types. Missing one of
// these would leave two type objects for one name, which do not compare equal. GetType calls this
// with the mutex held.
void AppDomain::ReplacePlaceholder(const std::shared_ptr<HostType>& real) {
    std::lock_guard lock(typesMutex_);
    const std::string& name = real->FullName();
    auto old = hostTypes_.find(name);
    // This copy keeps the placeholder alive while its table entries are overwritten; the
    // comparisons below still need its address.
    ITypePtr placeholder = old != hostTypes_.end() ? old->second : nullptr;
    hostTypes_[name] = real;
    if (!placeholder || placeholder == real) return;
    if (auto l = loaded_.find(name); l != loaded_.end()) {
        l->second = real;
        std::replace(loadedOrder_.begin(), loadedOrder_.end(), placeholder, ITypePtr(real));
    }
    if (auto i = indexOf_.find(placeholder.get()); i != indexOf_.end()) {
        // The real type takes over the old number, so an index given out before the swap, say 7,
        // now leads to the real type.
        byIndex_[static_cast<size_t>(i->second)] = real;
        indexOf_[real.get()] = i->second;
        indexOf_.erase(i);
    }
    for (const auto& t : loadedOrder_) {
        if (!t->IsInterpreted()) continue;
        if (t->baseType_ == placeholder) t->baseType_ = real;
        for (auto& itf : t->interfaces_) {
            if (itf == placeholder) itf = real;
        }
        for (auto& f : t->fields_) {
            if (f.type.lock() == placeholder) f.type = real;
        }
    }
}

// Finds a host type or makes an empty one marked as a placeholder. The placeholder goes into
// hostTypes_ and not into the loaded types, so HasType does not report it.
std::shared_ptr<HostType> AppDomain::GetOrPlaceholderHostType(const std::string& fullName) {
    std::lock_guard lock(typesMutex_);
    if (auto it = hostTypes_.find(fullName); it != hostTypes_.end()) return it->second;
    if (auto real = HostTypes::Find(fullName)) {
        hostTypes_[fullName] = real;
        return real;
    }
    auto p = HostType::Create(fullName);
    p->placeholder_ = true;
    hostTypes_[fullName] = p;
    return p;
}

// What one load creates before it is committed.
struct AppDomain::LoadScope {
    // Entries stay null for types without a shell, such as the <Module> entry, so loops over this
    // list test for null.
    std::vector<std::shared_ptr<ILType>> local;  // by TypeDef index
    std::unordered_map<std::string, std::shared_ptr<ILType>> byName;
    // Kept apart from hostTypes_ until the commit, so that a failed load leaves no placeholders in
    // the domain.
    std::unordered_map<std::string, std::shared_ptr<HostType>> placeholders;
};

// Turns a signature into a type. Generic parameters give null, since they stand for no type by
// themselves; otherwise an unknown name ends as a placeholder kept in the scope. The domain's own
// tables are read and not changed, which lets Register fail at any point before its commit.
ITypePtr AppDomain::ResolveSig(const metadata::SigType& sig, LoadScope& scope) {
    using metadata::ElementType;
    if (sig.element == ElementType::Var || sig.element == ElementType::MVar) return nullptr;
    // The index is tried first: it points straight at a type of this module and needs no
    // comparison of names.
    if (sig.typeDefIndex >= 0 && static_cast<size_t>(sig.typeDefIndex) < scope.local.size() &&
        scope.local[static_cast<size_t>(sig.typeDefIndex)]) {
        return scope.local[static_cast<size_t>(sig.typeDefIndex)];
    }
    std::string name = sig.fullName;
    if (sig.element == ElementType::GenericInst) {
        // An interpreted definition stands for its instances; host generic types are named with
        // interpreted arguments replaced by the instance type.
        if (auto d = scope.byName.find(sig.definitionName); d != scope.byName.end())
            return d->second;
        if (auto d = loaded_.find(sig.definitionName);
            d != loaded_.end() && d->second->IsInterpreted())
            return d->second;
        name = sig.definitionName + "<";
        std::vector<ITypePtr> args;
        for (size_t i = 0; i < sig.genericArguments.size(); ++i) {
            const auto& a = sig.genericArguments[i];
            ITypePtr at = ResolveSig(a, scope);
            if (i) name += ",";
            // An argument that is a generic parameter resolves to null and keeps its written name.
            // Construct refuses null arguments, so such a type falls through to the lookup by
            // name.
            name += at && at->IsInterpreted() ? std::string(kInstanceTypeName) : a.fullName;
            args.push_back(std::move(at));
        }
        name += ">";
        if (!HostTypes::Find(name)) {
            if (auto c = HostTypes::Construct(sig.definitionName, args)) return c;
        }
    }
    // Types of the module being loaded come before loaded ones, then the domain's host types, then
    // the process-wide registry. A placeholder of this load is reused, so two mentions of one
    // unknown name give the same object.
    if (auto d = scope.byName.find(name); d != scope.byName.end()) return d->second;
    if (auto d = loaded_.find(name); d != loaded_.end()) return d->second;
    if (auto d = hostTypes_.find(name); d != hostTypes_.end()) return d->second;
    if (auto real = HostTypes::Find(name)) return real;
    if (auto d = scope.placeholders.find(name); d != scope.placeholders.end()) return d->second;
    auto p = HostType::Create(name);
    p->placeholder_ = true;
    // The signature may be the one place that tells a struct from a class while the host type is
    // unknown.
    if (sig.isValueType) p->isValueType_ = true;
    scope.placeholders[name] = p;
    return p;
}

// Reads the module, checks the symbols if there are any, and registers the types last. Symbols
// that do not fit therefore throw before anything has been added to the domain.
void AppDomain::LoadAssembly(runtime::Stream& stream, runtime::Stream* symbols,
                             ISymbolReader* symbolReader) {
    if (!stream.CanRead())
        runtime::Throw("System.ArgumentException", "the assembly stream cannot be read");
    auto module = std::make_shared<metadata::ModuleInfo>(metadata::ReadModule(ReadAll(stream)));
    if (symbols) {
        if (!symbols->CanRead())
            runtime::Throw("System.ArgumentException", "the symbol stream cannot be read");
        if (symbolReader) {
            symbolReader->Read(*module, *symbols);
        } else {
            // Reading the first bytes to tell the format would use them up, so the stream is
            // copied to memory and the chosen reader starts from the beginning. BSJB is the
            // signature that opens CLI metadata; other content is tried as a Mono file.
            std::vector<uint8_t> bytes = ReadAll(*symbols);
            runtime::MemoryStream copy(bytes, false);
            if (bytes.size() >= 4 && bytes[0] == 'B' && bytes[1] == 'S' && bytes[2] == 'J' &&
                bytes[3] == 'B') {
                PdbSymbolReader().Read(*module, copy);
            } else {
                MdbSymbolReader().Read(*module, copy);
            }
        }
    }
    Register(module, nullptr);
}

// Builds a module in memory from the builders and sends it down the same path as a loaded image.
// Names are indexed before enclosing types are resolved, so an outer type may follow its nested
// type in the list.
void AppDomain::DefineTypes(std::string assemblyName, std::vector<TypeBuilder> types) {
    auto module = std::make_shared<metadata::ModuleInfo>();
    module->assemblyName = std::move(assemblyName);
    module->moduleName = module->assemblyName;
    metadata::TypeInfo moduleType;
    moduleType.name = "<Module>";
    moduleType.fullName = "<Module>";
    module->types.push_back(moduleType);
    // Starts with one empty entry for <Module>, which keeps the body lists aligned with
    // module->types.
    BodyTable bodies(1);
    std::unordered_map<std::string, int32_t> index;
    for (auto& b : types) {
        index[b.info_.fullName] = static_cast<int32_t>(module->types.size());
        module->types.push_back(b.info_);
        bodies.push_back(b.bodies_);
    }
    for (size_t i = 0; i < types.size(); ++i) {
        if (types[i].outer_.empty()) continue;
        auto it = index.find(types[i].outer_);
        if (it == index.end())
            runtime::Throw("System.ArgumentException", "unknown enclosing type " + types[i].outer_);
        // The builder at position i became type i + 1, because <Module> holds index 0: the first
        // builder fills module->types[1].
        module->types[i + 1].enclosingType = it->second;
    }
    Register(module, &bodies);
}

// Works in stages that rely on each other: shells, links between them, the cycle check, value-type
// flags, enum kinds, field layout, methods, commit. The domain's tables are changed only in the
// commit, so an exception in an earlier stage leaves them as they were.
void AppDomain::Register(std::shared_ptr<const metadata::ModuleInfo> module,
                         const BodyTable* bodies) {
    const metadata::ModuleInfo& m = *module;
    LoadScope scope;
    scope.local.resize(m.types.size());
    // A load that fails after linking its types unlinks them, so that no cycle keeps them.
    struct Unlink {
        LoadScope& scope;
        bool committed = false;
        // The destructor does the work because the stages can throw at many points; on success the
        // flag set at the commit turns it off.
        ~Unlink() {
            if (committed) return;
            for (auto& t : scope.local) {
                if (!t) continue;
                t->baseType_.reset();
                t->interfaces_.clear();
            }
        }
    } unlink{scope};
    // Shells first, so that references between the module's types resolve.
    for (size_t i = 0; i < m.types.size(); ++i) {
        const metadata::TypeInfo& ti = m.types[i];
        if (ti.fullName == "<Module>" || ti.fullName.empty()) continue;
        // Names must be new both to the domain and within the module. A type loaded earlier is not
        // replaced, since instances and links may refer to it.
        if (loaded_.count(ti.fullName) || scope.byName.count(ti.fullName)) {
            runtime::Throw("System.ArgumentException",
                           "a type named " + ti.fullName + " is already loaded");
        }
        auto t = std::make_shared<ILType>();
        t->name_ = ti.name;
        t->namespace_ = ti.ns;
        t->fullName_ = ti.fullName;
        t->token_ = ti.token;
        t->assemblyName_ = m.assemblyName;
        t->isInterface_ = ti.flags & metadata::flags::kTypeInterface;
        // An interface counts as abstract even when the image does not set that flag.
        t->isAbstract_ =
            ti.flags & (metadata::flags::kTypeAbstract | metadata::flags::kTypeInterface);
        t->genericParameters_ = ti.genericParameters;
        t->flags_ = ti.flags;
        t->typeDefIndex_ = static_cast<int>(i);
        // Types defined in C++ keep no module; a set module_ marks a type read from an image.
        if (!bodies) t->module_ = module;
        t->attributes_ = Attributes(ti.attributes);
        t->domain_ = weak_from_this();
        scope.local[i] = t;
        scope.byName[ti.fullName] = t;
    }
    for (size_t i = 0; i < m.types.size(); ++i) {
        auto& t = scope.local[i];
        if (!t) continue;
        const metadata::TypeInfo& ti = m.types[i];
        // The index comes from the image, so it is checked against the table; a negative one means
        // the type is not nested.
        if (ti.enclosingType >= 0 && static_cast<size_t>(ti.enclosingType) < scope.local.size()) {
            if (auto& outer = scope.local[static_cast<size_t>(ti.enclosingType)]) {
                t->declaringType_ = outer;
                outer->nested_.push_back(t);
            }
        }
        if (ti.extends) t->baseType_ = ResolveSig(*ti.extends, scope);
        for (const auto& itf : ti.interfaces) {
            // An interface that resolves to null, such as a bare generic parameter, is left out,
            // so interfaces_ holds no null entries.
            if (ITypePtr r = ResolveSig(itf, scope)) t->interfaces_.push_back(r);
        }
    }
    // Base types and interfaces must not lead back to a type: a cycle is a broken image (and
    // would keep the types alive for ever).
    {
        std::unordered_map<const IType*, int> state;  // 1 visiting, 2 done
        std::function<bool(const IType*, int)> cyclic = [&](const IType* t, int depth) {
            // Host types end the walk, as they cannot lead back into the module. A chain of more
            // than 512 links counts as a cycle too, which bounds the native recursion on a hostile
            // depth.
            if (!t->IsInterpreted() || depth > 512) return depth > 512;
            int& st = state[t];
            // Meeting a type still marked 1 means the walk has come back to one of its own
            // ancestors. With A extending B and B extending A, the marks are A = 1, B = 1, then A
            // again, and the load fails.
            if (st == 1) return true;
            if (st == 2) return false;
            st = 1;
            if (t->baseType_ && cyclic(t->baseType_.get(), depth + 1)) return true;
            for (const auto& i : t->interfaces_) {
                if (cyclic(i.get(), depth + 1)) return true;
            }
            state[t] = 2;
            return false;
        };
        for (auto& t : scope.local) {
            if (t && cyclic(t.get(), 0)) {
                runtime::Throw(
                    "System.BadImageFormatException",
                    "Invalid CIL image: the base types of " + t->FullName() + " form a cycle");
            }
        }
    }
    for (auto& t : scope.local) {
        if (!t) continue;
        const ITypePtr& base = t->baseType_;
        // Looks at the direct base. System.Enum itself extends System.ValueType but is a class,
        // hence the exception for its name.
        if (base && (base->FullName() == "System.ValueType" || base->FullName() == "System.Enum") &&
            t->fullName_ != "System.Enum") {
            t->isValueType_ = true;
            t->isEnum_ = base->FullName() == "System.Enum";
        }
    }
    // Enums know their underlying kind before any field of theirs is laid out.
    for (size_t i = 0; i < m.types.size(); ++i) {
        auto& t = scope.local[i];
        if (!t || !t->isEnum_) continue;
        for (const auto& fi : m.types[i].fields) {
            // The instance field value__ carries an enum's storage type: one of type System.Byte
            // gives the enum that kind. Without this pass, a struct laid out before the enum would
            // take the wrong kind for a field of it.
            if (fi.name == "value__" && !(fi.flags & metadata::flags::kFieldStatic)) {
                ValueKind k = ValueKindOf(fi.type.fullName);
                if (k != ValueKind::Void) t->kind_ = k;
            }
        }
    }
    // Fields, laid out base first.
    std::set<const ILType*> laidOut;
    // Gives fields their indexes. Instance fields continue after those of the base: with two in
    // the base, the next type's first two get 2 and 3, and its count becomes 4. Static fields
    // start at 0 in each type. The set makes a second visit do nothing.
    std::function<void(ILType&, int)> layout = [&](ILType& t, int depth) {
        if (laidOut.count(&t) || depth > 256) return;
        laidOut.insert(&t);
        int instanceIndex = 0;
        if (t.baseType_) {
            if (auto* b = dynamic_cast<ILType*>(t.baseType_.get())) layout(*b, depth + 1);
            // Fields of a host base live in the host object and take no slots here. The base has
            // to be laid out first, or its count would be wrong.
            instanceIndex = t.baseType_->IsInterpreted() ? t.baseType_->InstanceFieldCount() : 0;
        }
        size_t idx = 0;
        for (; idx < scope.local.size() && scope.local[idx].get() != &t; ++idx) {
        }
        // An interpreted base from an earlier load is not in this module. It was laid out when it
        // was loaded, so its fields and count must stay untouched.
        if (idx == scope.local.size()) return;
        int staticIndex = 0;
        for (const auto& fi : m.types[idx].fields) {
            interp::Field f;
            f.name = fi.name;
            f.typeName = fi.type.fullName;
            f.isStatic = fi.flags & metadata::flags::kFieldStatic;
            f.isPublic =
                (fi.flags & metadata::flags::kFieldAccessMask) == metadata::flags::kFieldPublic;
            f.declaringType = &t;
            f.attributes = Attributes(fi.attributes);
            ITypePtr ft = ResolveSig(fi.type, scope);
            f.type = ft;
            // An interpreted enum whose storage type is still unknown is treated as Int32. A field
            // of an unresolved type, such as a generic parameter, is held as an object.
            f.kind = ft ? (ft->IsEnum() && ft->IsInterpreted() && ft->Kind() == ValueKind::Object
                               ? ValueKind::Int32
                               : ft->Kind())
                        : ValueKind::Object;
            // Built-in element types take their kind from the name, whatever the resolved host
            // type or placeholder reports. Names that are no primitive, such as arrays, give Void
            // and are held as objects.
            if (fi.type.element != metadata::ElementType::ValueType &&
                fi.type.element != metadata::ElementType::Class &&
                fi.type.element != metadata::ElementType::GenericInst) {
                f.kind = ValueKindOf(fi.type.fullName);
                if (f.kind == ValueKind::Void) f.kind = ValueKind::Object;
            }
            f.isLiteral = fi.flags & metadata::flags::kFieldLiteral;
            f.rva = fi.rva;
            if (fi.constant) f.constant = ConstantValue(*fi.constant);
            f.index = f.isStatic ? staticIndex++ : instanceIndex++;
            if (!f.isStatic && f.name == "value__" && t.isEnum_) t.kind_ = f.kind;
            t.fields_.push_back(std::move(f));
        }
        t.instanceFieldCount_ = instanceIndex;
        t.staticFieldCount_ = staticIndex;
    };
    for (auto& t : scope.local) {
        if (t) layout(*t, 0);
    }
    // Methods and properties.
    for (size_t i = 0; i < m.types.size(); ++i) {
        auto& t = scope.local[i];
        if (!t) continue;
        const metadata::TypeInfo& ti = m.types[i];
        for (size_t k = 0; k < ti.methods.size(); ++k) {
            const metadata::MethodInfo& mi = ti.methods[k];
            auto meth = std::make_unique<ILMethod>();
            meth->name_ = mi.name;
            meth->isStatic_ = mi.flags & metadata::flags::kMethodStatic;
            meth->isVirtual_ = mi.flags & metadata::flags::kMethodVirtual;
            meth->isAbstract_ = mi.flags & metadata::flags::kMethodAbstract;
            meth->isPublic_ =
                (mi.flags & metadata::flags::kMethodAccessMask) == metadata::flags::kMethodPublic;
            meth->isConstructor_ = IsCtorName(mi.name);
            // An empty return type means the method returns nothing; the explicit name lets later
            // tests work on one spelling.
            meth->returnTypeName_ = mi.signature.returnType.fullName.empty()
                                        ? "System.Void"
                                        : mi.signature.returnType.fullName;
            for (const auto& p : mi.signature.parameters) {
                meth->parameters_.push_back(Parameter{p.name, p.type.fullName, p.byRef});
            }
            meth->genericParameterCount_ = static_cast<int>(mi.signature.genericParameterCount);
            meth->genericNames_ = mi.genericParameters;
            meth->token_ = mi.token;
            meth->rva_ = mi.rva;
            meth->flags_ = mi.flags;
            meth->implFlags_ = mi.implFlags;
            meth->attributes_ = Attributes(mi.attributes);
            meth->module_ = module;
            // Bodies are matched by type and method position. Methods from an image have none here
            // and fall back to the executor in BodyOf.
            if (bodies && i < bodies->size() && k < (*bodies)[i].size())
                meth->body_ = (*bodies)[i][k];
            t->AddMethodOwned(std::move(meth));
        }
        for (const auto& pi : ti.properties) {
            Property p;
            p.name = pi.name;
            p.typeName = pi.type.fullName;
            // Accessors are positions in the type's own method list, so the methods must have been
            // added in metadata order by now. A negative position means the property lacks that
            // accessor.
            if (pi.getter >= 0 && static_cast<size_t>(pi.getter) < t->methods_.size()) {
                p.getter = t->methods_[static_cast<size_t>(pi.getter)].get();
            }
            if (pi.setter >= 0 && static_cast<size_t>(pi.setter) < t->methods_.size()) {
                p.setter = t->methods_[static_cast<size_t>(pi.setter)].get();
            }
            t->properties_.push_back(std::move(p));
        }
    }
    // Commit.
    unlink.committed = true;
    for (auto& [name, p] : scope.placeholders) {
        // A host type that got into the table under this name stays; the scope's placeholder does
        // not displace it.
        if (!hostTypes_.count(name)) hostTypes_[name] = p;
    }
    modules_.push_back(module);
    for (auto& t : scope.local) {
        if (!t) continue;
        AddLoaded(t);
        // The host base is loaded along with the type, so that it can be found by name and has an
        // index.
        if (t->baseType_ && !t->baseType_->IsInterpreted()) {
            auto host = std::static_pointer_cast<HostType>(t->baseType_);
            if (!loaded_.count(host->FullName())) AddLoaded(host);
        }
    }
}

// --- instances -----------------------------------------------------------------------------------

InstancePtr AppDomain::NewInstance(const ILType& type) {
    InstancePtr inst = type.Instantiate();
    if (const CrossBindingAdaptor* a = AdaptorFor(type)) {
        inst->SetCLRInstance(a->CreateHostInstance(*this, inst));
    }
    return inst;
}

// Gives null for an unknown name and for host types, which this function does not create.
InstancePtr AppDomain::Instantiate(std::string_view typeName,
                                   const std::vector<runtime::Object>& args) {
    ITypePtr t = GetType(typeName);
    if (!t || !t->IsInterpreted()) return nullptr;
    return Instantiate(static_cast<const ILType&>(*t), args);
}

// Picks the constructor by the number of arguments. A type without a parameterless constructor can
// still be made with no arguments and keeps its field defaults; two arguments without a
// two-parameter constructor throw.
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

// A registered factory comes first and can serve any type name. Interpreted enums give a boxed 0,
// interpreted structs a fresh instance, primitives a boxed zero of their kind; the rest, reference
// types among them, gives null.
runtime::Object AppDomain::CreateDefaultInstance(const IType& type) {
    if (auto it = factories_.find(type.FullName()); it != factories_.end()) return it->second();
    if (type.IsInterpreted() && type.IsValueType()) {
        if (type.IsEnum()) return runtime::Box(int32_t{0});
        return static_cast<const ILType&>(type).Instantiate();
    }
    if (type.IsPrimitive()) return BoxSlot(type.Kind(), Slot{SlotKindOf(type.Kind()), 0, 0});
    return nullptr;
}

// --- invocation ----------------------------------------------------------------------------------

std::shared_ptr<IMethodBody> AppDomain::BodyOf(const IMethod& method) const {
    if (!method.IsInterpreted()) return nullptr;
    if (auto b = static_cast<const ILMethod&>(method).Body()) return b;
    return defaultBody_;
}

// Host methods are refused before the cast, because only interpreted ones are ILMethod objects.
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

// An unknown type or method gives null without an error, which looks the same as a method that
// returned null. A caller that must tell them apart should look the method up first. Overloads are
// told apart by argument count alone.
runtime::Object AppDomain::Invoke(std::string_view typeName, std::string_view methodName,
                                  const runtime::Object& instance,
                                  const std::vector<runtime::Object>& args) {
    ITypePtr t = GetType(typeName);
    if (!t) return nullptr;
    IMethodPtr m = t->GetMethod(methodName, static_cast<int>(args.size()));
    if (!m) return nullptr;
    return Invoke(*m, instance, args);
}

// Runs the body of an interpreted method between guards that restore the stack and count the
// nesting. The argument count must match exactly. Whatever leaves the body reaches the caller as a
// ManagedError that carries an interpreted stack trace.
runtime::Object AppDomain::InvokeInterpreted(Interpreter& intp, const IMethod& method,
                                             const runtime::Object& self,
                                             const std::vector<runtime::Object>& args) {
    if (args.size() != static_cast<size_t>(method.ParameterCount())) {
        runtime::Throw("System.Reflection.TargetParameterCountException",
                       method.ToString() + " takes " + std::to_string(method.ParameterCount()) +
                           " arguments, not " + std::to_string(args.size()));
    }
    std::shared_ptr<IMethodBody> body = BodyOf(method);
    if (!body && method.IsConstructor())
        return nullptr;  // field defaults are all a bodiless constructor sets
    runtime::Object receiver = self;
    if (InstancePtr hot = HotInstanceOf(self)) receiver = hot;  // an adaptor passes its instance
    gc::InterpretedScope running;
    StackMark mark(intp);
    // Declared outside the try block, so the method is still in the frame list when the handlers
    // take the trace. Inside it, the frame would be gone by then.
    FrameGuard frame(intp.frames_, intp.hostNesting_, method);
    try {
        if (!body)
            runtime::Throw("System.NotImplementedException",
                           "no body is bound to " + method.ToString());
        // The receiver is tested after the frame is entered, so the trace of this exception names
        // the method that was called.
        if (method.HasThis() && !receiver)
            runtime::Throw("System.NullReferenceException",
                           "instance method " + method.ToString() + " called without an instance");
        Invocation call(*this, intp, method, receiver, args);
        return body->Invoke(call);
    } catch (const runtime::ManagedError& e) {
        AttachStackTrace(e.exception(), intp);
        throw;
    } catch (...) {
        // Other C++ exceptions are turned into managed ones here, so that callers have a single
        // type to catch.
        runtime::ExceptionPtr e = runtime::FromCurrentException();
        AttachStackTrace(e, intp);
        throw runtime::ManagedError(e);
    }
}

// Carries a call from boxed values onto the slot stack: the receiver, then the arguments, then the
// call, then the result boxed again. For a new object no receiver is pushed, because the call
// creates it and returns it as the result.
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
        // Primitive parameters travel as raw slots: a boxed 5 for a System.Int32 parameter becomes
        // a slot with the value 5. The null pushed first reserves the place that the slot then
        // overwrites. A value that cannot be unboxed is passed on as an object.
        if (kind != ValueKind::Object && UnboxToSlot(kind, args[i], s)) {
            esp = intp.PushObject(esp, nullptr);
            esp[-1] = s;
        } else {
            esp = intp.PushObject(esp, args[i]);
        }
    }
    // The pushes moved only the local pointer; the interpreter must know the new top before the
    // call, or nested use of the stack could overwrite the arguments.
    intp.SetEsp(esp);
    Slot* ret = intp.Call(method, esp, isNewObj);
    // A result takes the place of the receiver and arguments, at base. It is converted to an
    // object before the stack mark is restored on return.
    if ((method.HasReturn() || isNewObj) && ret > base)
        return intp.ToObject(base, ValueKindOf(method.ReturnTypeName()));
    return nullptr;
}

// --- registration --------------------------------------------------------------------------------

bool AppDomain::RegisterCLRMethodRedirection(const IMethodPtr& method, RedirectionHandler handler) {
    if (!method || !handler) return false;
    return redirections_.emplace(method.get(), Redirection{method, std::move(handler)}).second;
}

const RedirectionHandler* AppDomain::FindRedirection(const IMethod& method) const {
    // A handler on the generic definition serves its constructed forms and is preferred to one
    // registered for the exact form.
    const IMethod* def = method.GenericDefinition();
    if (def) {
        if (auto it = redirections_.find(def); it != redirections_.end())
            return &it->second.handler;
    }
    if (auto it = redirections_.find(&method); it != redirections_.end())
        return &it->second.handler;
    // A host method constructed over interpreted types: the form with the instance type in their
    // place, for which a handler may be registered.
    if (def && !method.IsInterpreted()) {
        bool anyInterpreted = false;
        std::vector<ITypePtr> mapped;
        for (const auto& a : method.GenericArguments()) {
            anyInterpreted = anyInterpreted || a->IsInterpreted();
            mapped.push_back(a->IsInterpreted() ? InstanceType() : a);
        }
        if (anyInterpreted) {
            // The lookup is by address, so it depends on MakeGenericMethod returning the same
            // object for the same arguments as it did at registration.
            IMethodPtr form = def->MakeGenericMethod(mapped);
            if (auto it = redirections_.find(form.get()); it != redirections_.end()) {
                return &it->second.handler;
            }
        }
    }
    return nullptr;
}

// Kept by full name, first one wins. CreateDefaultInstance asks here before its own rules, which
// is how a host struct gets a default value other than null.
bool AppDomain::RegisterCLRCreateDefaultInstance(const ITypePtr& type,
                                                 std::function<runtime::Object()> factory) {
    if (!type || !factory) return false;
    return factories_.emplace(type->FullName(), std::move(factory)).second;
}

void AppDomain::RegisterCrossBindingAdaptor(const std::shared_ptr<CrossBindingAdaptor>& adaptor) {
    if (!adaptor) runtime::Throw("System.ArgumentNullException", "adaptor is null");
    std::vector<ITypePtr> bases;
    // A single base type takes precedence; the list is asked for only when there is none. Null
    // entries in the list are skipped.
    if (ITypePtr b = adaptor->BaseHostType()) {
        bases.push_back(b);
    } else {
        for (auto& b2 : adaptor->BaseHostTypes()) {
            if (b2) bases.push_back(b2);
        }
    }
    if (bases.empty())
        runtime::Throw("System.ArgumentException", "the adaptor names no host base type");
    for (const auto& b : bases) {
        // All bases are checked before any is stored, so a conflict on the second does not leave
        // the adaptor registered for the first.
        if (adaptorByBase_.count(b->FullName())) {
            runtime::Throw("System.Exception", "a cross-binding adaptor for " + b->FullName() +
                                                   " is already registered");
        }
    }
    adaptors_.push_back(adaptor);
    for (const auto& b : bases) {
        // The map holds a bare pointer; adaptors_ owns the adaptor and has to keep it for as long
        // as the entry exists.
        adaptorByBase_[b->FullName()] = adaptor.get();
        if (auto h = std::dynamic_pointer_cast<HostType>(b)) RegisterHostType(h);
    }
}

const CrossBindingAdaptor* AppDomain::FindAdaptor(const IType& hostBase) const {
    auto it = adaptorByBase_.find(hostBase.FullName());
    return it == adaptorByBase_.end() ? nullptr : it->second;
}

// Searches the base classes first, from the nearest upwards, and only then the interfaces. An
// adaptor for a distant base class therefore beats one for an interface the type itself lists. The
// depth limit of 256 bounds both walks.
const CrossBindingAdaptor* AppDomain::AdaptorFor(const ILType& type) const {
    const IType* t = &type;
    for (int depth = 0; t && depth < 256; ++depth) {
        if (!t->IsInterpreted()) {
            if (const CrossBindingAdaptor* a = FindAdaptor(*t)) return a;
        }
        t = t->BaseType().get();
    }
    t = &type;
    // Reads the interfaces of interpreted types only, and only those each type names directly;
    // interfaces behind another interface are not followed.
    for (int depth = 0; t && t->IsInterpreted() && depth < 256; ++depth) {
        for (const auto& itf : t->Interfaces()) {
            if (!itf->IsInterpreted()) {
                if (const CrossBindingAdaptor* a = FindAdaptor(*itf)) return a;
            }
        }
        t = t->BaseType().get();
    }
    return nullptr;
}

// Reflection reports the adaptor's type as the base when the host base has an adaptor that names
// one, since the host object is an instance of that type. Interpreted bases are returned
// unchanged.
ITypePtr AppDomain::ReflectionBaseType(const ILType& type) const {
    const ITypePtr& base = type.BaseType();
    if (!base || base->IsInterpreted()) return base;
    if (const CrossBindingAdaptor* a = FindAdaptor(*base)) {
        if (ITypePtr t = a->AdaptorType()) return t;
    }
    return base;
}

// One binder for each type name; a second gives false. The binder keeps a bare pointer to this
// domain, so it must not be shared between domains or used after this one is gone.
bool AppDomain::RegisterValueTypeBinder(const ITypePtr& type,
                                        std::shared_ptr<ValueTypeBinder> binder) {
    if (!type || !binder) return false;
    if (binderByName_.count(type->FullName())) return false;
    binder->domain_ = this;
    binder->type_ = type;
    if (auto h = std::dynamic_pointer_cast<HostType>(type)) RegisterHostType(h);
    AddLoaded(type);
    binderByName_[type->FullName()] = binder.get();
    binders_.push_back(binder);
    // Comes last, because the binder's redirections may need its domain, its type and the type's
    // entry in the tables.
    binder->RegisterCLRRedirection(*this);
    return true;
}

ValueTypeBinder* AppDomain::FindValueTypeBinder(const IType& type) const {
    auto it = binderByName_.find(type.FullName());
    return it == binderByName_.end() ? nullptr : it->second;
}

// Asks the binders in the order of their registration, and the first that accepts the object wins.
// Null means none did.
ValueTypeBinder* AppDomain::FindValueTypeBinderFor(const runtime::Object& boxed) const {
    for (const auto& b : binders_) {
        if (b->Accepts(boxed)) return b.get();
    }
    return nullptr;
}

// Runs the generated class's static Initialize with the domain as its argument. A missing class or
// method gives false instead of an exception, so a program without generated bindings can call it.
// The domain must be owned by a shared pointer, as one from Create is.
bool AppDomain::InitializeGeneratedBindings() {
    ITypePtr t = GetType(kGeneratedBindingsClass);
    if (!t) return false;
    IMethodPtr m = t->GetMethod("Initialize", 1, true);
    if (!m || !m->IsStatic()) return false;
    Invoke(*m, nullptr, {shared_from_this()});
    return true;
}

}  // namespace interp
