// Smaller pieces generic and runtime-facing code reaches for: EqualityComparer<T>.Default and
// Comparer<T>.Default (honouring IEquatable<T> and IComparable), GC and WeakReference, IntPtr's
// basics, Array's BinarySearch / Fill / CreateInstance / GetEnumerator, and Type's IsArray,
// GetElementType and GetGenericArguments.
#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/interp/corlib/corlib_binding.h"
#include "platform/interp/domain/collector.h"
#include "platform/interp/domain/executor.h"

namespace interp::corlib {

namespace {

using runtime::Object;

// --- default comparers ---------------------------------------------------------------------------

// The Equals(T) of a type implementing IEquatable<T> (not the Equals(object) override).
IMethodPtr TypedEquals(const ITypePtr& t) {
    // Host types and null types return null here, which sends DefaultComparer::Same on to
    // ObjectEquals.
    if (!t || !t->IsInterpreted()) return nullptr;
    // The walk starts at the most derived class and stops at the first base that is not
    // interpreted, so an Equals declared on a derived class is found before one on its base.
    for (const IType* cur = t.get(); cur && cur->IsInterpreted(); cur = cur->BaseType().get()) {
        for (const auto& m : cur->Methods()) {
            if (m->Name() == "Equals" && m->ParameterCount() == 1 && !m->IsStatic() &&
                m->Parameters()[0].typeName != "System.Object")
                return m;
        }
    }
    return nullptr;
}

// The object behind both EqualityComparer and Comparer defaults. It carries nothing but the
// constructed type's name, so one instance can serve every caller of that type.
class DefaultComparer final : public runtime::IObject {
public:
    explicit DefaultComparer(std::string typeName) : typeName_(std::move(typeName)) {}
    std::string ToString() const override { return ReflectionName(typeName_); }
    std::string TypeName() const override { return typeName_; }
    // Two nulls are equal and a null never equals an object. After that the runtime type of a, not
    // the declared type argument, decides which Equals runs; b is only ever passed as the
    // argument.
    bool Same(AppDomain& d, const Object& a, const Object& b) const {
        if (!a || !b) return !a && !b;
        if (IMethodPtr eq = TypedEquals(TypeOfObject(d, a))) {
            // Invoke hands back an object, so the Boolean is read out through an Int32 slot, where
            // non-zero means true. A result that cannot be unboxed counts as not equal.
            Slot s;
            return UnboxToSlot(ValueKind::Int32, d.Invoke(*eq, a, {b}), s) && s.value != 0;
        }
        return ObjectEquals(a, b);
    }

private:
    std::string typeName_;
};

// Builds one constructed comparer type. The equality flag picks the pair of Equals and GetHashCode
// with IEqualityComparer, or else Compare with IComparer; get_Default is declared either way.
std::shared_ptr<HostType> ComparerType(const std::vector<ITypePtr>& args, const std::string& name,
                                       bool equality) {
    auto t = NewType(name, "System.Object");
    auto self = [](Call& c) {
        auto o = std::dynamic_pointer_cast<const DefaultComparer>(c.Self());
        if (!o) runtime::Throw("System.InvalidCastException", "unexpected receiver");
        return o;
    };
    TypeDecl d(t, ArgNames(args));
    // The statics inside this handler are shared by all constructed comparer types, because they
    // belong to the one lambda and not to each copy of it. That is why the map is keyed by the
    // constructed name: the comparer for Int32 and the one for String get separate entries, and
    // repeated calls for one name return the same object.
    d.Static("get_Default", {}, name, [name](Call&) -> Ret {
        static std::mutex m;
        static std::unordered_map<std::string, Object> made;
        // The lock covers both the lookup and the first creation, so two threads asking at once
        // cannot end up with different default instances.
        std::lock_guard lock(m);
        Object& o = made[name];
        if (!o) o = std::make_shared<DefaultComparer>(name);
        return o;
    });
    if (equality) {
        d.Method("Equals", {"!0", "!0"}, "System.Boolean", [self](Call& c) -> Ret {
             return self(c)->Same(c.Domain(), c.Arg(0), c.Arg(1));
         }).Method("GetHashCode", {"!0"}, "System.Int32", [](Call& c) -> Ret {
            // A null hashes to 0 instead of throwing, which agrees with Same treating two nulls as
            // equal.
            Object o = c.Arg(0);
            return o ? ObjectHashCode(o) : 0;
        });
        t->AddInterface(
            HostTypes::Construct("System.Collections.Generic.IEqualityComparer`1", args));
    } else {
        // Compare works from its arguments and the domain alone, so unlike Equals it does not
        // check the receiver.
        d.Method("Compare", {"!0", "!0"}, "System.Int32",
                 [](Call& c) -> Ret { return CompareObjects(c.Domain(), c.Arg(0), c.Arg(1)); });
        t->AddInterface(HostTypes::Construct("System.Collections.Generic.IComparer`1", args));
    }
    return t;
}

// --- GC and weak references ----------------------------------------------------------------------

class WeakBox final : public runtime::IObject {
public:
    // Holds its target through a weak_ptr, so the box does not keep the object alive. Building it
    // from null leaves the weak_ptr empty, which reads as a dead target: lock gives null and
    // expired gives true. The type name is passed in because the plain and the generic
    // WeakReference share this class.
    WeakBox(std::string typeName, const Object& of) : target(of), typeName_(std::move(typeName)) {}
    std::string ToString() const override { return typeName_; }
    std::string TypeName() const override { return typeName_; }
    // Mutable because handlers reach the box through a pointer to const, yet set_Target and
    // SetTarget must be able to point it at another object.
    mutable std::weak_ptr<const runtime::IObject> target;

private:
    std::string typeName_;
};

// Shared receiver check for both weak reference types. It returns an owning pointer, so the box
// stays alive while the handler uses it.
std::shared_ptr<const WeakBox> Weak(Call& c) {
    auto o = std::dynamic_pointer_cast<const WeakBox>(c.Self());
    if (!o) runtime::Throw("System.InvalidCastException", "unexpected receiver");
    return o;
}

void RegisterGc() {
    auto gcType = NewType("System.GC", "System.Object", {.isAbstract = true});
    auto collect = [](Call&) -> Ret {
        // This handler also serves Collect(int). The generation argument is not read, so a request
        // for any generation runs the same collection, and the collector's result is dropped.
        static_cast<void>(gc::Collect());
        return {};
    };
    // The collector is presented as having a single generation: MaxGeneration is 0, and
    // CollectionCount returns 0 whatever generation is asked for. WaitForPendingFinalizers,
    // KeepAlive and SuppressFinalize exist so that calls to them bind, and they do nothing.
    TypeDecl(gcType)
        .Static("Collect", {}, "System.Void", collect)
        .Static("Collect", {"System.Int32"}, "System.Void", collect)
        .Static("WaitForPendingFinalizers", {}, "System.Void", [](Call&) -> Ret { return {}; })
        .Static("KeepAlive", {"System.Object"}, "System.Void", [](Call&) -> Ret { return {}; })
        .Static("SuppressFinalize", {"System.Object"}, "System.Void",
                [](Call&) -> Ret { return {}; })
        .Static("get_MaxGeneration", {}, "System.Int32", [](Call&) -> Ret { return 0; })
        .Static("CollectionCount", {"System.Int32"}, "System.Int32", [](Call&) -> Ret { return 0; })
        .Static("GetTotalMemory", {"System.Boolean"}, "System.Int64", [](Call& c) -> Ret {
            // Passing true collects first, so the count below reflects what is left afterwards.
            // With 10 tracked objects the result is 640.
            if (c.Bool(0)) static_cast<void>(gc::Collect());
            // An estimate: the objects the collector tracks at a typical size each.
            return static_cast<int64_t>(gc::TrackedCount() * 64);
        });
    Publish(gcType);

    auto weak = NewType("System.WeakReference", "System.Object");
    TypeDecl(weak)
        .Ctor({"System.Object"},
              [](Call& c) -> Ret {
                  return std::make_shared<WeakBox>("System.WeakReference", c.Arg(0));
              })
        .Ctor({"System.Object", "System.Boolean"},
              [](Call& c) -> Ret {
                  // The Boolean is accepted but not read; both constructors build the same box.
                  return std::make_shared<WeakBox>("System.WeakReference", c.Arg(0));
              })
        .Method("get_Target", {}, "System.Object",
                [](Call& c) -> Ret { return Object(Weak(c)->target.lock()); })
        .Method("set_Target", {"System.Object"}, "System.Void",
                [](Call& c) -> Ret {
                    // Setting null empties the weak_ptr, after which get_IsAlive returns false and
                    // get_Target returns null.
                    Weak(c)->target = c.Arg(0);
                    return {};
                })
        .Method("get_IsAlive", {}, "System.Boolean",
                [](Call& c) -> Ret { return !Weak(c)->target.expired(); });
    Publish(weak);
    HostTypes::RegisterGeneric(
        "System.WeakReference`1", 1, [](const auto& args, const std::string& name) {
            // The handlers below capture name by value because they are stored in the type and run
            // after this factory has returned. The box then reports the constructed name as its
            // own type name.
            auto t = NewType(name, "System.Object");
            TypeDecl(t, ArgNames(args))
                .Ctor({"!0"},
                      [name](Call& c) -> Ret { return std::make_shared<WeakBox>(name, c.Arg(0)); })
                .Ctor({"!0", "System.Boolean"},
                      [name](Call& c) -> Ret { return std::make_shared<WeakBox>(name, c.Arg(0)); })
                .Method("TryGetTarget", {"!0&"}, "System.Boolean",
                        [](Call& c) -> Ret {
                            // Locking once takes a strong reference that holds until the handler
                            // returns, so the out value and the Boolean cannot disagree. Checking
                            // expired first and locking later could report true and still hand out
                            // null. On false the out argument is set to null.
                            Object o = Weak(c)->target.lock();
                            c.Out(0, o);
                            return o != nullptr;
                        })
                .Method("SetTarget", {"!0"}, "System.Void", [](Call& c) -> Ret {
                    Weak(c)->target = c.Arg(0);
                    return {};
                });
            return t;
        });
}

// --- IntPtr --------------------------------------------------------------------------------------

void DeclarePointer(const char* name) {
    // Extends a type that must already be registered; if it is not, nothing is declared.
    auto t = HostTypes::Find(name);
    if (!t) return;
    const std::string p = name;
    // The receiver is read as raw 64-bit slot bits, the same form in which the constructors and
    // conversions below store the value. An Int32 is widened to it with its sign kept.
    auto self = [](Call& c) { return c.SelfBits().AsLong(); };
    TypeDecl(t)
        .StaticField("Zero", p, [p] { return BoxSlot(ValueKindOf(p), Slot::Long(0)); })
        .Static("get_Size", {}, "System.Int32",
                [](Call&) -> Ret { return static_cast<int32_t>(sizeof(void*)); })
        .Ctor({"System.Int32"}, [](Call& c) -> Ret { return Ret::Bits(Slot::Long(c.I32(0))); })
        .Ctor({"System.Int64"}, [](Call& c) -> Ret { return Ret::Bits(Slot::Long(c.I64(0))); })
        .Method("ToInt32", {}, "System.Int32",
                [self](Call& c) -> Ret {
                    // Narrowing is checked, not truncated: 2147483647 and -2147483648 pass, while
                    // 2147483648 throws.
                    int64_t v = self(c);
                    if (v < INT32_MIN || v > INT32_MAX)
                        runtime::Throw("System.OverflowException",
                                       "Arithmetic operation resulted in an overflow.");
                    return static_cast<int32_t>(v);
                })
        .Method("ToInt64", {}, "System.Int64", [self](Call& c) -> Ret { return self(c); })
        .Method("ToString", {}, "System.String",
                [self](Call& c) -> Ret { return std::to_string(self(c)); })
        .Method("GetHashCode", {}, "System.Int32",
                [self](Call& c) -> Ret {
                    // Folds the upper half into the lower, so values that differ only above bit 31
                    // can still hash differently. 0x100000002 gives 2 ^ 1 = 3, and a small
                    // non-negative value hashes to itself. For -1 both halves are -1, which gives
                    // 0.
                    return static_cast<int32_t>(self(c)) ^ static_cast<int32_t>(self(c) >> 32);
                })
        .Method("Equals", {"System.Object"}, "System.Boolean",
                [self, p](Call& c) -> Ret {
                    Object o = c.Arg(0);
                    Slot s;
                    // The type name is tested before the bits, so a boxed Int64 holding the same
                    // number is not equal to the pointer. A null argument gives false.
                    return o && o->TypeName() == p && UnboxToSlot(ValueKind::Int64, o, s) &&
                           s.AsLong() == self(c);
                })
        .Static("op_Equality", {p, p}, "System.Boolean",
                [](Call& c) -> Ret { return c.I64(0) == c.I64(1); })
        .Static("op_Inequality", {p, p}, "System.Boolean",
                [](Call& c) -> Ret { return c.I64(0) != c.I64(1); })
        .Static("op_Explicit", {"System.Int32"}, p,
                [](Call& c) -> Ret { return Ret::Bits(Slot::Long(c.I32(0))); })
        .Static("op_Explicit", {"System.Int64"}, p,
                [](Call& c) -> Ret { return Ret::Bits(Slot::Long(c.I64(0))); })
        .Static("op_Explicit", {p}, "System.Int32",
                [](Call& c) -> Ret {
                    // Same range rule as ToInt32, here for the explicit conversion operator.
                    int64_t v = c.I64(0);
                    if (v < INT32_MIN || v > INT32_MAX)
                        runtime::Throw("System.OverflowException",
                                       "Arithmetic operation resulted in an overflow.");
                    return static_cast<int32_t>(v);
                })
        .Static("op_Explicit", {p}, "System.Int64", [](Call& c) -> Ret { return c.I64(0); });
}

// --- arrays --------------------------------------------------------------------------------------

std::shared_ptr<const ManagedArray> ArrayOf(Call& c, int i, const char* param) {
    // The cast yields null both for a null argument and for an object that is not a ManagedArray,
    // so both end in the null-argument error under the given parameter name.
    auto a = std::dynamic_pointer_cast<const ManagedArray>(c.Arg(i));
    if (!a) ThrowArgNull(param);
    return a;
}

// The runtime's binary search: the index of a match, else the complement of where it would go.
int32_t Search(AppDomain& d, const ManagedArray& a, int32_t index, int32_t length,
               const Object& value, const Object& comparer) {
    // The signs must be checked before the casts in the next test, since a negative value turned
    // into size_t would become a huge number. When both are negative, index is the one reported.
    if (index < 0 || length < 0)
        ThrowArgOutOfRange(index < 0 ? "index" : "length", "Non-negative number required.");
    // Each operand is widened before the addition, so index 1 with length 2147483647 is compared
    // as 2147483648 and not as an overflowed int32.
    if (static_cast<size_t>(index) + static_cast<size_t>(length) > a.Length())
        runtime::Throw(
            "System.ArgumentException",
            "Offset and length were out of bounds for the array or count is greater than the "
            "number of elements from index to the end of the source collection.");
    // The overloads that take no comparer pass null here. The elements come out of the array as
    // objects, hence the Object kind.
    Ordering order = ComparerOrder(d, comparer, ValueKind::Object);
    // The upper bound is inclusive: index 2 with length 3 searches 2 to 4, and length 0 gives 2 to
    // 1, an empty range. Searching 10, 20, 30 for 25 finds no match; it would go at position 2, so
    // the result is ~2, which is -3.
    return BinarySearch<int32_t>(index, index + length - 1, [&](int32_t i) {
        // The array element is the left operand and the sought value the right one. Swapping them
        // would reverse the sign of the order and send the search into the wrong half.
        Value x, y;
        x.obj = a.Get(static_cast<size_t>(i));
        y.obj = value;
        try {
            return order(x, y);
        } catch (const runtime::ManagedError& e) {
            // A managed exception raised while comparing is handed on with the new
            // InvalidOperationException. Exceptions of other C++ types are not caught here and
            // pass through unchanged.
            runtime::Throw("System.InvalidOperationException",
                           "Failed to compare two elements in the array.", e.exception());
        }
    });
}

// Enumerator state over a managed array. The index is -1 before the first MoveNext, a valid
// position during the walk, and equal to the length once finished. Owning the array keeps it alive
// for as long as the enumerator exists.
class ArrayCursor final : public runtime::IObject {
public:
    explicit ArrayCursor(std::shared_ptr<const ManagedArray> a) : array(std::move(a)) {}
    std::string ToString() const override { return "System.Array/ArrayEnumerator"; }
    std::string TypeName() const override { return "System.Array/ArrayEnumerator"; }
    std::shared_ptr<const ManagedArray> array;
    // Signed so that -1 can mean not started, and mutable because the handlers hold the cursor as
    // const.
    mutable int64_t index = -1;
};

void RegisterArrayExtras() {
    auto cursor = NewType("System.Array/ArrayEnumerator", "System.Object");
    auto self = [](Call& c) {
        auto o = std::dynamic_pointer_cast<const ArrayCursor>(c.Self());
        if (!o) runtime::Throw("System.InvalidCastException", "unexpected receiver");
        return o;
    };
    TypeDecl(cursor)
        .Method("MoveNext", {}, "System.Boolean",
                [self](Call& c) -> Ret {
                    auto e = self(c);
                    // The index stops at the length, so further calls keep returning false without
                    // moving it. For two elements the calls leave it at 0, 1, 2, 2 and return
                    // true, true, false, false.
                    if (e->index < static_cast<int64_t>(e->array->Length())) ++e->index;
                    return e->index < static_cast<int64_t>(e->array->Length());
                })
        .Method("get_Current", {}, "System.Object",
                [self](Call& c) -> Ret {
                    auto e = self(c);
                    // Both ends are checked before the read: -1 cast to size_t would otherwise be
                    // used as an enormous index, and an index equal to the length is one past the
                    // last element.
                    if (e->index < 0)
                        runtime::Throw("System.InvalidOperationException",
                                       "Enumeration has not started. Call MoveNext.");
                    if (e->index >= static_cast<int64_t>(e->array->Length()))
                        runtime::Throw("System.InvalidOperationException",
                                       "Enumeration already finished.");
                    return e->array->Get(static_cast<size_t>(e->index));
                })
        .Method("Reset", {}, "System.Void", [self](Call& c) -> Ret {
            // Returns the cursor to the not-started state, so get_Current throws again until
            // MoveNext is called.
            self(c)->index = -1;
            return {};
        });
    cursor->AddInterface(HostTypes::Find("System.Collections.IEnumerator"));
    Publish(cursor);

    auto arrayType = HostTypes::Find("System.Array");
    // The enumerator type is already published at this point; only the additions to System.Array
    // are skipped.
    if (!arrayType) return;
    const std::string a = "System.Array";
    TypeDecl(arrayType)
        .Method("GetEnumerator", {}, "System.Collections.IEnumerator",
                [](Call& c) -> Ret {
                    auto array = std::dynamic_pointer_cast<const ManagedArray>(c.Self());
                    if (!array) ThrowNullRef();
                    return std::make_shared<ArrayCursor>(array);
                })
        .Static("BinarySearch", {a, "System.Object"}, "System.Int32",
                [](Call& c) -> Ret {
                    auto arr = ArrayOf(c, 0, "array");
                    return Search(c.Domain(), *arr, 0, static_cast<int32_t>(arr->Length()),
                                  c.Arg(1), nullptr);
                })
        .Static("BinarySearch", {a, "System.Int32", "System.Int32", "System.Object"},
                "System.Int32",
                [](Call& c) -> Ret {
                    // The pointer returned by ArrayOf is a temporary that lives until the whole
                    // return expression has been evaluated, so the array reference stays valid
                    // throughout Search.
                    return Search(c.Domain(), *ArrayOf(c, 0, "array"), c.I32(1), c.I32(2), c.Arg(3),
                                  nullptr);
                })
        .StaticGeneric("BinarySearch", 1, {"!!0[]", "!!0"}, "System.Int32",
                       [](Call& c) -> Ret {
                           auto arr = ArrayOf(c, 0, "array");
                           return Search(c.Domain(), *arr, 0, static_cast<int32_t>(arr->Length()),
                                         c.Arg(1), nullptr);
                       })
        .StaticGeneric("BinarySearch", 1,
                       {"!!0[]", "!!0", "System.Collections.Generic.IComparer`1<!!0>"},
                       "System.Int32",
                       [](Call& c) -> Ret {
                           auto arr = ArrayOf(c, 0, "array");
                           // This is the overload that forwards a comparer from the caller; the
                           // other three pass null.
                           return Search(c.Domain(), *arr, 0, static_cast<int32_t>(arr->Length()),
                                         c.Arg(1), c.Arg(2));
                       })
        .StaticGeneric("Reverse", 1, {"!!0[]"}, "System.Void",
                       [](Call& c) -> Ret {
                           auto arr = ArrayOf(c, 0, "array");
                           // Here j is one past the right-hand element, so no index is ever
                           // computed as 0 - 1. For five elements it swaps 0 with 4 and 1 with 3,
                           // then stops at i = 2, j = 3 with the middle left in place. Arrays of
                           // length 0 or 1 never enter the loop.
                           for (size_t i = 0, j = arr->Length(); i + 1 < j; ++i, --j) {
                               Object x = arr->Get(i);
                               arr->Set(i, arr->Get(j - 1));
                               arr->Set(j - 1, x);
                           }
                           return {};
                       })
        .StaticGeneric("ConvertAll", 2, {"!!0[]", "System.Converter`2<!!0,!!1>"}, "!!1[]",
                       [](Call& c) -> Ret {
                           auto arr = ArrayOf(c, 0, "array");
                           Object f = c.Arg(1);
                           if (!f) ThrowArgNull("converter");
                           // The second method argument is the output element type. When the
                           // method is not a generic instance there is no argument to read, so the
                           // result becomes an array of System.Object.
                           ITypePtr to = c.Method().IsGenericInstance()
                                             ? c.Method().GenericArguments()[1]
                                             : HostTypes::Find("System.Object");
                           auto out = std::make_shared<ManagedArray>(to, arr->Length());
                           // The converter runs once per element in index order and the results go
                           // to a separate array, so the source is not written here. If the
                           // converter throws, no partial array is returned.
                           for (size_t i = 0; i < arr->Length(); ++i)
                               out->Set(i, InvokeDelegate(f, {arr->Get(i)}));
                           return out;
                       })
        .StaticGeneric("Fill", 1, {"!!0[]", "!!0"}, "System.Void",
                       [](Call& c) -> Ret {
                           auto arr = ArrayOf(c, 0, "array");
                           Object v = c.Arg(1);
                           for (size_t i = 0; i < arr->Length(); ++i) arr->Set(i, v);
                           return {};
                       })
        .Static("CreateInstance", {"System.Type", "System.Int32"}, a, [](Call& c) -> Ret {
            ITypePtr t = TypeOf(c.Arg(0));
            if (!t) ThrowArgNull("elementType");
            // Must come before the cast in the next line, where a negative length would turn into
            // a huge size. Zero is allowed and gives an empty array.
            if (c.I32(1) < 0) ThrowArgOutOfRange("length", "Non-negative number required.");
            return std::make_shared<ManagedArray>(t, static_cast<size_t>(c.I32(1)));
        });
}

// --- Type ----------------------------------------------------------------------------------------

void RegisterTypeExtras() {
    auto type = HostTypes::Find("System.Type");
    if (!type) return;
    auto self = [](Call& c) {
        // Turns the receiver back into the runtime type it stands for, and reports a null
        // reference when there is none.
        ITypePtr t = TypeOf(c.Self());
        if (!t) ThrowNullRef();
        return t;
    };
    // IsArray and GetElementType ask the same helper, so they cannot disagree: IsArray is false
    // exactly when the element type handed to TypeObject is null.
    TypeDecl(type)
        .Method(
            "get_IsArray", {}, "System.Boolean",
            [self](Call& c) -> Ret { return ArrayElementType(c.Domain(), *self(c)) != nullptr; })
        .Method(
            "GetElementType", {}, "System.Type",
            [self](Call& c) -> Ret { return TypeObject(ArrayElementType(c.Domain(), *self(c))); })
        .Method("get_IsGenericTypeDefinition", {}, "System.Boolean",
                [self](Call& c) -> Ret { return self(c)->IsGenericDefinition(); })
        .Method("GetGenericArguments", {}, "System.Type[]", [self](Call& c) -> Ret {
            ITypePtr t = self(c);
            std::vector<ITypePtr> args;
            // An ILType keeps its generic arguments as types, so they can be used directly. Any
            // other type has them recovered from its full name.
            if (auto* il = dynamic_cast<const ILType*>(t.get())) {
                args = il->GenericArguments();
            } else {
                // A constructed host type's name lists its arguments: "Def`1<A,B<C>>".
                const std::string& n = t->FullName();
                size_t open = n.find('<');
                // The name must also end in the closing bracket. An array name such as
                // "Def`1<A>[]" contains '<' but ends in ']', so it reports no arguments.
                if (open != std::string::npos && n.back() == '>') {
                    int depth = 0;
                    size_t start = open + 1;
                    // Takes the text from start up to end as one argument, then moves start past
                    // the separator. In "Def`1<A,B<C>>" the comma at depth 0 yields "A"; the inner
                    // brackets raise and lower the depth; the last '>' arrives at depth 0 and
                    // yields "B<C>".
                    auto take = [&](size_t end) {
                        std::string arg = n.substr(start, end - start);
                        ITypePtr at = c.Domain().GetType(arg);
                        // A name the domain cannot resolve gets a placeholder type instead of
                        // being dropped, so the number and positions of the arguments stay right.
                        args.push_back(at ? at : c.Domain().GetOrPlaceholderHostType(arg));
                        start = end + 1;
                    };
                    for (size_t i = open + 1; i < n.size(); ++i) {
                        if (n[i] == '<') {
                            ++depth;
                        } else if (n[i] == '>') {
                            // A '>' at depth 0 closes the outer list, so it ends the last argument
                            // and the scan. Deeper ones only close a nested argument's own list.
                            if (depth == 0) {
                                take(i);
                                break;
                            }
                            --depth;
                        } else if (n[i] == ',' && depth == 0) {
                            // Commas inside nested brackets belong to an inner argument list and
                            // are skipped by the depth test.
                            take(i);
                        }
                    }
                }
            }
            // A type without arguments gives an empty array, not null.
            auto out = std::make_shared<ManagedArray>("System.Type", args.size());
            for (size_t i = 0; i < args.size(); ++i) out->Set(i, TypeObject(args[i]));
            return out;
        });
}

// --- delegates -----------------------------------------------------------------------------------

// A delegate's Method: its name, declaring type and return type.
class MethodBox final : public runtime::IObject, public MemberName {
public:
    explicit MethodBox(IMethodPtr m) : method(std::move(m)) {}
    std::string ToString() const override { return method->ToString(); }
    std::string TypeName() const override { return "System.Reflection.MethodInfo"; }
    std::string Name() const override { return method->Name(); }
    // Compares the method held, not the box. get_Method creates a new box on each call, so two
    // results for one method are different objects that must still be equal.
    bool Equals(const runtime::IObject& other) const override {
        auto* o = dynamic_cast<const MethodBox*>(&other);
        return o && o->method == method;
    }
    IMethodPtr method;
};

std::shared_ptr<const Delegate> DelegateOf(Call& c) {
    auto d = std::dynamic_pointer_cast<const Delegate>(c.Self());
    if (!d) ThrowNullRef();
    return d;
}

void RegisterDelegateExtras() {
    auto del = HostTypes::Find("System.Delegate");
    // Leaving here also skips the MulticastDelegate operators and the MethodInfo type further
    // down.
    if (!del) return;
    // Null-tolerant equality shared by the operators and Equals: two nulls are equal, one null is
    // not, and otherwise the left delegate's own Equals decides.
    auto same = [](const Object& a, const Object& b) {
        return (!a && !b) || (a && b && a->Equals(*b));
    };
    const std::string d = "System.Delegate";
    TypeDecl(del)
        .Static("op_Equality", {d, d}, "System.Boolean",
                [same](Call& c) -> Ret { return same(c.Arg(0), c.Arg(1)); })
        .Static("op_Inequality", {d, d}, "System.Boolean",
                [same](Call& c) -> Ret { return !same(c.Arg(0), c.Arg(1)); })
        .Method("Equals", {"System.Object"}, "System.Boolean",
                [same](Call& c) -> Ret { return same(c.Self(), c.Arg(0)); })
        .Method("GetHashCode", {}, "System.Int32",
                [](Call& c) -> Ret {
                    auto dl = DelegateOf(c);
                    // Equal delegates (one method, one target) hash alike.
                    auto h = std::hash<const void*>()(dl->Method().get()) ^
                             (std::hash<const void*>()(dl->Target().get()) << 1);
                    // The cast keeps only the low 32 bits, so the upper half is mixed in first.
                    // Shifting the target's hash by one above keeps method and target from playing
                    // interchangeable parts in the XOR.
                    return static_cast<int32_t>(h ^ (h >> 32));
                })
        .Method("get_Method", {}, "System.Reflection.MethodInfo",
                [](Call& c) -> Ret {
                    auto dl = DelegateOf(c);
                    // Without this test a box around a null method would be returned, and its Name
                    // and ToString would dereference that null.
                    return dl->Method() ? Object(std::make_shared<MethodBox>(dl->Method()))
                                        : nullptr;
                })
        .Method("GetInvocationList", {}, "System.Delegate[]", [](Call& c) -> Ret {
            auto dl = DelegateOf(c);
            // An empty multicast list means the delegate stands for itself alone, so the result
            // then holds that one delegate. The returned array therefore has at least one element.
            const auto& list = dl->Multicast();
            auto out =
                std::make_shared<ManagedArray>("System.Delegate", list.empty() ? 1 : list.size());
            if (list.empty()) {
                out->Set(0, dl);
            } else {
                for (size_t i = 0; i < list.size(); ++i) out->Set(i, list[i]);
            }
            return out;
        });
    auto mdel = HostTypes::Find("System.MulticastDelegate");
    if (mdel) {
        const std::string md = "System.MulticastDelegate";
        TypeDecl(mdel)
            .Static("op_Equality", {md, md}, "System.Boolean",
                    [same](Call& c) -> Ret { return same(c.Arg(0), c.Arg(1)); })
            .Static("op_Inequality", {md, md}, "System.Boolean",
                    [same](Call& c) -> Ret { return !same(c.Arg(0), c.Arg(1)); });
    }
    // An existing MethodInfo registration is left as it is. The name has to match
    // MethodBox::TypeName, since boxes report that as their type.
    if (!HostTypes::Find("System.Reflection.MethodInfo")) {
        auto mi = NewType("System.Reflection.MethodInfo", "System.Reflection.MemberInfo",
                          {.isAbstract = true});
        TypeDecl(mi)
            .Method("get_ReturnType", {}, "System.Type",
                    [](Call& c) -> Ret {
                        auto m = std::dynamic_pointer_cast<const MethodBox>(c.Self());
                        if (!m) ThrowNullRef();
                        // The method stores its return type as a name, so it is looked up in the
                        // domain of the current call.
                        ITypePtr t = c.Domain().GetType(m->method->ReturnTypeName());
                        return TypeObject(t);
                    })
            .Method("get_DeclaringType", {}, "System.Type",
                    [](Call& c) -> Ret {
                        auto m = std::dynamic_pointer_cast<const MethodBox>(c.Self());
                        if (!m) ThrowNullRef();
                        const IType* t = m->method->DeclaringType();
                        // DeclaringType gives a bare pointer, so shared_from_this is used to join
                        // the existing ownership; a new shared_ptr made from the bare pointer
                        // would become a second owner and free the type twice. The const cast is
                        // needed because the pointer is to const.
                        return t ? TypeObject(std::const_pointer_cast<IType>(t->shared_from_this()))
                                 : nullptr;
                    })
            .Method("get_IsStatic", {}, "System.Boolean", [](Call& c) -> Ret {
                auto m = std::dynamic_pointer_cast<const MethodBox>(c.Self());
                if (!m) ThrowNullRef();
                return m->method->IsStatic();
            });
        Publish(mi);
    }
}

// --- StringComparer ------------------------------------------------------------------------------

enum class TextOrder { Ordinal, OrdinalIgnoreCase, Culture, CultureIgnoreCase };

// Changes only a to z; all other code units pass through. Folding to upper case matters for order
// as well as equality: 'a' becomes 0x41 and sorts before '_' (0x5F), whereas lower case would
// place it after.
std::u16string Folded(const std::string& s) {
    std::u16string u = Utf8ToUtf16(s);
    for (char16_t& ch : u) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char16_t>(ch - 'a' + 'A');
    }
    return u;
}

// Works directly on UTF-8, because the bytes of multi-byte characters all lie outside the range A
// to Z and so are left intact.
std::string Lowered(const std::string& s) {
    std::string out = s;
    for (char& ch : out) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return out;
}

// A string comparer whose whole behaviour is chosen by its order value. Compare works on pointers
// so that null can be told apart from an empty string.
class TextComparer final : public runtime::IObject {
public:
    explicit TextComparer(TextOrder o) : order(o) {}
    std::string ToString() const override { return TypeName(); }
    std::string TypeName() const override { return "System.StringComparer"; }
    int Compare(const std::string* a, const std::string* b) const {
        // Null sorts before any string: two nulls give 0, a null on the left gives -1 and a null
        // on the right gives 1.
        if (!a || !b) return !a ? (!b ? 0 : -1) : 1;
        switch (order) {
            case TextOrder::Ordinal: {
                // Ordinal order goes by UTF-16 code units, and comparing the UTF-8 bytes would
                // differ from it. U+1F600 begins with the unit 0xD83D and so sorts before U+FF5E,
                // while its UTF-8 form sorts after.
                std::u16string x = Utf8ToUtf16(*a), y = Utf8ToUtf16(*b);
                return x < y ? -1 : x > y ? 1 : 0;
            }
            case TextOrder::OrdinalIgnoreCase: {
                std::u16string x = Folded(*a), y = Folded(*b);
                return x < y ? -1 : x > y ? 1 : 0;
            }
            case TextOrder::Culture:
                return CultureCompare(*a, *b);
            default:
                // Reached only for CultureIgnoreCase, as the other three orders have their own
                // cases.
                return CultureCompare(Lowered(*a), Lowered(*b));
        }
    }
    int32_t Hash(const std::string* s) const {
        // Unlike Compare and the Equals handler, which accept null, hashing a null string throws.
        if (!s) ThrowArgNull("obj");
        if (order == TextOrder::Ordinal || order == TextOrder::Culture)
            return ObjectHashCode(runtime::Box(*s));
        // The orders that ignore case hash the folded text, so "Ab" and "aB" both hash as "AB".
        // Hashing the raw text would give strings that compare equal different hashes and break
        // dictionary lookups.
        return ObjectHashCode(runtime::Box(Utf16ToUtf8(Folded(*s))));
    }
    TextOrder order;
};

void RegisterStringComparer() {
    auto t = NewType("System.StringComparer", "System.Object", {.isAbstract = true});
    auto self = [](Call& c) {
        auto o = std::dynamic_pointer_cast<const TextComparer>(c.Self());
        if (!o) ThrowNullRef();
        return o;
    };
    TypeDecl d(t);
    struct Named {
        const char* name;
        TextOrder order;
    };
    // Six property names map onto four orders: the current and invariant culture variants share
    // one, so get_CurrentCulture and get_InvariantCulture return the same object.
    for (Named n : {Named{"Ordinal", TextOrder::Ordinal},
                    Named{"OrdinalIgnoreCase", TextOrder::OrdinalIgnoreCase},
                    Named{"CurrentCulture", TextOrder::Culture},
                    Named{"InvariantCulture", TextOrder::Culture},
                    Named{"CurrentCultureIgnoreCase", TextOrder::CultureIgnoreCase},
                    Named{"InvariantCultureIgnoreCase", TextOrder::CultureIgnoreCase}}) {
        TextOrder o = n.order;
        d.Static(std::string("get_") + n.name, {}, "System.StringComparer", [o](Call&) -> Ret {
            // Built once, on the first call, and shared by all six getters. The entries must stay
            // in the order of the TextOrder enumerators, because the enumerator's value is the
            // index.
            static const Object made[] = {
                std::make_shared<TextComparer>(TextOrder::Ordinal),
                std::make_shared<TextComparer>(TextOrder::OrdinalIgnoreCase),
                std::make_shared<TextComparer>(TextOrder::Culture),
                std::make_shared<TextComparer>(TextOrder::CultureIgnoreCase)};
            return made[static_cast<int>(o)];
        });
    }
    d.Method("Compare", {"System.String", "System.String"}, "System.Int32",
             [self](Call& c) -> Ret { return self(c)->Compare(c.StrOrNull(0), c.StrOrNull(1)); })
        .Method("Equals", {"System.String", "System.String"}, "System.Boolean",
                [self](Call& c) -> Ret {
                    const std::string *a = c.StrOrNull(0), *b = c.StrOrNull(1);
                    // Nulls are settled here without touching the receiver; two non-null strings
                    // are equal when Compare gives 0.
                    if (!a || !b) return !a && !b;
                    return self(c)->Compare(a, b) == 0;
                })
        .Method("GetHashCode", {"System.String"}, "System.Int32",
                [self](Call& c) -> Ret { return self(c)->Hash(c.StrOrNull(0)); })
        .Method("Compare", {"System.Object", "System.Object"}, "System.Int32",
                [self](Call& c) -> Ret {
                    return self(c)->Compare(runtime::StringValue(c.Arg(0)),
                                            runtime::StringValue(c.Arg(1)));
                });
    auto str = HostTypes::Find("System.String");
    std::vector<ITypePtr> args{str};
    // Declaring both interfaces over String lets one comparer object be used for sorting as well
    // as for hashed lookups.
    t->AddInterface(HostTypes::Construct("System.Collections.Generic.IComparer`1", args));
    t->AddInterface(HostTypes::Construct("System.Collections.Generic.IEqualityComparer`1", args));
    Publish(t);
}

}  // namespace

// The delegate, IntPtr, Array and Type steps extend types they look up by name, so those types
// have to be registered before this runs; where one is missing, its additions are skipped without
// an error.
void RegisterSupport() {
    RegisterStringComparer();
    RegisterDelegateExtras();
    HostTypes::RegisterGeneric(
        "System.Converter`2", 2, [](const auto& args, const std::string& name) {
            // Converter is declared as a delegate type whose Invoke passes its single argument to
            // the receiver. Array.ConvertAll names this type in its signature.
            auto t = NewType(name, "System.MulticastDelegate");
            TypeDecl(t, ArgNames(args)).Method("Invoke", {"!0"}, "!1", [](Call& c) -> Ret {
                return InvokeDelegate(c.Self(), {c.Arg(0)});
            });
            return t;
        });
    // Both comparer families come from the same builder and differ only in the flag; the
    // constructed name given to it is also the key of the cached default instance.
    HostTypes::RegisterGeneric(
        "System.Collections.Generic.EqualityComparer`1", 1,
        [](const auto& args, const std::string& name) { return ComparerType(args, name, true); });
    HostTypes::RegisterGeneric(
        "System.Collections.Generic.Comparer`1", 1,
        [](const auto& args, const std::string& name) { return ComparerType(args, name, false); });
    RegisterGc();
    DeclarePointer("System.IntPtr");
    RegisterArrayExtras();
    RegisterTypeExtras();
}

}  // namespace interp::corlib
