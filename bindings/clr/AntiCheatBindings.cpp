// The protected values: every numeric type of the family with its constructors, conversions,
// comparisons, steps and arithmetic, the flag and the text, and the detection callback. Values
// travel boxed as the protected-value library boxes them; QnInt as its binder keeps it.
#include <tuple>

#include "bindings/clr/CLRBindings.h"
#include "bindings/clr/Values.h"
#include "protected_values/AntiCheatHelper.h"
#include "protected_values/QnBool.h"
#include "protected_values/QnString.h"
#include "protected_values/QnValue.h"

namespace Quarn::Bindings {

namespace {

using namespace Quarn::AntiCheat;

// Operand reading goes by these names: ReadOperand turns a parameter's type name into a value
// kind, so kBool and kInt operands are read as primitives, while kString and the protected types
// arrive as objects.
const std::string kVoid = "System.Void", kString = "System.String", kBool = "System.Boolean",
                  kInt = "System.Int32", kObject = "System.Object";

// The protected text's box (its text may be missing, which the library's box does not show).
class TextBox final : public runtime::IObject {
public:
    // Boxed makes this box and Protected<QnString> opens it again, so a missing text survives the
    // round trip through the interpreter. Only the box's own ToString flattens missing to "".
    explicit TextBox(QnString v) : value(std::move(v)) {}
    std::string ToString() const override { return value.ToString().value_or(""); }
    std::string TypeName() const override { return QnString::TypeName(); }
    bool Equals(const runtime::IObject& other) const override { return value.Equals(&other); }
    QnString value;
};

// Undoes Boxed: it accepts the box type Boxed makes for Q and also the interpreter's own boxed
// form. An object that is neither ends in System.InvalidCastException.
template <class Q>
Q Protected(const runtime::Object& o) {
    if (!o) return Q{};  // a value never assigned holds the default
    if constexpr (std::is_same_v<Q, QnString>) {
        if (auto* box = dynamic_cast<const TextBox*>(o.get())) return box->value;
    } else {
        // QnInt also passes through here first, although Boxed makes no QnBox for it, because a
        // value boxed elsewhere may come in that shape.
        if (auto* box = dynamic_cast<const QnBox<Q>*>(o.get())) return box->Value();
    }
    // This is the normal way in for a QnInt made by Boxed; for the other types it is the fallback
    // after their own box did not match.
    if (const Q* v = interp::UnboxValue<Q>(o)) return *v;
    Call::ThrowCast();
}

// Each form chosen here must stay readable by Protected above. Changing one branch without the
// other makes every operator of that type throw a cast error on its own results.
template <class Q>
runtime::Object Boxed(const Q& v) {
    if constexpr (std::is_same_v<Q, QnInt>) {
        return interp::BoxValue(v, Q::TypeName());  // the form its binder keeps unboxed
    } else if constexpr (std::is_same_v<Q, QnString>) {
        return std::make_shared<TextBox>(v);
    } else {
        return std::make_shared<QnBox<Q>>(v);
    }
}

// Reads operand i of the call; an index past the end throws in Arg, while a null operand gives the
// default Q.
template <class Q>
Q Protected(const Call& c, size_t i) {
    return Protected<Q>(c.Arg(i));
}

// The receiver of an instance member (a value read through its place).
template <class Q>
Q Self(const Call& c) {
    return Protected<Q>(c.Self());
}

template <class P>
P PlainArg(const Call& c, size_t i) {
    return PlainOf<P>(c.Arg(i));
}

// Equals, GetHashCode and ToString of a protected type Q.
template <class Q>
void ValueMembers(TypeSpec& s) {
    // Shared by the numeric types and the flag. Text declares its own three members, since its
    // ToString may have no text and must then answer null.
    s.Method("ToString", {}, kString, [](Call& c) { return Ret(Self<Q>(c).ToString()); });
    s.Method("GetHashCode", {}, kInt, [](Call& c) { return Ret(Self<Q>(c).GetHashCode()); });
    s.Method("Equals", {kObject}, kBool, [](Call& c) {
        runtime::Object other = c.Arg(0);
        // Q's own Equals receives the argument as a QnBox, so a value in the interpreter's boxed
        // form is wrapped again first. Any other object is passed on unchanged.
        if (const Q* v = interp::UnboxValue<Q>(other)) other = std::make_shared<QnBox<Q>>(*v);
        return Ret(Self<Q>(c).Equals(other));
    });
}

// Builds one description from a traits type: Interface is the plain type it converts to and from,
// kHasIntCtor adds an Int32 constructor, and Seconds lists the plain types accepted on the right
// of arithmetic.
template <class Tr>
TypeSpec Numeric() {
    using Q = QnValue<Tr>;
    using I = typename Tr::Interface;
    const std::string name = Q::TypeName();
    const std::string plain = runtime::RuntimeTypeName<I>();
    TypeSpec s{.name = name, .options = {.isValueType = true}};
    // The fields carry a name and a type but no accessors, so they describe the layout without
    // giving a way to read or write it through the descriptor.
    if constexpr (std::is_same_v<Q, QnInt>) {
        // The binder's slot layout.
        for (const char* f : {"_key", "_value", "_check"}) s.Field(f, kInt, nullptr, nullptr);
    }
    // A constructor answers the finished boxed value. Bind either returns it or, when the
    // constructor runs on an existing local, writes it into that place, so the lambda need not
    // know which case it serves.
    s.Ctor({plain}, [](Call& c) { return Ret(Boxed(Q(PlainArg<I>(c, 0)))); });
    if constexpr (Tr::kHasIntCtor) {
        s.Ctor({kInt}, [](Call& c) { return Ret(Boxed(Q(c.Int(0)))); });
    }
    // Str turns a null argument into "", so the text constructor sees an empty string rather than
    // null.
    s.Ctor({kString}, [](Call& c) { return Ret(Boxed(Q(c.Str(0)))); });
    s.Static("op_Implicit", {plain}, name,
             [](Call& c) { return Ret(Boxed(Q(PlainArg<I>(c, 0)))); });
    // Both conversions share the name op_Implicit and are told apart by their parameter type:
    // plain to protected above, protected to plain here.
    s.Static("op_Implicit", {name}, plain,
             [](Call& c) { return PlainRet(static_cast<I>(Protected<Q>(c, 0))); });
    s.Static("op_Equality", {name, name}, kBool,
             [](Call& c) { return Ret(Protected<Q>(c, 0) == Protected<Q>(c, 1)); });
    s.Static("op_Inequality", {name, name}, kBool,
             [](Call& c) { return Ret(Protected<Q>(c, 0) != Protected<Q>(c, 1)); });
    // QnInt alone gets comparisons with a bare Int32 on the right, so that operand is compared
    // without being made into a protected value.
    if constexpr (std::is_same_v<Q, QnInt>) {
        s.Static("op_Equality", {name, kInt}, kBool,
                 [](Call& c) { return Ret(Protected<Q>(c, 0) == c.Int(1)); });
        s.Static("op_Inequality", {name, kInt}, kBool,
                 [](Call& c) { return Ret(Protected<Q>(c, 0) != c.Int(1)); });
    }
    // Protected hands out a copy, so the operand itself stays as it was and the stepped value is
    // the result. The prefix form matters: for 5 it boxes 6, where the postfix form would box 5.
    s.Static("op_Increment", {name}, name, [](Call& c) {
        Q v = Protected<Q>(c, 0);
        return Ret(Boxed(++v));
    });
    s.Static("op_Decrement", {name}, name, [](Call& c) {
        Q v = Protected<Q>(c, 0);
        return Ret(Boxed(--v));
    });
    // Registers one operator in all its overloads: first protected with protected, then protected
    // with each type in Tr::Seconds. The handlers outlive this call, so they capture apply by
    // value.
    auto binary = [&]<class Op>(const char* op, Op apply) {
        s.Static(op, {name, name}, name, [apply](Call& c) {
            Q a = Protected<Q>(c, 0);
            Q b = Protected<Q>(c, 1);
            return Ret(Boxed(Q(apply(a, b))));
        });
        // The tuple is default-made only to unfold its element types; its values are never used.
        // An empty Seconds leaves just the overload with two protected operands.
        std::apply(
            [&](auto... second) {
                // The parameter is a type tag: S names the right operand's type in the signature
                // and picks the conversion in PlainArg<S>.
                auto mixed = [&]<class S>(S) {
                    s.Static(op, {name, runtime::RuntimeTypeName<S>()}, name, [apply](Call& c) {
                        Q a = Protected<Q>(c, 0);
                        // The outer Q(...) brings whatever type the operator yields back to the
                        // protected type, as the declared return type promises.
                        return Ret(Boxed(Q(apply(a, PlainArg<S>(c, 1)))));
                    });
                };
                (mixed(second), ...);
            },
            typename Tr::Seconds{});
    };
    // The right side is generic so that one lambda serves both overload kinds: b is a Q in the
    // first and a plain S in the mixed ones.
    binary("op_Addition", [](const Q& a, const auto& b) { return a + b; });
    binary("op_Subtraction", [](const Q& a, const auto& b) { return a - b; });
    binary("op_Multiply", [](const Q& a, const auto& b) { return a * b; });
    binary("op_Division", [](const Q& a, const auto& b) { return a / b; });
    binary("op_Modulus", [](const Q& a, const auto& b) { return a % b; });
    ValueMembers<Q>(s);
    return s;
}

// Inequality is written as the negation of == for both operand kinds, so the two operators cannot
// disagree.
TypeSpec Flag() {
    const std::string name = QnBool::TypeName();
    TypeSpec s{.name = name, .options = {.isValueType = true}};
    s.Ctor({kBool}, [](Call& c) { return Ret(Boxed(QnBool(c.Bool(0)))); });
    s.Ctor({kString}, [](Call& c) { return Ret(Boxed(QnBool(c.Str(0)))); });
    s.Static("op_Implicit", {kBool}, name, [](Call& c) { return Ret(Boxed(QnBool(c.Bool(0)))); });
    s.Static("op_Implicit", {name}, kBool,
             [](Call& c) { return Ret(static_cast<bool>(Protected<QnBool>(c, 0))); });
    s.Static("op_Equality", {name, name}, kBool,
             [](Call& c) { return Ret(Protected<QnBool>(c, 0) == Protected<QnBool>(c, 1)); });
    s.Static("op_Inequality", {name, name}, kBool,
             [](Call& c) { return Ret(!(Protected<QnBool>(c, 0) == Protected<QnBool>(c, 1))); });
    s.Static("op_Equality", {name, kBool}, kBool,
             [](Call& c) { return Ret(Protected<QnBool>(c, 0) == c.Bool(1)); });
    s.Static("op_Inequality", {name, kBool}, kBool,
             [](Call& c) { return Ret(!(Protected<QnBool>(c, 0) == c.Bool(1))); });
    // Negation answers a plain Boolean, not another flag, so its result is not boxed as a
    // protected value.
    s.Static("op_LogicalNot", {name}, kBool, [](Call& c) { return Ret(!Protected<QnBool>(c, 0)); });
    ValueMembers<QnBool>(s);
    return s;
}

// Null and "" stay distinct here: StrOrNull on the way in keeps a null as a missing text, and
// Ret::Text on the way out turns a missing text back into null.
TypeSpec Text() {
    const std::string name = QnString::TypeName();
    TypeSpec s{.name = name, .options = {.isValueType = true}};
    s.Ctor({kString}, [](Call& c) { return Ret(Boxed(QnString(c.StrOrNull(0)))); });
    s.Static("op_Implicit", {kString}, name,
             [](Call& c) { return Ret(Boxed(QnString(c.StrOrNull(0)))); });
    s.Static("op_Implicit", {name}, kString, [](Call& c) {
        return Ret::Text(static_cast<QnString::Text>(Protected<QnString>(c, 0)));
    });
    s.Static("op_Equality", {name, name}, kBool,
             [](Call& c) { return Ret(Protected<QnString>(c, 0) == Protected<QnString>(c, 1)); });
    s.Static("op_Inequality", {name, name}, kBool, [](Call& c) {
        return Ret(!(Protected<QnString>(c, 0) == Protected<QnString>(c, 1)));
    });
    s.Static("op_Addition", {name, name}, name, [](Call& c) {
        return Ret(Boxed(Protected<QnString>(c, 0) + Protected<QnString>(c, 1)));
    });
    // Here the plain operand is read with Str, so adding null appends "" instead of carrying a
    // missing text into the sum.
    s.Static("op_Addition", {name, kString}, name,
             [](Call& c) { return Ret(Boxed(Protected<QnString>(c, 0) + c.Str(1))); });
    s.Method("ToString", {}, kString,
             [](Call& c) { return Ret::Text(Self<QnString>(c).ToString()); });
    s.Method("GetHashCode", {}, kInt, [](Call& c) { return Ret(Self<QnString>(c).GetHashCode()); });
    s.Method("Equals", {kObject}, kBool,
             [](Call& c) { return Ret(Self<QnString>(c).Equals(c.Arg(0))); });
    return s;
}

// The delegate arrives as an object and Action0 wraps it into the callback form the helper takes.
// The member is declared void, so the empty Ret leaves no result on the stack.
TypeSpec Detection() {
    TypeSpec s{.name = "Quarn.AntiCheat.AntiCheatHelper"};
    s.Static("OnMemoryCheatDetected", {"System.Action"}, kVoid, [](Call& c) {
        AntiCheatHelper::OnMemoryCheatDetected(Action0(c.Arg(0)));
        return Ret();
    });
    return s;
}

}  // namespace

// None of these descriptions names a base or an interface, so their order among themselves does
// not affect how they are built.
void DescribeAntiCheat(std::vector<TypeSpec>& out) {
    out.push_back(Numeric<QnIntTraits>());
    out.push_back(Numeric<QnLongTraits>());
    out.push_back(Numeric<QnUIntTraits>());
    out.push_back(Numeric<QnULongTraits>());
    out.push_back(Numeric<QnByteTraits>());
    out.push_back(Numeric<QnSByteTraits>());
    out.push_back(Numeric<QnShortTraits>());
    out.push_back(Numeric<QnUShortTraits>());
    out.push_back(Numeric<QnCharTraits>());
    out.push_back(Numeric<QnFloatTraits>());
    out.push_back(Numeric<QnDoubleTraits>());
    out.push_back(Numeric<QnDecimalTraits>());
    out.push_back(Flag());
    out.push_back(Text());
    out.push_back(Detection());
}

}  // namespace Quarn::Bindings
