// Observable values: BindableProperty<T> holds one value and calls its subscribers when an
// assignment really changes it. Subscribers are multicast callback values (Delegate) assigned or
// combined directly on the public fields, the way the runtime's delegates are.
//
// A notification runs over the subscriber list as it was when the call began: a subscriber that
// unsubscribes (or replaces the whole list) during it does not disturb the running pass, and is
// not called on later changes. Callbacks run on the thread that assigns; the holder takes no
// locks (one thread at a time, the main thread in this system).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/runtime/culture.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/number_text.h"
#include "platform/runtime/object.h"

namespace Quarn::Core {

// What makes a one-entry delegate: a function callable with the arguments, other than a
// delegate itself or a null.
template <typename F, typename D, typename... Args>
concept DelegateFunction =
    !std::is_same_v<std::decay_t<F>, D> && !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
    std::is_invocable_v<F&, Args...>;

// An immutable list of callbacks, empty meaning "none". Copies share their entries; each
// callback made from a function is one entry, identified by identity, so removing the same
// Delegate value that was added takes it out again.
template <typename... Args>
class Delegate {
public:
    using Function = std::function<void(Args...)>;

    Delegate() = default;
    Delegate(std::nullptr_t) {}
    template <typename F>
    requires DelegateFunction<F, Delegate, Args...> Delegate(F&& f) {
        Function fn(std::forward<F>(f));
        if (fn) entries_ = std::make_shared<const Entries>(Entries{MakeEntry(std::move(fn))});
    }

    explicit operator bool() const { return entries_ && !entries_->empty(); }

    // Calls every entry in order, over the list as it is now.
    void operator()(Args... args) const {
        std::shared_ptr<const Entries> snapshot = entries_;
        if (!snapshot) return;
        for (const auto& entry : *snapshot) (*entry)(args...);
    }

    // a's entries followed by b's.
    friend Delegate operator+(const Delegate& a, const Delegate& b) {
        if (!b) return a;
        if (!a) return b;
        Entries joined(*a.entries_);
        joined.insert(joined.end(), b.entries_->begin(), b.entries_->end());
        return Delegate(std::move(joined));
    }
    // a without the last occurrence of b's entries as one run; a unchanged when there is none.
    friend Delegate operator-(const Delegate& a, const Delegate& b) {
        if (!a || !b) return a;
        const Entries& all = *a.entries_;
        const Entries& part = *b.entries_;
        if (part.size() > all.size()) return a;
        for (size_t start = all.size() - part.size() + 1; start-- > 0;) {
            if (std::equal(part.begin(), part.end(), all.begin() + static_cast<ptrdiff_t>(start))) {
                Entries rest(all.begin(), all.begin() + static_cast<ptrdiff_t>(start));
                rest.insert(rest.end(), all.begin() + static_cast<ptrdiff_t>(start + part.size()),
                            all.end());
                return Delegate(std::move(rest));
            }
        }
        return a;
    }
    Delegate& operator+=(const Delegate& b) { return *this = *this + b; }
    Delegate& operator-=(const Delegate& b) { return *this = *this - b; }

    friend bool operator==(const Delegate& a, const Delegate& b) {
        if (!a || !b) return !a && !b;
        return *a.entries_ == *b.entries_;
    }
    friend bool operator==(const Delegate& a, std::nullptr_t) { return !a; }

private:
    using Entries = std::vector<std::shared_ptr<const Function>>;
    static std::shared_ptr<const Function> MakeEntry(Function fn) {
        return std::make_shared<const Function>(std::move(fn));
    }
    explicit Delegate(Entries entries) {
        if (!entries.empty()) entries_ = std::make_shared<const Entries>(std::move(entries));
    }

    std::shared_ptr<const Entries> entries_;
};

namespace detail {

template <typename T>
struct IsObjectReference : std::false_type {};
template <typename X>
struct IsObjectReference<std::shared_ptr<X>>
    : std::bool_constant<std::is_base_of_v<runtime::IObject, std::remove_const_t<X>>> {};

template <typename T>
concept BindableNumber = std::is_same_v<T, uint8_t> || std::is_same_v<T, int8_t> ||
    std::is_same_v<T, int16_t> || std::is_same_v<T, uint16_t> || std::is_same_v<T, int32_t> ||
    std::is_same_v<T, uint32_t> || std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t> ||
    std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, runtime::Decimal>;

}  // namespace detail

// The kinds a holder takes: bool, the UTF-16 unit char16_t, the integer kinds, float, double,
// runtime::Decimal, text (std::string) and references to objects (runtime::Object or
// std::shared_ptr of any runtime::IObject class; null allowed).
template <typename T>
concept Bindable =
    std::is_same_v<T, bool> || std::is_same_v<T, char16_t> || detail::BindableNumber<T> ||
    std::is_same_v<T, std::string> || detail::IsObjectReference<T>::value;

template <Bindable T>
class BindableProperty {
public:
    // Called with the new value after a change.
    Delegate<T> OnChange;
    // Called after OnChange with the old value and the value stored when it is called.
    Delegate<T, T> OnChangeWithOldVal;

    // Stores `val`; no callback is set or called.
    explicit BindableProperty(T val) : value_(std::move(val)) {}
    BindableProperty(const BindableProperty&) = delete;  // a holder is one shared object
    BindableProperty& operator=(const BindableProperty&) = delete;

    const T& Value() const { return value_; }
    // Nothing happens when `value` equals the stored value. Otherwise stores it, calls OnChange
    // with it, then (read after OnChange returned) OnChangeWithOldVal with the old value and the
    // value stored at that moment, which a re-entrant assignment inside OnChange may have changed.
    void Value(T value) {
        if (Same(value_, value)) return;
        T old = std::move(value_);
        value_ = value;
        if (OnChange) OnChange(std::move(value));
        if (OnChangeWithOldVal) OnChangeWithOldVal(std::move(old), value_);
    }

    // Stores T's default (0, false, the zero character, empty text, null, decimal 0 with scale 0)
    // without calling any callback.
    void Clear() { value_ = T{}; }

    operator T() const { return value_; }

    // The value's text in the current culture: "True"/"False", the character itself, integer
    // digits, the general format with 7 (float) or 15 (double) significant digits, a decimal's
    // digits with its scale, the text itself, an object's own text, or "null" for a null reference.
    std::string ToString() const {
        const auto& culture = runtime::CultureInfo::CurrentCulture();
        if constexpr (detail::IsObjectReference<T>::value) {
            return value_ ? value_->ToString() : std::string("null");
        } else if constexpr (std::is_same_v<T, std::string>) {
            return value_;
        } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, char16_t>) {
            return runtime::ToText(value_);
        } else {
            return runtime::ToText(value_, culture);
        }
    }

private:
    // Numeric equality (1.0 equals 1.00; 0 equals -0; NaN equals NaN), content equality for
    // text, null equals null, and an object's own equality otherwise.
    static bool Same(const T& a, const T& b) {
        if constexpr (std::is_floating_point_v<T>) {
            return a == b || (std::isnan(a) && std::isnan(b));
        } else if constexpr (detail::IsObjectReference<T>::value) {
            if (!a || !b) return !a && !b;
            return a == b || a->Equals(*b);
        } else {
            return a == b;
        }
    }

    T value_;
};

}  // namespace Quarn::Core
