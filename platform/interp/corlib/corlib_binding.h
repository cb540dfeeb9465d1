// The binding layer of the runtime library (internal to platform/interp): a member is one short
// function over a Call (operands read by index, by-ref arguments written through) returning a
// Ret; Bind turns it into a handler of the redirection calling shape, and TypeDecl adds members
// to a host type with generic arguments substituted into their signatures.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/interp/corlib/corlib.h"
#include "platform/interp/domain/app_domain.h"
#include "platform/interp/domain/interpreter.h"
#include "platform/interp/domain/types.h"
#include "platform/runtime/culture.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/exception.h"

namespace interp::corlib {

// A value as a slot holds it: primitive kinds by their bits, anything else as an object.
struct Value {
    Slot slot;
    runtime::Object obj;
    bool IsPrimitive() const {
        return slot.kind == SlotKind::Integer || slot.kind == SlotKind::Long ||
               slot.kind == SlotKind::Float || slot.kind == SlotKind::Double;
    }
};

// A member's result: nothing, an object, or primitive bits (converted to the declared kind).
class Ret {
public:
    Ret() = default;
    Ret(std::nullptr_t) : kind_(Kind::Obj) {}
    Ret(runtime::Object o) : kind_(Kind::Obj), obj_(std::move(o)) {}
    template <typename T>
    requires std::is_base_of_v<runtime::IObject, T> Ret(std::shared_ptr<T> o)
        : kind_(Kind::Obj), obj_(std::move(o)) {}
    Ret(std::string s) : kind_(Kind::Obj), obj_(runtime::Box(std::move(s))) {}
    Ret(const char* s) : kind_(Kind::Obj), obj_(runtime::Box(s)) {}
    Ret(bool v) : kind_(Kind::Prim), slot_(Slot::Int(v ? 1 : 0)) {}
    Ret(int32_t v) : kind_(Kind::Prim), slot_(Slot::Int(v)) {}
    Ret(char16_t v) : kind_(Kind::Prim), slot_(Slot::Int(v)) {}
    Ret(int64_t v) : kind_(Kind::Prim), slot_(Slot::Long(v)) {}
    Ret(float v) : kind_(Kind::Prim), slot_(Slot::Float(v)) {}
    Ret(double v) : kind_(Kind::Prim), slot_(Slot::Double(v)) {}
    Ret(Value v);
    static Ret Bits(Slot s) {
        Ret r;
        r.kind_ = Kind::Prim;
        r.slot_ = s;
        return r;
    }

    enum class Kind { None, Obj, Prim };
    Kind kind() const { return kind_; }
    const runtime::Object& obj() const { return obj_; }
    const Slot& slot() const { return slot_; }

private:
    Kind kind_ = Kind::None;
    runtime::Object obj_;
    Slot slot_;
};

// One call of a bound member: its operands below esp (receiver first), read by index.
class Call {
public:
    Call(Interpreter& intp, Slot* esp, const IMethod& method, bool isNewObj);

    Interpreter& Intp() const { return intp_; }
    AppDomain& Domain() const { return intp_.Domain(); }
    const IMethod& Method() const { return method_; }
    bool IsNewObj() const { return isNewObj_; }
    int Count() const { return method_.ParameterCount(); }

    // The receiver (boxed by its declaring type's kind) and its text when it is a string;
    // a null receiver is System.NullReferenceException.
    runtime::Object Self();
    runtime::Object SelfOrNull();  // a value-type receiver that may be default (null)
    const std::string& SelfStr();
    Slot SelfBits();  // a primitive receiver's bits (references followed)
    // Argument i as an object (primitives boxed by the declared kind) or as a value.
    runtime::Object Arg(int i);
    Value Val(int i);
    // Strings: Str gives "" for null, StrOrNull gives null.
    const std::string& Str(int i);
    const std::string* StrOrNull(int i);
    int32_t I32(int i);
    int64_t I64(int i);
    double F64(int i);
    float F32(int i);
    bool Bool(int i) { return I32(i) != 0; }
    char16_t Char(int i) { return static_cast<char16_t>(I32(i)); }
    // Writes through by-ref argument i (out / ref parameters).
    void Out(int i, const runtime::Object& value);
    void OutValue(int i, const Value& value);

    // Pops the operands and writes the result by the convention; returns the new esp.
    Slot* Finish(const Ret& result);

private:
    Slot* Operand(int i) { return intp_.Follow(base_ + (hasSelf_ ? 1 : 0) + i); }
    Slot Bits(Slot* s, ValueKind kind);

    Interpreter& intp_;
    Slot* esp_;
    Slot* base_;
    const IMethod& method_;
    bool isNewObj_;
    bool hasSelf_;
};

// Host objects with value equality give their hash code through this.
class Hashable {
public:
    virtual ~Hashable() = default;
    virtual int32_t HashCode() const = 0;
};

// Host values with their own format strings (decimals, dates) give their text through this.
class Formattable {
public:
    virtual ~Formattable() = default;
    virtual std::string Format(std::string_view format) const = 0;
};

// Host objects standing for members (a delegate's Method) answer MemberInfo.Name through this.
class MemberName {
public:
    virtual ~MemberName() = default;
    virtual std::string Name() const = 0;
};

// What `new object()` makes.
class PlainObject final : public runtime::IObject {
public:
    std::string ToString() const override { return "System.Object"; }
    std::string TypeName() const override { return "System.Object"; }
};

// The type of an object as GetType() reports it.
ITypePtr TypeOfObject(AppDomain& domain, const runtime::Object& o);

using Fn = std::function<Ret(Call&)>;
RedirectionHandler Bind(Fn fn);

// The value of a slot of the kind, and back to a slot / an object.
Value ValueOf(Interpreter& intp, Slot* slot, ValueKind kind);
runtime::Object BoxValueOf(const Value& v, ValueKind kind);
Value ValueFromObject(const runtime::Object& o, ValueKind kind);
// default(T) as an object: a zero box of a number or an enum (keeping its type), a fresh
// interpreted struct, a host value's zero; null for reference types and Nullable`1.
runtime::Object ZeroObject(const ITypePtr& type);
// The same as a value stored by the kind (numbers by their bits).
Value ZeroOf(const ITypePtr& type, ValueKind kind);
// Equality, hash codes and default ordering of values of a kind (C#'s default comparers).
bool ValueEquals(const Value& a, const Value& b, ValueKind kind);
int32_t ValueHash(const Value& v, ValueKind kind);
int ValueCompare(AppDomain& domain, const Value& a, const Value& b, ValueKind kind);
// The C# default ordering of two objects (numbers, strings by the culture's rules, IComparable
// host objects and interpreted instances); InvalidOperationException when they do not compare.
int CompareObjects(AppDomain& domain, const runtime::Object& a, const runtime::Object& b);
// The invariant culture's simple case mapping of one UTF-16 unit (Latin, Greek, Cyrillic,
// Armenian, Glagolitic, the circled and full-width forms); other units map to themselves.
char16_t UpperOf(char16_t c);
char16_t LowerOf(char16_t c);
// String comparison as the culture orders texts (case-insensitive first, lower before upper).
int CultureCompare(std::string_view a, std::string_view b);
// The text of an object as ToString() gives it (culture-aware numbers, interpreted overrides).
std::string ObjectText(const runtime::Object& o);
// Calls a delegate with arguments; System.NullReferenceException for null.
runtime::Object InvokeDelegate(const runtime::Object& dele,
                               const std::vector<runtime::Object>& args);

// Number text: ToString() of primitive bits, ToString(format) with the standard and custom
// number formats, and an object's text under a format item's format.
std::string KindText(ValueKind kind, const Slot& bits, const runtime::CultureInfo& culture);
std::string FormatNumber(ValueKind kind, const Slot& bits, std::string_view format,
                         const runtime::CultureInfo& culture);
std::string FormatObject(const runtime::Object& o, std::string_view format);
// Composite formatting ("{0,-5:F2}"); System.FormatException for a malformed format.
std::string CompositeFormat(const std::string* format, const std::vector<runtime::Object>& args);
// The items of an enumerable: host collections directly, anything else through GetEnumerator,
// MoveNext and get_Current. Null is System.ArgumentNullException.
std::vector<runtime::Object> Enumerate(AppDomain& domain, const runtime::Object& enumerable);
// The elements of an object[] argument; none for null.
std::vector<runtime::Object> ObjectsOf(const runtime::Object& arr);
// Binary search of [lo, hi] by how the item at an index orders against the one sought: the
// index of a match, else the complement of where it would go.
template <typename Index, typename OrderAt>
Index BinarySearch(Index lo, Index hi, const OrderAt& orderAt) {
    while (lo <= hi) {
        Index mid = lo + (hi - lo) / 2;
        int r = orderAt(mid);
        if (r == 0) return mid;
        if (r < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return ~lo;
}

// A parameterless member by name or by its explicit implementation's name (GetEnumerator,
// MoveNext, get_Current as compilers name them).
IMethodPtr EnumerableMember(const IType& type, const std::string& name);
// New List`1 / Dictionary`2 objects holding the items; a repeated or null key throws as Add does.
runtime::Object MakeList(const ITypePtr& element, const std::vector<runtime::Object>& items);
// A ReadOnlyCollection`1 over a list object.
runtime::Object MakeReadOnly(const ITypePtr& element, const runtime::Object& list);
runtime::Object MakePair(const ITypePtr& key, const ITypePtr& value, const runtime::Object& k,
                         const runtime::Object& v);
runtime::Object MakeDictionary(
    const ITypePtr& key, const ITypePtr& value,
    const std::vector<std::pair<runtime::Object, runtime::Object>>& items);

// Sorting as the runtime sorts (its introspective sort, so equal elements end where they end in
// C#), with the default order, a Comparison delegate or an IComparer object; a failing comparison
// comes out as InvalidOperationException with the failure inside.
using Ordering = std::function<int(const Value&, const Value&)>;
void SortValues(std::vector<Value>& items, size_t start, size_t count, const Ordering& compare);
Ordering DefaultOrder(AppDomain& domain, ValueKind kind);
Ordering DelegateOrder(const runtime::Object& comparison, ValueKind kind);
Ordering ComparerOrder(AppDomain& domain, const runtime::Object& comparer, ValueKind kind);

// Adds members to a host type; "!N" in type names stands for the Nth generic argument, and a
// trailing '&' marks a by-ref parameter.
class TypeDecl {
public:
    explicit TypeDecl(std::shared_ptr<HostType> type, std::vector<std::string> args = {})
        : type_(std::move(type)), args_(std::move(args)) {}

    TypeDecl& Method(std::string name, std::vector<std::string> params, std::string ret, Fn fn);
    TypeDecl& Static(std::string name, std::vector<std::string> params, std::string ret, Fn fn);
    TypeDecl& Ctor(std::vector<std::string> params, Fn fn);
    // Static generic method with its own parameter count (its parameters written "!!N").
    TypeDecl& StaticGeneric(std::string name, int count, std::vector<std::string> params,
                            std::string ret, Fn fn);
    // Instance generic method with its own parameter count.
    TypeDecl& Generic(std::string name, int count, std::vector<std::string> params, std::string ret,
                      Fn fn);
    TypeDecl& StaticField(std::string name, std::string typeName,
                          std::function<runtime::Object()> get);
    // A member without implementation (interface members, delegates' Invoke).
    TypeDecl& Abstract(std::string name, std::vector<std::string> params, std::string ret);

    const std::shared_ptr<HostType>& Type() const { return type_; }
    std::string Sub(const std::string& typeName) const;

private:
    TypeDecl& Add(std::string name, std::vector<std::string> params, std::string ret, bool isStatic,
                  bool isCtor, int generic, Fn fn);
    std::shared_ptr<HostType> type_;
    std::vector<std::string> args_;
};

// The interfaces C# gives a primitive value type (and a string): IComparable, IFormattable
// (numbers), IConvertible, IComparable<T> and IEquatable<T> of the type itself.
void AddValueInterfaces(const std::shared_ptr<HostType>& t, bool formattable);

// A new host type with base (by name, registered first) and options; registered by Publish.
std::shared_ptr<HostType> NewType(const std::string& fullName, const std::string& baseName,
                                  HostType::Options options = {});
void Publish(const std::shared_ptr<HostType>& type);
// The constructed name's arguments as the members' type names.
std::vector<std::string> ArgNames(const std::vector<ITypePtr>& args);

// Throw helpers with the runtime's messages.
[[noreturn]] void ThrowArgNull(const std::string& param);
[[noreturn]] void ThrowArgOutOfRange(const std::string& param, const std::string& message = {});
[[noreturn]] void ThrowNullRef();

// The areas, registered in this order by RegisterCoreLibrary.
void RegisterObjects();
void RegisterExceptions();
void RegisterStrings();
void RegisterNumbers();
void RegisterMath();
void RegisterCollections();
void RegisterMisc();
void RegisterTasks();
void RegisterIo();
void RegisterConvertAndBits();
void RegisterDecimal();
void RegisterValues();
void RegisterSupport();
void RegisterEnum();
void RegisterMoreCollections();

// Decimal values: a default one (null) is zero; other numbers convert.
runtime::Object BoxDecimal(const runtime::Decimal& value);
runtime::Decimal DecimalOf(const runtime::Object& o);

// TimeSpan values (a default one, null, is zero ticks).
runtime::Object MakeTimeSpan(int64_t ticks);
int64_t TimeSpanTicks(const runtime::Object& span);
void RegisterLinq();
void RegisterTuples();

// Console output through Console.Out (standard output unless SetOut replaced it).
void ConsoleWrite(const std::string& text);

// UTF-16 helpers over UTF-8 strings (ASCII fast paths).
bool IsAscii(std::string_view s);
// Byte offset of UTF-16 unit index `units` (clamped to the end).
size_t Utf8Offset(std::string_view s, size_t units);
// The UTF-8 of one UTF-16 unit (a lone surrogate as U+FFFD).
std::string CharText(char16_t c);

}  // namespace interp::corlib
