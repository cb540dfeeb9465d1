// Delegates: their signatures, invocation of single and multicast delegates, Combine and Remove.
#include <algorithm>
#include <tuple>

#include "platform/interp/domain/app_domain.h"
#include "platform/runtime/exception.h"

namespace interp {

bool DelegateSignature::operator<(const DelegateSignature& o) const {
    return std::tie(isFunction, parameterTypes, resultType) <
           std::tie(o.isFunction, o.parameterTypes, o.resultType);
}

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

Delegate::~Delegate() {
    gc::DeferredRelease release;
    release.Add(std::move(target_));
    for (auto& d : list_) release.Add(std::move(d));
}

const IMethodPtr& Delegate::Method() const {
    return list_.empty() ? method_ : list_.back()->method_;
}

const runtime::Object& Delegate::Target() const {
    return list_.empty() ? target_ : list_.back()->target_;
}

std::string Delegate::TypeName() const {
    return typeName_.empty() ? signature_.TypeName() : typeName_;
}

runtime::Object Delegate::Invoke(const std::vector<runtime::Object>& args) const {
    if (!list_.empty()) {
        runtime::Object last;
        for (const auto& d : list_) last = d->Invoke(args);
        return last;
    }
    auto domain = domain_.lock();
    if (!domain) runtime::Throw("System.ObjectDisposedException", "the delegate's domain is gone");
    if (args.size() != signature_.parameterTypes.size()) {
        runtime::Throw("System.ArgumentException",
                       "wrong number of arguments for " + signature_.TypeName());
    }
    runtime::Object target = target_;
    // A static method closed over its first argument takes the target as that argument.
    if (method_->IsStatic() && target_ &&
        method_->ParameterCount() == static_cast<int>(args.size()) + 1) {
        std::vector<runtime::Object> all{target_};
        all.insert(all.end(), args.begin(), args.end());
        return domain->Invoke(*method_, nullptr, all);
    }
    return domain->Invoke(*method_, target, args);
}

void Delegate::Traverse(const ReferenceVisitor& visit) const {
    if (target_) visit(target_);
    for (const auto& d : list_) visit(d);
}

void Delegate::ClearReferences() {
    target_.reset();
    list_.clear();
}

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

runtime::Object Delegate::Combine(const runtime::Object& a, const runtime::Object& b) {
    if (!a) return b;
    if (!b) return a;
    auto* da = dynamic_cast<const Delegate*>(a.get());
    auto* db = dynamic_cast<const Delegate*>(b.get());
    if (!da || !db) runtime::Throw("System.ArgumentException", "only delegates can be combined");
    if (da->TypeName() != db->TypeName())
        runtime::Throw("System.ArgumentException", "Delegates must be of the same type.");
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
    auto m =
        std::make_shared<Delegate>(da->signature_, da->domain_, nullptr, nullptr, da->typeName_);
    m->list_ = std::move(list);
    return m;
}

runtime::Object Delegate::Remove(const runtime::Object& source, const runtime::Object& value) {
    if (!source || !value) return source;
    auto* ds = dynamic_cast<const Delegate*>(source.get());
    auto* dv = dynamic_cast<const Delegate*>(value.get());
    if (!ds || !dv) return source;
    std::vector<std::shared_ptr<const Delegate>> list =
        ds->list_.empty()
            ? std::vector<std::shared_ptr<const Delegate>>{std::static_pointer_cast<const Delegate>(
                  source)}
            : ds->list_;
    std::vector<std::shared_ptr<const Delegate>> remove =
        dv->list_.empty()
            ? std::vector<std::shared_ptr<const Delegate>>{std::static_pointer_cast<const Delegate>(
                  value)}
            : dv->list_;
    // The last occurrence of the removed list as a contiguous run goes.
    if (remove.size() > list.size()) return source;
    for (size_t start = list.size() - remove.size() + 1; start-- > 0;) {
        bool same = true;
        for (size_t k = 0; k < remove.size() && same; ++k)
            same = list[start + k]->Equals(*remove[k]);
        if (!same) continue;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(start),
                   list.begin() + static_cast<std::ptrdiff_t>(start + remove.size()));
        if (list.empty()) return nullptr;
        if (list.size() == 1) return list[0];
        auto m = std::make_shared<Delegate>(ds->signature_, ds->domain_, nullptr, nullptr,
                                            ds->typeName_);
        m->list_ = std::move(list);
        return m;
    }
    return source;
}

}  // namespace interp
