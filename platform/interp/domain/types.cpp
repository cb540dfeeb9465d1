/*
 * Implements the interpreter's type system: lookup of methods and fields, generic method
 * instances, host types, field storage of instances, boxes, enum text and arrays. Numbers move
 * between boxes and slots through Numeric: UnboxToSlot reads a box into one, SlotFromNumeric
 * narrows it to the wanted kind, and BoxSlot goes the other way. Instances and arrays store
 * primitives as raw bits and other values as object references, and they report those references
 * through Traverse and drop them in ClearReferences. Lookups walk from a type to its bases, and an
 * interpreted override with a body takes precedence over the built-in Equals, GetHashCode and
 * ToString.
 */
#include "platform/interp/domain/types.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <typeinfo>
#include <unordered_map>

#include "platform/interp/domain/app_domain.h"
#include "platform/runtime/exception.h"

namespace interp {

namespace {
// Bounds the walks along base types, so that a chain of bases that loops back on itself ends the
// search with "not found" instead of hanging.
constexpr int kMaxHierarchyDepth = 256;
}  // namespace

// The table's keys are views of string literals, which live as long as the program. Any name
// outside it, an enum's or an array's included, gives Object, so a caller that knows the type
// itself has to ask that type for its kind.
ValueKind ValueKindOf(std::string_view n) {
    static const std::unordered_map<std::string_view, ValueKind> table = {
        {"System.Boolean", ValueKind::Boolean}, {"System.Char", ValueKind::Char},
        {"System.SByte", ValueKind::SByte},     {"System.Byte", ValueKind::Byte},
        {"System.Int16", ValueKind::Int16},     {"System.UInt16", ValueKind::UInt16},
        {"System.Int32", ValueKind::Int32},     {"System.UInt32", ValueKind::UInt32},
        {"System.Int64", ValueKind::Int64},     {"System.UInt64", ValueKind::UInt64},
        {"System.Single", ValueKind::Single},   {"System.Double", ValueKind::Double},
        {"System.IntPtr", ValueKind::IntPtr},   {"System.UIntPtr", ValueKind::UIntPtr},
        {"System.Void", ValueKind::Void},
    };
    auto it = table.find(n);
    return it == table.end() ? ValueKind::Object : it->second;
}

// Native integers count as 64-bit here, whatever the host. ManagedArray::Set uses this mapping to
// build a zero whose slot kind fits the element.
SlotKind SlotKindOf(ValueKind kind) {
    switch (kind) {
        case ValueKind::Boolean:
        case ValueKind::Char:
        case ValueKind::SByte:
        case ValueKind::Byte:
        case ValueKind::Int16:
        case ValueKind::UInt16:
        case ValueKind::Int32:
        case ValueKind::UInt32:
            return SlotKind::Integer;
        case ValueKind::Int64:
        case ValueKind::UInt64:
        case ValueKind::IntPtr:
        case ValueKind::UIntPtr:
            return SlotKind::Long;
        case ValueKind::Single:
            return SlotKind::Float;
        case ValueKind::Double:
            return SlotKind::Double;
        case ValueKind::Object:
        case ValueKind::Void:
            return SlotKind::Object;
    }
    return SlotKind::Object;
}

namespace {

// The numeric value of a slot of any primitive kind, as double and as int64.
struct Numeric {
    // For a floating source d is the exact value and i its truncation; for an integer source i is
    // the exact value. Readers choose by isFloat, since a large int64 loses digits as a double.
    double d = 0;
    int64_t i = 0;
    uint64_t u = 0;
    bool isFloat = false;
};

// An Integer slot does not tell signed from unsigned, so it is sign-extended: the bits of uint
// 4294967295 give i = -1. Where the box knows that its kind is UInt32, UnboxToSlot corrects i
// afterwards.
Numeric NumericOf(const Slot& s) {
    Numeric n;
    switch (s.kind) {
        case SlotKind::Integer:
            n.i = s.value;
            n.d = s.value;
            n.u = static_cast<uint64_t>(n.i);
            break;
        case SlotKind::Long:
            n.i = s.AsLong();
            n.d = static_cast<double>(n.i);
            n.u = static_cast<uint64_t>(n.i);
            break;
        case SlotKind::Float:
            n.d = s.AsFloat();
            n.isFloat = true;
            break;
        case SlotKind::Double:
            n.d = s.AsDouble();
            n.isFloat = true;
            break;
        default:
            break;
    }
    if (n.isFloat) {
        // Converting a double outside the int64 range is undefined in C++, so NaN, the infinities
        // and magnitudes from 9.2e18 up become 0. Other values truncate toward zero: -2.7 gives
        // -2.
        n.i = std::isfinite(n.d) && std::fabs(n.d) < 9.2e18 ? static_cast<int64_t>(n.d) : 0;
        n.u = static_cast<uint64_t>(n.i);
    }
    return n;
}

// Narrows by keeping the low bits, with no range check: 300 stored as Byte gives 44, and 200
// stored as SByte gives -56. A Numeric left at its defaults yields the zero of the kind, which the
// field defaults rely on.
Slot SlotFromNumeric(ValueKind kind, const Numeric& n) {
    switch (kind) {
        case ValueKind::Boolean:
            // Tests the floating value itself, because its truncation would turn 0.5 into false.
            return Slot::Int(n.isFloat ? n.d != 0 : n.i != 0);
        case ValueKind::Char:
        case ValueKind::UInt16:
            return Slot::Int(static_cast<uint16_t>(n.i));
        case ValueKind::SByte:
            return Slot::Int(static_cast<int8_t>(n.i));
        case ValueKind::Byte:
            return Slot::Int(static_cast<uint8_t>(n.i));
        case ValueKind::Int16:
            return Slot::Int(static_cast<int16_t>(n.i));
        case ValueKind::Int32:
        case ValueKind::UInt32:
            // UInt32 shares the 32-bit word with Int32: 4294967295 is kept as -1, and SignedValue
            // reads it back as unsigned.
            return Slot::Int(static_cast<int32_t>(static_cast<uint32_t>(n.u)));
        case ValueKind::Int64:
        case ValueKind::UInt64:
        case ValueKind::IntPtr:
        case ValueKind::UIntPtr:
            return Slot::Long(n.i);
        case ValueKind::Single:
            return Slot::Float(static_cast<float>(n.isFloat ? n.d : static_cast<double>(n.i)));
        case ValueKind::Double:
            return Slot::Double(n.isFloat ? n.d : static_cast<double>(n.i));
        case ValueKind::Object:
        case ValueKind::Void:
            break;
    }
    return Slot{};
}

}  // namespace

// Boolean, Int32, the 64-bit kinds and the floating kinds use the runtime's own boxes. The small
// integers, Char and UInt32 get a PrimitiveBox, which remembers the kind; as a plain int box they
// could no longer be told apart. Native integers come out as 64-bit boxes and do not keep their
// kind.
runtime::Object BoxSlot(ValueKind kind, const Slot& slot) {
    if (slot.kind == SlotKind::Null) return nullptr;
    Numeric n = NumericOf(slot);
    switch (kind) {
        case ValueKind::Boolean:
            return runtime::Box(slot.kind == SlotKind::Integer ? slot.value != 0 : n.d != 0);
        case ValueKind::Char:
        case ValueKind::SByte:
        case ValueKind::Byte:
        case ValueKind::Int16:
        case ValueKind::UInt16:
        case ValueKind::UInt32:
            return std::make_shared<PrimitiveBox>(kind, SlotFromNumeric(kind, n));
        case ValueKind::Int32:
            return runtime::Box(static_cast<int32_t>(SlotFromNumeric(kind, n).value));
        case ValueKind::Int64:
        case ValueKind::IntPtr:
        case ValueKind::UIntPtr:
            return runtime::Box(SlotFromNumeric(kind, n).AsLong());
        case ValueKind::UInt64:
            return runtime::Box(static_cast<uint64_t>(SlotFromNumeric(kind, n).AsLong()));
        case ValueKind::Single:
            return runtime::Box(SlotFromNumeric(kind, n).AsFloat());
        case ValueKind::Double:
            return runtime::Box(SlotFromNumeric(kind, n).AsDouble());
        case ValueKind::Object:
        case ValueKind::Void:
            break;
    }
    // No declared kind: box by the slot's own kind.
    switch (slot.kind) {
        case SlotKind::Integer:
            return runtime::Box(slot.value);
        case SlotKind::Long:
            return runtime::Box(slot.AsLong());
        case SlotKind::Float:
            return runtime::Box(slot.AsFloat());
        case SlotKind::Double:
            return runtime::Box(slot.AsDouble());
        default:
            // Object and reference slots hold indexes into lists that are not at hand here, so no
            // object can be made from them.
            return nullptr;
    }
}

// Accepts a number of any boxed kind and converts it to the requested one, so a boxed int 5 fits a
// Double field as 5.0. The slot is written just before the true result; on false it keeps what it
// held.
bool UnboxToSlot(ValueKind kind, const runtime::Object& obj, Slot& slot) {
    if (kind == ValueKind::Object || kind == ValueKind::Void) return false;
    Numeric n;
    if (auto b = runtime::Unbox<bool>(obj)) {
        n.i = *b;
    } else if (auto i = runtime::Unbox<int32_t>(obj)) {
        n.i = *i;
    } else if (auto l = runtime::Unbox<int64_t>(obj)) {
        n.i = *l;
    } else if (auto u = runtime::Unbox<uint64_t>(obj)) {
        n.i = static_cast<int64_t>(*u);
    } else if (auto f = runtime::Unbox<float>(obj)) {
        n.d = *f;
        n.isFloat = true;
    } else if (auto d = runtime::Unbox<double>(obj)) {
        n.d = *d;
        n.isFloat = true;
    } else if (auto* p = dynamic_cast<const PrimitiveBox*>(obj.get())) {
        n = NumericOf(p->Bits());
        // NumericOf has sign-extended the word. Without this step a boxed uint of 4294967295 would
        // reach an Int64 field as -1, whereas now it arrives as 4294967295.
        if (p->Kind() == ValueKind::UInt32) n.i = static_cast<uint32_t>(p->Bits().value);
        if (p->Kind() == ValueKind::UInt64) n.u = static_cast<uint64_t>(n.i);
    } else {
        return false;
    }
    if (n.isFloat) {
        // Same guard as in NumericOf, needed again because the float and double boxes above fill
        // in d alone.
        n.i = std::isfinite(n.d) && std::fabs(n.d) < 9.2e18 ? static_cast<int64_t>(n.d) : 0;
    } else {
        // Recomputed from i, since the integer branches set i alone and the UInt32 correction may
        // have changed it.
        n.d = static_cast<double>(n.i);
    }
    n.u = static_cast<uint64_t>(n.i);
    slot = SlotFromNumeric(kind, n);
    return true;
}

std::shared_ptr<IType> InstanceType() {
    // A function-local static: it is created on first use, under the language's guarantee for
    // concurrent callers, and later calls return the same type object, so comparing it by address
    // works.
    static const std::shared_ptr<IType> type = HostType::Create(kInstanceTypeName);
    return type;
}

// --- IMethod -------------------------------------------------------------------------------------

IMethodPtr IMethod::MakeGenericMethod(const std::vector<ITypePtr>& arguments) const {
    // A constructed method has its own arguments and a generic parameter count copied from the
    // definition. An argument count that differs from the definition's is refused before anything
    // is created.
    if (!IsGenericDefinition()) {
        runtime::Throw("System.InvalidOperationException",
                       ToString() + " is not a generic method definition");
    }
    if (static_cast<int>(arguments.size()) != genericParameterCount_) {
        runtime::Throw("System.ArgumentException",
                       "wrong number of type arguments for " + ToString());
    }
    // The cache key joins the arguments' full names in order, so <A,B> gives "A;B;" and <B,A>
    // gives another key. A null argument throws here, before the lock is taken and before the
    // cache is touched.
    std::string key;
    for (const auto& a : arguments) {
        if (!a) runtime::Throw("System.ArgumentNullException", "type argument is null");
        key += a->FullName();
        key += ';';
    }
    // Held from the search to the insertion, so two threads asking for the same arguments get one
    // instance and not two. Calling the same definition's MakeGenericMethod from within
    // CloneForArguments would lock this mutex twice.
    std::lock_guard lock(instancesMutex_);
    auto it = instances_.find(key);
    if (it == instances_.end()) {
        std::unique_ptr<IMethod> m = CloneForArguments();
        // A raw pointer is enough: the instance is owned by the definition's own map and so does
        // not outlive the definition.
        m->genericDefinition_ = this;
        m->genericArguments_ = arguments;
        it = instances_.emplace(key, std::move(m)).first;
    }
    return declaringType_->Handle(it->second.get());
}

// Builds text such as "NS.T.M<System.Int32>(!!0, System.String)". The parameter names are those
// copied from the definition, so type arguments show in the angle brackets but are not substituted
// in the parameter list.
std::string IMethod::ToString() const {
    std::string s = declaringType_ ? declaringType_->FullName() + "." : std::string();
    s += name_;
    if (!genericArguments_.empty()) {
        s += "<";
        for (size_t i = 0; i < genericArguments_.size(); ++i) {
            if (i) s += ",";
            s += genericArguments_[i]->FullName();
        }
        s += ">";
    }
    s += "(";
    for (size_t i = 0; i < parameters_.size(); ++i) {
        if (i) s += ", ";
        s += parameters_[i].typeName;
    }
    return s + ")";
}

// --- IType ---------------------------------------------------------------------------------------

IMethodPtr IType::Handle(const IMethod* m) const {
    // Needs the type to be owned by a shared pointer already; shared_from_this throws otherwise,
    // for example when called from a constructor.
    auto self = std::const_pointer_cast<IType>(shared_from_this());
    // The handle shares ownership of the type, not of the method. The type owns its methods, so
    // holding a method handle keeps both alive.
    return IMethodPtr(self, const_cast<IMethod*>(m));
}

// Takes ownership and sets the back pointer, which Handle and ToString depend on. Methods are held
// through unique_ptr, so their addresses stay valid when the vector grows and handles given out
// earlier still point at them.
void IType::AddMethodOwned(std::unique_ptr<IMethod> m) {
    m->declaringType_ = this;
    methods_.push_back(std::move(m));
}

std::vector<IMethodPtr> IType::Methods() const {
    std::vector<IMethodPtr> out;
    out.reserve(methods_.size());
    for (const auto& m : methods_) out.push_back(Handle(m.get()));
    return out;
}

// Searches the type itself first and then its bases, in order of declaration, so an override is
// found before what it overrides. A negative count accepts any number of parameters and then
// yields the first overload declared.
IMethodPtr IType::GetMethod(std::string_view name, int parameterCount, bool declaredOnly) const {
    const IType* t = this;
    for (int depth = 0; t && depth < kMaxHierarchyDepth; ++depth) {
        for (const auto& m : t->methods_) {
            if (m->Name() == name &&
                (parameterCount < 0 || m->ParameterCount() == parameterCount)) {
                return t->Handle(m.get());
            }
        }
        if (declaredOnly) break;
        const IType* base = t->BaseType().get();
        // An interpreted type's search covers its interpreted ancestors alone. A search that
        // starts at a host type is not cut here and goes on through the host bases.
        if (t->IsInterpreted() && base && !base->IsInterpreted()) break;  // stop at the host base
        t = base;
    }
    return nullptr;
}

// Tries the plain name first, then explicit implementations, whose names carry the interface in
// front: asked for "Dispose" with no parameters, it also finds "System.IDisposable.Dispose". This
// second pass needs an instance method with exactly the given parameter count.
IMethodPtr IType::GetInterfaceMethod(std::string_view name, int parameterCount) const {
    if (IMethodPtr m = GetMethod(name, parameterCount)) return m;
    const IType* t = this;
    for (int depth = 0; t && depth < kMaxHierarchyDepth; ++depth) {
        for (const auto& m : t->methods_) {
            const std::string& n = m->Name();
            // The text before the name must end in a dot, so "MyDispose" does not pass for
            // "Dispose". The length test comes first because it keeps the positions computed after
            // it from going below zero.
            if (m->IsStatic() || m->ParameterCount() != parameterCount ||
                n.size() <= name.size() + 1 ||
                n.compare(n.size() - name.size(), name.size(), name) ||
                n[n.size() - name.size() - 1] != '.')
                continue;
            return t->Handle(m.get());
        }
        const IType* base = t->BaseType().get();
        if (t->IsInterpreted() && base && !base->IsInterpreted()) break;
        t = base;
    }
    return nullptr;
}

// Picks one overload by comparing parameter type names as text, so the caller must spell them as
// the metadata does. A negative generic count leaves that test out, and base types are not
// searched.
IMethodPtr IType::GetDeclaredMethod(std::string_view name,
                                    const std::vector<std::string>& paramTypes,
                                    int genericParameterCount) const {
    for (const auto& m : methods_) {
        if (m->Name() != name || m->ParameterCount() != static_cast<int>(paramTypes.size()))
            continue;
        if (genericParameterCount >= 0 && m->GenericParameterCount() != genericParameterCount)
            continue;
        bool same = true;
        for (size_t i = 0; i < paramTypes.size() && same; ++i) {
            same = m->Parameters()[i].typeName == paramTypes[i];
        }
        if (same) return Handle(m.get());
    }
    return nullptr;
}

// Collects overloads for the caller to choose from, the most derived type's first. Overridden base
// methods are not filtered out, so the same signature can appear more than once.
std::vector<IMethodPtr> IType::GetMethods(std::string_view name) const {
    std::vector<IMethodPtr> out;
    const IType* t = this;
    for (int depth = 0; t && depth < kMaxHierarchyDepth; ++depth) {
        for (const auto& m : t->methods_) {
            if (m->Name() == name) out.push_back(t->Handle(m.get()));
        }
        const IType* base = t->BaseType().get();
        if (t->IsInterpreted() && base && !base->IsInterpreted()) break;
        t = base;
    }
    return out;
}

// Looks at this type alone, because constructors are not inherited. The static test keeps out the
// type initializer, which is also marked as a constructor but takes no part in creating objects.
IMethodPtr IType::GetConstructor(int parameterCount) const {
    for (const auto& m : methods_) {
        if (m->IsConstructor() && !m->IsStatic() && m->ParameterCount() == parameterCount) {
            return Handle(m.get());
        }
    }
    return nullptr;
}

// The derived type's field wins over a base field of the same name. Unlike the method lookups,
// this walk continues into host bases.
const Field* IType::GetField(std::string_view name) const {
    const IType* t = this;
    for (int depth = 0; t && depth < kMaxHierarchyDepth; ++depth) {
        for (const auto& f : t->fields_) {
            if (f.name == name) return &f;
        }
        t = t->BaseType().get();
    }
    return nullptr;
}

// Instance indexes run through the whole hierarchy: if the bases hold 2 fields, the type's own
// start at 2. An index below that range is therefore found further up the chain.
const Field* IType::InstanceField(int index) const {
    const IType* t = this;
    for (int depth = 0; t && depth < kMaxHierarchyDepth; ++depth) {
        for (const auto& f : t->fields_) {
            if (!f.isStatic && f.index == index) return &f;
        }
        t = t->BaseType().get();
    }
    return nullptr;
}

// Static indexes are counted per type, so no base is searched; the same number in a base type
// means another field.
const Field* IType::StaticField(int index) const {
    for (const auto& f : fields_) {
        if (f.isStatic && f.index == index) return &f;
    }
    return nullptr;
}

bool IType::IsSubclassOf(const IType& other) const {
    // Starts at the base, so a type is not a subclass of itself. Interfaces do not count;
    // CanAssignTo covers both of these cases.
    const IType* t = BaseType().get();
    for (int depth = 0; t && depth < kMaxHierarchyDepth; ++depth) {
        if (t == &other) return true;
        t = t->BaseType().get();
    }
    return false;
}

void IType::CompleteLinks() const {
    // The domain is held weakly, and the lock keeps it alive while its hook runs.
    std::shared_ptr<AppDomain> d = domain_.lock();
    if (d && d->completeLinks_ && IsInterpreted()) {
        d->completeLinks_(*d, static_cast<const ILType&>(*this));
    } else {
        // With no domain, no hook or a host type there is nothing to complete, so the mark is
        // cleared here to spare later calls the attempt. On the other path this function leaves
        // the mark alone.
        linksPending_.store(false, std::memory_order_release);
    }
}

// Walks the type, its bases and its interfaces with an explicit stack, and accepts the type
// itself. Types are compared by address. Nothing records which types were visited, so an interface
// reached by two paths is looked at twice; the step limit ends the walk if the links form a loop.
bool IType::CanAssignTo(const IType& other) const {
    std::vector<const IType*> pending{this};
    for (int steps = 0; !pending.empty() && steps < 4096; ++steps) {
        const IType* t = pending.back();
        pending.pop_back();
        if (t == &other) return true;
        if (t->BaseType()) pending.push_back(t->BaseType().get());
        for (const auto& i : t->Interfaces()) pending.push_back(i.get());
    }
    return false;
}

// --- interpreted types ---------------------------------------------------------------------------

std::vector<uint8_t> ILMethod::ILCode() const {
    // A zero address marks a method that has no code in the module, such as an abstract one, and
    // gives an empty vector.
    if (!module_ || rva_ == 0) return {};
    return module_->MethodBody(rva_);
}

std::shared_ptr<IMethodBody> ILMethod::Body() const {
    // Still held while the definition's lock is taken in the call below. The order is instance
    // first, then definition; code that took them the other way round could deadlock.
    std::lock_guard lock(bodyMutex_);
    if (body_) return body_;
    // A constructed method without a body of its own runs its definition's, so setting a body on
    // the definition is enough to serve all its instances.
    if (genericDefinition_) return static_cast<const ILMethod*>(genericDefinition_)->Body();
    return nullptr;
}

namespace {
// One counter for all methods, raised by every SetBody call, including one that sets null. A
// caller that remembers the number can tell whether a body it looked up earlier may have been
// replaced since.
std::atomic<uint64_t> bodyGeneration{1};
}  // namespace

uint64_t BodyGeneration() { return bodyGeneration.load(std::memory_order_acquire); }

void ILMethod::SetBody(std::shared_ptr<IMethodBody> body) {
    std::lock_guard lock(bodyMutex_);
    body_ = std::move(body);
    // Written after the body and before the generation is raised: a thread that sees the new
    // generation also sees the new flag. A null body turns the flag off again.
    hasBody_.store(body_ != nullptr, std::memory_order_release);
    bodyGeneration.fetch_add(1, std::memory_order_acq_rel);
}

// Answers without the mutex and follows the same path as Body(), first the method and then its
// definition. The answer may be outdated by the time the body is fetched, so Body() can still
// return null after a true here.
bool ILMethod::MayHaveBody() const {
    if (hasBody_.load(std::memory_order_acquire)) return true;
    return genericDefinition_ && static_cast<const ILMethod*>(genericDefinition_)->MayHaveBody();
}

IMethod::~IMethod() {
    // Kinds() gave up its unique_ptr when it published this record, so the method has owned it
    // since. It is null if Kinds() was never called, and deleting null does nothing.
    delete kinds_.load(std::memory_order_acquire);
}

namespace {
// "!!N" of a constructed generic method as its argument's name.
std::string EffectiveTypeName(const IMethod& m, const std::string& name) {
    // Replaces the "!!N" at the front and keeps what follows: with the arguments <System.Int32,
    // System.String>, "!!1[]" becomes "System.String[]". A name without digits, or with a number
    // beyond the arguments, is returned as it came.
    if (name.size() < 3 || name[0] != '!' || name[1] != '!' || !m.IsGenericInstance()) return name;
    size_t i = 2;
    size_t n = 0;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9') n = n * 10 + (name[i++] - '0');
    const auto& args = m.GenericArguments();
    if (i == 2 || n >= args.size()) return name;
    // Interpreted types share one host-side name, since host code sees their values as instances.
    return (args[n]->IsInterpreted() ? std::string(kInstanceTypeName) : args[n]->FullName()) +
           name.substr(i);
}
// An argument of an interpreted enum type by reference lives as its underlying number (the
// place it refers to holds one); by value it comes as its box, which keeps the enum's type.
ValueKind ParameterKind(const IMethod& m, const std::string& name, bool byRef) {
    if (name.size() >= 3 && name[0] == '!' && name[1] == '!' && m.IsGenericInstance()) {
        size_t n = 0, j = 2;
        while (j < name.size() && name[j] >= '0' && name[j] <= '9')
            n = n * 10 + static_cast<size_t>(name[j++] - '0');
        const auto& args = m.GenericArguments();
        // Accepts "!!0" and "!!0&" but not longer forms: "!!0[]" is an array of the argument and
        // goes the normal way below. An enum based on Int64 passed by reference thus gives Int64
        // where the lookup by name would give Object.
        if (byRef && (j == name.size() || (j + 1 == name.size() && name[j] == '&')) &&
            n < args.size() &&
            args[n]->IsInterpreted() && args[n]->IsEnum())
            return args[n]->Kind();
    }
    return ValueKindOf(EffectiveTypeName(m, name));
}
}  // namespace

// Worked out at the first call and then read without a lock. The record is not refreshed, so
// parameters, return type and generic arguments have to be final before anyone calls this.
const IMethod::HostKinds& IMethod::Kinds() const {
    if (const HostKinds* k = kinds_.load(std::memory_order_acquire)) return *k;
    auto made = std::make_unique<HostKinds>();
    for (const Parameter& p : parameters_)
        made->parameters.push_back(ParameterKind(*this, p.typeName, p.byRef));
    made->hasResult = HasReturn();
    if (made->hasResult) {
        std::string effective = EffectiveTypeName(*this, returnTypeName_);
        made->result = ValueKindOf(effective);
        made->resultIsInstance = effective == kInstanceTypeName;
    }
    const HostKinds* expected = nullptr;
    // Threads may build the record at the same time, but one pointer gets published. The winner
    // releases its copy to the method; a loser's copy is freed by its unique_ptr, and the failed
    // exchange has put the winner's pointer in expected.
    if (kinds_.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel))
        return *made.release();
    return *expected;  // another thread's, the same
}

// Copies the description that a generic instance shares with its definition. Left out are the
// definition link and the arguments, which MakeGenericMethod sets, and the cached kinds, which
// differ by argument. A new descriptive member has to be added here, or constructed methods will
// lack it.
void IMethod::CopyRecord(const IMethod& from) {
    name_ = from.name_;
    declaringType_ = from.declaringType_;
    parameters_ = from.parameters_;
    returnTypeName_ = from.returnTypeName_;
    isStatic_ = from.isStatic_;
    isVirtual_ = from.isVirtual_;
    isAbstract_ = from.isAbstract_;
    isPublic_ = from.isPublic_;
    isConstructor_ = from.isConstructor_;
    genericParameterCount_ = from.genericParameterCount_;
}

// The body is not copied: the clone reaches it through its definition, so a body set later on the
// definition is seen as well.
void ILMethod::CopyILRecord(const ILMethod& from) {
    CopyRecord(from);
    token_ = from.token_;
    rva_ = from.rva_;
    flags_ = from.flags_;
    implFlags_ = from.implFlags_;
    openMethod_ = from.openMethod_;
    attributes_ = from.attributes_;
    genericNames_ = from.genericNames_;
    module_ = from.module_;
}

std::unique_ptr<IMethod> ILMethod::CloneForArguments() const {
    auto m = std::make_unique<ILMethod>();
    m->CopyILRecord(*this);
    return m;
}

const Property* ILType::GetProperty(std::string_view name) const {
    for (const auto& p : properties_) {
        if (p.name == name) return &p;
    }
    // Continues through interpreted bases and ends at the first host base, which is not an ILType
    // and so must not be cast to one.
    if (BaseType() && BaseType()->IsInterpreted()) {
        return static_cast<const ILType*>(BaseType().get())->GetProperty(name);
    }
    return nullptr;
}

// Nested types are held weakly, and those already destroyed are left out, so the result can be
// shorter than the stored list.
std::vector<ITypePtr> ILType::NestedTypes() const {
    std::vector<ITypePtr> out;
    for (const auto& w : nested_) {
        if (auto t = w.lock()) out.push_back(t);
    }
    return out;
}

// Gives the nearest ancestor that is not interpreted: for C : B : HostA with C and B interpreted,
// it is HostA. If the chain ends before one is met, the result is null.
ITypePtr ILType::FirstHostBase() const {
    const IType* t = this;
    for (int depth = 0; t && depth < kMaxHierarchyDepth; ++depth) {
        const ITypePtr& base = t->BaseType();
        if (!base) return nullptr;
        if (!base->IsInterpreted()) return base;
        t = base.get();
    }
    return nullptr;
}

namespace {
// Counts the default struct values being built on this thread. At 16 the fields are left null,
// which ends the descent if a struct type contains itself directly or through others.
thread_local int g_defaultDepth = 0;

FieldValue DefaultFieldValue(const Field& f, AppDomain* domain) {
    FieldValue v;
    if (f.kind != ValueKind::Object) {
        // A zero of the declared kind rather than an empty slot, so a fresh Double field already
        // has a Double slot and reads as 0.0, not as null.
        v.slot = SlotFromNumeric(f.kind, Numeric{});
        return v;
    }
    v.slot.kind = SlotKind::Object;
    auto type = f.type.lock();
    if (type && type->IsValueType() && g_defaultDepth < 16) {
        if (domain) {
            ++g_defaultDepth;
            try {
                v.obj = domain->CreateDefaultInstance(*type);
            } catch (...) {
                // Without this, an exception would leave the count raised for good, and later
                // values on the same thread would reach the limit too early.
                --g_defaultDepth;
                throw;
            }
            --g_defaultDepth;
        }
    }
    return v;
}
}  // namespace

// Fills base fields as well as its own, because InstanceField resolves each index through the
// hierarchy. Struct fields get a separate default instance per object, since sharing one would let
// a change in one object show in another. No constructor is called from here.
InstancePtr ILType::Instantiate() const {
    auto self = std::static_pointer_cast<const ILType>(shared_from_this());
    auto inst = std::make_shared<Instance>(self, instanceFieldCount_);
    auto domain = Domain();
    for (int i = 0; i < instanceFieldCount_; ++i) {
        if (const Field* f = InstanceField(i))
            inst->SetRawField(i, DefaultFieldValue(*f, domain.get()));
    }
    return inst;
}

const InstancePtr& ILType::StaticInstance() const {
    if (!statics_) {
        auto self = std::static_pointer_cast<const ILType>(shared_from_this());
        // The true marks the instance as static storage, so its later index and name lookups go to
        // the static fields.
        auto inst = std::make_shared<Instance>(self, staticFieldCount_, true);
        auto domain = Domain();
        for (int i = 0; i < staticFieldCount_; ++i) {
            if (const Field* f = StaticField(i))
                inst->SetRawField(i, DefaultFieldValue(*f, domain.get()));
        }
        // Assigned after the loop, so statics_ does not refer to a half-filled instance while the
        // defaults are being made.
        statics_ = inst;
    }
    return statics_;
}

// --- host types ----------------------------------------------------------------------------------

std::unique_ptr<IMethod> HostMethod::CloneForArguments() const {
    auto m = std::make_unique<HostMethod>();
    m->CopyRecord(*this);
    // The implementation travels with the clone, whereas an interpreted method finds its body
    // through the definition.
    m->implementation_ = implementation_;
    return m;
}

std::shared_ptr<HostType> HostType::Create(std::string fullName, Options options) {
    auto t = std::make_shared<HostType>();
    t->fullName_ = fullName;
    // Name and namespace of the outermost part: "NS.Outer/Inner" -> name "Inner", no namespace.
    std::string_view full = fullName;
    // Cut at the first '<' so that dots and slashes inside type arguments do not count. For
    // "NS.Box`1<System.Int32>" the last dot is then the one after NS, which gives the name
    // "Box`1<System.Int32>" and the namespace "NS".
    std::string_view plain = full.substr(0, full.find('<'));
    if (auto slash = plain.rfind('/'); slash != std::string_view::npos) {
        t->name_ = std::string(full.substr(slash + 1));
    } else if (auto dot = plain.rfind('.'); dot != std::string_view::npos) {
        t->namespace_ = std::string(full.substr(0, dot));
        t->name_ = std::string(full.substr(dot + 1));
    } else {
        t->name_ = fullName;
    }
    t->baseType_ = std::move(options.baseType);
    t->isValueType_ = options.isValueType || options.isEnum;
    t->isInterface_ = options.isInterface;
    t->isAbstract_ = options.isAbstract || options.isInterface;
    t->isEnum_ = options.isEnum;
    t->kind_ = ValueKindOf(fullName);
    // Has to come before the value type test below, which would otherwise turn System.Void into a
    // value type. The enum line sits between them so that an enum gets its Int32 kind in spite of
    // its unknown name.
    if (t->kind_ == ValueKind::Void) t->kind_ = ValueKind::Object;
    if (options.isEnum) t->kind_ = ValueKind::Int32;  // host enums are int-based
    // Primitives become value types by name alone, so registering "System.Int32" works without
    // setting the option.
    if (t->kind_ != ValueKind::Object) t->isValueType_ = true;
    // Own fields are numbered after the base's. The count is taken once, here, so a base must have
    // all its instance fields before a type derived from it is created; fields added to it later
    // would get numbers already in use.
    if (t->baseType_) t->instanceFieldCount_ = t->baseType_->InstanceFieldCount();
    return t;
}

IMethodPtr HostType::AddMethod(HostMethodSpec spec) {
    auto m = std::make_unique<HostMethod>();
    m->name_ = std::move(spec.name);
    m->parameters_ = std::move(spec.parameters);
    m->returnTypeName_ = spec.isConstructor ? "System.Void" : std::move(spec.returnType);
    m->isStatic_ = spec.isStatic;
    m->isVirtual_ = spec.isVirtual;
    m->isPublic_ = spec.isPublic;
    m->isConstructor_ = spec.isConstructor;
    m->genericParameterCount_ = spec.genericParameterCount;
    m->implementation_ = std::move(spec.implementation);
    // The pointer is taken before the move empties m; it stays valid because the type's list
    // stores the same heap object.
    const IMethod* raw = m.get();
    AddMethodOwned(std::move(m));
    return Handle(raw);
}

const Field& HostType::AddField(HostFieldSpec spec) {
    Field f;
    f.name = std::move(spec.name);
    // Reads the type name before the next line moves it away.
    f.kind = ValueKindOf(spec.typeName);
    f.typeName = std::move(spec.typeName);
    f.isStatic = spec.isStatic;
    f.isPublic = spec.isPublic;
    f.isLiteral = spec.constant.has_value();
    f.constant = spec.constant;
    // Two separate counters, so a static and an instance field can both have index 0. Lookups by
    // index must therefore say which of the two they mean.
    f.index = spec.isStatic ? staticFieldCount_++ : instanceFieldCount_++;
    f.declaringType = this;
    f.get = std::move(spec.get);
    f.set = std::move(spec.set);
    fields_.push_back(std::move(f));
    return fields_.back();
}

void HostType::AddInterface(ITypePtr itf) {
    if (itf) interfaces_.push_back(std::move(itf));
}

// Null means that there is no special zero object: a reference type's default is null anyway,
// primitives live in slots, and interpreted structs are made by Instantiate. A zero maker
// registered on the type comes before the general rules.
runtime::Object ZeroHostValue(const IType& type) {
    if (type.IsInterpreted() || !type.IsValueType() || type.IsPrimitive()) return nullptr;
    const auto& host = static_cast<const HostType&>(type);
    if (host.Zero()) return host.Zero()();
    // A prefix test. The zero of a nullable is "no value", which is represented by null.
    if (type.FullName().rfind("System.Nullable`1<", 0) == 0) return nullptr;
    // For host structs with no maker of their own: a placeholder that carries just the type's
    // name.
    return std::make_shared<ZeroValue>(type.FullName());
}

// --- instances -----------------------------------------------------------------------------------

// A struct value has one holder at a time and so cannot close a cycle alone: it is not
// registered (struct copies are frequent), and takes part when a registered object holds it.
Instance::Instance(std::shared_ptr<const ILType> type, int fieldCount, bool isStatics)
    : gc::TrackedAs<Instance>(isStatics || !type || !type->IsValueType()),
      type_(std::move(type)),
      fields_(static_cast<size_t>(std::max(fieldCount, 0))),
      isStatics_(isStatics) {}

Instance::~Instance() {
    // Most struct values hold numbers only: nothing to hand over.
    bool holds = hostObject_ || hostBase_;
    // Looks before building the release list, so destroying a struct that holds only numbers costs
    // one pass over its fields.
    for (const FieldValue& v : fields_) holds = holds || v.obj;
    if (!holds) return;
    gc::DeferredRelease release;
    for (FieldValue& v : fields_) {
        // Moving the references out leaves the fields empty, so destroying them afterwards frees
        // nothing by itself; what they held is let go through the release object at the end of
        // this body.
        if (v.obj) release.Add(std::move(v.obj));
    }
    if (hostObject_) release.Add(std::move(hostObject_));
    if (hostBase_) release.Add(std::move(hostBase_));
}

void Instance::CheckIndex(int index) const {
    if (index < 0 || index >= FieldCount()) {
        runtime::Throw(
            "System.IndexOutOfRangeException",
            "field index " + std::to_string(index) + " out of range for " + type_->FullName());
    }
}

namespace {
// The same number can stand for a static and an instance field, so the owner's flag decides which
// table is read.
const Field* FieldAt(const ILType& t, int index, bool statics) {
    return statics ? t.StaticField(index) : t.InstanceField(index);
}
int FieldIndexByName(const ILType& t, std::string_view name, bool statics) {
    const IType* cur = &t;
    for (int depth = 0; cur && depth < kMaxHierarchyDepth; ++depth) {
        for (const auto& f : cur->Fields()) {
            if (f.name == name && f.isStatic == statics) return f.index;
        }
        // Static storage belongs to one type, so the search does not go on to the bases.
        if (statics) break;
        cur = cur->BaseType().get();
    }
    return -1;
}
}  // namespace

runtime::Object Instance::GetField(int index) const {
    CheckIndex(index);
    const FieldValue& v = fields_[static_cast<size_t>(index)];
    // Object fields keep their value beside the slot and need no boxing. Fields never given a
    // value have a Null slot and an empty reference, and so read as null.
    if (v.slot.kind == SlotKind::Object || v.slot.kind == SlotKind::Null) return v.obj;
    const Field* f = FieldAt(*type_, index, isStatics_);
    // The declared kind decides the box: an Int16 field gives an Int16 box, although its slot
    // looks like any other Integer. Without a field record the slot's own kind is used.
    return BoxSlot(f ? f->kind : ValueKind::Object, v.slot);
}

runtime::Object Instance::GetField(std::string_view name) const {
    int i = FieldIndexByName(*type_, name, isStatics_);
    if (i < 0)
        runtime::Throw("System.MissingFieldException",
                       std::string(name) + " is not a field of " + type_->FullName());
    return GetField(i);
}

void Instance::SetField(int index, const runtime::Object& value) {
    CheckIndex(index);
    const Field* f = FieldAt(*type_, index, isStatics_);
    // The new value is built up apart and moved in at the end, so a failed conversion throws with
    // the field still holding its old value.
    FieldValue v;
    if (f && f->kind != ValueKind::Object) {
        if (!value) {
            // Null in a primitive field means zero of its kind.
            v.slot = SlotFromNumeric(f->kind, Numeric{});
        } else if (!UnboxToSlot(f->kind, value, v.slot)) {
            runtime::Throw(
                "System.InvalidCastException",
                "cannot store " + value->TypeName() + " in " + f->typeName + " field " + f->name);
        }
    } else {
        v.slot.kind = SlotKind::Object;
        // The reference is stored as given. A struct instance is not cloned here, so the caller
        // makes the copy where value semantics are needed.
        v.obj = value;
    }
    fields_[static_cast<size_t>(index)] = std::move(v);
}

void Instance::SetField(std::string_view name, const runtime::Object& value) {
    int i = FieldIndexByName(*type_, name, isStatics_);
    if (i < 0)
        runtime::Throw("System.MissingFieldException",
                       std::string(name) + " is not a field of " + type_->FullName());
    SetField(i, value);
}

const FieldValue& Instance::RawField(int index) const {
    CheckIndex(index);
    return fields_[static_cast<size_t>(index)];
}

// Stores without conversion: the caller must supply a slot kind that fits the field's type,
// because GetField trusts it when choosing between object and box.
void Instance::SetRawField(int index, FieldValue value) {
    CheckIndex(index);
    fields_[static_cast<size_t>(index)] = std::move(value);
}

// Makes the copy that value semantics ask for: numbers and references are copied, and nested
// structs are cloned in turn, so changing a field inside the copy leaves the original alone.
// Reference-type objects stay shared. The host object and host base are not carried over.
InstancePtr Instance::Clone() const {
    auto copy = std::make_shared<Instance>(type_, FieldCount(), isStatics_);
    for (size_t i = 0; i < fields_.size(); ++i) {
        FieldValue v = fields_[i];
        if (auto inner = AsInstance(v.obj); inner && inner->Type()->IsValueType())
            v.obj = inner->Clone();
        copy->fields_[i] = std::move(v);
    }
    return copy;
}

// Gives host code the object that stands for this instance: the attached host object if there is
// one, else the instance itself.
runtime::Object Instance::CLRInstance() const {
    if (hostObject_) return hostObject_;
    return std::const_pointer_cast<Instance>(shared_from_this());
}

void Instance::SetCLRInstance(const runtime::Object& hostObject) {
    // The instance itself is kept as "no host object" so that it does not own itself.
    hostObject_ = hostObject.get() == this ? nullptr : hostObject;
}

// Has to report the same references that ClearReferences drops. A new member that holds an object
// belongs in both, and in the destructor's hand-over too.
void Instance::Traverse(const ReferenceVisitor& visit) const {
    for (const FieldValue& v : fields_) {
        if (v.obj) visit(v.obj);
    }
    if (hostObject_) visit(hostObject_);
    if (hostBase_) visit(hostBase_);
}

void Instance::ClearReferences() {
    // Clears the references only: slot kinds and numbers stay, so object fields read as null
    // afterwards and numeric ones keep their values.
    for (FieldValue& v : fields_) v.obj.reset();
    hostObject_.reset();
    hostBase_.reset();
}

namespace {
// An interpreted override of a runtime object member that has a body to run.
IMethodPtr BoundOverride(const ILType& type, std::string_view name, int params) {
    // A null result makes Equals, GetHashCode and ToString use their built-in rules. That happens
    // when no interpreted instance method matches, when the domain is gone, or when the domain has
    // no body for the method.
    IMethodPtr m = type.GetMethod(name, params);
    if (!m || !m->IsInterpreted() || m->IsStatic()) return nullptr;
    auto domain = type.Domain();
    if (!domain || !domain->BodyOf(*m)) return nullptr;
    return m;
}
}  // namespace

bool Instance::Equals(const runtime::Object& other) const {
    if (IMethodPtr m = BoundOverride(*type_, "Equals", 1)) {
        auto r = type_->Domain()->Invoke(*m, CLRInstanceSelf(), {other});
        // An override that returns something other than a bool counts as "not equal".
        return runtime::Unbox<bool>(r).value_or(false);
    }
    if (other.get() == this) return true;
    auto o = AsInstance(other);
    // Without an override, instances of reference types are equal by identity alone, which the
    // line above the cast has settled. Structs go on to a comparison field by field if both have
    // the same type, so the indexes below mean the same fields on both sides.
    if (!o || !type_->IsValueType() || o->type_ != type_) return false;
    for (size_t i = 0; i < fields_.size(); ++i) {
        const FieldValue& a = fields_[i];
        const FieldValue& b = o->fields_[i];
        if (a.slot.kind != b.slot.kind) return false;
        if (a.slot.kind == SlotKind::Object || a.slot.kind == SlotKind::Null) {
            if (a.obj.get() == b.obj.get()) continue;
            auto ai = AsInstance(a.obj);
            // Nested instances are compared through Equals again, so an override in an inner
            // struct or class is respected.
            if (!ai || !ai->Equals(b.obj)) return false;
        } else if (a.slot.value != b.slot.value || a.slot.value2 != b.slot.value2) {
            // Numbers are compared by their bits, so for floating fields 0.0 and -0.0 differ while
            // a NaN equals one with the same bits.
            return false;
        }
    }
    return true;
}

bool Instance::Equals(const runtime::IObject& other) const {
    // Recovers shared ownership from the plain reference, because the other overload takes a
    // shared object and may pass it to interpreted code.
    if (auto* inst = dynamic_cast<const Instance*>(&other))
        return Equals(runtime::Object(inst->shared_from_this()));
    // Not shared here: a non-owning handle for the length of the call.
    return Equals(runtime::Object(runtime::Object(), &other));
}

int32_t Instance::GetHashCode() const {
    if (IMethodPtr m = BoundOverride(*type_, "GetHashCode", 0)) {
        auto r = type_->Domain()->Invoke(*m, CLRInstanceSelf(), {});
        return runtime::Unbox<int32_t>(r).value_or(0);
    }
    if (!type_->IsValueType()) {
        // Reference types hash their address, in step with the identity test in Equals. The high
        // half is folded in because the result keeps 32 bits.
        auto p = reinterpret_cast<uintptr_t>(this);
        return static_cast<int32_t>(p ^ (p >> 32));
    }
    // Built from what Equals compares, so equal structs hash alike. A struct with one int field of
    // 5 gives part = 5 * 31 + 0 = 155 and h = 17 * 31 + 155 = 682. The arithmetic is unsigned
    // because there overflow wraps, while for signed numbers it is undefined.
    uint32_t h = 17;
    for (const FieldValue& v : fields_) {
        uint32_t part =
            static_cast<uint32_t>(v.slot.value) * 31u + static_cast<uint32_t>(v.slot.value2);
        if (auto inner = AsInstance(v.obj))
            part = static_cast<uint32_t>(inner->GetHashCode());
        else if (v.obj)
            part = static_cast<uint32_t>(std::hash<const void*>()(v.obj.get()));
        h = h * 31u + part;
    }
    return static_cast<int32_t>(h);
}

std::string Instance::ToString() const {
    if (IMethodPtr m = BoundOverride(*type_, "ToString", 0)) {
        return runtime::TextOf(type_->Domain()->Invoke(*m, CLRInstanceSelf(), {}));
    }
    // An instance whose host base is an exception carrier prints type, message and stack instead
    // of the bare type name.
    if (auto* e = dynamic_cast<const InterpretedExceptionCarrier*>(hostBase_.get()))
        return e->BaseText();
    // As C# names the type: "Box`1[System.Int32]", "Outer+Inner".
    std::string name = type_->FullName();
    for (char& c : name) c = c == '<' ? '[' : c == '>' ? ']' : c == '/' ? '+' : c;
    return name;
}

namespace {
// A type's name as C# prints it: "Box`1[System.Int32]", "Outer+Inner".
std::string DisplayName(std::string name) {
    for (char& c : name) c = c == '<' ? '[' : c == '>' ? ']' : c == '/' ? '+' : c;
    return name;
}
}  // namespace

void KeepInnerObject(runtime::Exception& outer, const runtime::Object& innerObject) {
    // Other objects are ignored, so the entry is present only when the inner object is an
    // interpreted instance.
    if (AsInstance(innerObject)) outer.Data()["InnerExceptionObject"] = innerObject;
}


std::string InterpretedExceptionCarrier::EffectiveMessage() const {
    // The owner's interpreted get_Message goes first, so a class that overrides Message shows its
    // own text wherever the host asks for it. With no owner or no override, the stored message is
    // used.
    if (auto owner = Owner()) {
        if (IMethodPtr m = BoundOverride(*owner->Type(), "get_Message", 0))
            return runtime::TextOf(owner->Type()->Domain()->Invoke(
                *m, std::const_pointer_cast<Instance>(owner), {}));
    }
    return Message();
}

// Gives "NS.MyError: text", then the inner exception's text and the stack trace if there are any.
// An empty message drops the colon as well. It does not look for a ToString override itself, so
// Instance::ToString can use it as the fallback.
std::string InterpretedExceptionCarrier::BaseText() const {
    std::string s = DisplayName(TypeName());
    std::string message = EffectiveMessage();
    if (!message.empty()) s += ": " + message;
    if (InnerException())
        s += " ---> " + InnerException()->ToString() +
             "\n   --- End of inner exception stack trace ---";
    if (!StackTrace().empty()) s += "\n" + StackTrace();
    return s;
}

runtime::Object Instance::CLRInstanceSelf() const {
    // Passed as "this" to interpreted methods. Unlike CLRInstance it ignores an attached host
    // object, since the method needs the instance that holds the fields.
    return std::const_pointer_cast<Instance>(shared_from_this());
}

InstancePtr AsInstance(const runtime::Object& obj) {
    // Instance is final: its type identity says it all (a cross cast would be far slower).
    const runtime::IObject* raw = obj.get();
    // The null test has to come first, because typeid on a dereferenced null pointer throws.
    // Comparing exact types holds only while Instance has no subclasses.
    if (!raw || &typeid(*raw) != &typeid(Instance)) return nullptr;
    return std::const_pointer_cast<Instance>(std::static_pointer_cast<const Instance>(obj));
}

// --- boxes ---------------------------------------------------------------------------------------

namespace {
const char* PrimitiveName(ValueKind k) {
    switch (k) {
        case ValueKind::Boolean: return "System.Boolean";
        case ValueKind::Char: return "System.Char";
        case ValueKind::SByte: return "System.SByte";
        case ValueKind::Byte: return "System.Byte";
        case ValueKind::Int16: return "System.Int16";
        case ValueKind::UInt16: return "System.UInt16";
        case ValueKind::Int32: return "System.Int32";
        case ValueKind::UInt32: return "System.UInt32";
        case ValueKind::Int64: return "System.Int64";
        case ValueKind::UInt64: return "System.UInt64";
        case ValueKind::Single: return "System.Single";
        case ValueKind::Double: return "System.Double";
        case ValueKind::IntPtr: return "System.IntPtr";
        case ValueKind::UIntPtr: return "System.UIntPtr";
        case ValueKind::Object: return "System.Object";
        case ValueKind::Void: return "System.Void";
    }
    return "System.Object";
}

// UInt32 is widened without sign: the stored word -1 gives 4294967295. UInt64 values above the
// int64 range come out negative, so callers that print them cast back to unsigned.
int64_t SignedValue(ValueKind k, const Slot& s) {
    switch (k) {
        case ValueKind::UInt32: return static_cast<uint32_t>(s.value);
        case ValueKind::Int64:
        case ValueKind::UInt64:
        case ValueKind::IntPtr:
        case ValueKind::UIntPtr: return s.AsLong();
        default: return s.value;
    }
}

// Writes one to three bytes, enough for values up to 0xFFFF, which is what the 16-bit Char caller
// passes. For 0x20AC the three parts are 2, 2 and 0x2C, giving the bytes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
}  // namespace

std::string PrimitiveBox::ToString() const {
    // The enum test comes first, since an enum box has an ordinary integer kind and would
    // otherwise print as a number.
    if (enumType_) return EnumText(*enumType_, SignedValue(kind_, bits_));
    if (kind_ == ValueKind::Char) {
        std::string s;
        AppendUtf8(s, static_cast<uint16_t>(bits_.value));
        return s;
    }
    if (kind_ == ValueKind::UInt64) return std::to_string(static_cast<uint64_t>(bits_.AsLong()));
    return std::to_string(SignedValue(kind_, bits_));
}

std::string PrimitiveBox::TypeName() const {
    return enumType_ ? enumType_->FullName() : PrimitiveName(kind_);
}

bool PrimitiveBox::Equals(const runtime::IObject& other) const {
    auto* o = dynamic_cast<const PrimitiveBox*>(&other);
    // Kind and enum type must match as well as the bits, so a Byte 5 differs from a UInt16 5, and
    // equal numbers of two enums differ too.
    return o && o->kind_ == kind_ && o->enumType_ == enumType_ && o->bits_.value == bits_.value &&
           o->bits_.value2 == bits_.value2;
}

std::string PrimitiveBox::EnumFormat(std::string_view format) const {
    const int64_t v = SignedValue(kind_, bits_);
    // A box without an enum type ignores the format and prints as usual.
    if (!enumType_ || format.empty() || format == "G" || format == "g") return ToString();
    if (format == "F" || format == "f") return EnumText(*enumType_, v, true);
    // The width of the underlying type, which sets the number of hex digits and cuts off sign
    // extension.
    int bytes = 4;
    switch (kind_) {
        case ValueKind::Boolean:
        case ValueKind::SByte:
        case ValueKind::Byte:
            bytes = 1;
            break;
        case ValueKind::Int16:
        case ValueKind::UInt16:
        case ValueKind::Char:
            bytes = 2;
            break;
        case ValueKind::Int64:
        case ValueKind::UInt64:
            bytes = 8;
            break;
        default:
            break;
    }
    // An SByte of -1 is held as a 64-bit -1; the mask for one byte leaves 0xFF, which prints as
    // "FF". Eight bytes are kept apart because shifting by 64 is undefined.
    const uint64_t bits = bytes == 8
                              ? static_cast<uint64_t>(v)
                              : static_cast<uint64_t>(v) & ((uint64_t{1} << (8 * bytes)) - 1);
    if (format == "D" || format == "d")
        return kind_ == ValueKind::UInt64 ? std::to_string(bits) : std::to_string(v);
    if (format == "X" || format == "x") {
        const char* digits = "0123456789ABCDEF";  // "x" too, as Mono prints it
        std::string out(static_cast<size_t>(2 * bytes), '0');
        uint64_t rest = bits;
        // Fills from the last digit backwards, and the string starts out as zeros, so the value 10
        // in an Int32 enum gives "0000000A".
        for (size_t i = out.size(); i-- > 0; rest >>= 4) out[i] = digits[rest & 15];
        return out;
    }
    runtime::Throw(
        "System.FormatException",
        "Format String can be only \"G\", \"g\", \"X\", \"x\", \"F\", \"f\", \"D\" or \"d\".");
}

runtime::Object BoxPrimitive(ValueKind kind, const Slot& slot, const ITypePtr& enumType) {
    // A PrimitiveBox is used even for Int32 here, because the runtime's plain int box has no place
    // for the enum type.
    if (enumType) return std::make_shared<PrimitiveBox>(kind, slot, enumType);
    return BoxSlot(kind, slot);
}

bool IsFlagsEnum(const IType& enumType) {
    // Attributes exist on ILType alone, so a host enum is not treated as flags unless the caller
    // of EnumText asks for it.
    if (!enumType.IsInterpreted()) return false;
    for (const auto& a : static_cast<const ILType&>(enumType).Attributes()) {
        if (a.typeName == "System.FlagsAttribute") return true;
    }
    return false;
}

std::string EnumText(const IType& enumType, int64_t value, bool asFlags) {
    std::vector<std::pair<uint64_t, const std::string*>> named;
    for (const auto& f : enumType.Fields()) {
        if (!f.isStatic || f.name == "value__" || !f.constant) continue;
        // An exact match ends the search, so if two names share a value the one declared first is
        // printed, for flags enums as well.
        if (*f.constant == value) return f.name;
        named.emplace_back(static_cast<uint64_t>(*f.constant), &f.name);
    }
    // A zero that has no name prints as "0"; splitting it into flags would give empty text.
    if (!(asFlags || IsFlagsEnum(enumType)) || value == 0) return std::to_string(value);
    // The largest named values first take their bits; any bit left over means a plain number.
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // With A=1, B=2, AB=3, C=4 and the value 7, C is taken first and leaves 3, then AB leaves 0,
    // and A and B no longer fit. The names were gathered from the largest down and are joined in
    // reverse: "AB, C". The value 9 would leave 8 after A, so "9" is printed.
    uint64_t rest = static_cast<uint64_t>(value);
    std::vector<const std::string*> parts;
    for (const auto& [bits, name] : named) {
        if (bits != 0 && (rest & bits) == bits) {
            rest &= ~bits;
            parts.push_back(name);
        }
    }
    if (rest != 0) return std::to_string(value);
    std::string s;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) s += (s.empty() ? "" : ", ") + **it;
    return s;
}

// --- arrays --------------------------------------------------------------------------------------

namespace {
// Zero means that elements of this kind are kept as objects. Init and the accessors use it to
// choose between the byte buffer and the object list.
size_t SizeOfKind(ValueKind k) {
    switch (k) {
        case ValueKind::Boolean:
        case ValueKind::SByte:
        case ValueKind::Byte: return 1;
        case ValueKind::Char:
        case ValueKind::Int16:
        case ValueKind::UInt16: return 2;
        case ValueKind::Int32:
        case ValueKind::UInt32:
        case ValueKind::Single: return 4;
        case ValueKind::Int64:
        case ValueKind::UInt64:
        case ValueKind::IntPtr:
        case ValueKind::UIntPtr:
        case ValueKind::Double: return 8;
        case ValueKind::Object:
        case ValueKind::Void: return 0;
    }
    return 0;
}
}  // namespace

ManagedArray::ManagedArray(std::string elementTypeName, size_t length)
    : elementTypeName_(std::move(elementTypeName)),
      kind_(ValueKindOf(elementTypeName_)),
      length_(length) {
    // An array cannot hold void, so that name is treated like any other object type; the change
    // must come before Init, which sizes the storage by kind.
    if (kind_ == ValueKind::Void) kind_ = ValueKind::Object;
    Init();
}

// The name is read from elementType before the pointer is moved. Members are initialised in their
// order of declaration, so elementTypeName_ has to stay declared ahead of elementType_.
ManagedArray::ManagedArray(ITypePtr elementType, size_t length)
    : elementTypeName_(elementType ? elementType->FullName() : "System.Object"),
      elementType_(std::move(elementType)),
      length_(length) {
    kind_ = elementType_ ? elementType_->Kind() : ValueKind::Object;
    Init();
    if (elementType_ && elementType_->IsInterpreted() && elementType_->IsValueType() &&
        !elementType_->IsEnum()) {
        const auto& t = static_cast<const ILType&>(*elementType_);
        // Each element gets its own instance, since interpreted structs can be changed in place
        // and a shared one would change in all positions. Enums are left out because they are
        // stored as numbers.
        for (auto& o : objects_) o = t.Instantiate();
    } else if (elementType_ && !objects_.empty()) {
        // Host values: one zero serves every element (their boxes are immutable).
        if (runtime::Object zero = ZeroHostValue(*elementType_)) {
            for (auto& o : objects_) o = zero;
        }
    }
}

namespace {
size_t ProductOf(const std::vector<int32_t>& lengths) {
    size_t n = 1;
    for (int32_t l : lengths) {
        if (l < 0)
            runtime::Throw("System.OverflowException",
                           "Arithmetic operation resulted in an overflow.");
        // Divides before multiplying, so the product itself cannot overflow. For {65536, 65536}
        // the limit divided by 65536 is 32767, which is less than 65536, and it throws. A zero
        // length skips the division, and later dimensions are still checked for negative lengths.
        if (l != 0 && n > 0x7FFFFFC7u / static_cast<size_t>(l))
            runtime::Throw("System.OutOfMemoryException",
                           "Array dimensions exceeded supported range.");
        n *= static_cast<size_t>(l);
    }
    return n;
}

[[noreturn]] void ArrayIndexOutOfRange() {
    runtime::Throw("System.IndexOutOfRangeException", "Index was outside the bounds of the array.");
}
}  // namespace

ManagedArray::ManagedArray(ITypePtr elementType, std::vector<int32_t> lengths,
                           std::vector<int32_t> lowerBounds)
    : ManagedArray(std::move(elementType), ProductOf(lengths)) {
    // A missing or mismatched list of lower bounds means zero for every dimension, so both vectors
    // have the same size and FlatIndex can read them side by side.
    if (lowerBounds.size() != lengths.size()) lowerBounds.assign(lengths.size(), 0);
    lengths_ = std::move(lengths);
    lowerBounds_ = std::move(lowerBounds);
}

int32_t ManagedArray::GetLength(int dimension) const {
    if (dimension < 0 || dimension >= Rank()) ArrayIndexOutOfRange();
    // Arrays made by the one-dimensional constructors leave lengths_ empty, and their length comes
    // from length_.
    return lengths_.empty() ? static_cast<int32_t>(length_)
                            : lengths_[static_cast<size_t>(dimension)];
}

int32_t ManagedArray::GetLowerBound(int dimension) const {
    if (dimension < 0 || dimension >= Rank()) ArrayIndexOutOfRange();
    return lowerBounds_.empty() ? 0 : lowerBounds_[static_cast<size_t>(dimension)];
}

// The caller must pass one index per dimension, as the count is not checked. The last dimension
// varies fastest: with lengths {2,3} and indices {1,2}, flat is 1 after the first step and 1 * 3 +
// 2 = 5 after the second.
size_t ManagedArray::FlatIndex(const int64_t* indices) const {
    if (lengths_.empty()) {
        // The unsigned comparison also rejects negative indexes, which turn into very large
        // numbers.
        if (static_cast<uint64_t>(indices[0]) >= length_) ArrayIndexOutOfRange();
        return static_cast<size_t>(indices[0]);
    }
    size_t flat = 0;
    for (size_t d = 0; d < lengths_.size(); ++d) {
        // Compared unsigned: below the lower bound wraps past the length.
        const uint64_t i = static_cast<uint64_t>(indices[d] - lowerBounds_[d]);
        if (i >= static_cast<uint64_t>(lengths_[d])) ArrayIndexOutOfRange();
        flat = flat * static_cast<size_t>(lengths_[d]) + static_cast<size_t>(i);
    }
    return flat;
}

std::shared_ptr<ManagedArray> ManagedArray::Clone() const {
    std::shared_ptr<ManagedArray> copy =
        elementType_ ? std::make_shared<ManagedArray>(elementType_, length_)
                     : std::make_shared<ManagedArray>(elementTypeName_, length_);
    // Copied by hand because the flat constructor used above leaves them empty; without them a
    // {2,3} array would come back as a flat one of 6.
    copy->lengths_ = lengths_;
    copy->lowerBounds_ = lowerBounds_;
    copy->bytes_ = bytes_;
    for (size_t i = 0; i < objects_.size(); ++i) {
        const runtime::Object& o = objects_[i];
        auto inst = AsInstance(o);
        // Struct elements are cloned so that the two arrays do not share them, while references to
        // other objects are shared.
        copy->objects_[i] = inst && inst->Type()->IsValueType() ? inst->Clone() : o;
    }
    return copy;
}

std::string ManagedArray::RankSuffix(int rank) {
    // The suffix has one comma fewer than dimensions: rank 3 gives "[,,]".
    if (rank <= 1) return "[]";
    return "[" + std::string(static_cast<size_t>(rank - 1), ',') + "]";
}

ManagedArray::~ManagedArray() {
    gc::DeferredRelease release;
    for (runtime::Object& o : objects_) release.Add(std::move(o));
}

// Needs kind_ and length_ to be set. Just one of the two stores is filled, which is why loops over
// objects_ do nothing for arrays of primitives.
void ManagedArray::Init() {
    elementSize_ = SizeOfKind(kind_);
    if (elementSize_) {
        bytes_.assign(length_ * elementSize_, 0);
    } else {
        objects_.resize(length_);
    }
}

Slot ManagedArray::GetSlot(size_t index) const {
    // There is no bounds check, and the array must be one of primitives; Get tests both before
    // calling. The copies through memcpy below avoid reading the byte buffer through a pointer of
    // another type.
    const uint8_t* p = bytes_.data() + index * elementSize_;
    switch (kind_) {
        case ValueKind::Boolean:
        case ValueKind::Byte: return Slot::Int(*p);
        // The byte 0xFF gives -1 here and 255 for Byte, so signed kinds have to be separated from
        // unsigned ones on reading.
        case ValueKind::SByte: return Slot::Int(static_cast<int8_t>(*p));
        case ValueKind::Char:
        case ValueKind::UInt16: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return Slot::Int(v);
        }
        case ValueKind::Int16: {
            int16_t v;
            std::memcpy(&v, p, 2);
            return Slot::Int(v);
        }
        case ValueKind::Int32:
        case ValueKind::UInt32: {
            int32_t v;
            std::memcpy(&v, p, 4);
            return Slot::Int(v);
        }
        case ValueKind::Single: {
            float v;
            std::memcpy(&v, p, 4);
            return Slot::Float(v);
        }
        case ValueKind::Double: {
            double v;
            std::memcpy(&v, p, 8);
            return Slot::Double(v);
        }
        default: {
            int64_t v;
            std::memcpy(&v, p, 8);
            return Slot::Long(v);
        }
    }
}

void ManagedArray::SetSlot(size_t index, const Slot& value) const {
    uint8_t* p = bytes_.data() + index * elementSize_;
    // Size is enough for writing, because signed and unsigned values have the same low bits and a
    // Float slot already keeps its bits in the first word.
    switch (elementSize_) {
        case 1: *p = static_cast<uint8_t>(value.value); break;
        case 2: {
            auto v = static_cast<uint16_t>(value.value);
            std::memcpy(p, &v, 2);
            break;
        }
        case 4: std::memcpy(p, &value.value, 4); break;
        default: {
            // Joins both words, so the slot must be a Long or Double. An Integer slot of -1 has a
            // zero second word and would be stored as 4294967295; Set avoids this by converting to
            // the element's kind first.
            int64_t v = value.AsLong();
            std::memcpy(p, &v, 8);
            break;
        }
    }
}

runtime::Object ManagedArray::Get(size_t index) const {
    if (index >= length_)
        runtime::Throw("System.IndexOutOfRangeException",
                       "Index was outside the bounds of the array.");
    if (elementSize_) {
        // Enum elements are stored as plain numbers, so the type is added again here for the box
        // to print and compare as the enum.
        ITypePtr enumType = elementType_ && elementType_->IsEnum() ? elementType_ : nullptr;
        return BoxPrimitive(kind_, GetSlot(index), enumType);
    }
    // A struct element read as an object is a copy (boxing), as is one stored.
    if (auto inst = AsInstance(objects_[index]); inst && inst->Type()->IsValueType()) return inst->Clone();
    return objects_[index];
}

void ManagedArray::Set(size_t index, runtime::Object value) const {
    if (index >= length_)
        runtime::Throw("System.IndexOutOfRangeException",
                       "Index was outside the bounds of the array.");
    if (elementSize_) {
        Slot s;
        if (!value) {
            // Null in a primitive array stores zero; the slot kind matches the element, and both
            // words are zero.
            s = Slot{SlotKindOf(kind_), 0, 0};
        } else if (!UnboxToSlot(kind_, value, s)) {
            runtime::Throw("System.InvalidCastException",
                           "cannot store " + value->TypeName() + " in a " + elementTypeName_ +
                               " array");
        }
        SetSlot(index, s);
        return;
    }
    // Stores a copy, so later changes to the caller's struct do not show up in the array.
    if (auto inst = AsInstance(value); inst && inst->Type()->IsValueType()) value = inst->Clone();
    // Null stored in an element of a value type is its zero (as SetValue(null, i) does).
    if (!value && elementType_ && elementType_->IsValueType()) {
        if (elementType_->IsInterpreted() && !elementType_->IsEnum())
            value = static_cast<const ILType&>(*elementType_).Instantiate();
        else
            value = ZeroHostValue(*elementType_);
    }
    objects_[index] = std::move(value);
}

void ManagedArray::Traverse(const ReferenceVisitor& visit) const {
    for (const runtime::Object& o : objects_) {
        if (o) visit(o);
    }
}

void ManagedArray::ClearReferences() {
    // The list keeps its length, so an index that was valid before stays valid and finds null.
    for (runtime::Object& o : objects_) o.reset();
}

}  // namespace interp
