// Loading: reading assemblies and their symbol files, types described in C++, and turning a
// module's description into linked, laid-out types.
#include <cstring>
#include <functional>
#include <optional>
#include <set>

#include "platform/interp/domain/app_domain.h"
#include "platform/runtime/exception.h"

namespace interp {

namespace {
constexpr size_t kMaxImageBytes = size_t{512} << 20;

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
    auto read = [&](size_t n) -> std::optional<int64_t> {
        if (c.value.size() < n) return std::nullopt;
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(c.value[i]) << (8 * i);
        return static_cast<int64_t>(v);
    };
    switch (c.type) {
        case ElementType::Boolean:
        case ElementType::U1: return read(1);
        case ElementType::I1: if (auto v = read(1)) return static_cast<int8_t>(*v); break;
        case ElementType::Char:
        case ElementType::U2: return read(2);
        case ElementType::I2: if (auto v = read(2)) return static_cast<int16_t>(*v); break;
        case ElementType::U4: return read(4);
        case ElementType::I4: if (auto v = read(4)) return static_cast<int32_t>(*v); break;
        case ElementType::I8:
        case ElementType::U8: return read(8);
        default: break;
    }
    return std::nullopt;
}

bool IsCtorName(const std::string& n) {
    return n == ".ctor" || n == ".cctor";
}

std::vector<CustomAttribute> Attributes(const std::vector<metadata::CustomAttributeInfo>& in) {
    std::vector<CustomAttribute> out;
    for (const auto& a : in) out.push_back(CustomAttribute{a.typeName, a.arguments});
    return out;
}

metadata::SigType SigOf(const std::string& typeName) {
    metadata::SigType t;
    t.fullName = typeName;
    t.definitionName = typeName;
    t.element = metadata::ElementType::Class;
    return t;
}

}  // namespace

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
    if (std::memcmp(b.data() + 16, module.mvid.data(), 16) != 0) {
        runtime::Throw("System.BadImageFormatException",
                       "the symbol file does not belong to " + module.moduleName);
    }
}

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
    return Base("System.ValueType");
}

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

TypeBuilder& TypeBuilder::Constructor(std::vector<std::string> parameterTypes,
                                      std::shared_ptr<IMethodBody> body) {
    return Method(".ctor", std::move(parameterTypes), "System.Void", false, std::move(body));
}

// --- loading -------------------------------------------------------------------------------------

// What one load creates before it is committed, and the steps that create it. A load that fails
// after linking its types unlinks them, so that no cycle keeps them.
struct AppDomain::LoadScope {
    LoadScope(AppDomain& d, std::shared_ptr<const metadata::ModuleInfo> mod, const BodyTable* b)
        : domain(d), module(std::move(mod)), m(*module), bodies(b) {
        local.resize(m.types.size());
    }
    ~LoadScope() {
        if (committed) return;
        for (auto& t : local) {
            if (!t) continue;
            t->baseType_.reset();
            t->interfaces_.clear();
        }
    }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;

    void CreateShells();
    void Link();
    void RejectCycles() const;
    void MarkValueTypes();
    void SetEnumKinds();
    void LayOutFields();
    void LayOut(ILType& t, int depth, std::set<const ILType*>& laidOut);
    interp::Field MakeField(const metadata::FieldInfo& fi, ILType& t);
    void AddMembers();
    void AddMethods(ILType& t, size_t typeIndex);
    void AddProperties(ILType& t, size_t typeIndex);
    void Commit();

    AppDomain& domain;
    std::shared_ptr<const metadata::ModuleInfo> module;
    const metadata::ModuleInfo& m;
    const BodyTable* bodies;
    bool committed = false;
    std::vector<std::shared_ptr<ILType>> local;  // by TypeDef index
    std::unordered_map<std::string, std::shared_ptr<ILType>> byName;
    std::unordered_map<std::string, std::shared_ptr<HostType>> placeholders;
};

ITypePtr AppDomain::ResolveSig(const metadata::SigType& sig, LoadScope& scope) {
    using metadata::ElementType;
    if (sig.element == ElementType::Var || sig.element == ElementType::MVar) return nullptr;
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
            name += at && at->IsInterpreted() ? std::string(kInstanceTypeName) : a.fullName;
            args.push_back(std::move(at));
        }
        name += ">";
        if (!HostTypes::Find(name)) {
            if (auto c = HostTypes::Construct(sig.definitionName, args)) return c;
        }
    }
    if (auto d = scope.byName.find(name); d != scope.byName.end()) return d->second;
    if (auto d = loaded_.find(name); d != loaded_.end()) return d->second;
    if (auto d = hostTypes_.find(name); d != hostTypes_.end()) return d->second;
    if (auto real = HostTypes::Find(name)) return real;
    if (auto d = scope.placeholders.find(name); d != scope.placeholders.end()) return d->second;
    auto p = HostType::Create(name);
    p->placeholder_ = true;
    if (sig.isValueType) p->isValueType_ = true;
    scope.placeholders[name] = p;
    return p;
}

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

void AppDomain::DefineTypes(std::string assemblyName, std::vector<TypeBuilder> types) {
    auto module = std::make_shared<metadata::ModuleInfo>();
    module->assemblyName = std::move(assemblyName);
    module->moduleName = module->assemblyName;
    metadata::TypeInfo moduleType;
    moduleType.name = "<Module>";
    moduleType.fullName = "<Module>";
    module->types.push_back(moduleType);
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
        module->types[i + 1].enclosingType = it->second;
    }
    Register(module, &bodies);
}

void AppDomain::Register(std::shared_ptr<const metadata::ModuleInfo> module,
                         const BodyTable* bodies) {
    LoadScope scope(*this, std::move(module), bodies);
    scope.CreateShells();
    scope.Link();
    scope.RejectCycles();
    scope.MarkValueTypes();
    scope.SetEnumKinds();
    scope.LayOutFields();
    scope.AddMembers();
    scope.Commit();
}

// Shells first, so that references between the module's types resolve.
void AppDomain::LoadScope::CreateShells() {
    for (size_t i = 0; i < m.types.size(); ++i) {
        const metadata::TypeInfo& ti = m.types[i];
        if (ti.fullName == "<Module>" || ti.fullName.empty()) continue;
        if (domain.loaded_.count(ti.fullName) || byName.count(ti.fullName)) {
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
        t->isAbstract_ =
            ti.flags & (metadata::flags::kTypeAbstract | metadata::flags::kTypeInterface);
        t->genericParameters_ = ti.genericParameters;
        t->flags_ = ti.flags;
        t->typeDefIndex_ = static_cast<int>(i);
        if (!bodies) t->module_ = module;
        t->attributes_ = Attributes(ti.attributes);
        t->domain_ = domain.weak_from_this();
        local[i] = t;
        byName[ti.fullName] = t;
    }
}

// Enclosing types, base types and interfaces.
void AppDomain::LoadScope::Link() {
    for (size_t i = 0; i < m.types.size(); ++i) {
        auto& t = local[i];
        if (!t) continue;
        const metadata::TypeInfo& ti = m.types[i];
        if (ti.enclosingType >= 0 && static_cast<size_t>(ti.enclosingType) < local.size()) {
            if (auto& outer = local[static_cast<size_t>(ti.enclosingType)]) {
                t->declaringType_ = outer;
                outer->nested_.push_back(t);
            }
        }
        if (ti.extends) t->baseType_ = domain.ResolveSig(*ti.extends, *this);
        for (const auto& itf : ti.interfaces) {
            if (ITypePtr r = domain.ResolveSig(itf, *this)) t->interfaces_.push_back(r);
        }
    }
}

// Base types and interfaces must not lead back to a type: a cycle is a broken image (and would
// keep the types alive for ever).
void AppDomain::LoadScope::RejectCycles() const {
    std::unordered_map<const IType*, int> state;  // 1 visiting, 2 done
    std::function<bool(const IType*, int)> cyclic = [&](const IType* t, int depth) {
        if (!t->IsInterpreted() || depth > 512) return depth > 512;
        int& st = state[t];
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
    for (auto& t : local) {
        if (t && cyclic(t.get(), 0)) {
            runtime::Throw(
                "System.BadImageFormatException",
                "Invalid CIL image: the base types of " + t->FullName() + " form a cycle");
        }
    }
}

void AppDomain::LoadScope::MarkValueTypes() {
    for (auto& t : local) {
        if (!t) continue;
        const ITypePtr& base = t->baseType_;
        if (base && (base->FullName() == "System.ValueType" || base->FullName() == "System.Enum") &&
            t->fullName_ != "System.Enum") {
            t->isValueType_ = true;
            t->isEnum_ = base->FullName() == "System.Enum";
        }
    }
}

// Enums know their underlying kind before any field of theirs is laid out.
void AppDomain::LoadScope::SetEnumKinds() {
    for (size_t i = 0; i < m.types.size(); ++i) {
        auto& t = local[i];
        if (!t || !t->isEnum_) continue;
        for (const auto& fi : m.types[i].fields) {
            if (fi.name == "value__" && !(fi.flags & metadata::flags::kFieldStatic)) {
                ValueKind k = ValueKindOf(fi.type.fullName);
                if (k != ValueKind::Void) t->kind_ = k;
            }
        }
    }
}

// Fields, laid out base first.
void AppDomain::LoadScope::LayOutFields() {
    std::set<const ILType*> laidOut;
    for (auto& t : local) {
        if (t) LayOut(*t, 0, laidOut);
    }
}

void AppDomain::LoadScope::LayOut(ILType& t, int depth, std::set<const ILType*>& laidOut) {
    if (laidOut.count(&t) || depth > 256) return;
    laidOut.insert(&t);
    int instanceIndex = 0;
    if (t.baseType_) {
        if (auto* b = dynamic_cast<ILType*>(t.baseType_.get())) LayOut(*b, depth + 1, laidOut);
        instanceIndex = t.baseType_->IsInterpreted() ? t.baseType_->InstanceFieldCount() : 0;
    }
    size_t idx = 0;
    for (; idx < local.size() && local[idx].get() != &t; ++idx) {
    }
    if (idx == local.size()) return;
    int staticIndex = 0;
    for (const auto& fi : m.types[idx].fields) {
        interp::Field f = MakeField(fi, t);
        f.index = f.isStatic ? staticIndex++ : instanceIndex++;
        if (!f.isStatic && f.name == "value__" && t.isEnum_) t.kind_ = f.kind;
        t.fields_.push_back(std::move(f));
    }
    t.instanceFieldCount_ = instanceIndex;
    t.staticFieldCount_ = staticIndex;
}

// A field of t as its row describes it, without its index.
interp::Field AppDomain::LoadScope::MakeField(const metadata::FieldInfo& fi, ILType& t) {
    interp::Field f;
    f.name = fi.name;
    f.typeName = fi.type.fullName;
    f.isStatic = fi.flags & metadata::flags::kFieldStatic;
    f.isPublic = (fi.flags & metadata::flags::kFieldAccessMask) == metadata::flags::kFieldPublic;
    f.declaringType = &t;
    f.attributes = Attributes(fi.attributes);
    ITypePtr ft = domain.ResolveSig(fi.type, *this);
    f.type = ft;
    f.kind = ft ? (ft->IsEnum() && ft->IsInterpreted() && ft->Kind() == ValueKind::Object
                       ? ValueKind::Int32
                       : ft->Kind())
                : ValueKind::Object;
    if (fi.type.element != metadata::ElementType::ValueType &&
        fi.type.element != metadata::ElementType::Class &&
        fi.type.element != metadata::ElementType::GenericInst) {
        f.kind = ValueKindOf(fi.type.fullName);
        if (f.kind == ValueKind::Void) f.kind = ValueKind::Object;
    }
    f.isLiteral = fi.flags & metadata::flags::kFieldLiteral;
    f.rva = fi.rva;
    if (fi.constant) f.constant = ConstantValue(*fi.constant);
    return f;
}

// Methods and properties.
void AppDomain::LoadScope::AddMembers() {
    for (size_t i = 0; i < m.types.size(); ++i) {
        auto& t = local[i];
        if (!t) continue;
        AddMethods(*t, i);
        AddProperties(*t, i);
    }
}

void AppDomain::LoadScope::AddMethods(ILType& t, size_t typeIndex) {
    const metadata::TypeInfo& ti = m.types[typeIndex];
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
        if (bodies && typeIndex < bodies->size() && k < (*bodies)[typeIndex].size()) {
            meth->body_ = (*bodies)[typeIndex][k];
            meth->hasBody_ = meth->body_ != nullptr;
        }
        t.AddMethodOwned(std::move(meth));
    }
}

void AppDomain::LoadScope::AddProperties(ILType& t, size_t typeIndex) {
    for (const auto& pi : m.types[typeIndex].properties) {
        Property p;
        p.name = pi.name;
        p.typeName = pi.type.fullName;
        if (pi.getter >= 0 && static_cast<size_t>(pi.getter) < t.methods_.size()) {
            p.getter = t.methods_[static_cast<size_t>(pi.getter)].get();
        }
        if (pi.setter >= 0 && static_cast<size_t>(pi.setter) < t.methods_.size()) {
            p.setter = t.methods_[static_cast<size_t>(pi.setter)].get();
        }
        t.properties_.push_back(std::move(p));
    }
}

void AppDomain::LoadScope::Commit() {
    committed = true;
    for (auto& [name, p] : placeholders) {
        if (!domain.hostTypes_.count(name)) domain.hostTypes_[name] = p;
    }
    domain.modules_.push_back(module);
    for (auto& t : local) {
        if (!t) continue;
        // A base or interface that is an instance of an interpreted generic type stands for it
        // as its definition until first use, when the instance is made.
        bool instances =
            t->baseType_ && t->baseType_->IsInterpreted() && t->baseType_->IsGenericDefinition();
        for (const auto& i : t->interfaces_) {
            instances = instances || (i->IsInterpreted() && i->IsGenericDefinition());
        }
        if (instances && !t->IsGenericDefinition() && t->module_)
            t->linksPending_.store(true, std::memory_order_release);
        domain.AddLoaded(t);
        if (t->baseType_ && !t->baseType_->IsInterpreted()) {
            auto host = std::static_pointer_cast<HostType>(t->baseType_);
            if (!domain.loaded_.count(host->FullName())) domain.AddLoaded(host);
        }
    }
}

}  // namespace interp
