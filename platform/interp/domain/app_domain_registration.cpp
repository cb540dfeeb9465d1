// The registration tables: delegate shapes and converters, method redirections, default-instance
// factories, cross-binding adaptors and value-type binders, and the generated bindings' entry.
#include <algorithm>

#include "platform/interp/domain/app_domain.h"
#include "platform/runtime/exception.h"

namespace interp {

// --- delegate shapes and converters --------------------------------------------------------------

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
    if (delegateTypeName.empty() || delegateTypeName == sig.TypeName()) return dele;
    const DelegateConverter* conv = FindConvertor(delegateTypeName);
    if (!conv) {
        runtime::Throw("System.Collections.Generic.KeyNotFoundException",
                       "no delegate converter is registered for " + std::string(delegateTypeName));
    }
    return (*conv)(dele);
}

// --- the domain's tables -------------------------------------------------------------------------

bool AppDomain::RegisterCLRMethodRedirection(const IMethodPtr& method, RedirectionHandler handler) {
    if (!method || !handler) return false;
    return redirections_
        .emplace(method.get(), Redirection{method, std::move(handler), DirectHandler{}})
        .second;
}

bool AppDomain::RegisterCLRMethodRedirection(const IMethodPtr& method, DirectHandler handler) {
    if (!method || !handler) return false;
    RedirectionHandler wrapped = [handler](Interpreter& intp, Slot* esp, ManagedObjects& mStack,
                                           const IMethod& m, bool isNewObj) {
        return handler(intp, esp, mStack, m, isNewObj);
    };
    return redirections_.emplace(method.get(), Redirection{method, std::move(wrapped), handler})
        .second;
}

const RedirectionHandler* AppDomain::FindRedirection(const IMethod& method) const {
    const Redirection* r = FindRedirectionEntry(method);
    return r ? &r->handler : nullptr;
}

const AppDomain::Redirection* AppDomain::FindRedirectionEntry(const IMethod& method) const {
    const IMethod* def = method.GenericDefinition();
    if (def) {
        if (auto it = redirections_.find(def); it != redirections_.end()) return &it->second;
    }
    if (auto it = redirections_.find(&method); it != redirections_.end()) return &it->second;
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
            IMethodPtr form = def->MakeGenericMethod(mapped);
            if (auto it = redirections_.find(form.get()); it != redirections_.end()) {
                return &it->second;
            }
        }
    }
    return nullptr;
}

bool AppDomain::RegisterCLRCreateDefaultInstance(const ITypePtr& type,
                                                 std::function<runtime::Object()> factory) {
    if (!type || !factory) return false;
    return factories_.emplace(type->FullName(), std::move(factory)).second;
}

void AppDomain::RegisterCrossBindingAdaptor(const std::shared_ptr<CrossBindingAdaptor>& adaptor) {
    if (!adaptor) runtime::Throw("System.ArgumentNullException", "adaptor is null");
    std::vector<ITypePtr> bases;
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
        if (adaptorByBase_.count(b->FullName())) {
            runtime::Throw("System.Exception", "a cross-binding adaptor for " + b->FullName() +
                                                   " is already registered");
        }
    }
    adaptors_.push_back(adaptor);
    for (const auto& b : bases) {
        adaptorByBase_[b->FullName()] = adaptor.get();
        if (auto h = std::dynamic_pointer_cast<HostType>(b)) RegisterHostType(h);
    }
}

const CrossBindingAdaptor* AppDomain::FindAdaptor(const IType& hostBase) const {
    auto it = adaptorByBase_.find(hostBase.FullName());
    return it == adaptorByBase_.end() ? nullptr : it->second;
}

const CrossBindingAdaptor* AppDomain::AdaptorFor(const ILType& type) const {
    const IType* t = &type;
    for (int depth = 0; t && depth < 256; ++depth) {
        if (!t->IsInterpreted()) {
            if (const CrossBindingAdaptor* a = FindAdaptor(*t)) return a;
        }
        t = t->BaseType().get();
    }
    t = &type;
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

ITypePtr AppDomain::ReflectionBaseType(const ILType& type) const {
    const ITypePtr& base = type.BaseType();
    if (!base || base->IsInterpreted()) return base;
    if (const CrossBindingAdaptor* a = FindAdaptor(*base)) {
        if (ITypePtr t = a->AdaptorType()) return t;
    }
    return base;
}

int ValueTypeBinder::FieldCount() const {
    return type_ ? type_->InstanceFieldCount() : 0;
}

bool AppDomain::RegisterValueTypeBinder(const ITypePtr& type,
                                        std::shared_ptr<ValueTypeBinder> binder) {
    if (!type || !binder) return false;
    if (binderByName_.count(type->FullName())) return false;
    binder->domain_ = this;
    binder->type_ = type;
    if (auto h = std::dynamic_pointer_cast<HostType>(type)) RegisterHostType(h);
    AddLoaded(type);
    binder->typeIndex_ = TypeIndexOf(*type);
    binderByName_[type->FullName()] = binder.get();
    binders_.push_back(binder);
    binder->RegisterCLRRedirection(*this);
    return true;
}

ValueTypeBinder* AppDomain::FindValueTypeBinder(const IType& type) const {
    auto it = binderByName_.find(type.FullName());
    return it == binderByName_.end() ? nullptr : it->second;
}

ValueTypeBinder* AppDomain::FindValueTypeBinderFor(const runtime::Object& boxed) const {
    for (const auto& b : binders_) {
        if (b->Accepts(boxed)) return b.get();
    }
    return nullptr;
}

bool AppDomain::InitializeGeneratedBindings() {
    ITypePtr t = GetType(kGeneratedBindingsClass);
    if (!t) return false;
    IMethodPtr m = t->GetMethod("Initialize", 1, true);
    if (!m || !m->IsStatic()) return false;
    Invoke(*m, nullptr, {shared_from_this()});
    return true;
}

}  // namespace interp
