// Nullable`1, System.Array, System.TimeSpan and System.Diagnostics.Stopwatch.
#include <chrono>
#include <cmath>

#include "platform/interp/corlib/corlib_binding.h"
#include "platform/interp/domain/executor.h"

namespace interp::corlib {

namespace {

using runtime::Object;

// --- Nullable`1 ----------------------------------------------------------------------------------

// A nullable value is null or the boxed value itself.
std::shared_ptr<HostType> NullableType(const std::vector<ITypePtr>& args, const std::string& name) {
    // Built for one concrete type argument, so its kind can be fixed here and captured by the
    // members that box or read the value.
    auto t = NewType(name, "System.ValueType", {.isValueType = true});
    ValueKind k = ValueKindOf(ArgNames(args)[0]);
    // What an empty nullable yields from GetValueOrDefault(). A type without a primitive kind gets
    // its zero from ZeroObject; a primitive is a zeroed slot of the matching slot kind.
    auto zero = [k, arg = args[0]]() -> Ret {
        if (k == ValueKind::Object) return ZeroObject(arg);
        return Ret::Bits(Slot{SlotKindOf(k), 0, 0});
    };
    // Unpacks a box according to the kind of the type argument. The box must not be null, so each
    // caller tests for that first.
    auto valueOf = [k](const Object& box) { return Ret(ValueFromObject(box, k)); };
    TypeDecl(t, ArgNames(args))
        .Ctor({"!0"}, [k](Call& c) -> Ret { return BoxValueOf(c.Val(0), k); })
        .Method("get_HasValue", {}, "System.Boolean",
                [](Call& c) -> Ret { return c.SelfOrNull() != nullptr; })
        .Method("get_Value", {}, "!0",
                [valueOf](Call& c) -> Ret {
                    // SelfOrNull is used throughout this type because a null receiver is a valid
                    // empty nullable here, not a null reference error.
                    Object self = c.SelfOrNull();
                    if (!self)
                        runtime::Throw("System.InvalidOperationException",
                                       "Nullable object must have a value.");
                    return valueOf(self);
                })
        .Method("GetValueOrDefault", {}, "!0",
                [valueOf, zero](Call& c) -> Ret {
                    Object self = c.SelfOrNull();
                    return self ? valueOf(self) : zero();
                })
        .Method("GetValueOrDefault", {"!0"}, "!0",
                [valueOf](Call& c) -> Ret {
                    Object self = c.SelfOrNull();
                    // The fallback is the caller's argument, so this overload has no need of the
                    // zero value.
                    return self ? valueOf(self) : Ret(c.Val(0));
                })
        .Method("Equals", {"System.Object"}, "System.Boolean",
                [](Call& c) -> Ret { return ObjectEquals(c.SelfOrNull(), c.Arg(0)); })
        .Method("GetHashCode", {}, "System.Int32",
                [](Call& c) -> Ret { return ObjectHashCode(c.SelfOrNull()); })
        .Method("ToString", {}, "System.String",
                [](Call& c) -> Ret { return ObjectText(c.SelfOrNull()); })
        .Static("op_Implicit", {"!0"}, "System.Nullable`1<!0>",
                [k](Call& c) -> Ret { return BoxValueOf(c.Val(0), k); })
        .Static("op_Explicit", {"System.Nullable`1<!0>"}, "!0", [valueOf](Call& c) -> Ret {
            // The conversion is static, so the nullable arrives as argument 0 instead of as the
            // receiver; an empty one fails just as in get_Value.
            Object v = c.Arg(0);
            if (!v)
                runtime::Throw("System.InvalidOperationException",
                               "Nullable object must have a value.");
            return valueOf(v);
        });
    return t;
}

// --- Array ---------------------------------------------------------------------------------------

std::shared_ptr<const ManagedArray> ArrayArg(Call& c, int i, const char* param) {
    // The cast yields null both for a null argument and for an object that is not an array, and
    // both end in ThrowArgNull with the given parameter name. Callers can therefore dereference
    // the result at once.
    auto a = std::dynamic_pointer_cast<const ManagedArray>(c.Arg(i));
    if (!a) ThrowArgNull(param);
    return a;
}

// The receiver counterpart of ArrayArg: a receiver of another type is a cast error rather than an
// argument error.
std::shared_ptr<const ManagedArray> SelfArray(Call& c) {
    auto a = std::dynamic_pointer_cast<const ManagedArray>(c.Self());
    if (!a) runtime::Throw("System.InvalidCastException", "not an array");
    return a;
}

// Works from the element type's name. Elements without a primitive kind come out as
// ValueKind::Object, which the functions below treat as "leave the reference as it is".
ValueKind ElementKind(const ManagedArray& a) {
    return ValueKindOf(a.ElementTypeName());
}

// The default element of an array of a primitive kind (a zero box), else null.
Object DefaultElement(ValueKind k) {
    // A null result doubles as the signal to NewArray that there is nothing to fill in.
    if (k == ValueKind::Object) return nullptr;
    return BoxSlot(k, Slot{SlotKindOf(k), 0, 0});
}

// Used when only the name of the element type is known. Primitive elements are set to a zero box
// one by one; for other types the elements stay as the constructor made them.
Object NewArray(const std::string& elementType, size_t length) {
    auto a = std::make_shared<ManagedArray>(elementType, length);
    Object zero = DefaultElement(ValueKindOf(elementType));
    if (zero) {
        for (size_t i = 0; i < length; ++i) a->Set(i, zero);
    }
    return a;
}

// The members that take vectors only.
void RequireVector(const ManagedArray& a) {
    // Reports a wrong rank as RankException. ThrowNotVector below covers the members that report
    // the same condition as ArgumentException, so the two are not interchangeable.
    if (!a.IsVector())
        runtime::Throw("System.RankException", "Only single dimension arrays are supported here.");
}

[[noreturn]] void ThrowNotVector() {
    runtime::Throw("System.ArgumentException",
                   "Only single dimensional arrays are supported for the requested action.");
}

// Checks that index and length describe a range inside size elements. With size 5, index 3 and
// length 2 pass, while length 3 fails. An empty range at the very end, index 5 and length 0, is
// allowed. The index is tested before the length, which decides the error when both are negative.
void CheckSpan(int64_t index, int64_t length, size_t size, const char* indexName) {
    if (index < 0) ThrowArgOutOfRange(indexName, "Non-negative number required.");
    if (length < 0) ThrowArgOutOfRange("length", "Non-negative number required.");
    // The sum is taken in 64 bits, so two large 32-bit arguments cannot wrap round to a small
    // number and slip through.
    if (index + length > static_cast<int64_t>(size)) {
        runtime::Throw("System.ArgumentException",
                       "Destination array was not long enough. Check "
                       "destIndex and length, and the array's lower bounds");
    }
}

void Copy(const ManagedArray& src, int64_t srcIndex, const ManagedArray& dst, int64_t dstIndex,
          int64_t length) {
    // Arrays of equal rank are copied in flat order. When the ranks differ, at least one array is
    // not a vector; the expression picks that one, so RequireVector throws.
    if (src.Rank() != dst.Rank()) RequireVector(src.IsVector() ? dst : src);
    CheckSpan(srcIndex, length, src.Length(), "srcIndex");
    CheckSpan(dstIndex, length, dst.Length(), "dstIndex");
    // The source range is read in full before anything is written, because source and destination
    // may be the same array. Copying 2 elements of [1, 2, 3] from index 0 to index 1 gives [1, 1,
    // 2]; copying in place from the front would give [1, 1, 1].
    std::vector<Object> items;
    for (int64_t i = 0; i < length; ++i)
        items.push_back(src.Get(static_cast<size_t>(srcIndex + i)));
    ValueKind dk = ElementKind(dst);
    for (int64_t i = 0; i < length; ++i) {
        Object o = items[static_cast<size_t>(i)];
        // Reading by the destination's kind and boxing again gives the element the box type that
        // the destination holds. Null and non-primitive elements are passed on untouched.
        if (dk != ValueKind::Object && o) o = BoxValueOf(ValueFromObject(o, dk), dk);
        dst.Set(static_cast<size_t>(dstIndex + i), o);
    }
}

// Searches count elements from start; the caller must keep that range inside the array, as there
// is no check here. A count of 0 gives -1.
int32_t IndexOf(const ManagedArray& a, const Object& value, int64_t start, int64_t count) {
    RequireVector(a);
    ValueKind k = ElementKind(a);
    // The sought value is read with the same kind as the elements, so ValueEquals compares two
    // values of one kind.
    Value v = ValueFromObject(value, k);
    for (int64_t i = start; i < start + count; ++i) {
        if (ValueEquals(ValueFromObject(a.Get(static_cast<size_t>(i)), k), v, k))
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Sorts one range of a vector by the given order. The work is done on a copy, so an exception from
// the order, such as one thrown by a script's comparison, leaves the array as it was.
void Sort(const ManagedArray& a, int64_t index, int64_t length,
          const std::function<int(const Value&, const Value&)>& order) {
    RequireVector(a);
    CheckSpan(index, length, a.Length(), "index");
    ValueKind k = ElementKind(a);
    std::vector<Value> items;
    // The whole array is read, not just the range, so that index means the same position in items
    // as in the array.
    for (size_t i = 0; i < a.Length(); ++i) items.push_back(ValueFromObject(a.Get(i), k));
    SortValues(items, static_cast<size_t>(index), static_cast<size_t>(length), order);
    // Only the sorted range is written back, each value boxed again in the array's element kind.
    for (int64_t i = index; i < index + length; ++i)
        a.Set(static_cast<size_t>(i), BoxValueOf(items[static_cast<size_t>(i)], k));
}

void Reverse(const ManagedArray& a, int64_t index, int64_t length) {
    RequireVector(a);
    CheckSpan(index, length, a.Length(), "index");
    // Swaps inwards from both ends: index 1 and length 2 turn [1, 2, 3, 4] into [1, 3, 2, 4]. For
    // an empty range j starts below i and nothing happens; the signed type matters there, since j
    // can be -1.
    for (int64_t i = index, j = index + length - 1; i < j; ++i, --j) {
        Object x = a.Get(static_cast<size_t>(i));
        a.Set(static_cast<size_t>(i), a.Get(static_cast<size_t>(j)));
        a.Set(static_cast<size_t>(j), x);
    }
}

// Shared by Exists, FindIndex and Find; p is the position of the predicate among the call's
// arguments. It stops at the first match, so the predicate is not run on later elements.
int32_t FindIndex(Call& c, const ManagedArray& a, int p) {
    Object pred = c.Arg(p);
    if (!pred) ThrowArgNull("match");
    for (size_t i = 0; i < a.Length(); ++i) {
        // A result that does not unbox as a bool counts as no match.
        if (runtime::Unbox<bool>(InvokeDelegate(pred, {a.Get(i)})).value_or(false))
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Array's instance members.
void DeclareArrayMembers(TypeDecl& d) {
    const std::string arr = "System.Array";
    const std::string i32 = "System.Int32";
    // Turns the indices of a GetValue or SetValue call into the array and a flat position. The
    // array is returned as a shared pointer, so it stays alive while the caller uses the position.
    auto element = [](Call& c, std::vector<int64_t> indices) {
        auto a = SelfArray(c);
        // The count must be checked before FlatIndex, which receives a bare pointer and no count.
        // One index on an array of higher rank gets its own message; other mismatches share the
        // second one.
        if (static_cast<int>(indices.size()) != a->Rank()) {
            if (indices.size() == 1) ThrowNotVector();
            runtime::Throw("System.ArgumentException",
                           "Indices length does not match the array rank.");
        }
        return std::pair{a, a->FlatIndex(indices.data())};
    };
    d.Method("get_Length", {}, i32,
             [](Call& c) -> Ret { return static_cast<int32_t>(SelfArray(c)->Length()); })
        .Method("get_LongLength", {}, "System.Int64",
                [](Call& c) -> Ret { return static_cast<int64_t>(SelfArray(c)->Length()); })
        .Method("get_Rank", {}, i32, [](Call& c) -> Ret { return SelfArray(c)->Rank(); })
        .Method("GetLength", {i32}, i32,
                [](Call& c) -> Ret { return SelfArray(c)->GetLength(c.I32(0)); })
        .Method("GetLowerBound", {i32}, i32,
                [](Call& c) -> Ret { return SelfArray(c)->GetLowerBound(c.I32(0)); })
        .Method("GetUpperBound", {i32}, i32,
                [](Call& c) -> Ret {
                    auto a = SelfArray(c);
                    // Computed in 64 bits so that adding the bound and the length cannot overflow
                    // on the way. A dimension of length 0 with lower bound 0 gives -1.
                    int64_t upper =
                        int64_t{a->GetLowerBound(c.I32(0))} + a->GetLength(c.I32(0)) - 1;
                    return static_cast<int32_t>(upper);
                })
        .Method("GetValue", {i32}, "System.Object",
                [element](Call& c) -> Ret {
                    auto [a, i] = element(c, {c.I32(0)});
                    return a->Get(i);
                })
        .Method("GetValue", {i32, i32}, "System.Object",
                [element](Call& c) -> Ret {
                    auto [a, i] = element(c, {c.I32(0), c.I32(1)});
                    return a->Get(i);
                })
        .Method("GetValue", {i32, i32, i32}, "System.Object",
                [element](Call& c) -> Ret {
                    auto [a, i] = element(c, {c.I32(0), c.I32(1), c.I32(2)});
                    return a->Get(i);
                })
        .Method("SetValue", {"System.Object", i32}, "System.Void",
                [element](Call& c) -> Ret {
                    auto [a, i] = element(c, {c.I32(1)});
                    ValueKind k = ElementKind(*a);
                    // The value is read as the element kind and boxed again, so that what is
                    // stored has the array's own element type.
                    a->Set(i, BoxValueOf(ValueFromObject(c.Arg(0), k), k));
                    return {};
                })
        .Method("SetValue", {"System.Object", i32, i32}, "System.Void",
                [element](Call& c) -> Ret {
                    auto [a, i] = element(c, {c.I32(1), c.I32(2)});
                    ValueKind k = ElementKind(*a);
                    a->Set(i, BoxValueOf(ValueFromObject(c.Arg(0), k), k));
                    return {};
                })
        .Method("Clone", {}, "System.Object", [](Call& c) -> Ret { return SelfArray(c)->Clone(); })
        .Method("CopyTo", {arr, i32}, "System.Void", [](Call& c) -> Ret {
            auto a = SelfArray(c);
            // The whole receiver is copied from its start; Copy checks that it fits behind the
            // destination index.
            Copy(*a, 0, *ArrayArg(c, 0, "array"), c.I32(1), static_cast<int64_t>(a->Length()));
            return {};
        });
}

// The element at an index of a vector as IList<T> reads it: out of range is an argument error.
size_t ListIndex(const ManagedArray& a, int32_t index) {
    // The rank is tested first, because a single index does not name an element of a
    // multidimensional array.
    if (!a.IsVector()) ThrowNotVector();
    // The cast to size_t follows the test for negative values, so the comparison with Length sees
    // a true index.
    if (index < 0 || static_cast<size_t>(index) >= a.Length())
        ThrowArgOutOfRange("index",
                           "Index was out of range. Must be non-negative and less than the "
                           "size of the collection.");
    return static_cast<size_t>(index);
}

// The first index of an element equal to the value (numbers by the array's own kind, so that
// an enum value finds its element), -1 when none.
int32_t ElementIndex(const ManagedArray& a, const Object& value) {
    RequireVector(a);
    if (a.IsPrimitive()) {
        Value want;
        // Null, or a value that cannot be read as the array's kind, can equal no primitive
        // element, so the search ends at once.
        if (!value || !UnboxToSlot(a.ElementKind(), value, want.slot)) return -1;
        for (size_t i = 0; i < a.Length(); ++i) {
            Value have;
            // The slots are compared directly, without boxing each element.
            have.slot = a.GetSlot(i);
            if (ValueEquals(have, want, a.ElementKind())) return static_cast<int32_t>(i);
        }
        return -1;
    }
    for (size_t i = 0; i < a.Length(); ++i) {
        // Other elements are compared as objects, and a null value is looked up like any other.
        if (ObjectEquals(a.ObjectAt(i), value)) return static_cast<int32_t>(i);
    }
    return -1;
}

// An array's enumerator (IEnumerator and IEnumerator<T> alike): elements in flat order.
class ArrayEnumerator final : public runtime::IObject, public ITraversable {
public:
    // Shares ownership of the array, so the elements remain available even when the script keeps
    // nothing but the enumerator.
    explicit ArrayEnumerator(std::shared_ptr<const ManagedArray> a) : array_(std::move(a)) {}
    std::string ToString() const override { return TypeName(); }
    std::string TypeName() const override { return "System.Array/ArrayEnumerator"; }
    // next_ holds the whole state: 0 before the first step, then one past the current element, and
    // SIZE_MAX once the end is reached. For an array of 2 elements the calls leave it at 1, 2 and
    // SIZE_MAX. Later calls keep returning false, because SIZE_MAX is never below the length.
    bool MoveNext() const {
        if (!array_ || next_ >= array_->Length()) {
            next_ = SIZE_MAX;
            return false;
        }
        // The position is kept apart from next_, so that Current reads the element just stepped
        // onto, and can do so repeatedly.
        current_ = next_++;
        return true;
    }
    Object Current() const {
        // Both ends are refused before current_ is used, since it holds no meaningful position
        // before the first MoveNext or after the last.
        if (!array_ || next_ == 0)
            runtime::Throw("System.InvalidOperationException",
                           "Enumeration has not started. Call MoveNext.");
        if (next_ == SIZE_MAX)
            runtime::Throw("System.InvalidOperationException", "Enumeration already finished.");
        return array_->Get(current_);
    }
    // Resetting next_ is enough: Current throws until MoveNext has set current_ again.
    void Reset() const { next_ = 0; }
    // An object array can hold its own enumerator, which makes a cycle that reference counts alone
    // cannot free. This reports the link, and ClearReferences cuts it; afterwards MoveNext returns
    // false.
    void Traverse(const ReferenceVisitor& visit) const override {
        if (array_) visit(array_);
    }
    void ClearReferences() override { array_.reset(); }

private:
    std::shared_ptr<const ManagedArray> array_;
    // Mutable because the cursor moves inside const methods; the members registered below work on
    // a pointer to const.
    mutable size_t next_ = 0;
    mutable size_t current_ = 0;
};

void RegisterArrayEnumerator() {
    // The name must stay equal to the one ArrayEnumerator::TypeName returns.
    auto t = NewType("System.Array/ArrayEnumerator", "System.Object");
    // Recovers the C++ enumerator from the receiver; the members below go through it, apart from
    // Dispose, which has nothing to release.
    auto self = [](Call& c) {
        auto e = std::dynamic_pointer_cast<const ArrayEnumerator>(c.Self());
        if (!e) runtime::Throw("System.InvalidCastException", "not an array enumerator");
        return e;
    };
    TypeDecl(t)
        .Method("MoveNext", {}, "System.Boolean",
                [self](Call& c) -> Ret { return self(c)->MoveNext(); })
        .Method("get_Current", {}, "System.Object",
                [self](Call& c) -> Ret { return self(c)->Current(); })
        .Method("Reset", {}, "System.Void",
                [self](Call& c) -> Ret {
                    self(c)->Reset();
                    return {};
                })
        .Method("Dispose", {}, "System.Void", [](Call&) -> Ret { return {}; });
    t->AddInterface(HostTypes::Find("System.IDisposable"));
    t->AddInterface(HostTypes::Find("System.Collections.IEnumerator"));
    Publish(t);
}

// What a vector answers through IList<T>, ICollection<T>, IEnumerable<T> and their read-only
// forms (the interfaces' members find these by name): reads and writes of elements, searches,
// and NotSupportedException for every change of size.
void DeclareArrayCollection(TypeDecl& d) {
    const std::string i32 = "System.Int32";
    // One handler serves the five members that would change the size, whatever their parameters
    // and return types, because it throws without looking at the call.
    auto fixedSize = [](Call&) -> Ret {
        runtime::Throw("System.NotSupportedException", "Collection was of a fixed size.");
    };
    d.Method("get_Count", {}, i32,
             [](Call& c) -> Ret { return static_cast<int32_t>(SelfArray(c)->Length()); })
        .Method("get_IsReadOnly", {}, "System.Boolean", [](Call&) -> Ret { return true; })
        .Method("get_Item", {i32}, "System.Object",
                [](Call& c) -> Ret {
                    // The array is held in a local so that it outlives both the index check and
                    // the read.
                    auto a = SelfArray(c);
                    return a->Get(ListIndex(*a, c.I32(0)));
                })
        .Method(
            "set_Item", {i32, "System.Object"}, "System.Void",
            [](Call& c) -> Ret {
                auto a = SelfArray(c);
                size_t i = ListIndex(*a, c.I32(0));
                Object v = c.Arg(1);
                const ITypePtr& et = a->ElementType();
                // Checks a store into an array of references: putting a boxed number into a string
                // array throws. Null fits any such array and passes. Primitive and other
                // value-type elements, and arrays without a known element type, skip the check and
                // go straight to Set.
                if (!a->IsPrimitive() && v && et && !et->IsValueType() &&
                    !IsInstanceOf(c.Domain(), v, *et))
                    runtime::Throw(
                        "System.ArrayTypeMismatchException",
                        "Attempted to access an element as a type incompatible with the array.");
                a->Set(i, v);
                return {};
            })
        .Method("Contains", {"System.Object"}, "System.Boolean",
                [](Call& c) -> Ret { return ElementIndex(*SelfArray(c), c.Arg(0)) >= 0; })
        .Method("IndexOf", {"System.Object"}, i32,
                [](Call& c) -> Ret { return ElementIndex(*SelfArray(c), c.Arg(0)); })
        .Method("GetEnumerator", {}, "System.Collections.IEnumerator",
                [](Call& c) -> Ret { return std::make_shared<ArrayEnumerator>(SelfArray(c)); })
        .Method("Add", {"System.Object"}, "System.Void", fixedSize)
        .Method("Insert", {i32, "System.Object"}, "System.Void", fixedSize)
        .Method("Remove", {"System.Object"}, "System.Boolean", fixedSize)
        .Method("RemoveAt", {i32}, "System.Void", fixedSize)
        .Method("Clear", {}, "System.Void", fixedSize);
}

// Copying, clearing and searching arrays.
void DeclareArrayCopies(TypeDecl& d) {
    const std::string arr = "System.Array";
    d.Static("Copy", {arr, arr, "System.Int32"}, "System.Void",
             [](Call& c) -> Ret {
                 // The shared pointers returned by ArrayArg are temporaries that live until the
                 // end of this statement, so the references passed to Copy hold for the whole
                 // copy.
                 Copy(*ArrayArg(c, 0, "sourceArray"), 0, *ArrayArg(c, 1, "destinationArray"), 0,
                      c.I32(2));
                 return {};
             })
        .Static("Copy", {arr, "System.Int32", arr, "System.Int32", "System.Int32"}, "System.Void",
                [](Call& c) -> Ret {
                    Copy(*ArrayArg(c, 0, "sourceArray"), c.I32(1),
                         *ArrayArg(c, 2, "destinationArray"), c.I32(3), c.I32(4));
                    return {};
                })
        .Static("Clear", {arr, "System.Int32", "System.Int32"}, "System.Void",
                [](Call& c) -> Ret {
                    auto a = ArrayArg(c, 0, "array");
                    // The range is checked in full before the first write, so a bad range leaves
                    // the array unchanged.
                    CheckSpan(c.I32(1), c.I32(2), a->Length(), "index");
                    // Primitive elements are reset to a zero box, other elements to null.
                    Object zero = DefaultElement(ElementKind(*a));
                    for (int32_t i = c.I32(1); i < c.I32(1) + c.I32(2); ++i)
                        a->Set(static_cast<size_t>(i), zero);
                    return {};
                })
        .Static("IndexOf", {arr, "System.Object"}, "System.Int32",
                [](Call& c) -> Ret {
                    auto a = ArrayArg(c, 0, "array");
                    return IndexOf(*a, c.Arg(1), 0, static_cast<int64_t>(a->Length()));
                })
        .StaticGeneric("IndexOf", 1, {"!!0[]", "!!0"}, "System.Int32",
                       [](Call& c) -> Ret {
                           auto a = ArrayArg(c, 0, "array");
                           return IndexOf(*a, c.Arg(1), 0, static_cast<int64_t>(a->Length()));
                       })
        .StaticGeneric("IndexOf", 1, {"!!0[]", "!!0", "System.Int32"}, "System.Int32",
                       [](Call& c) -> Ret {
                           auto a = ArrayArg(c, 0, "array");
                           int32_t start = c.I32(2);
                           // A start equal to the length is accepted: it leaves 0 elements to
                           // search, and the result is -1.
                           if (start < 0 || static_cast<size_t>(start) > a->Length())
                               ThrowArgOutOfRange("startIndex",
                                                  "Index was out of range. Must be non-negative "
                                                  "and less than the size of the collection.");
                           return IndexOf(*a, c.Arg(1), start,
                                          static_cast<int64_t>(a->Length()) - start);
                       })
        .Static("LastIndexOf", {arr, "System.Object"}, "System.Int32", [](Call& c) -> Ret {
            auto a = ArrayArg(c, 0, "array");
            RequireVector(*a);
            ValueKind k = ElementKind(*a);
            Value v = ValueFromObject(c.Arg(1), k);
            // The test runs before the decrement, so the body sees Length - 1 down to 0. An empty
            // array stops at once, before the wrapped index could be used.
            for (size_t i = a->Length(); i-- > 0;) {
                if (ValueEquals(ValueFromObject(a->Get(i), k), v, k))
                    return static_cast<int32_t>(i);
            }
            return -1;
        });
}

// Sorting and reversing arrays.
void DeclareArrayOrder(TypeDecl& d) {
    const std::string arr = "System.Array";
    d.Static("Sort", {arr}, "System.Void",
             [](Call& c) -> Ret {
                 auto a = ArrayArg(c, 0, "array");
                 // DefaultOrder is built from the element kind, the same kind by which Sort reads
                 // the values it hands to the order.
                 Sort(*a, 0, static_cast<int64_t>(a->Length()),
                      DefaultOrder(c.Domain(), ElementKind(*a)));
                 return {};
             })
        .Static("Sort", {arr, "System.Int32", "System.Int32"}, "System.Void",
                [](Call& c) -> Ret {
                    auto a = ArrayArg(c, 0, "array");
                    Sort(*a, c.I32(1), c.I32(2), DefaultOrder(c.Domain(), ElementKind(*a)));
                    return {};
                })
        .StaticGeneric("Sort", 1, {"!!0[]"}, "System.Void",
                       [](Call& c) -> Ret {
                           auto a = ArrayArg(c, 0, "array");
                           Sort(*a, 0, static_cast<int64_t>(a->Length()),
                                DefaultOrder(c.Domain(), ElementKind(*a)));
                           return {};
                       })
        .StaticGeneric("Sort", 1, {"!!0[]", "System.Comparison`1<!!0>"}, "System.Void",
                       [](Call& c) -> Ret {
                           auto a = ArrayArg(c, 0, "array");
                           // Here the script's Comparison delegate decides the order; the
                           // IComparer overload below differs only in using ComparerOrder.
                           Sort(*a, 0, static_cast<int64_t>(a->Length()),
                                DelegateOrder(c.Arg(1), ElementKind(*a)));
                           return {};
                       })
        .StaticGeneric("Sort", 1, {"!!0[]", "System.Collections.Generic.IComparer`1<!!0>"},
                       "System.Void",
                       [](Call& c) -> Ret {
                           auto a = ArrayArg(c, 0, "array");
                           Sort(*a, 0, static_cast<int64_t>(a->Length()),
                                ComparerOrder(c.Domain(), c.Arg(1), ElementKind(*a)));
                           return {};
                       })
        .Static("Reverse", {arr}, "System.Void",
                [](Call& c) -> Ret {
                    auto a = ArrayArg(c, 0, "array");
                    Reverse(*a, 0, static_cast<int64_t>(a->Length()));
                    return {};
                })
        .Static("Reverse", {arr, "System.Int32", "System.Int32"}, "System.Void",
                [](Call& c) -> Ret {
                    Reverse(*ArrayArg(c, 0, "array"), c.I32(1), c.I32(2));
                    return {};
                });
}

// The generic helpers: resizing, the empty array, predicates and actions.
void DeclareArrayGenerics(TypeDecl& d) {
    d.StaticGeneric(
         "Resize", 1, {"!!0[]&", "System.Int32"}, "System.Void",
         [](Call& c) -> Ret {
             int32_t size = c.I32(1);
             if (size < 0) ThrowArgOutOfRange("newSize", "Non-negative number required.");
             // The first parameter is a reference to a variable, so Arg reads the array it holds
             // now and Out at the end stores the new one. That variable may hold null, which is
             // treated as an empty array.
             auto old = std::dynamic_pointer_cast<const ManagedArray>(c.Arg(0));
             // The element type comes from the old array if there is one, otherwise from the
             // generic argument of the call. If neither gives a type, NewArray below works from a
             // type name instead.
             ITypePtr type = old ? old->ElementType() : nullptr;
             if (!type && !old && c.Method().IsGenericInstance())
                 type = c.Method().GenericArguments()[0];
             // With the element type, new elements are its zeros (and enums keep their names).
             Object fresh = type ? std::make_shared<ManagedArray>(type, static_cast<size_t>(size))
                                 : NewArray(old ? old->ElementTypeName() : "System.Object",
                                            static_cast<size_t>(size));
             if (old) {
                 // Both ways of making fresh produce a ManagedArray, so the static cast holds.
                 auto& dst = static_cast<const ManagedArray&>(*fresh);
                 // Stops at the shorter of the two lengths: [1, 2, 3] resized to 5 becomes [1, 2,
                 // 3, 0, 0], and resized to 2 becomes [1, 2].
                 for (size_t i = 0; i < old->Length() && i < static_cast<size_t>(size); ++i)
                     dst.Set(i, old->Get(i));
             }
             // The old array is not modified, so other references to it keep their length and
             // elements.
             c.Out(0, fresh);
             return {};
         })
        .StaticGeneric("Empty", 1, {}, "!!0[]",
                       [](Call& c) -> Ret {
                           // The generic argument gives the empty array its real element type; a
                           // call that carries none gets an empty object array.
                           if (c.Method().IsGenericInstance())
                               return std::make_shared<ManagedArray>(
                                   c.Method().GenericArguments()[0], 0);
                           return NewArray("System.Object", 0);
                       })
        .StaticGeneric(
            "Exists", 1, {"!!0[]", "System.Predicate`1<!!0>"}, "System.Boolean",
            [](Call& c) -> Ret { return FindIndex(c, *ArrayArg(c, 0, "array"), 1) >= 0; })
        .StaticGeneric("FindIndex", 1, {"!!0[]", "System.Predicate`1<!!0>"}, "System.Int32",
                       [](Call& c) -> Ret { return FindIndex(c, *ArrayArg(c, 0, "array"), 1); })
        .StaticGeneric("Find", 1, {"!!0[]", "System.Predicate`1<!!0>"}, "!!0",
                       [](Call& c) -> Ret {
                           auto a = ArrayArg(c, 0, "array");
                           int32_t i = FindIndex(c, *a, 1);
                           // No match yields the default element: a zero box for a primitive kind,
                           // null otherwise. A caller cannot tell that from a matching element
                           // with the same value, which is what FindIndex is for.
                           return i < 0 ? DefaultElement(ElementKind(*a))
                                        : a->Get(static_cast<size_t>(i));
                       })
        .StaticGeneric("ForEach", 1, {"!!0[]", "System.Action`1<!!0>"}, "System.Void",
                       [](Call& c) -> Ret {
                           auto a = ArrayArg(c, 0, "array");
                           Object action = c.Arg(1);
                           // Checked before the loop, so a null action throws even for an empty
                           // array.
                           if (!action) ThrowArgNull("action");
                           for (size_t i = 0; i < a->Length(); ++i)
                               InvokeDelegate(action, {a->Get(i)});
                           return {};
                       });
}

void RegisterArray() {
    auto t = NewType("System.Array", "System.Object", {.isAbstract = true});
    // One TypeDecl is passed through the five helpers, which all add to the same type; it is
    // published after the last of them.
    TypeDecl d(t);
    DeclareArrayMembers(d);
    DeclareArrayCollection(d);
    DeclareArrayCopies(d);
    DeclareArrayOrder(d);
    DeclareArrayGenerics(d);
    Publish(t);
    RegisterArrayEnumerator();
}

// --- TimeSpan ------------------------------------------------------------------------------------

constexpr int64_t kTicksPerMs = 10000;
// Each unit is built from the one before: 10,000 ticks per millisecond give 10,000,000 per second,
// 600,000,000 per minute, 36,000,000,000 per hour and 864,000,000,000 per day.
constexpr int64_t kTicksPerSecond = kTicksPerMs * 1000;
constexpr int64_t kTicksPerMinute = kTicksPerSecond * 60;
constexpr int64_t kTicksPerHour = kTicksPerMinute * 60;
constexpr int64_t kTicksPerDay = kTicksPerHour * 24;

// The object behind a time span: a signed count of 100 ns ticks. Equality, hash and text all
// derive from that one number.
class TimeSpanBox final : public runtime::IObject, public Hashable {
public:
    explicit TimeSpanBox(int64_t t) : ticks(t) {}
    // "[-][d.]hh:mm:ss[.fffffff]"
    std::string ToString() const override {
        int64_t t = ticks;
        std::string out = t < 0 ? "-" : "";
        // The magnitude is taken in unsigned arithmetic, because the lowest int64 has no positive
        // counterpart and negating it as signed would overflow.
        uint64_t u = t < 0 ? 0 - static_cast<uint64_t>(t) : static_cast<uint64_t>(t);
        // For 937845000000 ticks, days is 1 and rest is 73845000000. That holds 2 hours, 123
        // minutes in all, so 3 after the modulo, and 7384 seconds in all, so 4. The remaining
        // 5000000 ticks are the fraction, and the text is "1.02:03:04.5000000".
        uint64_t days = u / kTicksPerDay;
        uint64_t rest = u % kTicksPerDay;
        char buf[64];
        if (days) out += std::to_string(days) + ".";
        std::snprintf(buf, sizeof buf, "%02llu:%02llu:%02llu",
                      static_cast<unsigned long long>(rest / kTicksPerHour),
                      static_cast<unsigned long long>(rest / kTicksPerMinute % 60),
                      static_cast<unsigned long long>(rest / kTicksPerSecond % 60));
        out += buf;
        // The fraction appears only when it is not zero, and then with seven digits, one for each
        // decimal place a tick can fill. Leading zeros matter: a single tick must print as
        // .0000001.
        if (uint64_t frac = rest % kTicksPerSecond) {
            std::snprintf(buf, sizeof buf, ".%07llu", static_cast<unsigned long long>(frac));
            out += buf;
        }
        return out;
    }
    std::string TypeName() const override { return "System.TimeSpan"; }
    bool Equals(const runtime::IObject& other) const override {
        // The cast makes an object of any other type unequal, a boxed integer with the same number
        // included.
        auto* o = dynamic_cast<const TimeSpanBox*>(&other);
        return o && o->ticks == ticks;
    }
    int32_t HashCode() const override {
        // Folds the upper half into the lower, so spans that differ only in their high 32 bits
        // still get different hashes.
        return static_cast<int32_t>(ticks) ^ static_cast<int32_t>(ticks >> 32);
    }
    int64_t ticks;
};

Object Span(int64_t ticks) {
    return std::make_shared<TimeSpanBox>(ticks);
}

// A default TimeSpan (null) is zero.
int64_t TicksOf(const Object& o) {
    // The cast also gives null for an object of another type, which then counts as zero as well.
    // Code that must tell these cases apart has to test the type itself, as Equals does below.
    auto* t = dynamic_cast<const TimeSpanBox*>(o.get());
    return t ? t->ticks : 0;
}

// Reads the receiver through SelfOrNull, so that members work on a default TimeSpan held as null.
int64_t SelfTicks(Call& c) {
    return TicksOf(c.SelfOrNull());
}

[[noreturn]] void SpanOverflow() {
    runtime::Throw("System.OverflowException",
                   "TimeSpan overflowed because the duration is too long.");
}

// From a count of a unit, rounded to whole milliseconds as the runtime does.
Object Interval(double value, double msPerUnit) {
    // NaN must go first: it would fail both range comparisons below and reach the cast to int64,
    // which is undefined for it.
    if (std::isnan(value))
        runtime::Throw("System.ArgumentException",
                       "TimeSpan does not accept floating point Not-a-Number values.");
    // Adding half a unit away from zero lets the truncating cast round to the nearest: 1.5 seconds
    // is 1500.5 here and becomes 1500, while -0.5 ms becomes -1.
    double ms = value * msPerUnit + (value >= 0 ? 0.5 : -0.5);
    // The bound is the largest whole number of milliseconds whose ticks fit in an int64, so the
    // multiplication below cannot overflow. Infinite values are caught here too.
    if (ms > 922337203685477.0 || ms < -922337203685477.0) SpanOverflow();
    return Span(static_cast<int64_t>(ms) * kTicksPerMs);
}

// Add and Sub carry the checked arithmetic of the members and operators: a sum outside int64
// becomes an OverflowException in the script instead of undefined behaviour here.
int64_t Add(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) SpanOverflow();
    return r;
}
// Negation goes through this as Sub(0, x), which throws for the lowest value, the one span that
// cannot be negated.
int64_t Sub(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_sub_overflow(a, b, &r)) SpanOverflow();
    return r;
}

void RegisterTimeSpan() {
    auto t = NewType("System.TimeSpan", "System.ValueType", {.isValueType = true});
    const std::string ts = "System.TimeSpan";
    // Makes the getter of one component: whole units, reduced by the next larger unit. A modulo of
    // 0 means no reduction, as for days. Division truncates towards zero, so the parts keep the
    // sign: -90 minutes reads as -1 hour and -30 minutes.
    auto part = [](int64_t unit, int64_t modulo) {
        return [unit, modulo](Call& c) -> Ret {
            int64_t v = SelfTicks(c) / unit;
            return static_cast<int32_t>(modulo ? v % modulo : v);
        };
    };
    // Converts to double before dividing, so the fraction is kept: 90 minutes is 1.5 total hours.
    auto total = [](double unit) {
        return [unit](Call& c) -> Ret { return static_cast<double>(SelfTicks(c)) / unit; };
    };
    // Makes a constructor for a list of units, where units[i] is the size of argument i. The order
    // of the list must therefore match the order of the parameters.
    auto ctor = [](std::vector<int64_t> units) {
        return [units](Call& c) -> Ret {
            int64_t ticks = 0;
            for (size_t i = 0; i < units.size(); ++i) {
                int64_t piece;
                // A 32-bit count of days can exceed the tick range by itself, so each product is
                // checked as well as the running sum.
                if (__builtin_mul_overflow(int64_t{c.I32(static_cast<int>(i))}, units[i], &piece))
                    SpanOverflow();
                ticks = Add(ticks, piece);
            }
            return Span(ticks);
        };
    };
    const std::vector<std::string> two{ts, ts};
    // Wraps a comparison of ticks as an operator. Reading both sides with TicksOf makes a null
    // operand equal to TimeSpan.Zero.
    auto compare = [](bool (*f)(int64_t, int64_t)) {
        return [f](Call& c) -> Ret { return f(TicksOf(c.Arg(0)), TicksOf(c.Arg(1))); };
    };
    TypeDecl(t)
        .StaticField("Zero", ts, [] { return Span(0); })
        .StaticField("MaxValue", ts, [] { return Span(INT64_MAX); })
        .StaticField("MinValue", ts, [] { return Span(INT64_MIN); })
        .Ctor({"System.Int64"}, [](Call& c) -> Ret { return Span(c.I64(0)); })
        .Ctor({"System.Int32", "System.Int32", "System.Int32"},
              ctor({kTicksPerHour, kTicksPerMinute, kTicksPerSecond}))
        .Ctor({"System.Int32", "System.Int32", "System.Int32", "System.Int32"},
              ctor({kTicksPerDay, kTicksPerHour, kTicksPerMinute, kTicksPerSecond}))
        .Ctor({"System.Int32", "System.Int32", "System.Int32", "System.Int32", "System.Int32"},
              ctor({kTicksPerDay, kTicksPerHour, kTicksPerMinute, kTicksPerSecond, kTicksPerMs}))
        .Method("get_Ticks", {}, "System.Int64", [](Call& c) -> Ret { return SelfTicks(c); })
        .Method("get_Days", {}, "System.Int32", part(kTicksPerDay, 0))
        .Method("get_Hours", {}, "System.Int32", part(kTicksPerHour, 24))
        .Method("get_Minutes", {}, "System.Int32", part(kTicksPerMinute, 60))
        .Method("get_Seconds", {}, "System.Int32", part(kTicksPerSecond, 60))
        .Method("get_Milliseconds", {}, "System.Int32", part(kTicksPerMs, 1000))
        .Method("get_TotalDays", {}, "System.Double", total(kTicksPerDay))
        .Method("get_TotalHours", {}, "System.Double", total(kTicksPerHour))
        .Method("get_TotalMinutes", {}, "System.Double", total(kTicksPerMinute))
        .Method("get_TotalSeconds", {}, "System.Double", total(kTicksPerSecond))
        .Method("get_TotalMilliseconds", {}, "System.Double", total(kTicksPerMs))
        .Static("FromTicks", {"System.Int64"}, ts, [](Call& c) -> Ret { return Span(c.I64(0)); })
        .Static("FromMilliseconds", {"System.Double"}, ts,
                [](Call& c) -> Ret { return Interval(c.F64(0), 1); })
        .Static("FromSeconds", {"System.Double"}, ts,
                [](Call& c) -> Ret { return Interval(c.F64(0), 1000); })
        .Static("FromMinutes", {"System.Double"}, ts,
                [](Call& c) -> Ret { return Interval(c.F64(0), 60000); })
        .Static("FromHours", {"System.Double"}, ts,
                [](Call& c) -> Ret { return Interval(c.F64(0), 3600000); })
        .Static("FromDays", {"System.Double"}, ts,
                [](Call& c) -> Ret { return Interval(c.F64(0), 86400000); })
        .Method("Add", {ts}, ts,
                [](Call& c) -> Ret { return Span(Add(SelfTicks(c), TicksOf(c.Arg(0)))); })
        .Method("Subtract", {ts}, ts,
                [](Call& c) -> Ret { return Span(Sub(SelfTicks(c), TicksOf(c.Arg(0)))); })
        .Method("Negate", {}, ts, [](Call& c) -> Ret { return Span(Sub(0, SelfTicks(c))); })
        .Method("Duration", {}, ts,
                [](Call& c) -> Ret {
                    // The lowest value has no absolute value in 64 bits, so Sub throws for it.
                    int64_t v = SelfTicks(c);
                    return Span(v < 0 ? Sub(0, v) : v);
                })
        .Method("CompareTo", {ts}, "System.Int32",
                [](Call& c) -> Ret {
                    // Compares rather than subtracts, since a difference of two distant spans
                    // could overflow and would not fit the Int32 result.
                    int64_t a = SelfTicks(c), b = TicksOf(c.Arg(0));
                    return a < b ? -1 : a > b ? 1 : 0;
                })
        .Method("Equals", {"System.Object"}, "System.Boolean",
                [](Call& c) -> Ret {
                    Object o = c.Arg(0);
                    // The type test is needed because TicksOf reads null and foreign objects as
                    // zero; without it a zero span would equal null.
                    return dynamic_cast<const TimeSpanBox*>(o.get()) && TicksOf(o) == SelfTicks(c);
                })
        .Method("GetHashCode", {}, "System.Int32",
                [](Call& c) -> Ret { return TimeSpanBox(SelfTicks(c)).HashCode(); })
        .Method("ToString", {}, "System.String",
                [](Call& c) -> Ret { return TimeSpanBox(SelfTicks(c)).ToString(); })
        .Static("op_Addition", two, ts,
                [](Call& c) -> Ret { return Span(Add(TicksOf(c.Arg(0)), TicksOf(c.Arg(1)))); })
        .Static("op_Subtraction", two, ts,
                [](Call& c) -> Ret { return Span(Sub(TicksOf(c.Arg(0)), TicksOf(c.Arg(1)))); })
        .Static("op_UnaryNegation", {ts}, ts,
                [](Call& c) -> Ret { return Span(Sub(0, TicksOf(c.Arg(0)))); })
        .Static("op_Equality", two, "System.Boolean",
                compare([](int64_t a, int64_t b) { return a == b; }))
        .Static("op_Inequality", two, "System.Boolean",
                compare([](int64_t a, int64_t b) { return a != b; }))
        .Static("op_LessThan", two, "System.Boolean",
                compare([](int64_t a, int64_t b) { return a < b; }))
        .Static("op_LessThanOrEqual", two, "System.Boolean",
                compare([](int64_t a, int64_t b) { return a <= b; }))
        .Static("op_GreaterThan", two, "System.Boolean",
                compare([](int64_t a, int64_t b) { return a > b; }))
        .Static("op_GreaterThanOrEqual", two, "System.Boolean",
                compare([](int64_t a, int64_t b) { return a >= b; }));
    // One zero span is made at registration and handed out on each request for the type's zero
    // value.
    t->SetZero([zero = Span(0)] { return zero; });
    t->AddInterface(HostTypes::Find("System.IComparable"));
    // The generic interfaces are constructed over the type itself, so they have to be added after
    // t exists; this happens before it is published.
    t->AddInterface(HostTypes::Construct("System.IComparable`1", {t}));
    t->AddInterface(HostTypes::Construct("System.IEquatable`1", {t}));
    Publish(t);
}

// --- Stopwatch -----------------------------------------------------------------------------------

class StopwatchObject final : public runtime::IObject {
public:
    using Clock = std::chrono::steady_clock;
    std::string ToString() const override { return "System.Diagnostics.Stopwatch"; }
    std::string TypeName() const override { return "System.Diagnostics.Stopwatch"; }
    // Elapsed time in 100 ns ticks.
    int64_t Ticks() const {
        // Works on a local copy, so reading a running watch neither stops it nor changes the
        // stored total.
        auto total = elapsed;
        if (running) total += Clock::now() - started;
        // Converted to nanoseconds first because the clock's own unit is up to the platform; the
        // division then drops any part below a tick, so 250 ns counts as 2.
        return std::chrono::duration_cast<std::chrono::nanoseconds>(total).count() / 100;
    }
    void Start() const {
        // Starting a running watch does nothing. Moving started forward would lose the time since
        // the first start.
        if (!running) {
            started = Clock::now();
            running = true;
        }
    }
    void Stop() const {
        if (running) {
            // Adds the interval to the total, so repeated starts and stops accumulate. A second
            // Stop adds nothing.
            elapsed += Clock::now() - started;
            running = false;
        }
    }
    // The fields are mutable because Watch returns a pointer to const, through which the members
    // below still change the state. started has a meaning only while running is true.
    mutable bool running = false;
    mutable Clock::time_point started{};
    mutable Clock::duration elapsed{};
};

// Checks the receiver's type once for the instance members, so they can use the result without a
// test.
std::shared_ptr<const StopwatchObject> Watch(Call& c) {
    auto w = std::dynamic_pointer_cast<const StopwatchObject>(c.Self());
    if (!w) runtime::Throw("System.InvalidCastException", "not a stopwatch");
    return w;
}

void RegisterStopwatch() {
    auto t = NewType("System.Diagnostics.Stopwatch", "System.Object");
    const std::string sw = "System.Diagnostics.Stopwatch";
    TypeDecl(t)
        // Ticks are 100 ns: the frequency is ten million per second.
        .StaticField("Frequency", "System.Int64", [] { return runtime::Box(kTicksPerSecond); })
        .StaticField("IsHighResolution", "System.Boolean", [] { return runtime::Box(true); })
        .Ctor({}, [](Call&) -> Ret { return std::make_shared<StopwatchObject>(); })
        .Static("StartNew", {}, sw,
                [](Call&) -> Ret {
                    auto w = std::make_shared<StopwatchObject>();
                    // Started before it is returned, so the script receives a watch that is
                    // already running.
                    w->Start();
                    return w;
                })
        .Static(
            "GetTimestamp", {}, "System.Int64",
            [](Call&) -> Ret {
                // Uses the same steady clock and 100 ns unit as Ticks, so the difference of two
                // timestamps divided by Frequency gives seconds. The clock's starting point is
                // unspecified, so a single timestamp is not a time of day.
                return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                StopwatchObject::Clock::now().time_since_epoch())
                                                .count() /
                                            100);
            })
        .Method("Start", {}, "System.Void",
                [](Call& c) -> Ret {
                    Watch(c)->Start();
                    return {};
                })
        .Method("Stop", {}, "System.Void",
                [](Call& c) -> Ret {
                    Watch(c)->Stop();
                    return {};
                })
        .Method("Reset", {}, "System.Void",
                [](Call& c) -> Ret {
                    auto w = Watch(c);
                    // Dropping running discards the interval under way; the old started value can
                    // stay, since Start sets it again before it is read.
                    w->running = false;
                    w->elapsed = {};
                    return {};
                })
        .Method("Restart", {}, "System.Void",
                [](Call& c) -> Ret {
                    auto w = Watch(c);
                    // running must be cleared before Start, which ignores a watch that is already
                    // running and would keep the old starting time.
                    w->running = false;
                    w->elapsed = {};
                    w->Start();
                    return {};
                })
        .Method("get_IsRunning", {}, "System.Boolean",
                [](Call& c) -> Ret { return Watch(c)->running; })
        .Method("get_ElapsedTicks", {}, "System.Int64",
                [](Call& c) -> Ret { return Watch(c)->Ticks(); })
        .Method("get_ElapsedMilliseconds", {}, "System.Int64",
                [](Call& c) -> Ret { return Watch(c)->Ticks() / kTicksPerMs; })
        .Method("get_Elapsed", {}, "System.TimeSpan",
                [](Call& c) -> Ret { return Span(Watch(c)->Ticks()); });
    Publish(t);
}

// --- the runtime's common enums ------------------------------------------------------------------

// Enums of the runtime that game code keeps in locals and fields, with their members (so that
// their values print by name).
void RegisterHostEnums() {
    // One enum as data. A member's value is its position in the list, so reordering or inserting
    // names changes the values of those that follow.
    struct Shape {
        const char* name;
        std::vector<const char*> members;  // values 0, 1, 2, ... in order
    };
    const Shape shapes[] = {
        {"System.ConsoleColor",
         {"Black", "DarkBlue", "DarkGreen", "DarkCyan", "DarkRed", "DarkMagenta", "DarkYellow",
          "Gray", "DarkGray", "Blue", "Green", "Cyan", "Red", "Magenta", "Yellow", "White"}},
        {"System.DayOfWeek",
         {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}},
        {"System.DateTimeKind", {"Unspecified", "Utc", "Local"}},
        {"System.UriKind", {"RelativeOrAbsolute", "Absolute", "Relative"}},
        {"System.IO.SeekOrigin", {"Begin", "Current", "End"}},
        {"System.GCCollectionMode", {"Default", "Forced", "Optimized"}},
        {"System.Base64FormattingOptions", {"None", "InsertLineBreaks"}},
    };
    for (const Shape& shape : shapes) {
        auto t = NewType(shape.name, "System.Enum", {.isEnum = true});
        for (size_t i = 0; i < shape.members.size(); ++i) {
            // Each member becomes a static constant whose type is the enum itself. In
            // System.DayOfWeek, Friday stands at index 5 and so gets the constant 5.
            t->AddField(HostFieldSpec{.name = shape.members[i],
                                      .typeName = shape.name,
                                      .isStatic = true,
                                      .constant = static_cast<int64_t>(i)});
        }
        Publish(t);
    }
}

}  // namespace

// The way for code outside this file to create a span, as TimeSpanBox is local to it.
runtime::Object MakeTimeSpan(int64_t ticks) {
    return Span(ticks);
}

// The reverse of MakeTimeSpan, with the rule of TicksOf: null, or an object that is not a span,
// gives 0.
int64_t TimeSpanTicks(const runtime::Object& span) {
    return TicksOf(span);
}

void RegisterMisc() {
    // Nullable depends on its type argument, so the function that builds it is registered along
    // with its count of type parameters. The calls below publish finished types.
    HostTypes::RegisterGeneric("System.Nullable`1", 1, NullableType);
    RegisterArray();
    RegisterTimeSpan();
    RegisterStopwatch();
    RegisterHostEnums();
}

}  // namespace interp::corlib
