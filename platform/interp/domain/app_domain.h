// The interpreter domain: loaded assemblies and their types, the host types in use, method
// bodies, invocation, and the registration tables (method redirections, default-instance
// factories, delegate signatures and converters, cross-binding adaptors, value-type binders).
// Create domains with AppDomain::Create; types keep a weak link back. Registration and
// invocation run on the main thread; another thread may invoke (it gets its own interpreter)
// while nothing registers.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/interp/domain/interpreter.h"
#include "platform/interp/domain/types.h"
#include "platform/interp/metadata/metadata.h"
#include "platform/runtime/object.h"
#include "platform/runtime/stream.h"

namespace interp {

// The domain's default JIT options (kept and reported; this interpreter does not compile).
namespace JitFlags {
constexpr int None = 0;
constexpr int JITOnDemand = 1;
constexpr int JITImmediately = 2;
constexpr int NoJIT = 4;
constexpr int ForceInline = 8;
}  // namespace JitFlags

// --- method bodies -------------------------------------------------------------------------------

// One call of an interpreted method as its body sees it.
class Invocation {
public:
    // The receiver and the arguments are the caller's, alive for the call.
    Invocation(AppDomain& domain, Interpreter& intp, const IMethod& method,
               const runtime::Object& self, const std::vector<runtime::Object>& args)
        : domain_(domain), intp_(intp), method_(method), self_(self), args_(args) {}

    AppDomain& Domain() const { return domain_; }
    Interpreter& Intp() const { return intp_; }
    const IMethod& Method() const { return method_; }
    // The receiver (null for a static method) and, when it is one, as an interpreted instance.
    const runtime::Object& This() const { return self_; }
    InstancePtr ThisInstance() const { return AsInstance(self_); }
    const std::vector<runtime::Object>& Args() const { return args_; }
    // System.ArgumentOutOfRangeException beyond the arguments.
    const runtime::Object& Arg(size_t i) const;
    int32_t IntArg(size_t i) const;
    float FloatArg(size_t i) const;
    bool BoolArg(size_t i) const;
    std::string StringArg(size_t i) const;

private:
    AppDomain& domain_;
    Interpreter& intp_;
    const IMethod& method_;
    const runtime::Object& self_;
    const std::vector<runtime::Object>& args_;
};

// The one interface through which interpreted methods get their behaviour: tests bind C++
// bodies; an executor of the methods' CIL would be a body too (bound as the domain's default).
class IMethodBody {
public:
    virtual ~IMethodBody() = default;
    // The result (null for void); failures are thrown (runtime::ManagedError).
    virtual runtime::Object Invoke(Invocation& call) const = 0;
};
std::shared_ptr<IMethodBody> MakeBody(std::function<runtime::Object(Invocation&)> fn);

// --- cross-binding adaptors ----------------------------------------------------------------------

// The adaptor interface: a host object that stands for an interpreted instance. An adaptor that
// holds its instance through a shared_ptr reports it to the collector (Traverse) and drops it in
// ClearReferences, so that an instance and its adaptor that only reference each other are
// reclaimed. The defaults report nothing: the adaptor then counts as an outside holder of its
// instance (right for one that holds it weakly, a leak of the pair otherwise).
class IAdaptor : public ITraversable {
public:
    virtual ~IAdaptor() = default;
    virtual InstancePtr HotInstance() const = 0;
    void Traverse(const ReferenceVisitor& visit) const override { (void)visit; }
    void ClearReferences() override {}
};
// The instance an adaptor object stands for; null for other objects.
InstancePtr HotInstanceOf(const runtime::Object& obj);

// The registration object of an adaptor: which host base it stands for, its type, and how to
// make one for an instance.
class CrossBindingAdaptor {
public:
    virtual ~CrossBindingAdaptor() = default;
    // The host base class, or null when BaseHostTypes names several (interfaces).
    virtual ITypePtr BaseHostType() const { return nullptr; }
    virtual std::vector<ITypePtr> BaseHostTypes() const { return {}; }
    virtual ITypePtr AdaptorType() const = 0;
    virtual runtime::Object CreateHostInstance(AppDomain& domain,
                                               const InstancePtr& instance) const = 0;
};

// Calls an interpreted override of a host virtual method: finds "name" with paramCount
// parameters on the instance's interpreted classes on first use; not found, or called again
// from inside the override itself, it reports false so the host runs its own method.
class OverrideInvoker {
public:
    OverrideInvoker(std::string name, int parameterCount)
        : name_(std::move(name)), parameterCount_(parameterCount) {}
    [[nodiscard]] bool Invoke(AppDomain& domain, const InstancePtr& instance,
                              const std::vector<runtime::Object>& args,
                              runtime::Object* result = nullptr);
    // Whether the override runs now: a false from Invoke then was a call from inside it.
    bool Running() const { return invoking_; }

private:
    std::string name_;
    int parameterCount_;
    bool looked_ = false;
    IMethodPtr method_;
    bool invoking_ = false;
};

// --- value-type binders --------------------------------------------------------------------------

// Keeps values of one host value type unboxed in slots. Register with
// AppDomain::RegisterValueTypeBinder; the domain binds it and calls RegisterCLRRedirection.
class ValueTypeBinder {
public:
    virtual ~ValueTypeBinder() = default;
    AppDomain* Domain() const { return domain_; }
    const ITypePtr& CLRType() const { return type_; }
    // Slots per value: the bound type's instance field count unless overridden.
    virtual int FieldCount() const;
    // The bound type's index in the domain (the header word of its unboxed values).
    int32_t TypeIndex() const { return typeIndex_; }
    // Installs the binder's member redirections.
    virtual void RegisterCLRRedirection(AppDomain& domain) { (void)domain; }
    // Boxed value <-> field slots below a header.
    virtual void CopyBoxedToSlots(const runtime::Object& boxed, Slot* header,
                                  ManagedObjects& mStack) = 0;
    virtual runtime::Object BoxFromSlots(const Slot* header, ManagedObjects& mStack) = 0;
    // Whether a boxed object is a value of the bound type.
    virtual bool Accepts(const runtime::Object& boxed) const = 0;

private:
    friend class AppDomain;
    AppDomain* domain_ = nullptr;
    ITypePtr type_;
    int32_t typeIndex_ = -1;
};

// The typed binder base: values box as ValueBox<T> named after the bound type.
template <typename T>
class ValueTypeBinderOf : public ValueTypeBinder {
public:
    // copy to slots / assign from slots
    virtual void CopyValueTypeToStack(const T& value, Slot* header, ManagedObjects& mStack) = 0;
    virtual void AssignFromStack(T& value, const Slot* header, ManagedObjects& mStack) = 0;

    void CopyBoxedToSlots(const runtime::Object& boxed, Slot* header,
                          ManagedObjects& mStack) override {
        if (const T* v = UnboxValue<T>(boxed)) CopyValueTypeToStack(*v, header, mStack);
    }
    runtime::Object BoxFromSlots(const Slot* header, ManagedObjects& mStack) override {
        T v{};
        AssignFromStack(v, header, mStack);
        return BoxValue<T>(v, CLRType()->FullName());
    }
    bool Accepts(const runtime::Object& boxed) const override {
        return UnboxValue<T>(boxed) != nullptr;
    }
};

// --- delegates -----------------------------------------------------------------------------------

struct DelegateSignature {
    bool isFunction = false;
    std::vector<std::string> parameterTypes;
    std::string resultType;  // functions only
    bool operator<(const DelegateSignature& o) const;
    bool operator==(const DelegateSignature& o) const = default;
    // "System.Action<System.String>" / "System.Func<System.String,System.Boolean>"
    std::string TypeName() const;
};

// A delegate: a method with its target, of an action or function shape. Interpreted code makes
// them with ldftn + newobj (typeName is then the delegate type's full name); host code makes
// them through the delegate manager. A multicast delegate holds its invocation list (two or
// more single delegates, in call order) and no method of its own.
class Delegate final : public runtime::IObject,
                       public std::enable_shared_from_this<Delegate>,
                       public ITraversable,
                       public gc::TrackedAs<Delegate> {
public:
    Delegate(DelegateSignature signature, std::weak_ptr<AppDomain> domain, IMethodPtr method,
             runtime::Object target, std::string typeName = {});
    ~Delegate() override;
    Delegate(const Delegate&) = delete;
    Delegate& operator=(const Delegate&) = delete;
    const DelegateSignature& Signature() const { return signature_; }
    // The method of a single delegate; the last one's for a multicast delegate.
    const IMethodPtr& Method() const;
    const runtime::Object& Target() const;
    std::shared_ptr<AppDomain> Domain() const { return domain_.lock(); }
    // The single delegates of a multicast delegate in call order; empty for a single one.
    const std::vector<std::shared_ptr<const Delegate>>& Multicast() const { return list_; }
    // Invokes each method in order and answers the last result; System.ArgumentException when
    // the argument count differs.
    runtime::Object Invoke(const std::vector<runtime::Object>& args) const;
    std::string ToString() const override { return TypeName(); }
    std::string TypeName() const override;
    // The same method and target (and, for multicast, the same lists).
    bool Equals(const runtime::IObject& other) const override;

    // Delegate.Combine and Delegate.Remove: null stands for the empty list.
    static runtime::Object Combine(const runtime::Object& a, const runtime::Object& b);
    static runtime::Object Remove(const runtime::Object& source, const runtime::Object& value);

    // The target and the invocation list.
    void Traverse(const ReferenceVisitor& visit) const override;
    void ClearReferences() override;

private:
    DelegateSignature signature_;
    std::weak_ptr<AppDomain> domain_;
    IMethodPtr method_;
    runtime::Object target_;
    std::string typeName_;
    std::vector<std::shared_ptr<const Delegate>> list_;  // multicast only
};

// Takes a delegate of the registered shape and returns one of the converter's target type.
using DelegateConverter = std::function<runtime::Object(const runtime::Object& dele)>;

class DelegateManager {
public:
    // Registering a shape again adds nothing (answers false).
    bool RegisterMethodDelegate(std::vector<std::string> parameterTypes);
    bool RegisterFunctionDelegate(std::vector<std::string> parameterTypes, std::string resultType);
    // A later converter for the same delegate type replaces an earlier one.
    void RegisterDelegateConvertor(std::string delegateTypeName, DelegateConverter converter);

    bool HasSignature(const DelegateSignature& s) const;
    const DelegateConverter* FindConvertor(std::string_view delegateTypeName) const;
    size_t SignatureCount() const { return signatures_.size(); }

    // A host delegate of the method's own shape (its parameter and result type names), made
    // into delegateTypeName by its converter when that is not the shape's own type. Unknown
    // shape or missing converter: System.Collections.Generic.KeyNotFoundException.
    runtime::Object CreateDelegate(std::string_view delegateTypeName, const IMethodPtr& method,
                                   const runtime::Object& target) const;

private:
    friend class AppDomain;
    std::weak_ptr<AppDomain> domain_;
    std::vector<DelegateSignature> signatures_;
    std::map<std::string, DelegateConverter, std::less<>> converters_;
};

// --- symbols -------------------------------------------------------------------------------------

// Reads a symbol stream for a loaded module; System.BadImageFormatException when it does not
// belong to the module or is not a symbol file.
class ISymbolReader {
public:
    virtual ~ISymbolReader() = default;
    virtual void Read(const metadata::ModuleInfo& module, runtime::Stream& symbols) = 0;
};
// Mono symbol files (what mcs writes next to an assembly: name.dll.mdb); the file must carry
// the module's id.
class MdbSymbolReader final : public ISymbolReader {
public:
    void Read(const metadata::ModuleInfo& module, runtime::Stream& symbols) override;
};
// Portable symbol files (a metadata blob with a #Pdb stream).
class PdbSymbolReader final : public ISymbolReader {
public:
    void Read(const metadata::ModuleInfo& module, runtime::Stream& symbols) override;
};

// --- C++-defined types ---------------------------------------------------------------------------

// Describes an interpreted type in C++ (tests define whole types this way); methods get their
// bodies with AppDomain::SetMethodBody or here.
class TypeBuilder {
public:
    TypeBuilder(std::string ns, std::string name);
    TypeBuilder& Base(std::string fullName);
    TypeBuilder& Interface(std::string fullName);
    TypeBuilder& ValueType();
    TypeBuilder& NestedIn(std::string outerFullName);
    TypeBuilder& Field(std::string name, std::string typeName, bool isStatic = false);
    TypeBuilder& Method(std::string name, std::vector<std::string> parameterTypes,
                        std::string returnType = "System.Void", bool isStatic = false,
                        std::shared_ptr<IMethodBody> body = nullptr, bool isVirtual = false);
    TypeBuilder& Constructor(std::vector<std::string> parameterTypes,
                             std::shared_ptr<IMethodBody> body = nullptr);

private:
    friend class AppDomain;
    metadata::TypeInfo info_;
    std::string outer_;
    std::vector<std::shared_ptr<IMethodBody>> bodies_;
};

// --- host type registry --------------------------------------------------------------------------

// The process's host types by full name (the host's own lookup of a type by name). Thread-safe.
class HostTypes {
public:
    // First registration of a name is kept; answers whether this one was.
    static bool Register(const std::shared_ptr<HostType>& type);
    static std::shared_ptr<HostType> Find(std::string_view fullName);

    // Generic host types: a factory per definition ("System.Collections.Generic.List`1", nested
    // "...List`1/Enumerator" with the outer type's arguments) builds the constructed type for its
    // arguments under the given full name ("Def<A,B>", an interpreted argument written as
    // kInstanceTypeName). Construct builds a name once and registers it; null for an unknown
    // definition or a wrong argument count. The first factory for a definition is kept.
    using GenericFactory = std::function<std::shared_ptr<HostType>(
        const std::vector<ITypePtr>& args, const std::string& fullName)>;
    static void RegisterGeneric(std::string definitionName, int arity, GenericFactory factory);
    static std::shared_ptr<HostType> Construct(std::string_view definitionName,
                                               const std::vector<ITypePtr>& args);
    // The constructed name of a definition over these arguments.
    static std::string ConstructedName(std::string_view definitionName,
                                       const std::vector<ITypePtr>& args);
};

// --- the domain ----------------------------------------------------------------------------------

inline constexpr const char* kGeneratedBindingsClass = "Vessic.Runtime.Generated.CLRBindings";

// What a domain is made with from the libraries above it: the executor as its default body, the
// executor's state in the domain and the release that breaks its cycles, and the registration of
// the runtime library (may be null), and the construction of the generic instances that a type's
// base and interfaces name (may be null: they then stay their definitions).
struct DomainParts {
    std::shared_ptr<IMethodBody> (*makeBody)() = nullptr;
    std::shared_ptr<void> (*makeState)() = nullptr;
    void (*releaseState)(AppDomain& domain) = nullptr;
    void (*completeLinks)(AppDomain& domain, const ILType& type) = nullptr;
    void (*registerLibrary)() = nullptr;
};

class AppDomain final : public runtime::IObject, public std::enable_shared_from_this<AppDomain> {
public:
    // A domain with the executor and the runtime library. Defined by the runtime library
    // (platform/interp/corlib), which links both: a caller links quarn_platform_interp_corlib.
    static std::shared_ptr<AppDomain> Create(int jitFlags = JitFlags::JITOnDemand);
    // A domain made with these parts.
    static std::shared_ptr<AppDomain> Create(const DomainParts& parts,
                                             int jitFlags = JitFlags::JITOnDemand);
    AppDomain(int jitFlags, const DomainParts& parts);
    ~AppDomain() override;

    int DefaultJITFlags() const { return jitFlags_; }
    std::string ToString() const override { return "interp.AppDomain"; }
    std::string TypeName() const override { return "interp.AppDomain"; }

    // --- loading -------------------------------------------------------------------------------
    // Reads an assembly image from the stream (from its position to its end) and registers its
    // types. With a symbol stream its reader checks it (the MDB or PDB reader by the file's
    // signature when none is given). Failures: System.BadImageFormatException for an image or
    // symbol file that is not valid, System.ArgumentException for an unreadable stream or a type
    // name already loaded; the domain is unchanged then.
    void LoadAssembly(runtime::Stream& stream, runtime::Stream* symbols = nullptr,
                      ISymbolReader* symbolReader = nullptr);
    // Registers types described in C++ as one more assembly.
    void DefineTypes(std::string assemblyName, std::vector<TypeBuilder> types);
    const std::vector<std::shared_ptr<const metadata::ModuleInfo>>& Modules() const {
        return modules_;
    }

    // --- types ---------------------------------------------------------------------------------
    // Loaded types by full name: interpreted types and the host types in use (a registered host
    // type is added on first lookup). Null when unknown.
    ITypePtr GetType(std::string_view fullName);
    ITypePtr GetTypeByIndex(int index) const;
    // The type's index in this domain (the first value word of static-field references and of
    // unboxed-value headers); assigned on first use.
    int TypeIndexOf(const IType& type);
    // The loaded-type table in insertion order (read it while no other thread looks types up).
    const std::vector<ITypePtr>& LoadedTypes() const { return loadedOrder_; }
    bool HasType(std::string_view fullName) const;
    // A host type this domain uses: registered (domain or process) or a placeholder.
    std::shared_ptr<HostType> GetOrPlaceholderHostType(const std::string& fullName);
    // Makes a host type known to this domain (first registration of a name kept).
    bool RegisterHostType(const std::shared_ptr<HostType>& type);

    // --- instances -----------------------------------------------------------------------------
    // A new instance of an interpreted type: the adaptor of its host base makes its host object
    // (when one is registered), then the constructor with args runs (when it exists). Null for an
    // unknown type.
    InstancePtr Instantiate(std::string_view typeName,
                            const std::vector<runtime::Object>& args = {});
    InstancePtr Instantiate(const ILType& type, const std::vector<runtime::Object>& args = {});
    // The default value of a variable of the type: a registered factory's result, a zeroed
    // interpreted struct, a zero primitive, else null.
    runtime::Object CreateDefaultInstance(const IType& type);

    // --- invocation ----------------------------------------------------------------------------
    // Invokes a method with a receiver (null for static) and arguments. Exceptions reach the
    // caller as runtime::ManagedError; those leaving interpreted code carry the interpreted stack
    // in Data["StackTrace"]. Interpreted methods without a body: System.NotImplementedException.
    runtime::Object Invoke(const IMethod& method, const runtime::Object& instance,
                           const std::vector<runtime::Object>& args);
    // By type and method name (the method with as many parameters as args): null when the type
    // or the method is absent.
    runtime::Object Invoke(std::string_view typeName, std::string_view methodName,
                           const runtime::Object& instance,
                           const std::vector<runtime::Object>& args);
    void SetMethodBody(const IMethod& method, std::shared_ptr<IMethodBody> body);
    void SetMethodBody(std::string_view typeName, std::string_view methodName, int parameterCount,
                       std::shared_ptr<IMethodBody> body);
    // The body of interpreted methods that have none of their own (a CIL executor).
    void SetDefaultMethodBody(std::shared_ptr<IMethodBody> body) { defaultBody_ = std::move(body); }
    std::shared_ptr<IMethodBody> BodyOf(const IMethod& method) const;

    // The text of the current interpreted call stack of an interpreter, innermost frame first.
    std::string GetStackTrace(const Interpreter& intp) const { return intp.StackTraceText(); }
    // The calling thread's interpreter in this domain (made on first use).
    Interpreter& CurrentInterpreter();
    // The thread that created the domain: the one thread on which MaybeCollect collects.
    std::thread::id MainThread() const { return mainThread_; }

    // --- memory --------------------------------------------------------------------------------
    // Reclaims interpreted objects that only reference each other (of every domain: the
    // collector is process-wide; see collector.h for what the caller must guarantee).
    gc::CollectStats Collect() { return gc::Collect(); }

    // --- registration --------------------------------------------------------------------------
    // The first handler registered for a method is kept; a null method is ignored. Answers
    // whether this registration was taken.
    bool RegisterCLRMethodRedirection(const IMethodPtr& method, RedirectionHandler handler);
    // The same table, a plain function as the handler (FindRedirection answers it wrapped).
    bool RegisterCLRMethodRedirection(const IMethodPtr& method, DirectHandler handler);
    // The handler a call of the method runs: for a constructed generic method its definition's
    // when there is one, else its own, else (a host method constructed over interpreted types)
    // that of its instance-type form; null when none is registered.
    const RedirectionHandler* FindRedirection(const IMethod& method) const;
    // Default-instance factories for host types; the first for a type is kept.
    bool RegisterCLRCreateDefaultInstance(const ITypePtr& type,
                                          std::function<runtime::Object()> factory);
    DelegateManager& GetDelegateManager() { return delegates_; }
    // A second adaptor for a base type that already has one is refused with System.Exception;
    // an adaptor without base type: System.ArgumentException.
    void RegisterCrossBindingAdaptor(const std::shared_ptr<CrossBindingAdaptor>& adaptor);
    const CrossBindingAdaptor* FindAdaptor(const IType& hostBase) const;
    // The adaptor an interpreted type's host base has, searching up its base chain.
    const CrossBindingAdaptor* AdaptorFor(const ILType& type) const;
    // The base type as reflection reports it: an interpreted base as it is; a host base that has
    // a registered adaptor as that adaptor's type; any other host base as it is.
    ITypePtr ReflectionBaseType(const ILType& type) const;
    // The first binder for a type is kept; accepted binders are bound and install their
    // redirections at once. Answers whether this one was taken.
    bool RegisterValueTypeBinder(const ITypePtr& type, std::shared_ptr<ValueTypeBinder> binder);
    ValueTypeBinder* FindValueTypeBinder(const IType& type) const;
    ValueTypeBinder* FindValueTypeBinderFor(const runtime::Object& boxed) const;

    // Calls the static "Initialize" of the generated bindings class with this domain when the
    // class is known; answers whether it ran.
    bool InitializeGeneratedBindings();

    // The domain's one string object of a text: literals are these, and String.Intern gives
    // them. IsInterned answers null for a text not yet interned.
    runtime::Object Intern(const std::string& text);
    runtime::Object IsInterned(const std::string& text) const;

private:
    friend class Interpreter;
    friend class FrameScope;
    friend class IType;
    friend struct exec::ExecAccess;

    struct Redirection {
        IMethodPtr method;  // keeps the handle alive
        RedirectionHandler handler;
        DirectHandler direct;  // when registered as a plain function: what calls run
    };
    const Redirection* FindRedirectionEntry(const IMethod& method) const;

    void AddLoaded(const ITypePtr& type);
    using BodyTable = std::vector<std::vector<std::shared_ptr<IMethodBody>>>;
    void Register(std::shared_ptr<const metadata::ModuleInfo> module, const BodyTable* bodies);
    struct LoadScope;
    ITypePtr ResolveSig(const metadata::SigType& sig, LoadScope& scope);
    void ReplacePlaceholder(const std::shared_ptr<HostType>& real);
    InstancePtr NewInstance(const ILType& type);
    runtime::Object InvokeInterpreted(Interpreter& intp, const IMethod& method,
                                      const runtime::Object& self,
                                      const std::vector<runtime::Object>& args);
    runtime::Object InvokeHost(Interpreter& intp, const IMethod& method,
                               const runtime::Object& self,
                               const std::vector<runtime::Object>& args, bool isNewObj);

    int jitFlags_;
    std::vector<std::shared_ptr<const metadata::ModuleInfo>> modules_;
    std::unordered_map<std::string, ITypePtr> loaded_;
    std::vector<ITypePtr> loadedOrder_;
    std::vector<ITypePtr> byIndex_;
    std::unordered_map<const IType*, int> indexOf_;
    std::unordered_map<std::string, std::shared_ptr<HostType>> hostTypes_;
    std::unordered_map<const IMethod*, Redirection> redirections_;
    std::unordered_map<std::string, std::function<runtime::Object()>> factories_;
    DelegateManager delegates_;
    std::vector<std::shared_ptr<CrossBindingAdaptor>> adaptors_;
    std::unordered_map<std::string, CrossBindingAdaptor*> adaptorByBase_;
    std::vector<std::shared_ptr<ValueTypeBinder>> binders_;
    std::unordered_map<std::string, ValueTypeBinder*> binderByName_;
    const uint64_t serial_;  // no other domain has it
    std::shared_ptr<IMethodBody> defaultBody_;
    std::shared_ptr<void> execState_;
    void (*releaseState_)(AppDomain& domain);
    void (*completeLinks_)(AppDomain& domain, const ILType& type);
    std::thread::id mainThread_ = std::this_thread::get_id();
    // The type tables above (loaded_, loadedOrder_, byIndex_, indexOf_, hostTypes_): threads
    // that invoke look types up and number them while others do.
    mutable std::recursive_mutex typesMutex_;
    mutable std::mutex interpretersMutex_;
    std::unordered_map<std::thread::id, std::unique_ptr<Interpreter>> interpreters_;
    mutable std::mutex internMutex_;
    std::unordered_map<std::string, runtime::Object> interned_;
};

}  // namespace interp
