// The executor's view of types: value kinds, token and signature resolution with generic
// substitution, constructed generic types, array types, casts and virtual dispatch.
#include <algorithm>
#include <typeinfo>

#include "platform/interp/domain/type_object.h"
#include "platform/interp/exec/exec_internal.h"

namespace interp {

namespace exec {

using metadata::ElementType;
using metadata::SigType;

// --- access --------------------------------------------------------------------------------------

InstancePtr ExecAccess::NewInstance(AppDomain& d, const ILType& t) { return d.NewInstance(t); }
// Returns the slot itself by reference, so StateOf can fill it in place. The slot is a
// shared_ptr<void>, which means the domain holds the state without knowing its type.
std::shared_ptr<void>& ExecAccess::ExecState(AppDomain& d) { return d.execState_; }
std::shared_ptr<void>& ExecAccess::ThreadState(Interpreter& intp) { return intp.execThread_; }
std::vector<const IMethod*>& ExecAccess::Frames(Interpreter& intp) { return intp.frames_; }

}  // namespace exec

// The pointer loses its static type here, but a shared_ptr made by make_shared remembers how to
// destroy a DomainState, so dropping the void pointer still runs the right destructor.
std::shared_ptr<void> MakeExecutorState() { return std::make_shared<exec::DomainState>(); }

namespace exec {
uint64_t NextStateSerial() {
    static std::atomic<uint64_t> serial{0};
    // fetch_add returns the old value, so the first serial is 1 and 0 stays free until the counter
    // wraps. Relaxed order is enough because callers get a distinct number and no other memory is
    // published through it.
    return serial.fetch_add(1, std::memory_order_relaxed) + 1;
}
}  // namespace exec

namespace exec {

// Creates the state when the slot is empty, which includes the time after Release has emptied it.
// The cast is unchecked: whatever is put into the slot must be a DomainState, as MakeExecutorState
// makes it.
DomainState& StateOf(AppDomain& domain) {
    auto& s = ExecAccess::ExecState(domain);
    if (!s) s = std::make_shared<DomainState>();
    return *static_cast<DomainState*>(s.get());
}

// --- kinds ---------------------------------------------------------------------------------------

bool IsStructType(const IType* t) {
    // Enums are left out because they are handled as plain integers through their ValueKind. Host
    // value types are left out too, and a null type is no struct.
    return t && t->IsInterpreted() && t->IsValueType() && !t->IsEnum();
}

bool IsNullableType(const IType& t) {
    return !t.IsInterpreted() && t.FullName().starts_with("System.Nullable`1");
}

IMethodPtr OwnMethod(const IType& t, const IMethod& m) {
    // Names and parameter counts are compared, not parameter types, so among overloads of equal
    // count the first one in the type's method list is returned.
    for (const auto& own : t.Methods()) {
        if (!own->IsStatic() && own->Name() == m.Name() &&
            own->ParameterCount() == m.ParameterCount())
            return own;
    }
    return nullptr;
}

// Gives the storage kind of a value of this type. The struct test must come before the switch,
// since no ValueKind maps to K::Struct and a struct would otherwise end up as an object reference.
// A null type, one that could not be resolved, counts as a reference.
K KindOf(const IType* t) {
    if (!t) return K::Obj;
    if (IsStructType(t)) return K::Struct;
    switch (t->Kind()) {
        case ValueKind::Boolean:
        case ValueKind::Byte: return K::U1;
        case ValueKind::SByte: return K::I1;
        case ValueKind::Char:
        case ValueKind::UInt16: return K::U2;
        case ValueKind::Int16: return K::I2;
        case ValueKind::Int32: return K::I4;
        case ValueKind::UInt32: return K::U4;
        case ValueKind::Int64:
        case ValueKind::IntPtr:
        case ValueKind::UIntPtr: return K::I8;
        case ValueKind::UInt64: return K::U8;
        case ValueKind::Single: return K::R4;
        case ValueKind::Double: return K::R8;
        case ValueKind::Object:
        case ValueKind::Void: return K::Obj;
    }
    return K::Obj;
}

// Folds storage kinds into the wider kinds of the evaluation stack: integers of up to 32 bits
// share I4 and both float sizes share F. A U1 and an I2 therefore look alike once loaded, and
// their width must come from the K, not from the ST.
ST StackTypeOf(K k) {
    switch (k) {
        case K::I1:
        case K::U1:
        case K::I2:
        case K::U2:
        case K::I4:
        case K::U4: return ST::I4;
        case K::I8:
        case K::U8: return ST::I8;
        case K::R4:
        case K::R8: return ST::F;
        case K::Obj: return ST::O;
        case K::Struct: return ST::S;
    }
    return ST::O;
}

// --- metadata of types and methods -----------------------------------------------------------------

const metadata::TypeInfo* MetadataOf(const ILType& t) {
    // A constructed type is described by its definition's metadata, with generic parameters still
    // open; callers substitute them with a Resolver. The result points into the module's own type
    // table, so it is valid as long as the module is, and it is null for a type without a module
    // or with an index out of range.
    const ILType* def = t.GenericTypeDefinition() ? t.GenericTypeDefinition() : &t;
    const auto& m = def->Module();
    if (!m || def->TypeDefIndex() < 0 || static_cast<size_t>(def->TypeDefIndex()) >= m->types.size())
        return nullptr;
    return &m->types[static_cast<size_t>(def->TypeDefIndex())];
}

const metadata::MethodInfo* MetadataOf(const ILMethod& m) {
    const auto& mod = m.Module();
    if (!mod) return nullptr;
    // A token holds its table number in the top byte and a row counted from 1 in the low 24 bits.
    // For 0x06000003 the table is 0x06 (method definitions) and the row 3, so the owner entry read
    // is methodDefOwners[2]. Row 0 means no method and must be refused before the subtraction.
    uint32_t rid = m.Token() & 0x00ffffff;
    if ((m.Token() >> 24) != 0x06 || rid == 0 || rid > mod->methodDefOwners.size()) return nullptr;
    auto [ti, mi] = mod->methodDefOwners[rid - 1];
    if (ti < 0 || static_cast<size_t>(ti) >= mod->types.size()) return nullptr;
    const auto& methods = mod->types[static_cast<size_t>(ti)].methods;
    if (mi < 0 || static_cast<size_t>(mi) >= methods.size()) return nullptr;
    return &methods[static_cast<size_t>(mi)];
}

// Collects what Var and MVar signature elements stand for inside this method. For a host declaring
// type, or none, the cast yields null and typeArgs stays empty, so Var elements then resolve to
// null.
GenericContext ContextOf(const IMethod& m) {
    GenericContext ctx;
    if (auto* t = dynamic_cast<const ILType*>(m.DeclaringType())) ctx.typeArgs = t->GenericArguments();
    ctx.methodArgs = m.GenericArguments();
    return ctx;
}

// --- generic types -------------------------------------------------------------------------------

namespace {
// Builds the key under which Construct caches an instance, such as Box`1<System.Int32>.
// Resolver::Name spells interpreted instances the same way without making them; if the two formats
// drift apart, a field's stored typeName no longer finds its type.
std::string ConstructedName(const std::string& def, const std::vector<ITypePtr>& args) {
    std::string n = def + "<";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) n += ",";
        n += args[i] ? args[i]->FullName() : "?";
    }
    return n + ">";
}

// How deeply generic arguments nest in a type name ("A<B<C>>" is 2).
int NestingOf(std::string_view name) {
    // Siblings do not add up, because the closing bracket lowers the depth again: for
    // "A<B<C>,D<E>>" the depth goes 1, 2, 1, 2, 1, 0 and the answer is 2.
    int depth = 0, most = 0;
    for (char c : name) {
        if (c == '<') most = std::max(most, ++depth);
        if (c == '>') --depth;
    }
    return most;
}

// Instances nested deeper or named longer than this are refused: code that makes ever deeper
// instances (a generic method calling itself over Box<T>) fails with an exception instead of
// exhausting memory.
constexpr int kMaxGenericNesting = 200;
// The length needs its own limit because a definition that uses its argument twice doubles the
// name at each step. Pair<X,X> nested 16 times passes 65536 characters while its depth is still
// far below 200.
constexpr size_t kMaxGenericName = size_t{1} << 16;

// Runs before anything is allocated or cached for the new type. The length is tested first, so an
// overlong name is not scanned for its nesting, and the message quotes just its first 200
// characters.
void CheckConstructible(const std::string& name) {
    if (name.size() > kMaxGenericName || NestingOf(name) > kMaxGenericNesting) {
        runtime::Throw("System.TypeLoadException",
                       "generic instance nested too deeply: " + name.substr(0, 200) + "...");
    }
}

// Whether a signature names a generic instance of an interpreted type (constructing one may
// construct ever deeper ones, so members name them without constructing them).
bool NamesInterpretedInstance(Resolver& r, const SigType& sig) {
    // The walk through genericArguments covers more than generic instances, since an array,
    // pointer or by-ref signature keeps its element type there as well. Box<int>[] and a host list
    // of Box<int> both answer true when Box is interpreted.
    if (sig.element == ElementType::GenericInst) {
        ITypePtr def = sig.typeDefIndex >= 0 ? r.TypeDef(sig.typeDefIndex)
                                             : r.Domain().GetType(sig.definitionName);
        if (def && def->IsInterpreted()) return true;
    }
    for (const auto& a : sig.genericArguments) {
        if (NamesInterpretedInstance(r, a)) return true;
    }
    return false;
}

// Whether a generic instance's definition is a value type (its fields then need the type now).
bool IsValueInstance(Resolver& r, const SigType& sig) {
    // Looks at the outermost type alone: an array of a generic struct is a reference and answers
    // false. If the definition cannot be found, the signature's own value type flag decides.
    if (sig.element != ElementType::GenericInst) return false;
    ITypePtr def = sig.typeDefIndex >= 0 ? r.TypeDef(sig.typeDefIndex)
                                         : r.Domain().GetType(sig.definitionName);
    return def ? def->IsValueType() : sig.isValueType;
}
}  // namespace

// Computes the name that the type from Type() would carry, without constructing an interpreted
// instance on the way. An empty result means some part could not be resolved, and callers then
// keep the name they had. The out flag tells an enclosing host generic whether to write
// kInstanceTypeName in place of this name.
std::string Resolver::Name(const SigType& sig, bool* interpreted) {
    bool ignored = false;
    bool& interp = interpreted ? *interpreted : ignored;
    interp = false;
    switch (sig.element) {
        case ElementType::SzArray:
        case ElementType::Array: {
            if (sig.genericArguments.empty()) return {};
            // The element's interpreted flag is dropped on purpose of the naming rule: an array
            // type is itself a host type. A host list of Node is named over kInstanceTypeName, but
            // a host list of Node[] keeps the text Node[].
            std::string e = Name(sig.genericArguments[0]);
            return e.empty() ? e : e + "[]";
        }
        case ElementType::ByRef:
        case ElementType::Ptr:
            if (sig.genericArguments.empty()) return {};
            // By-ref and pointer types take the name of what they refer to; whether a parameter is
            // by-ref is kept apart in its byRef flag.
            return Name(sig.genericArguments[0], interpreted);
        case ElementType::GenericInst: {
            ITypePtr def = sig.typeDefIndex >= 0 ? TypeDef(sig.typeDefIndex)
                                                 : domain_.GetType(sig.definitionName);
            // An unknown definition is treated as a host one and keeps the name written in the
            // signature, so a reference to a type nobody registered still gets a stable name.
            const bool host = !def || !def->IsInterpreted();
            std::string n = (host ? sig.definitionName : def->FullName()) + "<";
            for (size_t i = 0; i < sig.genericArguments.size(); ++i) {
                bool argInterpreted = false;
                std::string a = Name(sig.genericArguments[i], &argInterpreted);
                if (a.empty()) return {};
                if (i) n += ",";
                n += host && argInterpreted ? std::string(kInstanceTypeName) : a;
            }
            interp = !host;
            return n + ">";
        }
        default: {
            ITypePtr t = Type(sig);
            if (!t) return {};
            interp = t->IsInterpreted();
            return t->FullName();
        }
    }
}

// Returns the one ILType for a definition and its arguments, so that type identity can be tested
// by pointer. The lock stays held while fields resolve, and that can lead back here or into
// ArrayTypeOf on the same thread; the mutex therefore has to be recursive.
ITypePtr ExecAccess::Construct(AppDomain& d, const ILType& def, const std::vector<ITypePtr>& args) {
    DomainState& st = StateOf(d);
    std::lock_guard lock(st.mutex);
    std::string name = ConstructedName(def.FullName(), args);
    if (auto it = st.generics.find(name); it != st.generics.end()) return it->second;
    CheckConstructible(name);
    const metadata::TypeInfo* info = MetadataOf(def);
    auto t = std::make_shared<ILType>();
    CopyShape(*t, def, std::move(name), args);
    GenericContext ctx;
    ctx.typeArgs = args;
    std::unique_ptr<Resolver> r;
    if (def.module_) r = std::make_unique<Resolver>(d, *def.module_, ctx);
    // The base and interfaces are made on first use; members name the instances they mention
    // without making them, so that nothing here leads to ever deeper instances.
    if (r && info) {
        // Until CompleteLinks runs, the base and interfaces are those of the open definition. The
        // pending flag is what tells readers that they are provisional.
        t->baseType_ = def.baseType_;
        t->interfaces_ = def.interfaces_;
        t->linksPending_.store(true, std::memory_order_release);
    } else {
        ResolveBases(*t, def, info, r.get());
    }
    st.generics[t->fullName_] = t;  // before members, so self-references resolve
    ResolveFields(*t, def, info, r.get());
    // Methods are added in the definition's order. MapProperties and MethodToken find a
    // constructed method by its index in the definition, so skipping or reordering one here would
    // pair the wrong methods.
    for (const auto& m : def.methods_) {
        t->AddMethodOwned(ConstructMethod(*static_cast<const ILMethod*>(m.get()), r.get()));
    }
    MapProperties(*t, def);
    return t;
}

// Replaces the definition's base and interfaces with those for this type's own arguments.
// Resolving can ask for the links of the same type again, as with class Node<T> :
// IComparable<Node<T>>; the linksResolving_ flag makes that inner call return at once, leaving it
// with the provisional links instead of recursing without end.
void ExecAccess::CompleteLinks(AppDomain& d, const ILType& type) {
    DomainState& st = StateOf(d);
    std::lock_guard lock(st.mutex);
    if (!type.linksPending_.load(std::memory_order_acquire) || type.linksResolving_) return;
    auto& t = const_cast<ILType&>(type);
    const ILType& def = t.genericTypeDefinition_ ? *t.genericTypeDefinition_ : t;
    const metadata::TypeInfo* info = MetadataOf(t);
    if (!def.module_ || !info) {
        // With no metadata there is nothing to substitute, so the links copied from the definition
        // become final and later calls return early.
        t.linksPending_.store(false, std::memory_order_release);
        return;
    }
    t.linksResolving_ = true;
    try {
        Resolver r(d, *def.module_, GenericContext{t.genericArguments_, {}});
        // A base named by a generic parameter is no class C# can write (and could close a cycle
        // that loading never saw): the definition's base stays.
        const bool parameterBase = info->extends && (info->extends->element == ElementType::Var ||
                                                     info->extends->element == ElementType::MVar);
        ITypePtr base = info->extends && !parameterBase ? r.Type(*info->extends) : nullptr;
        // The new links are gathered in locals and stored after each of them has been resolved, so
        // an exception leaves the type with its old links.
        std::vector<ITypePtr> interfaces;
        for (const auto& itf : info->interfaces) {
            if (ITypePtr it = r.Type(itf)) interfaces.push_back(it);
        }
        if (base) t.baseType_ = std::move(base);
        // The interface list is replaced as a whole or not at all. If even one interface did not
        // resolve, the definition's list stays, rather than a shorter one that would make casts
        // fail for no visible reason.
        if (interfaces.size() == info->interfaces.size()) t.interfaces_ = std::move(interfaces);
    } catch (...) {
        // The pending flag is left set, so the next caller tries again; without this reset the
        // type would look busy for good and keep its provisional links.
        t.linksResolving_ = false;
        throw;
    }
    t.linksResolving_ = false;
    // Cleared last, with release order: a thread that reads false with acquire order also sees the
    // base and interfaces written above.
    t.linksPending_.store(false, std::memory_order_release);
}

// Makes good what ResolveFields put off: a field that refers to an interpreted generic instance
// has a name but no type pointer. The type is worked out from the field's signature on each such
// call, which stays cheap because Construct caches instances. The last resort is a lookup by
// typeName.
ITypePtr FieldTypeOf(AppDomain& d, const IType& owner, const Field& f) {
    if (ITypePtr t = f.type.lock()) return t;
    auto* il = dynamic_cast<const ILType*>(&owner);
    if (il && il->GenericTypeDefinition() && il->Module()) {
        const metadata::TypeInfo* info = MetadataOf(*il);
        const auto& fields = il->Fields();
        // The field's index is found from its address, so f must be an element of the owner's own
        // field list. A copied Field fails this range test and falls through to the lookup by
        // name.
        if (info && &f >= fields.data() && &f < fields.data() + fields.size()) {
            auto i = static_cast<size_t>(&f - fields.data());
            if (i < info->fields.size()) {
                Resolver r(d, *il->Module(), GenericContext{il->GenericArguments(), {}});
                if (ITypePtr t = r.Type(info->fields[i].type)) return t;
            }
        }
    }
    return f.typeName.empty() ? nullptr : d.GetType(f.typeName);
}

void ExecAccess::CopyShape(ILType& t, const ILType& def, std::string name,
                           const std::vector<ITypePtr>& args) {
    t.name_ = def.name_;
    t.namespace_ = def.namespace_;
    t.fullName_ = std::move(name);
    t.declaringType_ = def.declaringType_;
    t.isValueType_ = def.isValueType_;
    t.isEnum_ = def.isEnum_;
    t.isInterface_ = def.isInterface_;
    t.isAbstract_ = def.isAbstract_;
    t.kind_ = def.kind_;
    t.domain_ = def.domain_;
    t.token_ = def.token_;
    t.assemblyName_ = def.assemblyName_;
    t.attributes_ = def.attributes_;
    t.flags_ = def.flags_;
    t.typeDefIndex_ = def.typeDefIndex_;
    t.module_ = def.module_;
    // Keeps the definition's address, so the definition must outlive its instances. Together with
    // the copied module and index, it lets MetadataOf serve a constructed type as it serves the
    // definition.
    t.genericTypeDefinition_ = &def;
    t.genericArguments_ = args;
    t.instanceFieldCount_ = def.instanceFieldCount_;
    t.staticFieldCount_ = def.staticFieldCount_;
}

void ExecAccess::ResolveBases(ILType& t, const ILType& def, const metadata::TypeInfo* info,
                              Resolver* r) {
    if (r && info && info->extends) {
        t.baseType_ = r->Type(*info->extends);
    } else {
        t.baseType_ = def.baseType_;
    }
    if (r && info) {
        // An interface that does not resolve is left out here, whereas CompleteLinks keeps the
        // definition's list in that case.
        for (const auto& itf : info->interfaces) {
            if (ITypePtr it = r->Type(itf)) t.interfaces_.push_back(it);
        }
    } else {
        t.interfaces_ = def.interfaces_;
    }
}

void ExecAccess::ResolveFields(ILType& t, const ILType& def, const metadata::TypeInfo* info,
                               Resolver* r) {
    // Base fields of a constructed base come first, as in the definition.
    t.fields_ = def.fields_;
    for (size_t i = 0; i < t.fields_.size(); ++i) {
        Field& f = t.fields_[i];
        f.declaringType = &t;
        // Fields past the end of the metadata, or all of them without a resolver, keep the type
        // and name copied from the definition.
        if (!r || !info || i >= info->fields.size()) continue;
        const SigType& sig = info->fields[i].type;
        // Making the type here could go on without end: in class Node<T> { Node<Box<T>> next; },
        // Node<int> would need Node<Box<int>>, that one Node<Box<Box<int>>>, and so on. A struct
        // field cannot be put off like this, because its owner's storage depends on its kind.
        if (NamesInterpretedInstance(*r, sig) && !IsValueInstance(*r, sig)) {
            // A reference: only its name now (FieldTypeOf makes the type when code uses it).
            f.type.reset();
            std::string n = r->Name(sig);
            if (!n.empty()) f.typeName = std::move(n);
            f.kind = ValueKind::Object;
            continue;
        }
        if (ITypePtr ft = r->Type(sig)) {
            f.type = ft;
            f.typeName = ft->FullName();
            f.kind =
                ft->IsEnum() && ft->Kind() == ValueKind::Object ? ValueKind::Int32 : ft->Kind();
        }
    }
}

std::unique_ptr<ILMethod> ExecAccess::ConstructMethod(const ILMethod& src, Resolver* r) {
    auto cm = std::make_unique<ILMethod>();
    cm->CopyILRecord(src);  // the constructed type becomes its owner when it adds it
    // Links back to the method of the open definition, while the body is shared and not copied.
    // The IL is the same for all instances; what its tokens mean comes from the GenericContext.
    cm->openMethod_ = &src;
    cm->body_ = src.Body();
    cm->hasBody_ = cm->body_ != nullptr;
    const metadata::MethodInfo* mi = r ? MetadataOf(src) : nullptr;
    if (!mi) return cm;
    // The signature's type names under the type arguments; method type parameters stay open.
    for (size_t p = 0; p < mi->signature.parameters.size() && p < cm->parameters_.size(); ++p) {
        const SigType& ps = mi->signature.parameters[p].type;
        // Just a bare method type parameter is caught here. One nested in another type, such as a
        // list of !!0, makes Name return an empty string, since this resolver has no method
        // arguments, and the definition's text stays as well.
        if (ps.element == ElementType::MVar) continue;
        if (std::string n = r->Name(ps); !n.empty()) cm->parameters_[p].typeName = std::move(n);
    }
    const SigType& rs = mi->signature.returnType;
    if (rs.element != ElementType::MVar && rs.element != ElementType::Void) {
        if (std::string n = r->Name(rs); !n.empty()) cm->returnTypeName_ = std::move(n);
    }
    return cm;
}

void ExecAccess::MapProperties(ILType& t, const ILType& def) {
    // Accessors point at the constructed type's own methods, found by position.
    t.properties_ = def.properties_;
    for (auto& p : t.properties_) {
        // Works because both method lists have the same order and length, so it has to run after
        // the methods were added. A property without a getter or setter holds null, which matches
        // no method and stays null.
        for (size_t i = 0; i < def.methods_.size(); ++i) {
            if (p.getter == def.methods_[i].get()) p.getter = t.methods_[i].get();
            if (p.setter == def.methods_[i].get()) p.setter = t.methods_[i].get();
        }
    }
}

// Gives a placeholder for an unknown value type the shape of an Int32 enum. KindOf then yields I4,
// so its values travel as numbers rather than as object references. A type already marked as a
// value type is left alone, which makes repeated calls harmless.
void ExecAccess::TakeAsHostEnum(IType& t) {
    if (t.isValueType_) return;
    t.isValueType_ = true;
    t.isEnum_ = true;
    t.kind_ = ValueKind::Int32;
}

// Tears down the domain's executor state. Constructed types can own each other through base,
// interfaces and arguments, and such cycles would keep them alive after the map is gone, so those
// links are cut by hand. A second call finds the slot empty and does nothing.
void ExecAccess::Release(AppDomain& d) {
    auto& p = d.execState_;
    if (!p) return;
    // Empties the domain's slot first, while this local keeps the state alive to the end of the
    // function. The lock below ends with its block, so the mutex is not held when the state that
    // contains it is destroyed.
    std::shared_ptr<void> state = std::move(p);
    auto& st = *static_cast<DomainState*>(state.get());
    std::unordered_map<std::string, ITypePtr> generics;
    {
        std::lock_guard lock(st.mutex);
        generics.swap(st.generics);
        st.vtables.clear();
        st.entries.clear();
        st.compiled.clear();
        st.typeInfo.clear();
    }
    for (auto& [name, t] : generics) {
        auto* il = static_cast<ILType*>(t.get());
        il->statics_.reset();
        // Must be off before the links are cleared, or a later question about the base would make
        // CompleteLinks start filling them in again.
        il->linksPending_.store(false, std::memory_order_release);
        il->baseType_.reset();
        il->interfaces_.clear();
        il->genericArguments_.clear();
    }
}

}  // namespace exec

void CompleteTypeLinks(AppDomain& domain, const ILType& type) {
    exec::ExecAccess::CompleteLinks(domain, type);
}

void ReleaseExecutorState(AppDomain& domain) { exec::ExecAccess::Release(domain); }

ITypePtr MakeGenericType(AppDomain& domain, const ILType& definition,
                         const std::vector<ITypePtr>& arguments) {
    // Construct itself does not compare the counts, and a missing argument would surface much
    // later as a type parameter that resolves to null.
    if (definition.GenericParameters().size() != arguments.size()) {
        runtime::Throw("System.ArgumentException",
                       "wrong number of type arguments for " + definition.FullName());
    }
    return exec::ExecAccess::Construct(domain, definition, arguments);
}

// --- arrays --------------------------------------------------------------------------------------

ITypePtr ArrayTypeOf(AppDomain& domain, const ITypePtr& element, int rank) {
    // Gives one type per array name, so two requests for the same element name and rank yield the
    // same pointer. The element and rank maps are keyed by raw pointers; these stay valid because
    // st.arrays owns the types. With a null element the name is built on System.Object, but the
    // stored element stays null.
    auto& st = exec::StateOf(domain);
    std::lock_guard lock(st.mutex);
    std::string name = (element ? element->FullName() : std::string("System.Object")) +
                       ManagedArray::RankSuffix(rank);
    if (auto it = st.arrays.find(name); it != st.arrays.end()) return it->second;
    HostType::Options o;
    o.baseType = domain.GetType("System.Array");
    auto t = HostType::Create(name, o);
    st.arrays[name] = t;
    st.arrayElements[t.get()] = element;
    st.arrayRanks[t.get()] = rank < 1 ? 1 : rank;
    return t;
}

int ArrayRankOf(AppDomain& domain, const IType& arrayType) {
    auto& st = exec::StateOf(domain);
    std::lock_guard lock(st.mutex);
    auto it = st.arrayRanks.find(&arrayType);
    // 0 means that this type was not made by ArrayTypeOf; the cast code uses a rank above 0 as its
    // test for an array type.
    return it == st.arrayRanks.end() ? 0 : it->second;
}

// Null has two meanings: the type is no array known here, or it is an array whose element type was
// not given. ArrayRankOf tells them apart.
ITypePtr ArrayElementType(AppDomain& domain, const IType& arrayType) {
    auto& st = exec::StateOf(domain);
    std::lock_guard lock(st.mutex);
    auto it = st.arrayElements.find(&arrayType);
    return it == st.arrayElements.end() ? nullptr : it->second;
}

namespace exec {

// --- signatures and tokens -----------------------------------------------------------------------

ITypePtr Resolver::TypeDef(int index) {
    // The definition is found through its full name in the domain, so the module's types must be
    // registered there first. Indexes count from 0, unlike the rows in tokens, and -1 stands for
    // no definition.
    if (index < 0 || static_cast<size_t>(index) >= module_.types.size()) return nullptr;
    return domain_.GetType(module_.types[static_cast<size_t>(index)].fullName);
}

// Turns a signature into a type under the current context. Null means unresolved and spreads
// outwards: an array or generic instance with one unresolved part is null as a whole. In a context
// with one type argument, parameter 0 gives that argument and parameter 1 gives null.
ITypePtr Resolver::Type(const SigType& sig) {
    switch (sig.element) {
        case ElementType::Var:
            if (sig.genericParameterNumber < ctx_.typeArgs.size())
                return ctx_.typeArgs[sig.genericParameterNumber];
            return nullptr;
        case ElementType::MVar:
            if (sig.genericParameterNumber < ctx_.methodArgs.size())
                return ctx_.methodArgs[sig.genericParameterNumber];
            return nullptr;
        case ElementType::SzArray:
        case ElementType::Array: {
            if (sig.genericArguments.empty()) return nullptr;
            ITypePtr e = Type(sig.genericArguments[0]);
            return e ? ArrayTypeOf(domain_, e, static_cast<int>(sig.arrayRank)) : nullptr;
        }
        case ElementType::ByRef:
        case ElementType::Ptr:
            if (sig.genericArguments.empty()) return nullptr;
            // By-ref and pointer layers are stripped, so callers that care must look at the
            // element kind or at a parameter's byRef flag themselves.
            return Type(sig.genericArguments[0]);
        case ElementType::GenericInst: {
            std::vector<ITypePtr> args;
            for (const auto& a : sig.genericArguments) {
                ITypePtr t = Type(a);
                if (!t) return nullptr;
                args.push_back(t);
            }
            ITypePtr def = sig.typeDefIndex >= 0 ? TypeDef(sig.typeDefIndex)
                                                 : domain_.GetType(sig.definitionName);
            if (def && def->IsInterpreted()) {
                return ExecAccess::Construct(domain_, static_cast<const ILType&>(*def), args);
            }
            std::string name = sig.definitionName + "<";
            for (size_t i = 0; i < args.size(); ++i) {
                if (i) name += ",";
                // Host generics see interpreted objects as one common type, so lists of two
                // different interpreted classes resolve to the same host type. Code that needs the
                // real element type has to ask the object itself.
                name += args[i]->IsInterpreted() ? std::string(kInstanceTypeName)
                                                 : args[i]->FullName();
            }
            name += ">";
            // A registered type wins; a placeholder is asked for when the domain knows none, so
            // signatures that mention unbound host types still resolve.
            if (ITypePtr t = domain_.GetType(name)) return t;
            return domain_.GetOrPlaceholderHostType(name);
        }
        default:
            break;
    }
    if (sig.typeDefIndex >= 0) {
        if (ITypePtr t = TypeDef(sig.typeDefIndex)) return t;
    }
    if (sig.fullName.empty()) return nullptr;
    if (ITypePtr t = domain_.GetType(sig.fullName)) return t;
    auto p = domain_.GetOrPlaceholderHostType(sig.fullName);
    // Applies to placeholders alone, since a registered type already states what it is. Without
    // this step a number of an unknown enum type would be taken for an object reference.
    if (sig.isValueType && p->IsPlaceholder()) ExecAccess::TakeAsHostEnum(*p);
    return p;
}

// Resolves tokens of the three type tables: 0x02 definitions, 0x01 references and 0x1B
// specifications. Rows count from 1, so 0x1B000002 reads typeSpecs[1]. A specification may mention
// type parameters, which makes its result depend on the context.
ITypePtr Resolver::TypeToken(uint32_t token) {
    uint32_t table = token >> 24, rid = token & 0x00ffffff;
    if (rid == 0) return nullptr;
    switch (table) {
        case 0x02: return TypeDef(static_cast<int>(rid - 1));
        case 0x01:
            if (rid > module_.typeReferences.size()) return nullptr;
            return Type(module_.typeReferences[rid - 1]);
        case 0x1B:
            if (rid > module_.typeSpecs.size()) return nullptr;
            return Type(module_.typeSpecs[rid - 1]);
        default: return nullptr;
    }
}

namespace {

// Whether a signature type names the same type as a definition's parameter type (generic
// parameters compared by position).
bool SameSig(const SigType& a, const SigType& b) {
    if (a.element != b.element) {
        // ValueType/Class of a primitive and the primitive itself.
        return a.fullName == b.fullName && a.element != ElementType::Var &&
               a.element != ElementType::MVar && b.element != ElementType::Var &&
               b.element != ElementType::MVar;
    }
    switch (a.element) {
        case ElementType::Var:
        case ElementType::MVar: return a.genericParameterNumber == b.genericParameterNumber;
        case ElementType::GenericInst:
            if (a.definitionName != b.definitionName ||
                a.genericArguments.size() != b.genericArguments.size())
                return false;
            for (size_t i = 0; i < a.genericArguments.size(); ++i) {
                if (!SameSig(a.genericArguments[i], b.genericArguments[i])) return false;
            }
            return true;
        case ElementType::SzArray:
        case ElementType::Array:
        case ElementType::ByRef:
        case ElementType::Ptr:
            // The difference in name length stands for the array suffix. With equal elements,
            // names ending in [,] and [,,] leave 3 and 4 characters over, so arrays of different
            // rank do not match.
            return !a.genericArguments.empty() && !b.genericArguments.empty() &&
                   SameSig(a.genericArguments[0], b.genericArguments[0]) &&
                   a.fullName.size() - a.genericArguments[0].fullName.size() ==
                       b.fullName.size() - b.genericArguments[0].fullName.size();
        default: return a.fullName == b.fullName;
    }
}

// The result type is part of the comparison because conversion operators may differ in nothing
// else. Both signatures are compared unsubstituted, so a parameter of type !0 matches !0 and not
// the argument it stands for.
bool SameMethodSig(const metadata::MethodSig& a, const metadata::MethodSig& b) {
    if (a.parameters.size() != b.parameters.size()) return false;
    if (a.genericParameterCount != b.genericParameterCount) return false;
    if (a.hasThis != b.hasThis) return false;
    for (size_t i = 0; i < a.parameters.size(); ++i) {
        if (a.parameters[i].byRef != b.parameters[i].byRef) return false;
        if (!SameSig(a.parameters[i].type, b.parameters[i].type)) return false;
    }
    return SameSig(a.returnType, b.returnType);
}

}  // namespace

// A signature type written as host members name theirs: a method's own generic parameters as
// "!!N", so overloads differing only inside their generic arguments (Func`2<!!0,System.Int32>
// against Func`2<!!0,System.Int64>) are told apart.
std::string Resolver::Pattern(const SigType& sig) {
    switch (sig.element) {
        case ElementType::MVar: return "!!" + std::to_string(sig.genericParameterNumber);
        case ElementType::SzArray:
            return sig.genericArguments.empty() ? sig.fullName
                                                : Pattern(sig.genericArguments[0]) + "[]";
        case ElementType::GenericInst: {
            std::string out = sig.definitionName + "<";
            for (size_t i = 0; i < sig.genericArguments.size(); ++i) {
                if (i) out += ",";
                out += Pattern(sig.genericArguments[i]);
            }
            return out + ">";
        }
        default: {
            ITypePtr t = Type(sig);
            if (!t) return sig.fullName;
            return t->IsInterpreted() ? std::string(kInstanceTypeName) : t->FullName();
        }
    }
}

// Finds the method a member reference means. Interpreted owners are matched by signature against
// their definitions; host owners are matched by parameter names and scored, because their members
// may be written with generic parameters or take a wider type. For host owners ctx_ must already
// hold the owner's type arguments, which MethodToken arranges.
IMethodPtr Resolver::FindMethod(const ITypePtr& owner, const std::string& name,
                                const metadata::MethodSig& sig) {
    if (!owner) return nullptr;
    const bool ctor = name == ".ctor" || name == ".cctor";
    if (owner->IsInterpreted()) {
        // Compare with the definitions' own signatures.
        for (const IType* t = owner.get(); t && t->IsInterpreted(); t = t->BaseType().get()) {
            for (const auto& m : t->Methods()) {
                if (m->Name() != name) continue;
                auto& im = static_cast<const ILMethod&>(*m);
                const metadata::MethodInfo* mi = MetadataOf(im);
                // Without metadata there is no signature to compare, so name and parameter count
                // have to do.
                if (!mi) {
                    if (m->ParameterCount() == static_cast<int>(sig.parameters.size())) return m;
                    continue;
                }
                if (SameMethodSig(mi->signature, sig)) return m;
            }
            // Constructors are not inherited: a miss on the named type must not pick the
            // constructor of its base.
            if (ctor) break;
        }
        return nullptr;
    }
    // Host types: by name and parameter types, substituted in the owner's context.
    std::vector<std::string> names;
    std::vector<std::string> patterns;
    std::vector<ITypePtr> types;  // the arguments' types, where known
    for (const auto& p : sig.parameters) {
        // Patterns matter for generic methods alone; for the rest the empty string switches the
        // shape comparison below off.
        patterns.push_back(sig.genericParameterCount ? Pattern(p.type) : std::string());
        if (p.type.element == ElementType::MVar) {
            names.push_back("");
            types.push_back(nullptr);
            continue;
        }
        ITypePtr pt = Type(p.type);
        names.push_back(pt ? (pt->IsInterpreted() ? std::string(kInstanceTypeName) : pt->FullName())
                           : std::string());
        // A by-ref argument gets no type, so widens refuses it. The callee could write another
        // type through the reference, which is why such a parameter has to match by name.
        types.push_back(p.byRef ? nullptr : pt);
    }
    std::vector<IMethodPtr> candidates;
    for (const IType* t = owner.get(); t; t = t->BaseType().get()) {
        for (const auto& m : t->Methods()) {
            if (m->Name() == name && m->ParameterCount() == static_cast<int>(sig.parameters.size()) &&
                m->GenericParameterCount() == static_cast<int>(sig.genericParameterCount) &&
                m->IsStatic() == !sig.hasThis) {
                candidates.push_back(m);
            }
        }
        // The walk ends at the nearest type that has a candidate, so overloads of a base are
        // considered just when the more derived types offer none.
        if (!candidates.empty() || ctor) break;
    }
    if (candidates.empty()) return nullptr;
    // A host parameter that soundly takes an argument of another type: System.Object, or a
    // host base or interface of it, for arguments held as objects (a number, or an interpreted
    // struct, would need a box the call does not make).
    auto widens = [&](size_t i, const std::string& have) {
        const ITypePtr& at = types[i];
        if (!at || ArgClassOf(false, at.get()) != ArgClass::Obj) return false;
        if (at->IsInterpreted() && at->IsValueType()) return false;  // would need a copy
        if (have == "System.Object") return true;
        ITypePtr ht = domain_.GetType(have);
        return ht && !ht->IsInterpreted() && at->CanAssignTo(*ht);
    };
    IMethodPtr best;
    int bestScore = -1;
    bool bestExact = false;
    // Conversion operators differ by their result alone.
    std::string wantReturn = Pattern(sig.returnType);
    for (const auto& m : candidates) {
        // A matching result is worth 1 and a matching parameter 2. For two conversion operators
        // that take the same argument, both score 2 for it, and the one with the wanted result
        // reaches 3 and wins.
        int score = m->ReturnTypeName() == wantReturn ? 1 : 0;
        bool fail = false;
        bool exact = true;
        for (size_t i = 0; i < names.size() && !fail; ++i) {
            const std::string& want = names[i];
            const std::string& have = m->Parameters()[i].typeName;
            if (m->Parameters()[i].byRef != sig.parameters[i].byRef) {
                fail = true;
            } else if (!patterns[i].empty() && patterns[i].find("!!") != std::string::npos &&
                       have.find("!!") != std::string::npos) {
                // Both name the method's own parameters: the shapes must agree.
                if (patterns[i] == have) {
                    score += 2;
                } else {
                    fail = true;
                }
            } else if (want.empty() || want == have) {
                // An empty name means that the argument's type is unknown or is a method type
                // parameter; such an argument rules no candidate out, but it earns no points
                // either.
                score += want.empty() ? 0 : 2;
            } else if (have.size() <= 2 || have.find('<') != std::string::npos || have == "T") {
                score += 0;  // a generic parameter of the host method
            } else if (widens(i, have)) {
                exact = false;
            } else {
                fail = true;
            }
        }
        if (fail) continue;
        // A candidate without widening beats any that needs it, whatever the scores: given a
        // string, an overload taking String is preferred to one taking Object even if the latter
        // has the wanted result. On equal terms the earlier candidate stays, because the score
        // must be strictly higher.
        if ((exact && !bestExact) || (exact == bestExact && score > bestScore)) {
            bestScore = score;
            best = m;
            bestExact = exact;
        }
    }
    return best;  // null: no overload takes these arguments, a member nobody bound
}

// Resolves tokens of the method tables: 0x06 definitions, 0x0A member references and 0x2B generic
// method instances. Null stands for any token that does not lead to a method, including a member
// reference that names a field.
IMethodPtr Resolver::MethodToken(uint32_t token) {
    uint32_t table = token >> 24, rid = token & 0x00ffffff;
    if (rid == 0) return nullptr;
    switch (table) {
        case 0x06: {
            if (rid > module_.methodDefOwners.size()) return nullptr;
            auto [ti, mi] = module_.methodDefOwners[rid - 1];
            ITypePtr t = TypeDef(ti);
            if (!t) return nullptr;
            // Inside a constructed type, its own methods are the constructed ones.
            auto methods = t->Methods();
            if (mi < 0 || static_cast<size_t>(mi) >= methods.size()) return nullptr;
            // A definition token within generic code names the open method. The context's type
            // arguments select the instance, and the same index there gives the method whose owner
            // and signature names are already substituted.
            if (!ctx_.typeArgs.empty() && !t->GenericParameters().empty()) {
                ITypePtr ct = ExecAccess::Construct(domain_, static_cast<const ILType&>(*t),
                                                    ctx_.typeArgs);
                auto cms = ct->Methods();
                if (static_cast<size_t>(mi) < cms.size()) return cms[static_cast<size_t>(mi)];
            }
            return methods[static_cast<size_t>(mi)];
        }
        case 0x0A: {
            if (rid > module_.memberReferences.size()) return nullptr;
            const metadata::MemberRefInfo& mr = module_.memberReferences[rid - 1];
            if (mr.isField) return nullptr;
            ITypePtr owner = Type(mr.parent);
            if (!owner) return nullptr;
            // Host generic types with interpreted arguments: their parameter names in the
            // owner's context.
            GenericContext saved = ctx_;
            // Type parameters in the reference's signature belong to its owner, not to the calling
            // code. When code in Box<string> calls Add(!0) on a list of int, !0 has to mean int
            // while the method is looked up.
            if (auto* it = dynamic_cast<const ILType*>(owner.get())) {
                ctx_.typeArgs = it->GenericArguments();
            } else if (mr.parent.element == ElementType::GenericInst) {
                ctx_.typeArgs.clear();
                for (const auto& a : mr.parent.genericArguments) ctx_.typeArgs.push_back(Type(a));
            }
            IMethodPtr m = FindMethod(owner, mr.name, mr.methodSignature);
            // The caller's context has to come back before anything else is resolved. The 0x2B
            // case relies on this: it reads its method arguments after this lookup, and those are
            // meant in the caller's terms.
            ctx_ = std::move(saved);
            return m;
        }
        case 0x2B: {
            if (rid > module_.methodSpecs.size()) return nullptr;
            const metadata::MethodSpecInfo& ms = module_.methodSpecs[rid - 1];
            // The inner token leads to the open method through one of the other two cases; the
            // arguments are then applied to it. One unresolved argument fails the whole token
            // instead of producing a partly open method.
            IMethodPtr def = MethodToken(ms.method);
            if (!def) return nullptr;
            std::vector<ITypePtr> args;
            for (const auto& a : ms.instantiation) {
                ITypePtr t = Type(a);
                if (!t) return nullptr;
                args.push_back(t);
            }
            if (!def->IsGenericDefinition()) return nullptr;
            return def->MakeGenericMethod(args);
        }
        default: return nullptr;
    }
}

// Finds a field and the type it belongs to. ownerOut must not be null and is written on success
// alone. The returned pointer goes into the owner's field list, so it is valid while that type
// lives.
const Field* Resolver::FieldToken(uint32_t token, ITypePtr* ownerOut) {
    uint32_t table = token >> 24, rid = token & 0x00ffffff;
    if (rid == 0) return nullptr;
    if (table == 0x04) {
        if (rid > module_.fieldOwners.size()) return nullptr;
        auto [ti, fi] = module_.fieldOwners[rid - 1];
        ITypePtr t = TypeDef(ti);
        if (!t) return nullptr;
        // Picks the constructed type, because each one has fields and statics of its own: a static
        // of Box<int> is not that of Box<string>.
        if (!ctx_.typeArgs.empty() && !t->GenericParameters().empty())
            t = ExecAccess::Construct(domain_, static_cast<const ILType&>(*t), ctx_.typeArgs);
        if (fi < 0 || static_cast<size_t>(fi) >= t->Fields().size()) return nullptr;
        *ownerOut = t;
        return &t->Fields()[static_cast<size_t>(fi)];
    }
    if (table == 0x0A) {
        if (rid > module_.memberReferences.size()) return nullptr;
        const metadata::MemberRefInfo& mr = module_.memberReferences[rid - 1];
        if (!mr.isField) return nullptr;
        ITypePtr owner = Type(mr.parent);
        if (!owner) return nullptr;
        // Fields are matched by name and the nearest type wins. The owner reported is the type
        // that declares the field, which may be a base of the one the reference names.
        for (const IType* t = owner.get(); t; t = t->BaseType().get()) {
            for (const auto& f : t->Fields()) {
                if (f.name == mr.name) {
                    *ownerOut = std::const_pointer_cast<IType>(t->shared_from_this());
                    return &f;
                }
            }
        }
    }
    return nullptr;
}

// --- dispatch ------------------------------------------------------------------------------------

namespace {

// Compares type names as text. That works for generic types because ConstructMethod has written
// the substituted names into the parameters, so CompareTo(T) of an instance over int reads as
// CompareTo(System.Int32).
bool SameParameters(const IMethod& a, const IMethod& b) {
    if (a.ParameterCount() != b.ParameterCount()) return false;
    for (int i = 0; i < a.ParameterCount(); ++i) {
        const auto& x = a.Parameters()[static_cast<size_t>(i)].typeName;
        const auto& y = b.Parameters()[static_cast<size_t>(i)].typeName;
        if (x != y) return false;
    }
    return true;
}

// The explicit implementation (MethodImpl) of a declared method in an interpreted type.
IMethodPtr ExplicitImpl(AppDomain& d, const ILType& t, const IMethod& declared) {
    const auto& mod = t.Module();
    if (!mod || mod->methodImpls.empty()) return nullptr;
    // Rebuilds the type's definition token from its index, which counts from 0: index 4 gives
    // 0x02000005. Instances share their definition's index, so they find its entries too.
    uint32_t classToken = 0x02000000u | static_cast<uint32_t>(t.TypeDefIndex() + 1);
    for (const auto& mi : mod->methodImpls) {
        if (mi.classToken != classToken) continue;
        Resolver r(d, *mod, GenericContext{t.GenericArguments(), {}});
        IMethodPtr decl = r.MethodToken(mi.declaration);
        if (!decl) continue;
        // Pointer identity is the quick answer. The comparison by names is needed because the same
        // declared method can be reached through different objects, for example through a
        // placeholder for its host interface.
        bool same = decl.get() == &declared ||
                    (decl->Name() == declared.Name() && decl->DeclaringType() &&
                     declared.DeclaringType() &&
                     decl->DeclaringType()->FullName() == declared.DeclaringType()->FullName() &&
                     SameParameters(*decl, declared));
        if (!same) continue;
        // Resolved with the type's own arguments, so for a constructed type the body comes out as
        // the constructed method.
        return r.MethodToken(mi.body);
    }
    return nullptr;
}

bool IsFinal(const IMethod& m) {
    return m.IsInterpreted() && (static_cast<const ILMethod&>(m).Flags() & 0x0020) != 0;
}

// A virtual method of cur with the declared method's name and parameters (or, failing that,
// its name and parameter count); with newSlotOnly only one that opens a slot of its own.
IMethodPtr MatchingVirtual(const IType& cur, const IMethod& declared, bool newSlotOnly) {
    // Remembers the first method that fits by name and count, used if no exact match follows. It
    // helps where the two sides spell a parameter type differently, as with a generic parameter
    // against its argument.
    IMethodPtr loose;
    for (const auto& m : cur.Methods()) {
        if (!m->IsVirtual() || m->IsStatic() || m->Name() != declared.Name() ||
            m->ParameterCount() != declared.ParameterCount())
            continue;
        // The cast is unchecked, so callers that ask for new slots must pass an interpreted type.
        if (newSlotOnly && !static_cast<const ILMethod&>(*m).IsNewSlot()) continue;
        if (SameParameters(*m, declared)) return m;
        if (!loose) loose = m;
    }
    return loose;
}

// The method a class virtual call of declared runs on a receiver of the type.
IMethodPtr ClassTarget(AppDomain& d, const ILType& type, const IMethodPtr& declared) {
    const IType* declaring = declared->DeclaringType();
    // Walking up from the receiver's type, the first matching method implements the slot
    // unless a new slot between it and the declaring type hides the declared one.
    IMethodPtr found;
    for (const IType* cur = &type; cur; cur = cur->BaseType().get()) {
        if (!cur->IsInterpreted()) break;
        const auto& it = static_cast<const ILType&>(*cur);
        if (IMethodPtr e = ExplicitImpl(d, it, *declared)) return e;
        // The declaring type ends the search: what was found below it overrides the method, and if
        // nothing was found the declared method itself runs.
        if (cur == declaring) return found ? found : declared;
        IMethodPtr m = MatchingVirtual(*cur, *declared, false);
        if (!m) continue;
        if (!found) found = m;
        // Say A declares virtual F, B hides it with a new virtual F and C overrides B's. A call of
        // A.F on a C first finds C.F, then meets B's new slot and drops it, and A.F runs. Without
        // the reset, C.F would run for a slot it does not belong to.
        if (static_cast<const ILMethod&>(*m).IsNewSlot()) found = nullptr;
    }
    return found ? found : declared;
}

// Whether a class lists the interface among its own (or one that inherits it).
bool ListsInterface(const IType& cls, const IType& itf) {
    for (const auto& i : cls.Interfaces()) {
        if (i.get() == &itf || i->CanAssignTo(itf)) return true;
    }
    return false;
}

// The method an interface call of declared runs on a receiver of the type. The most derived
// class that lists the interface and has a slot of its own for the method (an explicit
// implementation or a new virtual slot) implements it; an override there keeps the mapping of
// the base. Without one, the first virtual of that name up the chain does. A virtual slot runs
// the receiver's override of it.
IMethodPtr InterfaceTarget(AppDomain& d, const ILType& type, const IMethodPtr& declared) {
    const IType* itf = declared->DeclaringType();
    // The slot may be filled by a base class while the receiver's class overrides it, so the class
    // rules are applied once more to the method found. Final methods, and those of the receiver's
    // own type, cannot be overridden further.
    auto overridden = [&](const IMethodPtr& m) {
        return m->IsVirtual() && !IsFinal(*m) && m->DeclaringType() != &type
                   ? ClassTarget(d, type, m)
                   : m;
    };
    for (const IType* cur = &type; cur && cur->IsInterpreted(); cur = cur->BaseType().get()) {
        if (!ListsInterface(*cur, *itf)) continue;
        const auto& it = static_cast<const ILType&>(*cur);
        if (IMethodPtr e = ExplicitImpl(d, it, *declared)) return e;
        if (IMethodPtr m = MatchingVirtual(*cur, *declared, true)) return overridden(m);
    }
    for (const IType* cur = &type; cur && cur->IsInterpreted(); cur = cur->BaseType().get()) {
        const auto& it = static_cast<const ILType&>(*cur);
        if (IMethodPtr e = ExplicitImpl(d, it, *declared)) return e;
        if (IMethodPtr m = MatchingVirtual(*cur, *declared, false)) return overridden(m);
    }
    return declared;
}

IMethodPtr FindOverride(AppDomain& d, const ILType& type, const IMethodPtr& declared) {
    const IType* declaring = declared->DeclaringType();
    if (declaring && declaring->IsInterface()) return InterfaceTarget(d, type, declared);
    return ClassTarget(d, type, declared);
}

}  // namespace

// Finds an instance method from a bare name and parameter count, for callers that have no declared
// method to start from. The search goes from the most derived type upwards, and null means a null
// receiver or no such member.
IMethodPtr DispatchByName(AppDomain& d, const runtime::Object& receiver, const std::string& name, int paramCount) {
    if (!receiver) return nullptr;
    const runtime::IObject* raw = receiver.get();
    if (!IsInstanceObject(raw)) {
        // A host receiver: its own type's member (a member described on a base it lacks).
        ITypePtr rt = RuntimeTypeOf(d, receiver);
        for (const IType* t = rt.get(); t; t = t->BaseType().get()) {
            for (const auto& m : t->Methods()) {
                if (m->Name() == name && m->ParameterCount() == paramCount && !m->IsStatic()) return m;
            }
        }
        return nullptr;
    }
    const ILType* t = static_cast<const Instance&>(*raw).Type().get();
    for (const IType* cur = t; cur && cur->IsInterpreted(); cur = cur->BaseType().get()) {
        for (const auto& m : cur->Methods()) {
            if (m->IsStatic() || m->ParameterCount() != paramCount) continue;
            const std::string& n = m->Name();
            // Also accepts explicit implementations, whose names carry the interface in front. For
            // "Run" and "I.Run" the last 4 characters are compared with ".Run"; the dot keeps
            // "ReRun" from matching, and the size test keeps the start position from going below
            // zero.
            if (n == name || (n.size() > name.size() &&
                              n.compare(n.size() - name.size() - 1, name.size() + 1, "." + name) == 0))
                return m;
        }
    }
    return nullptr;
}

// Chooses the method that runs for a virtual or interface call. If no better target is found, the
// declared method comes back unchanged, so a caller has to cope with an abstract or interface
// method as the result.
IMethodPtr Dispatch(AppDomain& d, const runtime::Object& receiver, const IMethodPtr& declared) {
    if (!receiver || !declared) return declared;
    const runtime::IObject* raw = receiver.get();
    if (IsInstanceObject(raw)) {
        const auto& inst = static_cast<const Instance&>(*raw);
        const ILType* t = inst.Type().get();
        DomainState& st = StateOf(d);
        std::lock_guard lock(st.mutex);
        // Results are cached by receiver type and declared method, so the walk up the hierarchy
        // happens once per pair. The lock covers the search too, during which Construct may take
        // the same mutex again.
        auto& table = st.vtables[t];
        if (auto it = table.find(declared.get()); it != table.end()) return it->second;
        IMethodPtr target = FindOverride(d, *t, declared);
        // Overrides are found as open generic methods, while the call names an instance. The
        // call's own arguments are applied to the target, and the instance is what gets cached.
        if (target && target->IsGenericDefinition() && declared->IsGenericInstance())
            target = target->MakeGenericMethod(declared->GenericArguments());
        table[declared.get()] = target;
        return target;
    }
    // The receiver is a host object here, so it has no interpreted override to look for.
    if (declared->IsInterpreted()) return declared;
    // A host receiver of an interface or base method: its own type's member of that name.
    const IType* declaring = declared->DeclaringType();
    if (declaring && (declaring->IsInterface() || declaring->FullName() == "System.Object")) {
        if (ITypePtr rt = d.GetType(raw->TypeName()); rt && !rt->IsInterpreted() && rt.get() != declaring) {
            for (const IType* t = rt.get(); t; t = t->BaseType().get()) {
                // The overload of the declared parameter types first (IEquatable<int>.Equals is
                // Equals(Int32), not Equals(Object)), else the first of that name and count.
                IMethodPtr first;
                for (const auto& m : t->Methods()) {
                    // Members that are merely described are passed over: one counts if it has an
                    // implementation or a redirection, so the call does not land on a method that
                    // has nothing to run.
                    if (m->Name() == declared->Name() &&
                        m->ParameterCount() == declared->ParameterCount() && !m->IsStatic() &&
                        (static_cast<const HostMethod&>(*m).Implementation() ||
                         d.FindRedirection(*m))) {
                        if (SameParameters(*m, *declared)) return m;
                        if (!first) first = m;
                    }
                }
                // A loose match on a derived type is taken before the bases are searched, even if
                // a base has the exact overload.
                if (first) return first;
            }
        }
    }
    return declared;
}

}  // namespace exec

// --- casts and run-time types ---------------------------------------------------------------------

namespace {
bool NameIsA(AppDomain& d, const std::string& have, const IType& want) {
    if (have == want.FullName()) return true;
    ITypePtr t = d.GetType(have);
    return t && t->CanAssignTo(want);
}

// A type by its full name, array types first (host generic names hold placeholders for them).
ITypePtr TypeByName(AppDomain& d, const std::string& name) {
    {
        auto& st = exec::StateOf(d);
        std::lock_guard lock(st.mutex);
        if (auto it = st.arrays.find(name); it != st.arrays.end()) return it->second;
    }
    return d.GetType(name);
}

// The size of an integer type or an enum's underlying type; 0 for every other type.
int IntegerSize(const IType& t) {
    ValueKind k = t.Kind();
    // An enum whose kind is still Object is taken as Int32, the same rule ResolveFields uses for
    // enum fields.
    if (t.IsEnum() && k == ValueKind::Object) k = ValueKind::Int32;
    switch (k) {
        case ValueKind::SByte:
        case ValueKind::Byte:
            return 1;
        case ValueKind::Int16:
        case ValueKind::UInt16:
            return 2;
        case ValueKind::Int32:
        case ValueKind::UInt32:
            return 4;
        case ValueKind::Int64:
        case ValueKind::UInt64:
        case ValueKind::IntPtr:
        case ValueKind::UIntPtr:
            return 8;
        default:
            // Boolean, Char, the floating types and structs end here. ElementFits reads 0 as not
            // interchangeable, so such elements match their own type alone.
            return 0;
    }
}

// A reference type's base classes and interfaces, host ones compared by name (placeholders may
// stand for them).
bool ReferenceIsA(const IType& have, const IType& want) {
    if (have.CanAssignTo(want)) return true;
    const std::string& name = want.FullName();
    std::vector<const IType*> pending{&have};
    // Types already visited are not remembered, so the step limit is what ends the walk if the
    // links form a cycle. Reaching it counts as no match.
    for (int steps = 0; !pending.empty() && steps < 4096; ++steps) {
        const IType* t = pending.back();
        pending.pop_back();
        if (t->FullName() == name) return true;
        if (t->BaseType()) pending.push_back(t->BaseType().get());
        for (const auto& i : t->Interfaces()) pending.push_back(i.get());
    }
    return false;
}

// Declared early because this function and ElementFits call each other for arrays of arrays.
bool ArrayShapeIsA(AppDomain& d, const ITypePtr& element, int rank, bool vector, const IType& want,
                   int depth);

// Whether an array of `have` elements is also an array of `want` elements: the same type, a
// reference type's bases and interfaces (array covariance), or integers of one size (an enum and
// its underlying type, signed and unsigned).
bool ElementFits(AppDomain& d, const ITypePtr& have, const IType& want, int depth) {
    if (!have) return false;
    if (have.get() == &want || have->FullName() == want.FullName()) return true;
    // Has to come before the test for System.Object: elements stored as values are not references,
    // so an int[] is no object[]. Sizes decide instead: Int32 and UInt32 are both 4 and fit, while
    // Int32 against Object is 4 against 0 and fails.
    if (have->IsValueType() || want.IsValueType()) {
        const int size = IntegerSize(*have);
        return size != 0 && size == IntegerSize(want);
    }
    if (want.FullName() == "System.Object") return true;
    // Host code's arrays of interpreted objects name no element type of their own.
    if (have->FullName() == kInstanceTypeName) return want.IsInterpreted();
    // An element that is itself an array is judged by its own shape one level down, so string[][]
    // counts as object[][].
    if (int r = ArrayRankOf(d, *have); r > 0)
        return ArrayShapeIsA(d, ArrayElementType(d, *have), r, r == 1, want, depth + 1);
    return ReferenceIsA(*have, want);
}

// Whether an array of this element type and shape is an instance of the type: System.Array and
// its interfaces, a compatible array type, or (for a vector) the generic collection interfaces
// of a compatible element type.
bool ArrayShapeIsA(AppDomain& d, const ITypePtr& element, int rank, bool vector, const IType& want,
                   int depth) {
    // Each level of array nesting adds one to depth; past 32 the answer is no, which bounds the
    // mutual recursion.
    if (depth > 32) return false;
    const std::string& name = want.FullName();
    static const char* const plain[] = {"System.Object",
                                        "System.Array",
                                        "System.Collections.IEnumerable",
                                        "System.Collections.ICollection",
                                        "System.Collections.IList",
                                        "System.ICloneable",
                                        "System.Collections.IStructuralComparable",
                                        "System.Collections.IStructuralEquatable"};
    for (const char* p : plain) {
        if (name == p) return true;
    }
    if (int wantRank = ArrayRankOf(d, want); wantRank > 0) {
        // Ranks must agree, and rank 1 alone is not enough: a one-dimensional array that is no
        // vector does not count as the ordinary T[].
        if (wantRank != rank || (wantRank == 1 && !vector)) return false;
        ITypePtr wantElement = ArrayElementType(d, want);
        return wantElement && ElementFits(d, element, *wantElement, depth);
    }
    // Just vectors implement the generic collection interfaces; other arrays stop at the plain
    // ones above.
    if (!vector) return false;
    static const char* const generic[] = {
        "System.Collections.Generic.IList`1<", "System.Collections.Generic.ICollection`1<",
        "System.Collections.Generic.IEnumerable`1<", "System.Collections.Generic.IReadOnlyList`1<",
        "System.Collections.Generic.IReadOnlyCollection`1<"};
    for (const char* g : generic) {
        const size_t n = std::char_traits<char>::length(g);
        // Requires at least one character between the prefix and the closing bracket. From the
        // name of IList`1<System.String> the argument cut out is System.String.
        if (name.size() <= n + 1 || name.compare(0, n, g) != 0 || name.back() != '>') continue;
        std::string argument = name.substr(n, name.size() - n - 1);
        // A host interface over an interpreted type names no type of its own.
        if (argument == kInstanceTypeName) return element && element->IsInterpreted();
        ITypePtr wantElement = TypeByName(d, argument);
        return wantElement && ElementFits(d, element, *wantElement, depth);
    }
    return false;
}
}  // namespace

namespace exec {
bool ArrayIsCollectionOf(AppDomain& d, const ManagedArray& a, const IType& element) {
    if (!a.IsVector()) return false;
    // An array may know its element type just by name. If the name resolves to nothing either,
    // ElementFits gets null and answers false.
    ITypePtr have = a.ElementType() ? a.ElementType() : TypeByName(d, a.ElementTypeName());
    return ElementFits(d, have, element, 0);
}
}  // namespace exec

ITypePtr RuntimeTypeOf(AppDomain& domain, const runtime::Object& obj) {
    if (!obj) return nullptr;
    const runtime::IObject* raw = obj.get();
    if (exec::IsInstanceObject(raw)) {
        return std::const_pointer_cast<ILType>(static_cast<const Instance&>(*raw).Type());
    }
    // A boxed enum value reports its enum type, not the integer it is stored as. Boxes without an
    // enum type go on to the lookup by name.
    if (auto* b = dynamic_cast<const PrimitiveBox*>(raw); b && b->EnumType()) return b->EnumType();
    if (auto* a = dynamic_cast<const ManagedArray*>(raw)) {
        ITypePtr e = a->ElementType() ? a->ElementType() : domain.GetType(a->ElementTypeName());
        if (!e) e = domain.GetOrPlaceholderHostType(a->ElementTypeName());
        return ArrayTypeOf(domain, e, a->Rank());
    }
    std::string name = raw->TypeName();
    if (ITypePtr t = domain.GetType(name)) return t;
    return domain.GetOrPlaceholderHostType(name);
}

// Answers the type test behind casts. Each sort of object has its own rules and is tried in turn,
// ending in a comparison by type name. Null is an instance of nothing here, so a cast that lets
// null through has to check for it first.
bool IsInstanceOf(AppDomain& d, const runtime::Object& obj, const IType& type) {
    if (!obj) return false;
    const std::string& want = type.FullName();
    if (want == "System.Object") return true;
    const runtime::IObject* raw = obj.get();
    if (exec::IsInstanceObject(raw)) {
        const auto& inst = static_cast<const Instance&>(*raw);
        if (inst.Type()->CanAssignTo(type)) return true;
        // Host bases and interfaces compare by name (placeholders may stand for them).
        for (const IType* t = inst.Type().get(); t; t = t->BaseType().get()) {
            if (t->FullName() == want) return true;
            for (const auto& i : t->Interfaces()) {
                if (i->FullName() == want || i->CanAssignTo(type)) return true;
            }
        }
        // Struct instances count as System.ValueType by their flag, even where their chain of
        // bases does not name it.
        return want == "System.ValueType" && inst.Type()->IsValueType();
    }
    if (auto* e = dynamic_cast<const runtime::Exception*>(raw)) {
        // If an interpreted instance stands behind the exception object, the question is put to
        // that instance, whose class chain knows the interpreted exception types.
        if (InstancePtr hot = HotInstanceOf(obj)) return IsInstanceOf(d, hot, type);
        return e->IsA(want) || NameIsA(d, e->TypeName(), type);
    }
    if (auto* b = dynamic_cast<const PrimitiveBox*>(raw)) {
        if (b->EnumType()) {
            if (b->EnumType().get() == &type || want == "System.Enum" ||
                want == "System.ValueType" || b->EnumType()->FullName() == want)
                return true;
            // The interfaces of System.Enum (IComparable, IFormattable, IConvertible).
            ITypePtr e = d.GetType("System.Enum");
            return e && e->CanAssignTo(type);
        }
    }
    if (auto* a = dynamic_cast<const ManagedArray*>(raw)) {
        ITypePtr element =
            a->ElementType() ? a->ElementType() : TypeByName(d, a->ElementTypeName());
        if (!element) element = d.GetOrPlaceholderHostType(a->ElementTypeName());
        return ArrayShapeIsA(d, element, a->Rank(), a->IsVector(), type, 0);
    }
    if (auto* dl = dynamic_cast<const Delegate*>(raw)) {
        if (want == "System.Delegate" || want == "System.MulticastDelegate") return true;
        // Delegates match by exact type name, apart from the two base classes above.
        return dl->TypeName() == want;
    }
    std::string have = raw->TypeName();
    if (have == want) return true;
    if (want == "System.ValueType") {
        ITypePtr t = d.GetType(have);
        return t && t->IsValueType();
    }
    return NameIsA(d, have, type);
}

}  // namespace interp

namespace interp::exec {

runtime::Object MakeTypeObject(const ITypePtr& t) { return interp::TypeObject(t); }

}  // namespace interp::exec
