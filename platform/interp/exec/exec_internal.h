// The executor's own pieces, shared by its translation units: values, decoded instructions,
// the per-domain state (decoded methods, type states, dispatch caches) and the access it needs
// to the domain's and types' insides. Not for use outside platform/interp.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/interp/domain/app_domain.h"
#include "platform/interp/domain/executor.h"
#include "platform/interp/domain/types.h"
#include "platform/interp/metadata/metadata.h"
#include "platform/runtime/exception.h"

namespace interp::exec {

// How a value of a declared type is kept: small integers normalised in a 64-bit word, floats as
// doubles, objects (and host value types, whose boxes are immutable) as references, interpreted
// structs as an instance that the holder owns alone.
enum class K : uint8_t { I1, U1, I2, U2, I4, U4, I8, U8, R4, R8, Obj, Struct };

// The verifier's evaluation-stack types.
enum class ST : uint8_t { I4, I8, F, O, S, Ref, Fn };

// A slot of the value stack. Numbers in i (doubles by their bits); objects and structs in o.
// A managed pointer keeps its target in i (low two bits: 0 a value slot, 1 an instance field,
// 2 an array element, 3 the struct instance in o itself) with the owner in o.
struct Value {
    int64_t i = 0;
    runtime::Object o;
    double D() const { return std::bit_cast<double>(i); }
    void SetD(double d) { i = std::bit_cast<int64_t>(d); }
};

enum RefTag : int64_t { kRefSlot = 0, kRefField = 1, kRefElem = 2, kRefSelf = 3 };

struct TypeInfoX;  // per-type executor state
struct Compiled;

// The decoded targets a call site has called, by the receiver's type (null for a plain call),
// valid for one body generation. Threads running the same site share it: a writer makes the
// version odd while it writes, and a reader that saw it change (or odd) uses nothing it read,
// so that no reader pairs one receiver type with another's target. A copy starts empty.
class CallCache {
public:
    static constexpr int kWays = 4;
    CallCache() = default;
    CallCache(const CallCache&) {}
    CallCache& operator=(const CallCache&) { return *this; }

    Compiled* Find(const void* key, uint64_t gen) const {
        const uint32_t v = version_.load(std::memory_order_acquire);
        if ((v & 1) || gen_.load(std::memory_order_relaxed) != gen) return nullptr;
        Compiled* found = nullptr;
        for (int w = 0; w < kWays; ++w) {
            if (keys_[w].load(std::memory_order_relaxed) == key) {
                found = codes_[w].load(std::memory_order_relaxed);
                break;
            }
        }
        std::atomic_thread_fence(std::memory_order_acquire);
        return version_.load(std::memory_order_relaxed) == v ? found : nullptr;
    }

    // Remembers a target unless another thread is writing (it is only a cache).
    void Put(const void* key, Compiled* code, uint64_t gen) {
        uint32_t v = version_.load(std::memory_order_relaxed);
        if ((v & 1) || !version_.compare_exchange_strong(v, v + 1, std::memory_order_acquire))
            return;
        std::atomic_thread_fence(std::memory_order_release);
        if (gen_.load(std::memory_order_relaxed) != gen) {
            for (auto& k : keys_) k.store(Empty(), std::memory_order_relaxed);
            gen_.store(gen, std::memory_order_relaxed);
        }
        int way = next_++ % kWays;
        for (int w = 0; w < kWays; ++w) {
            if (keys_[w].load(std::memory_order_relaxed) == key) way = w;
        }
        codes_[way].store(code, std::memory_order_relaxed);
        keys_[way].store(key, std::memory_order_relaxed);
        version_.store(v + 2, std::memory_order_release);
    }

private:
    // Not a type and not null: an empty way matches no call.
    static const void* Empty() { return reinterpret_cast<const void*>(uintptr_t{1}); }
    std::atomic<uint32_t> version_{0};
    std::atomic<uint64_t> gen_{~uint64_t{0}};
    std::atomic<const void*> keys_[kWays] = {Empty(), Empty(), Empty(), Empty()};
    std::atomic<Compiled*> codes_[kWays] = {};
    unsigned next_ = 0;  // written by the one writer
};

// A call site: the resolved method and what the call needs at run time.
struct CallSite {
    IMethodPtr method;
    int argc = 0;  // operands, the receiver included (not for newobj)
    bool hasThis = false;
    bool virt = false;
    bool newobj = false;
    bool hasResult = false;
    K resultKind = K::Obj;
    ITypePtr resultType;
    std::vector<K> argKinds;       // per operand
    std::vector<bool> argByRef;    // per operand
    std::vector<ITypePtr> argTypes;  // per operand
    ITypePtr constrained;          // the constrained. prefix
    ITypePtr newType;              // newobj: the type made
    TypeInfoX* cctor = nullptr;    // type initialiser to run first
    bool fast = false;  // no special handling: a cached target may be entered at once
    // The decoded targets of the last calls by receiver type (null for a plain call).
    CallCache cache;
    enum class Special : uint8_t {
        None,
        ObjectCtor,      // System.Object's constructor: nothing to do
        HostBaseCtor,    // a host base constructor called on an interpreted instance
        DelegateCtor,    // newobj of a delegate type
        DelegateInvoke,  // Invoke of a delegate
        DelegateCombine,
        DelegateRemove,
        InitializeArray,
        GetTypeFromHandle,
        Missing,         // a host member nobody described
        Interlocked,     // System.Threading.Interlocked members over a reference
        HostValueCtor,   // a host value type's constructor called on an address
        HostBaseObject,  // a host collection base's constructor: makes the instance's host base
        CreateInstance,  // Activator.CreateInstance<T>()
    } special = Special::None;
    const std::string* message = nullptr;  // Missing: the member's text
    std::string missingName;               // Missing: the member's name
    // HostValueCtor, HostBaseObject: the same constructor as newobj.
    std::shared_ptr<CallSite> asNewobj;
};

struct LeaveInfo {
    int32_t target = 0;
    std::vector<int32_t> finallys;  // clause indices, innermost first
};

struct Clause {
    uint32_t kind = 0;
    int32_t tryStart = 0, tryEnd = 0, handlerStart = 0, handlerEnd = 0, filterStart = 0;
    ITypePtr type;
};

struct Insn {
    uint16_t op = 0;
    uint8_t k = 0;
    uint8_t k2 = 0;
    int32_t a = 0;
    int64_t b = 0;
    void* p = nullptr;
};

struct Compiled {
    const IMethod* method = nullptr;
    std::vector<Insn> code;
    std::vector<uint32_t> ilOffsets;  // per instruction, for stack traces
    std::vector<Clause> clauses;
    int argCount = 0;  // with this
    int localCount = 0;
    int maxStack = 0;
    std::vector<uint8_t> argClasses;  // ArgClass per argument, this included
    // Parameter and return types resolved in the method's generic context (null when unknown),
    // for callers from C++ whose parameters name a generic parameter.
    std::vector<ITypePtr> parameterTypes;
    ITypePtr returnType;
    std::vector<std::pair<int, ITypePtr>> structLocals;  // locals to give a zeroed struct
    // Owned operands.
    std::vector<std::unique_ptr<CallSite>> sites;
    std::vector<std::unique_ptr<LeaveInfo>> leaves;
    std::deque<std::vector<int32_t>> switches;
    std::deque<runtime::Object> constants;
    std::vector<ITypePtr> types;
    std::vector<std::unique_ptr<std::string>> messages;
};

// Per-type state: type initialiser and dispatch caches.
struct TypeInfoX {
    enum State : uint8_t { NotRun, Running, Done, Failed };
    // Read without the domain state's lock by every thread that uses the type; written under
    // it (the error and the runner before the state that makes them meaningful).
    std::atomic<State> cctorState{NotRun};
    IMethodPtr cctor;
    const ILType* type = nullptr;
    runtime::ExceptionPtr cctorError;
    std::atomic<std::thread::id> runner;
};

// What a call of a method from host code needs, resolved at its first such call.
struct HostEntry {
    Compiled* code = nullptr;  // null: the method has no CIL
    bool structSelf = false;   // the receiver is an interpreted struct, passed by reference
    bool valueSelf = false;    // the receiver is a primitive value, passed by reference
    K selfKind = K::Obj;
    std::vector<K> params;  // by-reference parameters as Obj
    bool hasReturn = false;
    K ret = K::Obj;
    ITypePtr retType;
    // The body only returns (an empty Update): a call needs nothing of the run loop.
    bool returnsAtOnce = false;
};

// A number no other domain state has had, so that caches of a state gone never match another.
uint64_t NextStateSerial();

struct DomainState {
    std::recursive_mutex mutex;
    const uint64_t serial = NextStateSerial();
    std::unordered_map<const IMethod*, std::unique_ptr<Compiled>> compiled;
    std::unordered_map<const IMethod*, std::unique_ptr<HostEntry>> entries;
    std::unordered_map<const IType*, std::unique_ptr<TypeInfoX>> typeInfo;
    std::unordered_map<std::string, ITypePtr> generics;  // constructed interpreted types
    std::unordered_map<std::string, ITypePtr> arrays;    // array types by name
    std::unordered_map<const IType*, ITypePtr> arrayElements;
    std::unordered_map<const IType*, int> arrayRanks;
    // Virtual dispatch: (receiver type, declared method) -> target.
    std::unordered_map<const IType*, std::unordered_map<const IMethod*, IMethodPtr>> vtables;
};

DomainState& StateOf(AppDomain& domain);

// What the executor reaches inside the domain and the types.
class Resolver;

struct ExecAccess {
    static InstancePtr NewInstance(AppDomain& d, const ILType& t);
    static std::shared_ptr<void>& ExecState(AppDomain& d);
    static std::shared_ptr<void>& ThreadState(Interpreter& intp);
    static std::vector<const IMethod*>& Frames(Interpreter& intp);
    static ITypePtr Construct(AppDomain& d, const ILType& def, const std::vector<ITypePtr>& args);
    // Steps of Construct; a null resolver (a definition without metadata) keeps the definition's.
    static void CopyShape(ILType& t, const ILType& def, std::string name,
                          const std::vector<ITypePtr>& args);
    static void ResolveBases(ILType& t, const ILType& def, const metadata::TypeInfo* info,
                             Resolver* r);
    static void ResolveFields(ILType& t, const ILType& def, const metadata::TypeInfo* info,
                              Resolver* r);
    static std::unique_ptr<ILMethod> ConstructMethod(const ILMethod& src, Resolver* r);
    static void MapProperties(ILType& t, const ILType& def);
    // Makes the base and interfaces a type names (generic instances) on its first use.
    static void CompleteLinks(AppDomain& d, const ILType& t);
    // A host value type nobody described (a placeholder a signature names as a value type) is
    // most often one of the runtime's enums (ConsoleColor, DayOfWeek): it is taken as an Int32
    // enum, so that code storing, comparing and passing it runs; its members stay missing.
    static void TakeAsHostEnum(IType& t);
    // Breaks the links a dying domain's executor state holds in cycles (constructed types and
    // their static fields) and frees it.
    static void Release(AppDomain& d);
};

// Whether an object is an interpreted instance. Type identities compare by address: the
// library is linked statically, and the name comparison that type_info may fall back to is slow.
inline bool IsInstanceObject(const runtime::IObject* o) { return o && &typeid(*o) == &typeid(Instance); }

// Objects the instructions point at: method handles for ldftn, field handles for ldtoken.
class MethodHandleObject final : public runtime::IObject {
public:
    explicit MethodHandleObject(IMethodPtr m) : method(std::move(m)) {}
    std::string ToString() const override { return method ? method->ToString() : ""; }
    std::string TypeName() const override { return "System.RuntimeMethodHandle"; }
    IMethodPtr method;
};

class FieldHandleObject final : public runtime::IObject {
public:
    FieldHandleObject(const Field* f, std::shared_ptr<const metadata::ModuleInfo> m)
        : field(f), module(std::move(m)) {}
    std::string ToString() const override { return field ? field->name : ""; }
    std::string TypeName() const override { return "System.RuntimeFieldHandle"; }
    const Field* field;
    std::shared_ptr<const metadata::ModuleInfo> module;
};

// The object typeof and GetType answer for a type.
runtime::Object MakeTypeObject(const ITypePtr& t);

// --- types and tokens (exec_types.cpp) -----------------------------------------------------------

// The generic context of a method body.
struct GenericContext {
    std::vector<ITypePtr> typeArgs;
    std::vector<ITypePtr> methodArgs;
};

K KindOf(const IType* t);
ST StackTypeOf(K k);
bool IsStructType(const IType* t);
bool IsNullableType(const IType& t);
// t's own instance method of m's name and parameter count, or null.
IMethodPtr OwnMethod(const IType& t, const IMethod& m);

// What a parameter holds as far as the run loop's reading of value words goes: a number, an
// object, or a reference to either. A call passes its values as they are only between equal
// classes.
enum class ArgClass : uint8_t { Num, Obj, RefNum, RefObj };
inline ArgClass ArgClassOf(bool byRef, const IType* t) {
    const K k = KindOf(t);
    const bool object = k == K::Obj || k == K::Struct;
    if (byRef) return object ? ArgClass::RefObj : ArgClass::RefNum;
    return object ? ArgClass::Obj : ArgClass::Num;
}

class Resolver {
public:
    Resolver(AppDomain& d, const metadata::ModuleInfo& m, GenericContext ctx)
        : domain_(d), module_(m), ctx_(std::move(ctx)) {}
    ITypePtr Type(const metadata::SigType& sig);
    // The full name Type(sig) has, without making the generic instances it names; empty when
    // unknown. *interpreted says whether it names an interpreted type.
    std::string Name(const metadata::SigType& sig, bool* interpreted = nullptr);
    ITypePtr TypeToken(uint32_t token);
    IMethodPtr MethodToken(uint32_t token);
    const Field* FieldToken(uint32_t token, ITypePtr* owner);
    AppDomain& Domain() { return domain_; }
    const metadata::ModuleInfo& Module() { return module_; }
    const GenericContext& Context() { return ctx_; }
    ITypePtr TypeDef(int index);

private:
    // A signature type in the form host members write their parameter types.
    std::string Pattern(const metadata::SigType& sig);
    IMethodPtr FindMethod(const ITypePtr& owner, const std::string& name,
                          const metadata::MethodSig& sig);
    AppDomain& domain_;
    const metadata::ModuleInfo& module_;
    GenericContext ctx_;
};

// The type of a field of the owner (a constructed type makes its reference fields' types when
// code first uses them).
ITypePtr FieldTypeOf(AppDomain& d, const IType& owner, const Field& f);

// The generic context a method's body runs in.
GenericContext ContextOf(const IMethod& m);
// The metadata of an interpreted method (of its open definition for constructed forms).
const metadata::MethodInfo* MetadataOf(const ILMethod& m);
const metadata::TypeInfo* MetadataOf(const ILType& t);

// An interpreted receiver's method of that name and parameter count (an interface member that
// no host type describes); null when it has none.
IMethodPtr DispatchByName(AppDomain& d, const runtime::Object& receiver, const std::string& name, int paramCount);

// Whether an array is a vector whose elements are also of the element type (a collection
// interface over it: IList<T>, IEnumerable<T>...).
bool ArrayIsCollectionOf(AppDomain& d, const ManagedArray& a, const IType& element);

// Virtual and interface dispatch for a receiver.
IMethodPtr Dispatch(AppDomain& d, const runtime::Object& receiver, const IMethodPtr& declared);

// --- decoding (exec_decode.cpp) -------------------------------------------------------------------

// The decoded body of an interpreted method (decoded and verified on first use); null when the
// method has no CIL body.
Compiled* CompiledOf(AppDomain& d, const IMethod& m);
TypeInfoX* TypeInfoOf(AppDomain& d, const IType& t);

[[noreturn]] void InvalidProgram(const IMethod& m, const std::string& what);

}  // namespace interp::exec
