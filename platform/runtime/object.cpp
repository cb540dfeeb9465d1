/*
 * Wraps strings and primitive values in shared objects and gets them back out by exact type. The
 * Box overloads choose a box class that stays private here, so callers work through IObject's
 * virtual methods. Unbox and StringValue go the other way, comparing an object's dynamic type with
 * the box class they expect. Number text goes through ToStringIn, which ToString calls with the
 * current culture; string and boolean boxes keep the default nullopt there.
 */
#include "platform/runtime/object.h"

#include <cmath>
#include <cstdio>
#include <typeinfo>

#include "platform/runtime/culture.h"

namespace runtime {

std::optional<std::string> IObject::ToStringIn(const CultureInfo&) const {
    return std::nullopt;
}
bool IObject::Equals(const IObject& other) const {
    return this == &other;
}

namespace {

class StringBox final : public IObject {
public:
    explicit StringBox(std::string v) : value_(std::move(v)) {}
    std::string ToString() const override { return value_; }
    std::string TypeName() const override { return "System.String"; }
    bool Equals(const IObject& other) const override {
        auto* o = dynamic_cast<const StringBox*>(&other);
        return o && o->value_ == value_;
    }
    const std::string& Value() const { return value_; }

private:
    std::string value_;
};

class BoolBox final : public IObject {
public:
    explicit BoolBox(bool v) : value_(v) {}
    std::string ToString() const override { return value_ ? "True" : "False"; }
    std::string TypeName() const override { return "System.Boolean"; }
    bool Equals(const IObject& other) const override {
        auto* o = dynamic_cast<const BoolBox*>(&other);
        return o && o->value_ == value_;
    }
    bool Value() const { return value_; }

private:
    bool value_;
};

template <typename T>
class NumberBox final : public IObject {
public:
    NumberBox(T v, const char* type) : value_(v), type_(type) {}
    std::string ToString() const override {
        return ToStringIn(CultureInfo::CurrentCulture()).value();
    }
    std::string TypeName() const override { return type_; }
    std::optional<std::string> ToStringIn(const CultureInfo& culture) const override {
        if constexpr (std::is_floating_point_v<T>) {
            // Widening a float exposes digits beyond its precision: 0.1f becomes 0.10000000149...,
            // and the limit of 7 significant digits brings it back to 0.1.
            return FormatGeneral(static_cast<double>(value_), std::is_same_v<T, float> ? 7 : 15,
                                 culture);
        } else {
            return FormatInteger(value_, culture);
        }
    }
    // Same box type only, as the runtime's boxed numbers compare; NaN equals NaN.
    bool Equals(const IObject& other) const override {
        // The cast names this very instantiation, so an int32_t 5 and an int64_t 5 are not equal.
        auto* o = dynamic_cast<const NumberBox*>(&other);
        if (!o) return false;
        if constexpr (std::is_floating_point_v<T>) {
            // NaN == NaN is false in C++, so without this test a boxed NaN would not equal itself.
            if (std::isnan(value_) && std::isnan(o->value_)) return true;
        }
        return o->value_ == value_;
    }
    T Value() const { return value_; }

private:
    T value_;
    // Held as a bare pointer, so the text must outlive the box; the Box overloads pass string
    // literals, which last for the whole program.
    const char* type_;
};

}  // namespace

Object Box(std::string text) {
    return std::make_shared<StringBox>(std::move(text));
}
// Without this overload a string literal would go to Box(bool), because the built-in
// pointer-to-bool conversion wins over the one to std::string. A null pointer gives the null
// reference, not an empty string box.
Object Box(const char* text) {
    return text ? Box(std::string(text)) : nullptr;
}
Object Box(bool value) {
    return std::make_shared<BoolBox>(value);
}
Object Box(int32_t value) {
    return std::make_shared<NumberBox<int32_t>>(value, "System.Int32");
}
Object Box(int64_t value) {
    return std::make_shared<NumberBox<int64_t>>(value, "System.Int64");
}
Object Box(uint64_t value) {
    return std::make_shared<NumberBox<uint64_t>>(value, "System.UInt64");
}
Object Box(float value) {
    return std::make_shared<NumberBox<float>>(value, "System.Single");
}
Object Box(double value) {
    return std::make_shared<NumberBox<double>>(value, "System.Double");
}

std::string TextOf(const Object& o) {
    return o ? o->ToString() : std::string();
}

bool Equals(const Object& a, const Object& b) {
    if (!a || !b) return !a && !b;
    return a->Equals(*b);
}

// The box classes are final, so their type identity answers what a dynamic cast would, at a
// fraction of its cost (values are unboxed on every host call).
template <typename B>
const B* AsBox(const IObject* o) {
    // The null test must come first, since typeid on a dereferenced null pointer throws.
    return o && &typeid(*o) == &typeid(B) ? static_cast<const B*>(o) : nullptr;
}

// No numeric conversion takes place: a box of int32_t 7 asked for int64_t gives nullopt.
template <typename T>
std::optional<T> Unbox(const IObject* o) {
    if constexpr (std::is_same_v<T, std::string>) {
        if (auto* b = AsBox<StringBox>(o)) return b->Value();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (auto* b = AsBox<BoolBox>(o)) return b->Value();
    } else {
        if (auto* b = AsBox<NumberBox<T>>(o)) return b->Value();
    }
    return std::nullopt;
}

// The pointer leads into the box itself, so it is valid only while some reference keeps the box
// alive.
const std::string* StringValue(const IObject* o) {
    auto* b = AsBox<StringBox>(o);
    return b ? &b->Value() : nullptr;
}

// The template body is visible only here, so other translation units link against these
// instantiations; a further T needs its own line.
template std::optional<bool> Unbox<bool>(const IObject*);
template std::optional<int32_t> Unbox<int32_t>(const IObject*);
template std::optional<int64_t> Unbox<int64_t>(const IObject*);
template std::optional<uint64_t> Unbox<uint64_t>(const IObject*);
template std::optional<float> Unbox<float>(const IObject*);
template std::optional<double> Unbox<double>(const IObject*);
template std::optional<std::string> Unbox<std::string>(const IObject*);

}  // namespace runtime
