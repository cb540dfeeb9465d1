// The generic collections: List`1, Dictionary`2 (with its key and value collections), HashSet`1,
// Queue`1, Stack`1, KeyValuePair`2 and their enumerators. Elements are kept as slot values of
// their type's kind, so List<int> holds ints, not boxes.
#include <algorithm>
#include <deque>
#include <unordered_map>

#include "platform/interp/corlib/corlib_binding.h"
#include "platform/interp/domain/collector.h"

namespace interp::corlib {

namespace {

using runtime::Object;

// Shared by Enumerator and List's ForEach, so both report a change during a walk with the same
// text.
const char* const kModified = "Collection was modified; enumeration operation may not execute.";

// What every collection gives its enumerators: a version and the element after a cursor.
class Collection : public runtime::IObject, public ITraversable {
public:
    // The kind given here tells callers such as ValuesOf whether the slot values can be copied as
    // they are, so it has to match how the elements are stored.
    Collection(std::string typeName, ValueKind kind)
        : typeName_(std::move(typeName)), kind_(kind) {}
    std::string ToString() const override { return ReflectionName(typeName_); }
    std::string TypeName() const override { return typeName_; }
    ValueKind Kind() const { return kind_; }
    // The element at or after cursor (advancing it past the element); false at the end.
    virtual bool Next(size_t& cursor, Value& out) const = 0;
    virtual int32_t Count() const = 0;
    // Changes with every modification (enumerators compare it).
    virtual int32_t Version() const { return version; }
    // Mutable because Self hands out pointers to const: a member that changes a collection does so
    // through a const object, and the contents of the derived classes are mutable for the same
    // reason. A new member that adds, removes or reorders elements must increment this, or running
    // enumerators will not notice.
    mutable int32_t version = 0;

private:
    std::string typeName_;
    ValueKind kind_;
};

// A KeyValuePair`2 value: immutable, equal field-wise.
class Pair final : public runtime::IObject, public Hashable, public ITraversable {
public:
    // The two kinds travel with the values because a slot's bits alone don't say how to box,
    // compare or hash them. They must be the kinds of the type arguments named in typeName.
    Pair(std::string typeName, Value k, Value v, ValueKind kk, ValueKind vk)
        : typeName_(std::move(typeName)),
          key(std::move(k)),
          value(std::move(v)),
          keyKind(kk),
          valueKind(vk) {}
    std::string ToString() const override {
        return "[" + ObjectText(BoxValueOf(key, keyKind)) + ", " +
               ObjectText(BoxValueOf(value, valueKind)) + "]";
    }
    std::string TypeName() const override { return typeName_; }
    // The type name is compared first, so pairs of different constructed types are unequal even
    // when their bits agree. That check also makes it enough to use this side's kinds for both
    // operands, since equal names mean equal type arguments.
    bool Equals(const runtime::IObject& other) const override {
        auto* o = dynamic_cast<const Pair*>(&other);
        return o && o->typeName_ == typeName_ && ValueEquals(key, o->key, keyKind) &&
               ValueEquals(value, o->value, valueKind);
    }
    int32_t HashCode() const override {
        // XOR keeps the hash consistent with Equals, as equal fields give equal hashes. It ignores
        // which side is which, so a pair whose key and value are of one kind and equal, such as
        // (5, 5), hashes to 0.
        return ValueHash(key, keyKind) ^ ValueHash(value, valueKind);
    }

    // The collector reaches elements through what holds them.
    void Traverse(const ReferenceVisitor& visit) const override {
        // Primitive values carry no object, so there is nothing to visit for them.
        if (key.obj) visit(key.obj);
        if (value.obj) visit(value.obj);
    }
    void ClearReferences() override {
        key.obj.reset();
        value.obj.reset();
    }

    std::string typeName_;
    Value key, value;
    ValueKind keyKind, valueKind;
};

// A cursor over any Collection. It holds the owner strongly, so the collection stays alive while
// it is being walked, and remembers the version it started from. Position and current element are
// mutable because the bound members reach the enumerator through a const pointer.
class Enumerator final : public runtime::IObject, public ITraversable {
public:
    Enumerator(std::string typeName, std::shared_ptr<const Collection> owner)
        : typeName_(std::move(typeName)), owner_(std::move(owner)), version_(owner_->Version()) {}
    std::string ToString() const override { return ReflectionName(typeName_); }
    std::string TypeName() const override { return typeName_; }
    bool MoveNext() const {
        // The owner is missing only after ClearReferences; the enumerator then behaves as one that
        // has ended.
        if (!owner_) return false;
        // The version is compared before done_ is looked at, so a finished enumerator still throws
        // if the collection was changed afterwards. For a dictionary's key or value view,
        // Version() is the dictionary's own, so changes to the dictionary are noticed here too.
        if (owner_->Version() != version_)
            runtime::Throw("System.InvalidOperationException", kModified);
        if (done_) return false;
        if (owner_->Next(cursor_, current_)) return true;
        // The end is remembered and Current goes back to an empty value, so the last element is
        // not kept alive by a finished enumerator and later calls return false without asking the
        // owner again.
        done_ = true;
        current_ = Value{};
        return false;
    }
    void Reset() const {
        if (!owner_) return;
        if (owner_->Version() != version_)
            runtime::Throw("System.InvalidOperationException", kModified);
        // The version is not taken anew: an enumerator whose collection has changed can't be
        // revived by Reset, it has already thrown above.
        cursor_ = 0;
        done_ = false;
        current_ = Value{};
    }
    const Value& Current() const { return current_; }
    void Traverse(const ReferenceVisitor& visit) const override {
        // The owner is reported as a reference as well as the current element, because an
        // enumerator stored inside its own collection forms a cycle that reference counts alone
        // would never free.
        if (owner_) visit(owner_);
        if (current_.obj) visit(current_.obj);
    }
    void ClearReferences() override {
        owner_.reset();
        current_ = Value{};
        // Marked as ended so that the state agrees with the owner being gone.
        done_ = true;
    }

private:
    std::string typeName_;
    std::shared_ptr<const Collection> owner_;
    int32_t version_;
    mutable size_t cursor_ = 0;
    mutable bool done_ = false;
    mutable Value current_;
};

// The receiver as its concrete host class. A null receiver has already thrown inside c.Self(), so
// a failed cast here means an object of another class, which becomes an InvalidCastException
// instead of a null pointer in the member's code.
template <typename T>
std::shared_ptr<const T> Self(Call& c) {
    auto o = std::dynamic_pointer_cast<const T>(c.Self());
    if (!o) runtime::Throw("System.InvalidCastException", "unexpected receiver");
    return o;
}

// A zero or null value of the kind (default(T)).
Value Default(ValueKind kind) {
    Value v;
    // The slot has to carry the kind's tag even though its bits are zero: an untagged value with
    // no object reads as null, while a tagged one reads as the number 0. For the Object kind the
    // value is left empty, which is null.
    if (kind != ValueKind::Object) v.slot = Slot{SlotKindOf(kind), 0, 0};
    return v;
}


// An enumerator host type: MoveNext, get_Current (typed and as object), Reset, Dispose.
std::shared_ptr<HostType> EnumeratorType(const std::string& name, const std::vector<ITypePtr>& args,
                                         const std::string& current) {
    // The current parameter is a type name with the arguments already put in, and args holds just
    // the element type, not the arguments of the outer collection. RegisterCollections works out
    // both before calling this.
    auto t = NewType(name, "System.Object");
    TypeDecl(t, ArgNames(args))
        .Method("MoveNext", {}, "System.Boolean",
                [](Call& c) -> Ret { return Self<Enumerator>(c)->MoveNext(); })
        .Method("get_Current", {}, current,
                [](Call& c) -> Ret { return Ret(Self<Enumerator>(c)->Current()); })
        .Method("System.Collections.IEnumerator.get_Current", {}, "System.Object",
                [](Call& c) -> Ret { return Ret(Self<Enumerator>(c)->Current()); })
        .Method("Reset", {}, "System.Void",
                [](Call& c) -> Ret {
                    // Reset returns nothing, so an empty Ret goes back to Finish.
                    Self<Enumerator>(c)->Reset();
                    return {};
                })
        .Method("Dispose", {}, "System.Void", [](Call&) -> Ret { return {}; });
    t->AddInterface(HostTypes::Find("System.IDisposable"));
    t->AddInterface(HostTypes::Find("System.Collections.IEnumerator"));
    // The typed interface needs exactly one element type.
    t->AddInterface(HostTypes::Construct("System.Collections.Generic.IEnumerator`1",
                                         {args.size() == 1 ? args[0] : nullptr}));
    return t;
}

void AddInterfaces(const std::shared_ptr<HostType>& t, const ITypePtr& element,
                   std::initializer_list<const char*> generic) {
    // Each generic interface is constructed over the same element type, so the caller must pass
    // what the enumerator yields: for a dictionary that is the pair type, not the key.
    for (const char* def : generic) t->AddInterface(HostTypes::Construct(def, {element}));
    t->AddInterface(HostTypes::Find("System.Collections.IEnumerable"));
}

// Makes the enumerator of whatever collection the receiver is. The enumerator's constructed name
// is built from the collection's own name, so one function serves the lists, sets, queues, stacks,
// dictionaries and views.
Ret GetEnumerator(Call& c, const std::string& enumeratorDef) {
    auto owner = Self<Collection>(c);
    // The text from the first '<' onwards is the whole argument list, nested arguments included:
    // from "List`1<System.Int32>" it takes "<System.Int32>", which is then put behind the
    // enumerator's name. The collection's name must therefore be a constructed one.
    std::string args = owner->TypeName().substr(owner->TypeName().find('<'));
    return std::make_shared<Enumerator>(enumeratorDef + args, owner);
}

// Items of an IEnumerable<T> argument as values of the kind.
std::vector<Value> ValuesOf(Call& c, int i, ValueKind kind, const char* param) {
    // The result is always a separate vector, never a view of the argument. Callers rely on this
    // when a collection is passed to its own member, as in list.AddRange(list) or
    // set.ExceptWith(set).
    Object o = c.Arg(i);
    if (!o) ThrowArgNull(param);
    std::vector<Value> out;
    // With matching kinds the slot values are copied without boxing. Otherwise Enumerate yields
    // objects and ValueFromObject turns each one into a value of the wanted kind.
    if (auto col = std::dynamic_pointer_cast<const Collection>(o); col && col->Kind() == kind) {
        size_t cursor = 0;
        Value v;
        while (col->Next(cursor, v)) out.push_back(v);
        return out;
    }
    for (const auto& item : Enumerate(c.Domain(), o)) out.push_back(ValueFromObject(item, kind));
    return out;
}

// Builds a managed array from slot values. The array takes its elements as objects, so each value
// is boxed by its kind on the way in.
Object Array(const std::string& elementType, ValueKind kind, const std::vector<Value>& items) {
    auto a = std::make_shared<ManagedArray>(elementType, items.size());
    for (size_t i = 0; i < items.size(); ++i) a->Set(i, BoxValueOf(items[i], kind));
    return a;
}

bool Truth(const Object& o) {
    // A predicate result that is null or not a boolean counts as false, so such an item does not
    // match.
    return runtime::Unbox<bool>(o).value_or(false);
}

[[noreturn]] void IndexOutOfRange() {
    ThrowArgOutOfRange("index",
                       "Index was out of range. Must be non-negative and less than the size of the "
                       "collection.");
}

}  // namespace

// --- sorting -------------------------------------------------------------------------------------

// The runtime's introspective sort (insertion sort below 17 elements, median-of-three quicksort,
// heapsort past the depth limit), so that equal elements end where they end in C#.
template <typename T, typename Less>
void IntroSort(std::vector<T>& a, size_t lo0, size_t count, Less compare) {
    // Also keeps lo0 + count - 1 below from wrapping around for an empty range, since the
    // arithmetic is unsigned.
    if (count < 2) return;
    auto cmp = [&](const T& x, const T& y) { return compare(x, y); };
    auto swapIfGreater = [&](size_t i, size_t j) {
        // Swaps on strictly greater, so equal elements stay where they are. Which comparisons are
        // made, and in what order, decides where equal elements finish, so changing these steps
        // changes visible results even when the output is still sorted.
        if (i != j && cmp(a[i], a[j]) > 0) std::swap(a[i], a[j]);
    };
    // Insertion sort of the range lo to hi, both ends included. Each round takes a[i + 1] and
    // moves greater elements one place right until its position is found.
    auto insertion = [&](size_t lo, size_t hi) {
        for (size_t i = lo; i < hi; ++i) {
            size_t j = i;
            T t = a[i + 1];
            // Written as j + 1 > lo because j is unsigned: the usual j >= lo would hold forever
            // when lo is 0.
            while (j + 1 > lo && cmp(t, a[j]) < 0) {
                a[j + 1] = a[j];
                if (j == 0) {
                    // When the first element of the vector has been moved there is no index before
                    // it. SIZE_MAX stands for -1, so j + 1 below wraps to 0 and the saved element
                    // lands at the front.
                    j = SIZE_MAX;
                    break;
                }
                --j;
            }
            a[j + 1] = t;
        }
    };
    // Sinks node i of a heap of n elements that starts at a[lo]. Nodes are counted from 1, so node
    // i lies at a[lo + i - 1] and its children are 2i and 2i + 1; with n = 5, node 2 has children
    // 4 and 5.
    auto downHeap = [&](size_t i, size_t n, size_t lo) {
        T d = a[lo + i - 1];
        while (i <= n / 2) {
            size_t child = 2 * i;
            // Takes the greater of the two children. The test child < n means a right sibling
            // exists, so the last node of the heap is never compared with an element beyond it.
            if (child < n && cmp(a[lo + child - 1], a[lo + child]) < 0) ++child;
            if (!(cmp(d, a[lo + child - 1]) < 0)) break;
            a[lo + i - 1] = a[lo + child - 1];
            i = child;
        }
        // The saved element is written once, at the place where the sinking stopped; until then
        // parents were only overwritten by their children.
        a[lo + i - 1] = d;
    };
    auto heapsort = [&](size_t lo, size_t hi) {
        size_t n = hi - lo + 1;
        // Nodes above n / 2 have no children, so building the heap starts at n / 2 and works back
        // to the root.
        for (size_t i = n / 2; i >= 1; --i) downHeap(i, n, lo);
        for (size_t i = n; i > 1; --i) {
            // The root is the greatest element left. It moves to the end of the heap, and the heap
            // shrinks by one before the new root is sunk.
            std::swap(a[lo], a[lo + i - 1]);
            downHeap(1, i - 1, lo);
        }
    };
    auto partition = [&](size_t lo, size_t hi) {
        size_t middle = lo + ((hi - lo) >> 1);
        // These three steps order the first, middle and last elements, which leaves their median
        // in the middle. For lo = 0 and hi = 16 they look at 0, 8 and 16.
        swapIfGreater(lo, middle);
        swapIfGreater(lo, hi);
        swapIfGreater(middle, hi);
        T pivot = a[middle];
        // The pivot is parked just before the last element. a[lo] and a[hi] are already on their
        // proper sides, so the scans start from lo and hi - 1 and move inwards before their first
        // comparison.
        std::swap(a[middle], a[hi - 1]);
        size_t left = lo, right = hi - 1;
        while (left < right) {
            // Both scans stop on elements equal to the pivot, so equal elements are swapped too.
            // This splits a run of equal values near its middle instead of piling it up on one
            // side.
            while (cmp(a[++left], pivot) < 0) {
            }
            while (cmp(pivot, a[--right]) < 0) {
            }
            if (left >= right) break;
            std::swap(a[left], a[right]);
        }
        // Puts the pivot between the two parts. The returned index is its final position, so the
        // caller leaves it out of both halves.
        std::swap(a[left], a[hi - 1]);
        return left;
    };
    // A std::function because the lambda calls itself. It recurses into the right part and loops
    // on the left one.
    std::function<void(size_t, size_t, int)> sort = [&](size_t lo, size_t hi, int depth) {
        while (hi > lo) {
            size_t size = hi - lo + 1;
            // Small ranges are finished directly: two and three elements by fixed compare-and-swap
            // steps, four to sixteen by insertion sort.
            if (size <= 16) {
                if (size == 2) {
                    swapIfGreater(lo, hi);
                } else if (size == 3) {
                    swapIfGreater(lo, hi - 1);
                    swapIfGreater(lo, hi);
                    swapIfGreater(hi - 1, hi);
                } else {
                    insertion(lo, hi);
                }
                return;
            }
            // The depth allowance is used up when partitions keep coming out lopsided. Heapsort
            // then finishes this range, which keeps the worst case at n log n.
            if (depth == 0) {
                heapsort(lo, hi);
                return;
            }
            --depth;
            size_t p = partition(lo, hi);
            sort(p + 1, hi, depth);
            // p is unsigned, so p - 1 would wrap if the pivot ended at index 0; nothing is left of
            // it in that case.
            if (p == 0) return;
            hi = p - 1;
        }
    };
    int log2 = 0;
    // Counts the halvings down to 1, which is the logarithm rounded down. For 100 elements it is
    // 6, so the depth limit passed below is 2 * (6 + 1) = 14.
    for (size_t n = count; n > 1; n >>= 1) ++log2;
    sort(lo0, lo0 + count - 1, 2 * (log2 + 1));
}

// Sorts values with a comparison that may call into interpreted code; its failures come out as
// InvalidOperationException with the failure inside, as the runtime reports them.
void SortValues(std::vector<Value>& items, size_t start, size_t count, const Ordering& compare) {
    try {
        IntroSort(items, start, count, compare);
    } catch (const runtime::ManagedError& e) {
        // A comparison may itself sort something and fail there. That failure already has the
        // right form and is passed on as it is, so the original cause stays one level down instead
        // of being wrapped again.
        if (e.exception()->TypeName() == "System.InvalidOperationException" &&
            e.exception()->Message() == "Failed to compare two elements in the array.")
            throw;
        runtime::Throw("System.InvalidOperationException",
                       "Failed to compare two elements in the array.", e.exception());
    }
}

Ordering DefaultOrder(AppDomain& domain, ValueKind kind) {
    // The domain is captured by reference, so the ordering must not be used after the domain has
    // gone. The list members here build it for a single call and drop it afterwards.
    return [&domain, kind](const Value& a, const Value& b) {
        return ValueCompare(domain, a, b, kind);
    };
}

Ordering DelegateOrder(const Object& comparison, ValueKind kind) {
    // Checked when the ordering is made, so a null comparison throws directly and is not wrapped
    // by SortValues, even for a list too short to need any comparison.
    if (!comparison) ThrowArgNull("comparison");
    return [comparison, kind](const Value& a, const Value& b) {
        Object r = InvokeDelegate(comparison, {BoxValueOf(a, kind), BoxValueOf(b, kind)});
        Slot s;
        // A result that can't be read as an integer counts as 0, meaning equal.
        return UnboxToSlot(ValueKind::Int32, r, s) ? s.value : 0;
    };
}

// An IComparer<T> object's Compare, or the default order for null.
Ordering ComparerOrder(AppDomain& domain, const Object& comparer, ValueKind kind) {
    if (!comparer) return DefaultOrder(domain, kind);
    ITypePtr t = TypeOfObject(domain, comparer);
    // The method is looked up once here and reused for each comparison. An object without a
    // two-argument Compare is rejected before any element has been moved.
    IMethodPtr m = t ? t->GetInterfaceMethod("Compare", 2) : nullptr;
    if (!m) runtime::Throw("System.InvalidCastException", comparer->TypeName() + " is no comparer");
    return [&domain, comparer, m, kind](const Value& a, const Value& b) {
        Slot s;
        Object r = domain.Invoke(*m, comparer, {BoxValueOf(a, kind), BoxValueOf(b, kind)});
        return UnboxToSlot(ValueKind::Int32, r, s) ? s.value : 0;
    };
}

namespace {

// --- List`1 --------------------------------------------------------------------------------------

class List final : public Collection {
public:
    using Collection::Collection;
    void Traverse(const ReferenceVisitor& visit) const override {
        // The vector may hold plain numbers, which have no object to report.
        for (const Value& v : items) {
            if (v.obj) visit(v.obj);
        }
    }
    void ClearReferences() override { items.clear(); }
    bool Next(size_t& cursor, Value& out) const override {
        // The cursor is simply the next index. Nothing here looks at the version; Enumerator does
        // that before calling.
        if (cursor >= items.size()) return false;
        out = items[cursor++];
        return true;
    }
    int32_t Count() const override { return static_cast<int32_t>(items.size()); }
    void Changed() const { ++version; }
    size_t Index(int32_t i) const {
        // The sign is tested before the conversion to an unsigned index. Code that uses the
        // returned value can index the vector without a further check.
        if (i < 0 || static_cast<size_t>(i) >= items.size()) IndexOutOfRange();
        return static_cast<size_t>(i);
    }
    mutable std::vector<Value> items;
};

void CheckRangeArgs(int32_t index, int32_t count, size_t size) {
    if (index < 0) ThrowArgOutOfRange("index", "Non-negative number required.");
    if (count < 0) ThrowArgOutOfRange("count", "Non-negative number required.");
    // Added as size_t after both signs are known, so two large arguments can't overflow an int:
    // 2147483647 + 2147483647 gives 4294967294 and is refused. An index equal to the size with a
    // count of 0 is a valid empty range.
    if (static_cast<size_t>(index) + static_cast<size_t>(count) > size) {
        runtime::Throw(
            "System.ArgumentException",
            "Offset and length were out of bounds for the array or count is greater than "
            "the number of elements from index to the end of the source collection.");
    }
}

// Gives the index of the first item the predicate accepts, or -1. Find, FindIndex and Exists are
// built on it. The size is read again on each round because the predicate runs outside code that
// can reach the same list.
int32_t FindIndex(Call& c, const List& l, int p) {
    Object pred = c.Arg(p);
    if (!pred) ThrowArgNull("match");
    for (size_t i = 0; i < l.items.size(); ++i) {
        if (Truth(InvokeDelegate(pred, {BoxValueOf(l.items[i], l.Kind())})))
            return static_cast<int32_t>(i);
    }
    return -1;
}

// A maker of empty lists of one constructed List`1 type.
auto ListMaker(const std::string& name, ValueKind kind) {
    // Name and kind are captured by copy because the maker ends up inside handlers that run after
    // this function's arguments are gone.
    return [name, kind]() { return std::make_shared<List>(name, kind); };
}

// The index of value in the sorted range, or the complement of where it would go.
int32_t BinarySearch(const std::vector<Value>& items, size_t start, size_t count,
                     const Value& value, const Ordering& compare) {
    // Signed 64-bit bounds let hi become -1, for an empty range at the start or when the value
    // sorts before the first item.
    int64_t lo = static_cast<int64_t>(start), hi = static_cast<int64_t>(start + count) - 1;
    while (lo <= hi) {
        int64_t mid = lo + ((hi - lo) >> 1);
        int order = compare(items[static_cast<size_t>(mid)], value);
        if (order == 0) return static_cast<int32_t>(mid);
        if (order < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    // lo is now the first position whose item is greater than the value. Seeking 25 in 10, 20, 30
    // ends with lo = 2 and returns ~2 = -3; the caller gets the insertion point back by
    // complementing again. Positions count from the start of the list, not of the range.
    return static_cast<int32_t>(~lo);
}

// List`1's constructors, Count, Capacity and indexer.
void DeclareListStorage(TypeDecl& d, const std::string& name, ValueKind kind) {
    auto make = ListMaker(name, kind);
    auto list = [](Call& c) { return Self<List>(c); };
    // A fresh list is returned as the constructor's result, so a constructor never looks at a
    // receiver.
    d.Ctor({}, [make](Call&) -> Ret { return make(); })
        .Ctor({"System.Int32"},
              [make](Call& c) -> Ret {
                  if (c.I32(0) < 0) ThrowArgOutOfRange("capacity", "Non-negative number required.");
                  auto l = make();
                  // Capacity only reserves memory; the count stays 0.
                  l->items.reserve(static_cast<size_t>(c.I32(0)));
                  return l;
              })
        .Ctor({"System.Collections.Generic.IEnumerable`1<!0>"},
              [make, kind](Call& c) -> Ret {
                  auto l = make();
                  l->items = ValuesOf(c, 0, kind, "collection");
                  return l;
              })
        .Method("get_Count", {}, "System.Int32",
                [list](Call& c) -> Ret { return list(c)->Count(); })
        .Method("get_Capacity", {}, "System.Int32",
                [list](Call& c) -> Ret { return static_cast<int32_t>(list(c)->items.capacity()); })
        .Method("set_Capacity", {"System.Int32"}, "System.Void",
                [list](Call& c) -> Ret {
                    auto l = list(c);
                    // Refused because the items already there would not fit. A negative capacity
                    // is caught by the same test, as Count is never below 0.
                    if (c.I32(0) < l->Count())
                        ThrowArgOutOfRange("value", "capacity was less than the current size.");
                    l->items.reserve(static_cast<size_t>(c.I32(0)));
                    return {};
                })
        .Method("TrimExcess", {}, "System.Void",
                [list](Call& c) -> Ret {
                    // As the runtime does: only when a tenth or more is unused.
                    auto l = list(c);
                    // Integer arithmetic: with a capacity of 100 the limit is 90, so 89 items
                    // release memory and 90 do not. The contents stay the same, so the version is
                    // left alone and running enumerators carry on.
                    if (l->items.size() < l->items.capacity() * 9 / 10) l->items.shrink_to_fit();
                    return {};
                })
        .Method("get_Item", {"System.Int32"}, "!0",
                [list](Call& c) -> Ret {
                    auto l = list(c);
                    return Ret(l->items[l->Index(c.I32(0))]);
                })
        .Method("set_Item", {"System.Int32", "!0"}, "System.Void", [list](Call& c) -> Ret {
            auto l = list(c);
            // Index throws before the assignment for a bad position, so a failed write changes
            // neither the item nor the version. Replacing an item counts as a modification for
            // enumerators.
            l->items[l->Index(c.I32(0))] = c.Val(1);
            l->Changed();
            return {};
        });
}

// Adding and removing items.
void DeclareListEditing(TypeDecl& d, ValueKind kind) {
    auto list = [](Call& c) { return Self<List>(c); };
    d.Method("Add", {"!0"}, "System.Void",
             [list](Call& c) -> Ret {
                 auto l = list(c);
                 l->items.push_back(c.Val(0));
                 l->Changed();
                 return {};
             })
        .Method("AddRange", {"System.Collections.Generic.IEnumerable`1<!0>"}, "System.Void",
                [list, kind](Call& c) -> Ret {
                    auto l = list(c);
                    // The new items are a separate copy, so adding a list to itself inserts from
                    // stable memory and doubles it once.
                    std::vector<Value> more = ValuesOf(c, 0, kind, "collection");
                    l->items.insert(l->items.end(), more.begin(), more.end());
                    l->Changed();
                    return {};
                })
        .Method("Insert", {"System.Int32", "!0"}, "System.Void",
                [list](Call& c) -> Ret {
                    auto l = list(c);
                    int32_t i = c.I32(0);
                    // A position equal to the size is allowed and appends; this is why Index,
                    // which refuses that position, is not used here.
                    if (i < 0 || static_cast<size_t>(i) > l->items.size())
                        ThrowArgOutOfRange("index", "Index must be within the bounds of the List.");
                    l->items.insert(l->items.begin() + i, c.Val(1));
                    l->Changed();
                    return {};
                })
        .Method("InsertRange", {"System.Int32", "System.Collections.Generic.IEnumerable`1<!0>"},
                "System.Void",
                [list, kind](Call& c) -> Ret {
                    auto l = list(c);
                    int32_t i = c.I32(0);
                    // The items are read first: a list may insert itself.
                    std::vector<Value> more = ValuesOf(c, 1, kind, "collection");
                    if (i < 0 || static_cast<size_t>(i) > l->items.size())
                        ThrowArgOutOfRange("index", "Index must be within the bounds of the List.");
                    l->items.insert(l->items.begin() + i, more.begin(), more.end());
                    l->Changed();
                    return {};
                })
        .Method("RemoveAt", {"System.Int32"}, "System.Void",
                [list](Call& c) -> Ret {
                    auto l = list(c);
                    // Index checks the position first, since erasing at the end iterator would be
                    // undefined.
                    l->items.erase(l->items.begin() + static_cast<ptrdiff_t>(l->Index(c.I32(0))));
                    l->Changed();
                    return {};
                })
        .Method("RemoveRange", {"System.Int32", "System.Int32"}, "System.Void",
                [list](Call& c) -> Ret {
                    auto l = list(c);
                    CheckRangeArgs(c.I32(0), c.I32(1), l->items.size());
                    // The range was checked above, so both iterators lie within the vector and an
                    // empty range erases nothing.
                    l->items.erase(l->items.begin() + c.I32(0),
                                   l->items.begin() + c.I32(0) + c.I32(1));
                    l->Changed();
                    return {};
                })
        .Method("Remove", {"!0"}, "System.Boolean",
                [list, kind](Call& c) -> Ret {
                    auto l = list(c);
                    Value v = c.Val(0);
                    for (size_t i = 0; i < l->items.size(); ++i) {
                        if (ValueEquals(l->items[i], v, kind)) {
                            // Removes the first equal item and returns at once, as the indexes
                            // after it have shifted. When no item matches, the version is left as
                            // it was.
                            l->items.erase(l->items.begin() + static_cast<ptrdiff_t>(i));
                            l->Changed();
                            return true;
                        }
                    }
                    return false;
                })
        .Method("RemoveAll", {"System.Predicate`1<!0>"}, "System.Int32",
                [list, kind](Call& c) -> Ret {
                    auto l = list(c);
                    Object pred = c.Arg(0);
                    if (!pred) ThrowArgNull("match");
                    // The kept items are gathered apart and put in place after the last predicate
                    // call, so a predicate that throws leaves the list as it was. The order of the
                    // remaining items is preserved.
                    std::vector<Value> kept;
                    for (const auto& v : l->items) {
                        if (!Truth(InvokeDelegate(pred, {BoxValueOf(v, kind)}))) kept.push_back(v);
                    }
                    // Taken before the move below, while both sizes are still known: 5 items with
                    // 3 kept gives 2.
                    auto removed = static_cast<int32_t>(l->items.size() - kept.size());
                    l->items = std::move(kept);
                    l->Changed();
                    return removed;
                })
        .Method("Clear", {}, "System.Void", [list](Call& c) -> Ret {
            auto l = list(c);
            l->items.clear();
            l->Changed();
            return {};
        });
}

// Searching for items by value, sorting and reversing.
void DeclareListOrder(TypeDecl& d, ValueKind kind) {
    auto list = [](Call& c) { return Self<List>(c); };
    d.Method("Contains", {"!0"}, "System.Boolean",
             [list, kind](Call& c) -> Ret {
                 auto l = list(c);
                 Value v = c.Val(0);
                 for (const auto& x : l->items) {
                     // Equality goes by the element kind and does not ask for boxed objects, so a
                     // null item is found by seeking null.
                     if (ValueEquals(x, v, kind)) return true;
                 }
                 return false;
             })
        .Method("IndexOf", {"!0"}, "System.Int32",
                [list, kind](Call& c) -> Ret {
                    auto l = list(c);
                    Value v = c.Val(0);
                    for (size_t i = 0; i < l->items.size(); ++i) {
                        if (ValueEquals(l->items[i], v, kind)) return static_cast<int32_t>(i);
                    }
                    return -1;
                })
        .Method("LastIndexOf", {"!0"}, "System.Int32",
                [list, kind](Call& c) -> Ret {
                    auto l = list(c);
                    Value v = c.Val(0);
                    // The index is tested before it is decremented, so the loop handles position 0
                    // and then stops, and an empty list never enters it.
                    for (size_t i = l->items.size(); i-- > 0;) {
                        if (ValueEquals(l->items[i], v, kind)) return static_cast<int32_t>(i);
                    }
                    return -1;
                })
        .Method("BinarySearch", {"!0"}, "System.Int32",
                [list, kind](Call& c) -> Ret {
                    auto l = list(c);
                    // The list must already be sorted in the same order that is searched with;
                    // this is not checked, and otherwise the result has no meaning.
                    return BinarySearch(l->items, 0, l->items.size(), c.Val(0),
                                        DefaultOrder(c.Domain(), kind));
                })
        .Method("BinarySearch", {"!0", "System.Collections.Generic.IComparer`1<!0>"},
                "System.Int32",
                [list, kind](Call& c) -> Ret {
                    auto l = list(c);
                    return BinarySearch(l->items, 0, l->items.size(), c.Val(0),
                                        ComparerOrder(c.Domain(), c.Arg(1), kind));
                })
        .Method(
            "BinarySearch",
            {"System.Int32", "System.Int32", "!0", "System.Collections.Generic.IComparer`1<!0>"},
            "System.Int32",
            [list, kind](Call& c) -> Ret {
                auto l = list(c);
                CheckRangeArgs(c.I32(0), c.I32(1), l->items.size());
                // The count is passed on as a length; the search itself turns it into an inclusive
                // upper bound.
                return BinarySearch(l->items, static_cast<size_t>(c.I32(0)),
                                    static_cast<size_t>(c.I32(1)), c.Val(2),
                                    ComparerOrder(c.Domain(), c.Arg(3), kind));
            })
        .Method("Sort", {}, "System.Void",
                [list, kind](Call& c) -> Ret {
                    auto l = list(c);
                    // The version is changed after sorting, even if the items were already in
                    // order, so enumerators started earlier throw on their next step.
                    SortValues(l->items, 0, l->items.size(), DefaultOrder(c.Domain(), kind));
                    l->Changed();
                    return {};
                })
        .Method("Sort", {"System.Comparison`1<!0>"}, "System.Void",
                [list, kind](Call& c) -> Ret {
                    auto l = list(c);
                    // The delegate is turned into an ordering before the sort begins, so a null
                    // one throws an ArgumentNullException with the list untouched.
                    SortValues(l->items, 0, l->items.size(), DelegateOrder(c.Arg(0), kind));
                    l->Changed();
                    return {};
                })
        .Method("Sort", {"System.Collections.Generic.IComparer`1<!0>"}, "System.Void",
                [list, kind](Call& c) -> Ret {
                    auto l = list(c);
                    SortValues(l->items, 0, l->items.size(),
                               ComparerOrder(c.Domain(), c.Arg(0), kind));
                    l->Changed();
                    return {};
                })
        .Method("Reverse", {}, "System.Void",
                [list](Call& c) -> Ret {
                    auto l = list(c);
                    std::reverse(l->items.begin(), l->items.end());
                    l->Changed();
                    return {};
                })
        .Method("Reverse", {"System.Int32", "System.Int32"}, "System.Void", [list](Call& c) -> Ret {
            auto l = list(c);
            CheckRangeArgs(c.I32(0), c.I32(1), l->items.size());
            // The end iterator is exclusive: index 1 and count 3 reverse the items at 1, 2 and 3.
            std::reverse(l->items.begin() + c.I32(0), l->items.begin() + c.I32(0) + c.I32(1));
            l->Changed();
            return {};
        });
}

// Copies, predicates and actions over the items.
void DeclareListQueries(TypeDecl& d, const std::string& name, const std::string& element,
                        ValueKind kind) {
    auto make = ListMaker(name, kind);
    auto list = [](Call& c) { return Self<List>(c); };
    d.Method("ToArray", {}, "!0[]",
             [list, element, kind](Call& c) -> Ret { return Array(element, kind, list(c)->items); })
        .Method("AsReadOnly", {}, "System.Collections.ObjectModel.ReadOnlyCollection`1<!0>",
                [element](Call& c) -> Ret {
                    ITypePtr e = c.Domain().GetType(element);
                    // A type name the domain can't resolve still needs a type object for the
                    // wrapper, so a placeholder takes its place.
                    if (!e) e = c.Domain().GetOrPlaceholderHostType(element);
                    // The list itself is passed on, not a copy of its items.
                    return MakeReadOnly(e, c.Self());
                })
        .Method("GetRange", {"System.Int32", "System.Int32"},
                "System.Collections.Generic.List`1<!0>",
                [list, make](Call& c) -> Ret {
                    auto l = list(c);
                    CheckRangeArgs(c.I32(0), c.I32(1), l->items.size());
                    auto r = make();
                    // The new list has its own slots, so replacing an item in one does not affect
                    // the other; items that are objects are shared between them.
                    r->items.assign(l->items.begin() + c.I32(0),
                                    l->items.begin() + c.I32(0) + c.I32(1));
                    return r;
                })
        .Method("Find", {"System.Predicate`1<!0>"}, "!0",
                [list, kind](Call& c) -> Ret {
                    auto l = list(c);
                    int32_t i = FindIndex(c, *l, 0);
                    // With no match the result is the kind's default, so a List<int> gives 0 and
                    // can't be told apart from a found 0. FindIndex or Exists gives a clear
                    // answer.
                    return Ret(i < 0 ? Default(kind) : l->items[static_cast<size_t>(i)]);
                })
        .Method("FindLast", {"System.Predicate`1<!0>"}, "!0",
                [list, kind](Call& c) -> Ret {
                    auto l = list(c);
                    Object pred = c.Arg(0);
                    if (!pred) ThrowArgNull("match");
                    // Runs from the end so that the first hit is the last match, without calling
                    // the predicate on the items before it.
                    for (size_t i = l->items.size(); i-- > 0;) {
                        if (Truth(InvokeDelegate(pred, {BoxValueOf(l->items[i], kind)})))
                            return Ret(l->items[i]);
                    }
                    return Ret(Default(kind));
                })
        .Method("FindIndex", {"System.Predicate`1<!0>"}, "System.Int32",
                [list](Call& c) -> Ret { return FindIndex(c, *list(c), 0); })
        .Method("FindAll", {"System.Predicate`1<!0>"}, "System.Collections.Generic.List`1<!0>",
                [list, make, kind](Call& c) -> Ret {
                    auto l = list(c);
                    Object pred = c.Arg(0);
                    if (!pred) ThrowArgNull("match");
                    auto r = make();
                    for (const auto& v : l->items) {
                        if (Truth(InvokeDelegate(pred, {BoxValueOf(v, kind)})))
                            r->items.push_back(v);
                    }
                    return r;
                })
        .Method("Exists", {"System.Predicate`1<!0>"}, "System.Boolean",
                [list](Call& c) -> Ret { return FindIndex(c, *list(c), 0) >= 0; })
        .Method("TrueForAll", {"System.Predicate`1<!0>"}, "System.Boolean",
                [list, kind](Call& c) -> Ret {
                    auto l = list(c);
                    Object pred = c.Arg(0);
                    if (!pred) ThrowArgNull("match");
                    for (const auto& v : l->items) {
                        // The first refusal decides the result. An empty list gives true without
                        // calling the predicate.
                        if (!Truth(InvokeDelegate(pred, {BoxValueOf(v, kind)}))) return false;
                    }
                    return true;
                })
        .Generic("ConvertAll", 1, {"System.Converter`2<!0,!!0>"},
                 "System.Collections.Generic.List`1<!!0>",
                 [list, kind](Call& c) -> Ret {
                     auto l = list(c);
                     Object conv = c.Arg(0);
                     if (!conv) ThrowArgNull("converter");
                     // The result's element type belongs to the method call, not to the list, so
                     // it is read from the generic arguments of the method being called.
                     const auto& targs = c.Method().GenericArguments();
                     if (targs.size() != 1) ThrowArgNull("converter");
                     auto type = HostTypes::Construct("System.Collections.Generic.List`1", targs);
                     // The target kind may differ from the source kind. Converting a List<int> to
                     // strings boxes each int for the delegate and stores the returned objects;
                     // converting to another number type stores bits.
                     ValueKind outKind = ValueKindOf(ArgNames(targs)[0]);
                     auto r = std::make_shared<List>(type->FullName(), outKind);
                     r->items.reserve(l->items.size());
                     for (const auto& v : l->items) {
                         r->items.push_back(
                             ValueFromObject(InvokeDelegate(conv, {BoxValueOf(v, kind)}), outKind));
                     }
                     return r;
                 })
        .Method("ForEach", {"System.Action`1<!0>"}, "System.Void", [list, kind](Call& c) -> Ret {
            auto l = list(c);
            Object action = c.Arg(0);
            if (!action) ThrowArgNull("action");
            // The version before the first call. An action that changes the list ends the walk
            // before the next item is read.
            int32_t version = l->version;
            for (size_t i = 0; i < l->items.size(); ++i) {
                if (l->version != version) break;
                InvokeDelegate(action, {BoxValueOf(l->items[i], kind)});
            }
            // Tested again after the loop because a change made while handling the last item ends
            // the loop normally and would otherwise go unreported.
            if (l->version != version)
                runtime::Throw("System.InvalidOperationException", kModified);
            return {};
        });
}

// Builds the host type for one constructed list, such as List`1<System.Int32>. The element kind is
// fixed here and captured by the members, so it is not worked out again on each call.
std::shared_ptr<HostType> ListType(const std::vector<ITypePtr>& args, const std::string& name) {
    auto t = NewType(name, "System.Object");
    std::string element = ArgNames(args)[0];
    ValueKind kind = ValueKindOf(element);
    // The "!0" in this and the other signatures is replaced by the element's name when TypeDecl
    // adds the member.
    std::string enumerator = "System.Collections.Generic.List`1/Enumerator<!0>";
    TypeDecl d(t, ArgNames(args));
    DeclareListStorage(d, name, kind);
    DeclareListEditing(d, kind);
    DeclareListOrder(d, kind);
    DeclareListQueries(d, name, element, kind);
    d.Method("GetEnumerator", {}, enumerator, [](Call& c) -> Ret {
        return GetEnumerator(c, "System.Collections.Generic.List`1/Enumerator");
    });
    d.Method("ToString", {}, "System.String", [](Call& c) -> Ret { return ObjectText(c.Self()); });
    AddInterfaces(
        t, args[0],
        {"System.Collections.Generic.IList`1", "System.Collections.Generic.ICollection`1",
         "System.Collections.Generic.IEnumerable`1", "System.Collections.Generic.IReadOnlyList`1"});
    return t;
}

// --- hashing (Dictionary`2, HashSet`1) -----------------------------------------------------------

// Entries in insertion order; a removed entry's place is reused by the next addition (the most
// recently freed first), which is the order C#'s dictionary enumerates in.
class HashTable : public Collection {
public:
    // The base class gets the key kind because plain iteration over the table yields keys, which
    // is what a set needs; Dictionary overrides Next to yield pairs.
    HashTable(std::string typeName, ValueKind kk, ValueKind vk)
        : Collection(std::move(typeName), kk), keyKind(kk), valueKind(vk) {}
    // The hash is stored with the entry so that Erase finds its index record without asking a
    // comparer again. An entry with used false is a free place and has empty key and value.
    struct Entry {
        Value key, value;
        int32_t hash = 0;
        bool used = false;
    };
    // A key comparer given at construction (an IEqualityComparer<TKey>), else C#'s default.
    std::function<bool(const Value&, const Value&)> keyEquals;
    // Given together with keyEquals or not at all. Find compares keys within one hash value, so
    // keys that are equal by the comparer must also hash alike by it, or an existing key is
    // missed.
    std::function<int32_t(const Value&)> keyHash;
    int32_t Hash(const Value& key) const {
        return keyHash ? keyHash(key) : ValueHash(key, keyKind);
    }
    // The index in entries of the key, or -1. The multimap narrows the search to entries with the
    // same hash, then equality tells apart keys that merely collide. Callers deal with null keys
    // before they come here.
    int32_t Find(const Value& key) const {
        int32_t h = Hash(key);
        auto range = byHash.equal_range(h);
        for (auto it = range.first; it != range.second; ++it) {
            const Value& have = entries[static_cast<size_t>(it->second)].key;
            if (keyEquals ? keyEquals(have, key) : ValueEquals(have, key, keyKind))
                return it->second;
        }
        return -1;
    }
    // Adds or (replace) overwrites; false when the key was there and replace is false.
    bool Put(const Value& key, const Value& value, bool replace) const {
        // A zero number passes this test because its slot is tagged as primitive; a value with
        // neither primitive bits nor an object is the null being refused.
        if (!key.IsPrimitive() && !key.obj) ThrowArgNull("key");
        int32_t at = Find(key);
        if (at >= 0) {
            if (!replace) return false;
            // The stored key stays and just the value changes, so the entry keeps its place in the
            // enumeration order. The version still moves on, so assigning through the indexer
            // during a foreach ends that foreach with an exception.
            entries[static_cast<size_t>(at)].value = value;
            ++version;
            return true;
        }
        // The entry is completed before a free place is taken. A hash function that throws
        // therefore leaves the table unchanged.
        Entry e{key, value, Hash(key), true};
        size_t index;
        if (!freed.empty()) {
            // With A, B and C stored at 0, 1 and 2, removing A and then B leaves freed as 0, 1.
            // Adding D takes place 1 and adding E takes place 0, so enumeration gives E, D, C.
            index = freed.back();
            freed.pop_back();
            entries[index] = std::move(e);
        } else {
            index = entries.size();
            entries.push_back(std::move(e));
        }
        // The multimap stores positions, not pointers, so its records stay valid when the entries
        // vector grows and moves.
        byHash.emplace(entries[index].hash, static_cast<int32_t>(index));
        ++count;
        ++version;
        return true;
    }
    bool Erase(const Value& key) const {
        if (!key.IsPrimitive() && !key.obj) ThrowArgNull("key");
        int32_t at = Find(key);
        if (at < 0) return false;
        Entry& e = entries[static_cast<size_t>(at)];
        auto range = byHash.equal_range(e.hash);
        for (auto it = range.first; it != range.second; ++it) {
            // Other keys may share the hash, so the record is picked by its position and not just
            // by the hash. The loop ends right after erasing because the iterator is no longer
            // valid.
            if (it->second == at) {
                byHash.erase(it);
                break;
            }
        }
        // Clearing the entry releases its key and value now, not when the place is reused, and
        // marks it so that walks skip it. The vector does not shrink, so positions recorded for
        // other entries stay right.
        e = Entry{};
        freed.push_back(static_cast<size_t>(at));
        --count;
        ++version;
        return true;
    }
    void Clear() const {
        entries.clear();
        // The free places refer to entries that no longer exist, so this list must be emptied
        // together with entries and byHash.
        freed.clear();
        byHash.clear();
        count = 0;
        ++version;
    }
    // Kept as a number of its own because entries also contains free places.
    int32_t Count() const override { return count; }
    // The entry at or after cursor.
    const Entry* NextEntry(size_t& cursor) const {
        while (cursor < entries.size()) {
            // The cursor is moved past the entry before it is returned, and past free ones on the
            // way. The returned pointer refers into the vector and must not be kept across a
            // change to the table.
            const Entry& e = entries[cursor++];
            if (e.used) return &e;
        }
        return nullptr;
    }
    bool Next(size_t& cursor, Value& out) const override {
        const Entry* e = NextEntry(cursor);
        if (!e) return false;
        // Gives the key, which for a set is the element itself.
        out = e->key;
        return true;
    }
    ValueKind keyKind, valueKind;
    mutable std::vector<Entry> entries;
    void Traverse(const ReferenceVisitor& visit) const override {
        for (const Entry& e : entries) {
            if (e.key.obj) visit(e.key.obj);
            if (e.value.obj) visit(e.value.obj);
        }
    }
    void ClearReferences() override {
        for (Entry& e : entries) {
            e.key.obj.reset();
            e.value.obj.reset();
        }
    }
    // Positions of removed entries, used from the back. Together with count it accounts for the
    // vector: entries in use plus free places make up its size.
    mutable std::vector<size_t> freed;
    // Maps a key's hash to its position in entries. A set's null element is deliberately absent
    // here, so code that handles it has to scan entries.
    mutable std::unordered_multimap<int32_t, int32_t> byHash;
    mutable int32_t count = 0;
};

class Dictionary final : public HashTable {
public:
    Dictionary(std::string typeName, ValueKind k, ValueKind v, std::string pair)
        : HashTable(std::move(typeName), k, v), pairType(std::move(pair)) {}
    bool Next(size_t& cursor, Value& out) const override {
        const Entry* e = NextEntry(cursor);
        if (!e) return false;
        // Makes a new pair on each step, holding copies of the key and value. A pair already
        // handed out keeps its contents when the dictionary changes later. It is always an object,
        // whatever the kinds of key and value.
        out = Value{Slot{}, std::make_shared<Pair>(pairType, e->key, e->value, keyKind, valueKind)};
        return true;
    }
    std::string pairType;
};

// The live Keys / Values view of a dictionary.
class DictionaryView final : public Collection {
public:
    // The base class is initialised first and reads the kind through d; the pointer is moved into
    // owner after that. The order matters, as a moved-from pointer would be empty.
    DictionaryView(std::string typeName, std::shared_ptr<const Dictionary> d, bool isKeys)
        : Collection(std::move(typeName), isKeys ? d->keyKind : d->valueKind),
          owner(std::move(d)),
          keys(isKeys) {}
    bool Next(size_t& cursor, Value& out) const override {
        // Walks the dictionary's own entries, so keys and values come in the same order and line
        // up with each other.
        const HashTable::Entry* e = owner->NextEntry(cursor);
        if (!e) return false;
        out = keys ? e->key : e->value;
        return true;
    }
    int32_t Count() const override { return owner->Count(); }
    // The dictionary's version, not the unused one of this object: adding to the dictionary must
    // stop an enumerator over its keys.
    int32_t Version() const override { return owner->version; }
    std::shared_ptr<const Dictionary> owner;
    void Traverse(const ReferenceVisitor& visit) const override {
        if (owner) visit(owner);
    }
    void ClearReferences() override { owner.reset(); }
    // Chooses between key and value in Next; fixed at construction.
    bool keys;
};

std::shared_ptr<const Dictionary> Dict(Call& c) {
    return Self<Dictionary>(c);
}

std::shared_ptr<HostType> DictionaryType(const std::vector<ITypePtr>& args,
                                         const std::string& name) {
    auto t = NewType(name, "System.Object");
    std::vector<std::string> names = ArgNames(args);
    ValueKind k = ValueKindOf(names[0]), v = ValueKindOf(names[1]);
    std::string pair =
        HostTypes::ConstructedName("System.Collections.Generic.KeyValuePair`2", args);
    // Called so that the pair type exists under its constructed name; it is looked up by that name
    // further down, and the pairs made during enumeration carry the same name.
    HostTypes::Construct("System.Collections.Generic.KeyValuePair`2", args);
    auto make = [name, k, v, pair]() { return std::make_shared<Dictionary>(name, k, v, pair); };
    // The part of the name from '<' on, for example "<System.String,System.Int32>", is shared by
    // the names of the two view types.
    std::string argList = name.substr(name.find('<'));
    auto view = [argList](Call& c, bool keys) -> Ret {
        std::string def = keys ? "System.Collections.Generic.Dictionary`2/KeyCollection"
                               : "System.Collections.Generic.Dictionary`2/ValueCollection";
        return std::make_shared<DictionaryView>(def + argList, Dict(c), keys);
    };
    // A dictionary whose keys compare through an IEqualityComparer<TKey> object (null: the
    // default). The comparer's domain is held weakly: a dictionary may outlive it.
    auto withComparer = [make, k](Call& c, int i) {
        auto d = make();
        Object comparer = c.Arg(i);
        if (!comparer) return d;
        ITypePtr ct = TypeOfObject(c.Domain(), comparer);
        // The argument counts matter: an equality comparer has Equals with two arguments and
        // GetHashCode with one, while the members each object has for itself take one and none.
        IMethodPtr eq = ct ? ct->GetMethod("Equals", 2) : nullptr;
        IMethodPtr hash = ct ? ct->GetMethod("GetHashCode", 1) : nullptr;
        if (!eq || !hash)
            runtime::Throw("System.InvalidCastException",
                           comparer->TypeName() + " is no equality comparer");
        // The callbacks stored in the dictionary call into the interpreter long after this
        // constructor has returned, so they can't rely on the reference held by the call.
        std::weak_ptr<AppDomain> domain = c.Domain().shared_from_this();
        auto live = [domain]() {
            // Locking gives a strong pointer, which the caller holds until its Invoke is complete,
            // so the domain can't vanish in the middle of a comparison.
            auto dom = domain.lock();
            if (!dom)
                runtime::Throw("System.ObjectDisposedException", "the comparer's domain is gone");
            return dom;
        };
        d->keyEquals = [live, comparer, eq, k](const Value& a, const Value& b) {
            Slot s;
            // The boolean result is read as an integer, where non-zero means equal. A result that
            // can't be read so counts as unequal.
            return UnboxToSlot(ValueKind::Int32,
                               live()->Invoke(*eq, comparer, {BoxValueOf(a, k), BoxValueOf(b, k)}),
                               s) &&
                   s.value != 0;
        };
        d->keyHash = [live, comparer, hash, k](const Value& a) {
            Slot s;
            return UnboxToSlot(ValueKind::Int32,
                               live()->Invoke(*hash, comparer, {BoxValueOf(a, k)}), s)
                       ? s.value
                       : 0;
        };
        return d;
    };
    TypeDecl(t, names)
        .Ctor({}, [make](Call&) -> Ret { return make(); })
        .Ctor({"System.Int32"},
              [make](Call& c) -> Ret {
                  // The capacity is checked but otherwise has no effect, as the table grows when
                  // entries are added.
                  if (c.I32(0) < 0) ThrowArgOutOfRange("capacity", "Non-negative number required.");
                  return make();
              })
        .Ctor({"System.Collections.Generic.IEqualityComparer`1<!0>"},
              [withComparer](Call& c) -> Ret { return withComparer(c, 0); })
        .Ctor({"System.Int32", "System.Collections.Generic.IEqualityComparer`1<!0>"},
              [withComparer](Call& c) -> Ret {
                  if (c.I32(0) < 0) ThrowArgOutOfRange("capacity", "Non-negative number required.");
                  return withComparer(c, 1);
              })
        .Method("get_Count", {}, "System.Int32", [](Call& c) -> Ret { return Dict(c)->Count(); })
        .Method("get_Item", {"!0"}, "!1",
                [k](Call& c) -> Ret {
                    auto d = Dict(c);
                    Value key = c.Val(0);
                    // Find has no null check of its own, so this keeps a null key an
                    // ArgumentNullException and not a report of a missing key.
                    if (!key.IsPrimitive() && !key.obj) ThrowArgNull("key");
                    int32_t at = d->Find(key);
                    if (at < 0) {
                        runtime::Throw("System.Collections.Generic.KeyNotFoundException",
                                       "The given key '" + ObjectText(BoxValueOf(key, k)) +
                                           "' was not present in the dictionary.");
                    }
                    return Ret(d->entries[static_cast<size_t>(at)].value);
                })
        .Method("set_Item", {"!0", "!1"}, "System.Void",
                [](Call& c) -> Ret {
                    // The indexer adds a missing key or overwrites an existing one; Add below
                    // passes false and throws on a key already present.
                    Dict(c)->Put(c.Val(0), c.Val(1), true);
                    return {};
                })
        .Method("Add", {"!0", "!1"}, "System.Void",
                [k](Call& c) -> Ret {
                    Value key = c.Val(0);
                    if (!Dict(c)->Put(key, c.Val(1), false)) {
                        runtime::Throw("System.ArgumentException",
                                       "An item with the same key has already been added. Key: " +
                                           ObjectText(BoxValueOf(key, k)));
                    }
                    return {};
                })
        .Method("TryGetValue", {"!0", "!1&"}, "System.Boolean",
                [valueType = args[1], v](Call& c) -> Ret {
                    auto d = Dict(c);
                    Value key = c.Val(0);
                    if (!key.IsPrimitive() && !key.obj) ThrowArgNull("key");
                    int32_t at = d->Find(key);
                    // The out argument is written in both cases, as C# requires. The zero is made
                    // from the type and not just from the kind, so a missing struct value gives a
                    // fresh zero struct where the kind alone would give null.
                    c.OutValue(1, at < 0 ? ZeroOf(valueType, v)
                                         : d->entries[static_cast<size_t>(at)].value);
                    return at >= 0;
                })
        .Method("ContainsKey", {"!0"}, "System.Boolean",
                [](Call& c) -> Ret {
                    Value key = c.Val(0);
                    if (!key.IsPrimitive() && !key.obj) ThrowArgNull("key");
                    return Dict(c)->Find(key) >= 0;
                })
        .Method("ContainsValue", {"!1"}, "System.Boolean",
                [v](Call& c) -> Ret {
                    auto d = Dict(c);
                    Value value = c.Val(0);
                    // Values are not indexed, so this visits the entries one by one, and free
                    // places have to be skipped by their used flag.
                    for (const auto& e : d->entries) {
                        if (e.used && ValueEquals(e.value, value, v)) return true;
                    }
                    return false;
                })
        .Method("Remove", {"!0"}, "System.Boolean",
                [](Call& c) -> Ret { return Dict(c)->Erase(c.Val(0)); })
        .Method("Clear", {}, "System.Void",
                [](Call& c) -> Ret {
                    Dict(c)->Clear();
                    return {};
                })
        .Method("get_Keys", {}, "System.Collections.Generic.Dictionary`2/KeyCollection<!0,!1>",
                [view](Call& c) -> Ret { return view(c, true); })
        .Method("get_Values", {}, "System.Collections.Generic.Dictionary`2/ValueCollection<!0,!1>",
                [view](Call& c) -> Ret { return view(c, false); })
        .Method("GetEnumerator", {}, "System.Collections.Generic.Dictionary`2/Enumerator<!0,!1>",
                [](Call& c) -> Ret {
                    return GetEnumerator(c, "System.Collections.Generic.Dictionary`2/Enumerator");
                });
    // Found by name because Construct was called for it above. The interfaces are those of a
    // collection of pairs, matching what Dictionary's Next yields.
    auto pairType = HostTypes::Find(pair);
    AddInterfaces(
        t, pairType,
        {"System.Collections.Generic.ICollection`1", "System.Collections.Generic.IEnumerable`1"});
    return t;
}

std::shared_ptr<HostType> ViewType(const std::vector<ITypePtr>& args, const std::string& name,
                                   bool keys) {
    auto t = NewType(name, "System.Object");
    // Keys and values have separate enumerator types whose names still take both arguments of the
    // dictionary; RegisterCollections maps each of them to the right element type.
    std::string def = keys ? "System.Collections.Generic.Dictionary`2/KeyCollection/Enumerator"
                           : "System.Collections.Generic.Dictionary`2/ValueCollection/Enumerator";
    TypeDecl(t, ArgNames(args))
        .Method("get_Count", {}, "System.Int32",
                [](Call& c) -> Ret { return Self<Collection>(c)->Count(); })
        .Method("GetEnumerator", {}, def + "<!0,!1>",
                [def](Call& c) -> Ret { return GetEnumerator(c, def); });
    AddInterfaces(
        t, args[keys ? 0 : 1],
        {"System.Collections.Generic.ICollection`1", "System.Collections.Generic.IEnumerable`1"});
    return t;
}

std::shared_ptr<HostType> PairType(const std::vector<ITypePtr>& args, const std::string& name) {
    // A pair is a value type to interpreted code although the host keeps it as an object. That
    // object can be shared because no member here changes it.
    auto t = NewType(name, "System.ValueType", {.isValueType = true});
    std::vector<std::string> names = ArgNames(args);
    ValueKind k = ValueKindOf(names[0]), v = ValueKindOf(names[1]);
    auto pair = [](Call& c) { return Self<Pair>(c); };
    TypeDecl(t, names)
        .Ctor({"!0", "!1"},
              [name, k, v](Call& c) -> Ret {
                  return std::make_shared<Pair>(name, c.Val(0), c.Val(1), k, v);
              })
        .Method("get_Key", {}, "!0", [pair](Call& c) -> Ret { return Ret(pair(c)->key); })
        .Method("get_Value", {}, "!1", [pair](Call& c) -> Ret { return Ret(pair(c)->value); })
        .Method("ToString", {}, "System.String",
                [](Call& c) -> Ret { return ObjectText(c.Self()); })
        .Method("Equals", {"System.Object"}, "System.Boolean",
                [](Call& c) -> Ret { return ObjectEquals(c.Self(), c.Arg(0)); })
        .Method("GetHashCode", {}, "System.Int32",
                [](Call& c) -> Ret { return ObjectHashCode(c.Self()); });
    // default(KeyValuePair<K, V>): the defaults of both.
    t->SetZero([name, k, v, key = args[0], value = args[1]] {
        return std::make_shared<Pair>(name, ZeroOf(key, k), ZeroOf(value, v), k, v);
    });
    return t;
}

// --- HashSet`1 -----------------------------------------------------------------------------------

class Set final : public HashTable {
public:
    // Set elements are the keys of the table; the value part of each entry stays empty.
    Set(std::string typeName, ValueKind k) : HashTable(std::move(typeName), k, ValueKind::Object) {}
};

std::shared_ptr<HostType> SetType(const std::vector<ITypePtr>& args, const std::string& name) {
    auto t = NewType(name, "System.Object");
    ValueKind k = ValueKindOf(ArgNames(args)[0]);
    auto make = [name, k]() { return std::make_shared<Set>(name, k); };
    auto set = [](Call& c) { return Self<Set>(c); };
    // Adds a null key as C#'s set does (it allows null).
    auto add = [](const Set& s, const Value& v) {
        if (!v.IsPrimitive() && !v.obj) {
            // Put refuses null and the hash index doesn't know it, so the entries are searched for
            // a null already present. Nothing else marks it, and a set may hold just one.
            for (const auto& e : s.entries) {
                if (e.used && !e.key.IsPrimitive() && !e.key.obj) return false;
            }
            // Appended without a record in byHash. The used flag and the count make it visible to
            // enumeration and Count like any other element.
            HashTable::Entry e{v, {}, 0, true};
            s.entries.push_back(e);
            ++s.count;
            ++s.version;
            return true;
        }
        // An element already present is left alone, and the false from Put becomes the result of
        // HashSet's Add.
        return s.Put(v, {}, false);
    };
    auto contains = [](const Set& s, const Value& v) {
        if (!v.IsPrimitive() && !v.obj) {
            for (const auto& e : s.entries) {
                if (e.used && !e.key.IsPrimitive() && !e.key.obj) return true;
            }
            return false;
        }
        return s.Find(v) >= 0;
    };
    TypeDecl(t, ArgNames(args))
        .Ctor({}, [make](Call&) -> Ret { return make(); })
        .Ctor({"System.Collections.Generic.IEnumerable`1<!0>"},
              [make, add, k](Call& c) -> Ret {
                  auto s = make();
                  // Duplicates in the source are dropped silently, as the result of add is not
                  // looked at.
                  for (const auto& v : ValuesOf(c, 0, k, "collection")) add(*s, v);
                  return s;
              })
        .Method("get_Count", {}, "System.Int32", [set](Call& c) -> Ret { return set(c)->Count(); })
        .Method("Add", {"!0"}, "System.Boolean",
                [set, add](Call& c) -> Ret { return add(*set(c), c.Val(0)); })
        .Method("Contains", {"!0"}, "System.Boolean",
                [set, contains](Call& c) -> Ret { return contains(*set(c), c.Val(0)); })
        .Method("Remove", {"!0"}, "System.Boolean",
                [set](Call& c) -> Ret {
                    Value v = c.Val(0);
                    auto s = set(c);
                    // Does for null what Erase does for other elements, by scanning. There is no
                    // byHash record to take out, but the place goes to freed and the version
                    // changes just the same.
                    if (!v.IsPrimitive() && !v.obj) {
                        for (size_t i = 0; i < s->entries.size(); ++i) {
                            auto& e = s->entries[i];
                            if (e.used && !e.key.IsPrimitive() && !e.key.obj) {
                                e = HashTable::Entry{};
                                s->freed.push_back(i);
                                --s->count;
                                ++s->version;
                                return true;
                            }
                        }
                        return false;
                    }
                    return s->Erase(v);
                })
        .Method("Clear", {}, "System.Void",
                [set](Call& c) -> Ret {
                    set(c)->Clear();
                    return {};
                })
        .Method("UnionWith", {"System.Collections.Generic.IEnumerable`1<!0>"}, "System.Void",
                [set, add, k](Call& c) -> Ret {
                    auto s = set(c);
                    // The source is copied before the first addition, so uniting a set with itself
                    // is fine and changes nothing.
                    for (const auto& v : ValuesOf(c, 0, k, "other")) add(*s, v);
                    return {};
                })
        .Method("IntersectWith", {"System.Collections.Generic.IEnumerable`1<!0>"}, "System.Void",
                [set, make, add, contains, k](Call& c) -> Ret {
                    auto s = set(c);
                    // The argument may be any sequence, so it is first gathered into a temporary
                    // set. Each element can then be looked up by hash instead of searching the
                    // sequence again.
                    auto other = make();
                    for (const auto& v : ValuesOf(c, 0, k, "other")) add(*other, v);
                    std::vector<Value> drop;
                    for (const auto& e : s->entries) {
                        if (e.used && !contains(*other, e.key)) drop.push_back(e.key);
                    }
                    for (const auto& v : drop) s->Erase(v);
                    return {};
                })
        .Method("ExceptWith", {"System.Collections.Generic.IEnumerable`1<!0>"}, "System.Void",
                [set, k](Call& c) -> Ret {
                    auto s = set(c);
                    for (const auto& v : ValuesOf(c, 0, k, "other")) {
                        if (v.IsPrimitive() || v.obj) s->Erase(v);
                    }
                    return {};
                })
        .Method("IsSubsetOf", {"System.Collections.Generic.IEnumerable`1<!0>"}, "System.Boolean",
                [set, make, add, contains, k](Call& c) -> Ret {
                    auto s = set(c);
                    auto other = make();
                    for (const auto& v : ValuesOf(c, 0, k, "other")) add(*other, v);
                    // Duplicates and extra elements in the argument don't matter here. An empty
                    // set is a subset of anything, as the loop then finds nothing to refuse.
                    for (const auto& e : s->entries) {
                        if (e.used && !contains(*other, e.key)) return false;
                    }
                    return true;
                })
        .Method("IsSupersetOf", {"System.Collections.Generic.IEnumerable`1<!0>"}, "System.Boolean",
                [set, contains, k](Call& c) -> Ret {
                    auto s = set(c);
                    // No temporary set is needed in this direction: the lookups go into the
                    // receiver, and a duplicate merely repeats one.
                    for (const auto& v : ValuesOf(c, 0, k, "other")) {
                        if (!contains(*s, v)) return false;
                    }
                    return true;
                })
        .Method("SetEquals", {"System.Collections.Generic.IEnumerable`1<!0>"}, "System.Boolean",
                [set, make, add, contains, k](Call& c) -> Ret {
                    auto s = set(c);
                    auto other = make();
                    for (const auto& v : ValuesOf(c, 0, k, "other")) {
                        if (!contains(*s, v)) return false;
                        add(*other, v);
                    }
                    // The argument's elements are all in the set by now, so equal numbers of
                    // distinct elements mean equal sets. For {1, 2}, the argument 1, 1, 2 has two
                    // distinct elements and matches, while 1, 1 has one and doesn't.
                    return other->Count() == s->Count();
                })
        .Method("Overlaps", {"System.Collections.Generic.IEnumerable`1<!0>"}, "System.Boolean",
                [set, contains, k](Call& c) -> Ret {
                    auto s = set(c);
                    for (const auto& v : ValuesOf(c, 0, k, "other")) {
                        // One common element is enough. An empty argument gives false.
                        if (contains(*s, v)) return true;
                    }
                    return false;
                })
        .Method("SymmetricExceptWith", {"System.Collections.Generic.IEnumerable`1<!0>"},
                "System.Void",
                [set, make, add, contains, k](Call& c) -> Ret {
                    auto s = set(c);
                    // Duplicates in other count once.
                    auto other = make();
                    // The distinct elements in the order they first appeared, so additions are
                    // made in that order. For {1, 2} and the argument 2, 3, 3 it holds 2, 3: 2 is
                    // removed and 3 is added. Without the filtering, the second 3 would take 3 out
                    // again.
                    std::vector<Value> order;
                    for (const auto& v : ValuesOf(c, 0, k, "other")) {
                        if (add(*other, v)) order.push_back(v);
                    }
                    for (const auto& v : order) {
                        if (contains(*s, v)) {
                            s->Erase(v);
                        } else {
                            add(*s, v);
                        }
                    }
                    return {};
                })
        .Method("GetEnumerator", {}, "System.Collections.Generic.HashSet`1/Enumerator<!0>",
                [](Call& c) -> Ret {
                    return GetEnumerator(c, "System.Collections.Generic.HashSet`1/Enumerator");
                });
    AddInterfaces(
        t, args[0],
        {"System.Collections.Generic.ICollection`1", "System.Collections.Generic.IEnumerable`1"});
    return t;
}

// --- Queue`1, Stack`1 ----------------------------------------------------------------------------

class Sequence final : public Collection {
public:
    // One class serves both types: items are added at the back either way, and lifo decides which
    // end is read and removed. It must agree with the member names chosen in SequenceType.
    Sequence(std::string typeName, ValueKind k, bool isLifo)
        : Collection(std::move(typeName), k), lifo(isLifo) {}
    bool Next(size_t& cursor, Value& out) const override {
        if (cursor >= items.size()) return false;
        // A stack is walked from the top down: with 1, 2, 3 pushed in that order, cursor 0 gives 3
        // and cursor 2 gives 1. A queue gives 1 first.
        out = lifo ? items[items.size() - 1 - cursor] : items[cursor];
        ++cursor;
        return true;
    }
    int32_t Count() const override { return static_cast<int32_t>(items.size()); }
    bool lifo;
    // A deque because a queue removes from the front, which a vector could do only by moving the
    // rest.
    mutable std::deque<Value> items;  // a stack's top is the back
    void Traverse(const ReferenceVisitor& visit) const override {
        for (const Value& v : items) {
            if (v.obj) visit(v.obj);
        }
    }
    void ClearReferences() override { items.clear(); }
};

std::shared_ptr<HostType> SequenceType(const std::vector<ITypePtr>& args, const std::string& name,
                                       bool lifo) {
    auto t = NewType(name, "System.Object");
    std::string element = ArgNames(args)[0];
    ValueKind k = ValueKindOf(element);
    auto make = [name, k, lifo]() { return std::make_shared<Sequence>(name, k, lifo); };
    auto seq = [](Call& c) { return Self<Sequence>(c); };
    const char* empty = lifo ? "Stack empty." : "Queue empty.";
    // Shared by Pop, Dequeue and Peek. Peek passes false, so it leaves the version alone and may
    // be called during an enumeration.
    auto front = [seq, empty, lifo](Call& c, bool remove) -> Ret {
        auto s = seq(c);
        if (s->items.empty()) runtime::Throw("System.InvalidOperationException", empty);
        // Copied before the removal, as the pop destroys the element in the container.
        Value v = lifo ? s->items.back() : s->items.front();
        if (remove) {
            if (lifo) {
                s->items.pop_back();
            } else {
                s->items.pop_front();
            }
            ++s->version;
        }
        return Ret(v);
    };
    auto push = [seq](Call& c) -> Ret {
        auto s = seq(c);
        s->items.push_back(c.Val(0));
        ++s->version;
        return {};
    };
    std::string enumerator = std::string(lifo ? "System.Collections.Generic.Stack`1/Enumerator"
                                              : "System.Collections.Generic.Queue`1/Enumerator");
    TypeDecl(t, ArgNames(args))
        .Ctor({}, [make](Call&) -> Ret { return make(); })
        .Ctor({"System.Int32"}, [make](Call&) -> Ret { return make(); })
        .Ctor({"System.Collections.Generic.IEnumerable`1<!0>"},
              [make, k](Call& c) -> Ret {
                  auto s = make();
                  // Items are added in source order, so the last one becomes the top of a stack
                  // and the first one the head of a queue. No version change is needed, since
                  // nobody can be enumerating the new object yet.
                  for (const auto& v : ValuesOf(c, 0, k, "collection")) s->items.push_back(v);
                  return s;
              })
        .Method(lifo ? "Push" : "Enqueue", {"!0"}, "System.Void", push)
        .Method(lifo ? "Pop" : "Dequeue", {}, "!0",
                [front](Call& c) -> Ret { return front(c, true); })
        .Method("Peek", {}, "!0", [front](Call& c) -> Ret { return front(c, false); })
        .Method("get_Count", {}, "System.Int32", [seq](Call& c) -> Ret { return seq(c)->Count(); })
        .Method("Clear", {}, "System.Void",
                [seq](Call& c) -> Ret {
                    auto s = seq(c);
                    s->items.clear();
                    ++s->version;
                    return {};
                })
        .Method("Contains", {"!0"}, "System.Boolean",
                [seq, k](Call& c) -> Ret {
                    auto s = seq(c);
                    Value v = c.Val(0);
                    for (const auto& x : s->items) {
                        if (ValueEquals(x, v, k)) return true;
                    }
                    return false;
                })
        .Method("ToArray", {}, "!0[]",
                [seq, element, k](Call& c) -> Ret {
                    auto s = seq(c);
                    // Copied through Next, not straight from items, so a stack's array starts at
                    // its top like its enumeration.
                    std::vector<Value> items;
                    size_t cursor = 0;
                    Value v;
                    while (s->Next(cursor, v)) items.push_back(v);
                    return Array(element, k, items);
                })
        .Method("GetEnumerator", {}, enumerator + "<!0>",
                [enumerator](Call& c) -> Ret { return GetEnumerator(c, enumerator); });
    AddInterfaces(t, args[0],
                  {"System.Collections.Generic.IEnumerable`1",
                   "System.Collections.Generic.IReadOnlyCollection`1"});
    return t;
}

}  // namespace

namespace {
// A parameterless member by name, or its explicit implementation ("...IEnumerable<T>.Name"
// before "System.Collections.IEnumerable.Name"), as compilers name those.
IMethodPtr Member(const IType& t, const std::string& name) {
    // A public member of the plain name wins; explicit implementations are looked at when there is
    // none.
    if (IMethodPtr m = t.GetMethod(name, 0)) return m;
    IMethodPtr plain;
    // Base types are searched as well, from the most derived upwards, since a class may inherit
    // its enumeration members.
    for (const IType* cur = &t; cur; cur = cur->BaseType().get()) {
        for (const auto& m : cur->Methods()) {
            const std::string& n = m->Name();
            // Accepts names ending in a dot and the wanted name:
            // "System.Collections.IEnumerable.GetEnumerator" fits, "MyGetEnumerator" doesn't. The
            // length test comes first so that the subtractions after it can't wrap.
            if (m->ParameterCount() != 0 || n.size() <= name.size() ||
                n.compare(n.size() - name.size(), name.size(), name) != 0 ||
                n[n.size() - name.size() - 1] != '.')
                continue;
            // A '<' in the name marks a generic interface's implementation, which is preferred and
            // returned at once. A plain one is just remembered, and the first found is kept, so a
            // generic one in a base type still wins over it.
            if (n.find('<') != std::string::npos) return m;
            if (!plain) plain = m;
        }
    }
    return plain;
}
}  // namespace

// Reads the source to its end before returning, so callers work on a finished copy; a sequence
// that never ends would not return.
std::vector<runtime::Object> Enumerate(AppDomain& domain, const runtime::Object& enumerable) {
    if (!enumerable) ThrowArgNull("source");
    std::vector<runtime::Object> out;
    if (auto* a = dynamic_cast<const ManagedArray*>(enumerable.get())) {
        for (size_t i = 0; i < a->Length(); ++i) out.push_back(a->Get(i));
        return out;
    }
    if (auto* col = dynamic_cast<const Collection*>(enumerable.get())) {
        size_t cursor = 0;
        Value v;
        while (col->Next(cursor, v)) out.push_back(BoxValueOf(v, col->Kind()));
        return out;
    }
    // Any other object is driven by the enumeration pattern. Members are looked up by name, so
    // explicitly implemented ones work as well.
    ITypePtr t = TypeOfObject(domain, enumerable);
    IMethodPtr get = t ? Member(*t, "GetEnumerator") : nullptr;
    if (!get)
        runtime::Throw("System.InvalidCastException",
                       enumerable->TypeName() + " is not enumerable");
    runtime::Object e = domain.Invoke(*get, enumerable, {});
    // The enumerator is an object of its own type, so MoveNext and get_Current are looked up on
    // that type and not on the source's.
    ITypePtr et = TypeOfObject(domain, e);
    IMethodPtr next = et ? Member(*et, "MoveNext") : nullptr;
    IMethodPtr current = et ? Member(*et, "get_Current") : nullptr;
    if (!next || !current) runtime::Throw("System.InvalidCastException", "not an enumerator");
    // Each MoveNext comes before the Current it makes valid. A result that is not a boolean ends
    // the loop.
    while (runtime::Unbox<bool>(domain.Invoke(*next, e, {})).value_or(false))
        out.push_back(domain.Invoke(*current, e, {}));
    return out;
}

IMethodPtr EnumerableMember(const IType& type, const std::string& name) {
    return Member(type, name);
}

runtime::Object MakeList(const ITypePtr& element, const std::vector<runtime::Object>& items) {
    auto t = HostTypes::Construct("System.Collections.Generic.List`1", {element});
    if (!t) runtime::Throw("System.TypeLoadException", "List`1 is not available");
    // The items arrive as objects, but the list stores values of the element's kind, so for a
    // number type each one is unboxed below.
    ValueKind kind = ValueKindOf(ArgNames({element})[0]);
    auto l = std::make_shared<List>(t->FullName(), kind);
    l->items.reserve(items.size());
    for (const auto& o : items) l->items.push_back(ValueFromObject(o, kind));
    return l;
}

runtime::Object MakePair(const ITypePtr& key, const ITypePtr& value, const runtime::Object& k,
                         const runtime::Object& v) {
    std::vector<ITypePtr> args{key, value};
    // Makes sure the pair type exists before an object carrying its name is handed to interpreted
    // code.
    HostTypes::Construct("System.Collections.Generic.KeyValuePair`2", args);
    std::vector<std::string> names = ArgNames(args);
    ValueKind kk = ValueKindOf(names[0]), vk = ValueKindOf(names[1]);
    return std::make_shared<Pair>(
        HostTypes::ConstructedName("System.Collections.Generic.KeyValuePair`2", args),
        ValueFromObject(k, kk), ValueFromObject(v, vk), kk, vk);
}

runtime::Object MakeDictionary(
    const ITypePtr& key, const ITypePtr& value,
    const std::vector<std::pair<runtime::Object, runtime::Object>>& items) {
    std::vector<ITypePtr> args{key, value};
    auto t = HostTypes::Construct("System.Collections.Generic.Dictionary`2", args);
    if (!t) runtime::Throw("System.TypeLoadException", "Dictionary`2 is not available");
    std::vector<std::string> names = ArgNames(args);
    ValueKind k = ValueKindOf(names[0]), v = ValueKindOf(names[1]);
    // The dictionary is also given the pair's constructed name, which it puts on the pairs it
    // yields when enumerated.
    auto d = std::make_shared<Dictionary>(
        t->FullName(), k, v,
        HostTypes::ConstructedName("System.Collections.Generic.KeyValuePair`2", args));
    for (const auto& [ko, vo] : items) {
        // Tested on the object itself, before it is converted to the key's kind.
        if (!ko) ThrowArgNull("key");
        // The replace flag is false, so a repeated key is reported here instead of overwriting the
        // earlier value.
        if (!d->Put(ValueFromObject(ko, k), ValueFromObject(vo, v), false))
            runtime::Throw(
                "System.ArgumentException",
                "An item with the same key has already been added. Key: " + ObjectText(ko));
    }
    return d;
}

// Registers a builder for each generic definition. A builder gets the type arguments and the
// constructed name, and returns the host type with its members bound for those arguments.
void RegisterCollections() {
    const std::string ns = "System.Collections.Generic.";
    HostTypes::RegisterGeneric(ns + "List`1", 1, ListType);
    HostTypes::RegisterGeneric(ns + "Dictionary`2", 2, DictionaryType);
    HostTypes::RegisterGeneric(ns + "KeyValuePair`2", 2, PairType);
    HostTypes::RegisterGeneric(ns + "HashSet`1", 1, SetType);
    // Queue and stack share one builder; the flag is false for first in, first out.
    HostTypes::RegisterGeneric(ns + "Queue`1", 1, [](const auto& args, const std::string& name) {
        return SequenceType(args, name, false);
    });
    HostTypes::RegisterGeneric(ns + "Stack`1", 1, [](const auto& args, const std::string& name) {
        return SequenceType(args, name, true);
    });
    HostTypes::RegisterGeneric(
        ns + "Dictionary`2/KeyCollection", 2,
        [](const auto& args, const std::string& name) { return ViewType(args, name, true); });
    HostTypes::RegisterGeneric(
        ns + "Dictionary`2/ValueCollection", 2,
        [](const auto& args, const std::string& name) { return ViewType(args, name, false); });
    // Enumerators: the current element's type by the outer type's arguments.
    struct Shape {
        const char* def;
        // The number of arguments in the type's name, which is that of the outer collection: the
        // enumerator over a dictionary's keys has 2 although it yields one of them.
        int arity;
        const char* current;
    };
    const Shape shapes[] = {
        {"List`1/Enumerator", 1, "!0"},
        {"HashSet`1/Enumerator", 1, "!0"},
        {"Queue`1/Enumerator", 1, "!0"},
        {"Stack`1/Enumerator", 1, "!0"},
        {"Dictionary`2/Enumerator", 2, "System.Collections.Generic.KeyValuePair`2<!0,!1>"},
        {"Dictionary`2/KeyCollection/Enumerator", 2, "!0"},
        {"Dictionary`2/ValueCollection/Enumerator", 2, "!1"},
    };
    for (const auto& s : shapes) {
        // Copied into the lambda, because the builder runs after this table has gone out of scope.
        std::string current = s.current;
        HostTypes::RegisterGeneric(
            ns + s.def, s.arity, [current](const auto& args, const std::string& name) {
                // Used just to replace "!0" and "!1" in a name; it declares nothing, so it needs
                // no host type.
                TypeDecl names(nullptr, ArgNames(args));
                // For a key enumerator over <System.String,System.Int32>, "!0" becomes
                // "System.String", which equals the first argument's name and selects args[0]. A
                // dictionary's own enumerator matches neither argument, so its element is the pair
                // type. If both arguments are the same type, the first match is equally right.
                std::string cur = names.Sub(current);
                // The element type's interface is IEnumerator<that type>.
                ITypePtr element = cur == ArgNames(args)[0] ? args[0]
                                   : args.size() > 1 && cur == ArgNames(args)[1]
                                       ? args[1]
                                       : ITypePtr(HostTypes::Construct(
                                             "System.Collections.Generic.KeyValuePair`2", args));
                // The name keeps the outer collection's full argument list, while the type
                // arguments passed on are reduced to the single element type that EnumeratorType
                // expects.
                return EnumeratorType(name, {element}, cur);
            });
    }
}

}  // namespace interp::corlib

namespace interp {

// Gives code in the outer namespace a way to make a list without the binding header; the work is
// done by MakeList.
runtime::Object NewList(const ITypePtr& element, const std::vector<runtime::Object>& items) {
    return corlib::MakeList(element, items);
}

}  // namespace interp
