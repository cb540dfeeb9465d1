// Type lookup: the process's host type registry with its generic factories, and the domain's
// tables of loaded types, host types in use, placeholders and type indexes.
#include <algorithm>
#include <mutex>

#include "platform/interp/domain/app_domain.h"

namespace interp {

// --- host type registry --------------------------------------------------------------------------

namespace {
struct HostRegistry {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<HostType>> types;
};
HostRegistry& Registry() {
    static auto* r = new HostRegistry;
    return *r;
}
}  // namespace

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

// "Def<A,B<C,D>,E[,]>" -> "Def" and {"A", "B<C,D>", "E[,]"}; false when the name is no constructed
// name.
bool SplitConstructedName(std::string_view name, std::string_view& def,
                          std::vector<std::string>& args) {
    size_t lt = name.find('<');
    if (lt == std::string_view::npos || lt == 0 || name.back() != '>') return false;
    def = name.substr(0, lt);
    int depth = 0;
    size_t start = lt + 1;
    for (size_t i = lt + 1; i + 1 < name.size(); ++i) {
        char c = name[i];
        // Brackets too: the commas of a multi-dimensional array's rank belong to its argument.
        if (c == '<' || c == '[') ++depth;
        if ((c == '>' || c == ']') && --depth < 0) return false;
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

void HostTypes::RegisterGeneric(std::string definitionName, int arity, GenericFactory factory) {
    if (!factory || arity <= 0) return;
    auto& g = Generics();
    std::lock_guard lock(g.mutex);
    g.factories.emplace(std::move(definitionName), std::make_pair(arity, std::move(factory)));
}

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
    for (const auto& a : args) mapped.push_back(a->IsInterpreted() ? InstanceType() : a);
    auto t = factory(mapped, name);
    if (!t) return nullptr;
    Register(t);
    return Find(name);
}

// --- the domain's type tables --------------------------------------------------------------------

void AppDomain::AddLoaded(const ITypePtr& type) {
    std::lock_guard lock(typesMutex_);
    if (loaded_.emplace(type->FullName(), type).second) loadedOrder_.push_back(type);
    TypeIndexOf(*type);
}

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

bool AppDomain::HasType(std::string_view fullName) const {
    std::lock_guard lock(typesMutex_);
    return loaded_.count(std::string(fullName)) > 0;
}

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

void AppDomain::ReplacePlaceholder(const std::shared_ptr<HostType>& real) {
    std::lock_guard lock(typesMutex_);
    const std::string& name = real->FullName();
    auto old = hostTypes_.find(name);
    ITypePtr placeholder = old != hostTypes_.end() ? old->second : nullptr;
    hostTypes_[name] = real;
    if (!placeholder || placeholder == real) return;
    if (auto l = loaded_.find(name); l != loaded_.end()) {
        l->second = real;
        std::replace(loadedOrder_.begin(), loadedOrder_.end(), placeholder, ITypePtr(real));
    }
    if (auto i = indexOf_.find(placeholder.get()); i != indexOf_.end()) {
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

}  // namespace interp
