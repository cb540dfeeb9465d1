#include "platform/runtime/object.h"

#include <cmath>
#include <cstdio>

#include "platform/runtime/culture.h"

namespace runtime {

std::optional<std::string> IObject::ToStringIn(const CultureInfo&) const {
    return std::nullopt;
}

namespace {

class StringBox final : public IObject {
public:
    explicit StringBox(std::string v) : value_(std::move(v)) {}
    std::string ToString() const override { return value_; }
    std::string TypeName() const override { return "System.String"; }
    const std::string& Value() const { return value_; }

private:
    std::string value_;
};

class BoolBox final : public IObject {
public:
    explicit BoolBox(bool v) : value_(v) {}
    std::string ToString() const override { return value_ ? "True" : "False"; }
    std::string TypeName() const override { return "System.Boolean"; }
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
    T Value() const { return value_; }
    std::optional<std::string> ToStringIn(const CultureInfo& culture) const override {
        if constexpr (std::is_floating_point_v<T>) {
            return FormatGeneral(static_cast<double>(value_), std::is_same_v<T, float> ? 7 : 15,
                                 culture);
        } else {
            return FormatInteger(value_, culture);
        }
    }

private:
    T value_;
    const char* type_;
};

}  // namespace

Object Box(std::string text) {
    return std::make_shared<StringBox>(std::move(text));
}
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

template <>
std::optional<std::string> Unbox<std::string>(const Object& o) {
    if (auto* b = dynamic_cast<const StringBox*>(o.get())) return b->Value();
    return std::nullopt;
}

template <>
std::optional<bool> Unbox<bool>(const Object& o) {
    if (auto* b = dynamic_cast<const BoolBox*>(o.get())) return b->Value();
    return std::nullopt;
}

namespace {
template <typename T>
std::optional<T> UnboxNumber(const Object& o) {
    if (auto* b = dynamic_cast<const NumberBox<T>*>(o.get())) return b->Value();
    return std::nullopt;
}
}  // namespace

template <>
std::optional<int32_t> Unbox<int32_t>(const Object& o) {
    return UnboxNumber<int32_t>(o);
}
template <>
std::optional<int64_t> Unbox<int64_t>(const Object& o) {
    return UnboxNumber<int64_t>(o);
}
template <>
std::optional<uint64_t> Unbox<uint64_t>(const Object& o) {
    return UnboxNumber<uint64_t>(o);
}
template <>
std::optional<float> Unbox<float>(const Object& o) {
    return UnboxNumber<float>(o);
}
template <>
std::optional<double> Unbox<double>(const Object& o) {
    return UnboxNumber<double>(o);
}

std::string TextOf(const Object& o) {
    return o ? o->ToString() : std::string();
}

}  // namespace runtime
