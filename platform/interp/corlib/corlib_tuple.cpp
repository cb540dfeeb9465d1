// System.Tuple`1..`4 and the static Tuple.Create: immutable, equal item-wise, written "(1, a)".
#include <string>
#include <vector>

#include "platform/interp/corlib/corlib_binding.h"
#include "platform/interp/domain/collector.h"

namespace interp::corlib {

namespace {

constexpr int kMaxItems = 4;

std::string TupleName(size_t n) {
    return "System.Tuple`" + std::to_string(n);
}

class Tuple final : public runtime::IObject, public Hashable, public ITraversable {
public:
    Tuple(std::string typeName, std::vector<Value> values, std::vector<ValueKind> valueKinds)
        : typeName_(std::move(typeName)), items(std::move(values)), kinds(std::move(valueKinds)) {}
    std::string ToString() const override {
        std::string out = "(";
        for (size_t i = 0; i < items.size(); ++i) {
            if (i) out += ", ";
            out += ObjectText(BoxValueOf(items[i], kinds[i]));
        }
        return out + ")";
    }
    std::string TypeName() const override { return typeName_; }
    bool Equals(const runtime::IObject& other) const override {
        auto* o = dynamic_cast<const Tuple*>(&other);
        if (!o || o->typeName_ != typeName_) return false;
        for (size_t i = 0; i < items.size(); ++i) {
            if (!ValueEquals(items[i], o->items[i], kinds[i])) return false;
        }
        return true;
    }
    int32_t HashCode() const override {
        uint32_t h = 0;
        for (size_t i = 0; i < items.size(); ++i)
            h = ((h << 5) + h) ^ static_cast<uint32_t>(ValueHash(items[i], kinds[i]));
        return static_cast<int32_t>(h);
    }
    void Traverse(const ReferenceVisitor& visit) const override {
        for (const auto& v : items) {
            if (v.obj) visit(v.obj);
        }
    }
    void ClearReferences() override {
        for (auto& v : items) v.obj.reset();
    }

    std::string typeName_;
    std::vector<Value> items;
    std::vector<ValueKind> kinds;
};

std::vector<ValueKind> KindsOf(const std::vector<ITypePtr>& args) {
    std::vector<ValueKind> kinds;
    for (const auto& n : ArgNames(args)) kinds.push_back(ValueKindOf(n));
    return kinds;
}

runtime::Object MakeTuple(const std::string& name, std::vector<ValueKind> kinds, Call& c) {
    std::vector<Value> items;
    for (int i = 0; i < static_cast<int>(kinds.size()); ++i) items.push_back(c.Val(i));
    return std::make_shared<Tuple>(name, std::move(items), std::move(kinds));
}

std::shared_ptr<HostType> TupleType(const std::vector<ITypePtr>& args, const std::string& name) {
    auto t = NewType(name, "System.Object");
    std::vector<ValueKind> kinds = KindsOf(args);
    std::vector<std::string> params;
    for (size_t i = 0; i < args.size(); ++i) params.push_back("!" + std::to_string(i));
    TypeDecl d(t, ArgNames(args));
    d.Ctor(params, [name, kinds](Call& c) -> Ret { return MakeTuple(name, kinds, c); });
    for (size_t i = 0; i < args.size(); ++i) {
        d.Method("get_Item" + std::to_string(i + 1), {}, params[i], [i](Call& c) -> Ret {
            auto self = std::dynamic_pointer_cast<const Tuple>(c.Self());
            if (!self) runtime::Throw("System.InvalidCastException", "unexpected receiver");
            return Ret(self->items[i]);
        });
    }
    d.Method("ToString", {}, "System.String", [](Call& c) -> Ret { return ObjectText(c.Self()); })
        .Method("Equals", {"System.Object"}, "System.Boolean",
                [](Call& c) -> Ret { return ObjectEquals(c.Self(), c.Arg(0)); })
        .Method("GetHashCode", {}, "System.Int32",
                [](Call& c) -> Ret { return ObjectHashCode(c.Self()); });
    return t;
}

}  // namespace

void RegisterTuples() {
    for (int n = 1; n <= kMaxItems; ++n) HostTypes::RegisterGeneric(TupleName(n), n, TupleType);
    auto statics = NewType("System.Tuple", "System.Object", {.isAbstract = true});
    TypeDecl d(statics);
    for (int n = 1; n <= kMaxItems; ++n) {
        std::vector<std::string> params;
        std::string ret = TupleName(n) + "<";
        for (int i = 0; i < n; ++i) {
            params.push_back("!!" + std::to_string(i));
            ret += (i ? "," : "") + params.back();
        }
        ret += ">";
        d.StaticGeneric("Create", n, params, ret, [n](Call& c) -> Ret {
            const IMethod& m = c.Method();
            std::vector<ITypePtr> args = m.GenericArguments();
            if (static_cast<int>(args.size()) != n)
                runtime::Throw("System.InvalidOperationException",
                               "Tuple.Create is not constructed");
            HostTypes::Construct(TupleName(static_cast<size_t>(n)), args);
            return MakeTuple(HostTypes::ConstructedName(TupleName(static_cast<size_t>(n)), args),
                             KindsOf(args), c);
        });
    }
    Publish(statics);
}

}  // namespace interp::corlib
