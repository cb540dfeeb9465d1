// System.Linq.Enumerable over any IEnumerable<T>: arrays, strings, the host collections and
// interpreted enumerables. Queries are lazy where C# defers them: a query object remembers how to
// start, and every GetEnumerator starts again from its source, so a query enumerated twice runs
// its delegates twice. OrderBy, Reverse and GroupBy read their whole source at the first MoveNext.
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "platform/interp/corlib/corlib_binding.h"
#include "platform/interp/domain/executor.h"

namespace interp::corlib {

namespace {

using runtime::Object;

// The slash marks a nested type and the number after the backtick counts the generic arguments, so
// Sequence`1 takes the element type alone and Grouping`2 takes key and element. RegisterTypes
// registers these same constants, which lets a query object that carries nothing but its type name
// find the members declared for it.
const char* const kSequence = "System.Linq.Enumerable/Sequence`1";
const char* const kCursor = "System.Linq.Enumerable/Cursor`1";
const char* const kOrdered = "System.Linq.Enumerable/OrderedSequence`1";
const char* const kGrouping = "System.Linq.Enumerable/Grouping`2";
const char* const kLookup = "System.Linq.Lookup`2";

class ObjectSet;
// Holds the key index of a lookup (ObjectSet is defined with the helpers below).
struct ObjectSetHolder {
    std::shared_ptr<ObjectSet> set;
};

// One pass over a sequence.
class Iter {
public:
    virtual ~Iter() = default;
    // Answers false at the end of the pass. The value in out counts as an item only after a true
    // answer, so callers test the result before they read it.
    virtual bool Next(AppDomain& d, Object& out) = 0;
    // Releases whatever the pass holds. Each calls it after a full read, an early stop or an
    // exception, and Cursor::Dispose calls it for interpreted code. Passes over arrays and strings
    // hold nothing to release and keep this empty default or an empty close function.
    virtual void Close(AppDomain&) {}
};
using IterPtr = std::shared_ptr<Iter>;
using Opener = std::function<IterPtr(AppDomain&)>;

// A pass made from two closures. The position and any buffers live inside the closures as captured
// state, which is why most of the lambdas handed to MakeIter are mutable.
class FnIter final : public Iter {
public:
    using NextFn = std::function<bool(AppDomain&, Object&)>;
    using CloseFn = std::function<void(AppDomain&)>;
    explicit FnIter(NextFn next, CloseFn close = {})
        : next_(std::move(next)), close_(std::move(close)) {}
    bool Next(AppDomain& d, Object& out) override {
        // The comma expression stores the negated answer first and then returns its opposite: when
        // next_ gives true, done_ becomes false and the result is true. Once next_ has given
        // false, done_ stays set and next_ is not run again, so a pass that has ended stays ended
        // even if its source could go on. An exception from next_ leaves done_ unchanged.
        return !done_ && (done_ = !next_(d, out), !done_);
    }
    void Close(AppDomain& d) override {
        if (close_) {
            // The closure is moved out and the member cleared before the call, so a second Close,
            // or one made from inside the first, does nothing. Callers may therefore close a pass
            // more than once, and the source's Dispose still runs a single time.
            auto c = std::move(close_);
            close_ = nullptr;
            c(d);
        }
    }

private:
    NextFn next_;
    CloseFn close_;
    bool done_ = false;
};

IterPtr MakeIter(FnIter::NextFn next, FnIter::CloseFn close = {}) {
    return std::make_shared<FnIter>(std::move(next), std::move(close));
}

// A query: enumerating it opens a fresh pass.
class Sequence : public runtime::IObject {
public:
    Sequence(std::string typeName, Opener open)
        : typeName_(std::move(typeName)), open_(std::move(open)) {}
    std::string ToString() const override { return ReflectionName(typeName_); }
    std::string TypeName() const override { return typeName_; }
    // Const because opening does not use up the query. The opener builds new closures at each
    // call, so two enumerators over one query each have their own position.
    IterPtr Open(AppDomain& d) const { return open_(d); }

private:
    std::string typeName_;
    Opener open_;
};

// OrderBy's result remembers its keys so ThenBy can add one.
struct OrderLevel {
    // Runs once for each item in each pass over the sorted query, before any comparison. The keys
    // are kept for that pass only and are not stored here.
    Object keySelector;
    Object comparer;  // null: the default order
    bool descending;
};

class OrderedSequence final : public Sequence {
public:
    OrderedSequence(std::string typeName, Opener open, Object from, std::vector<OrderLevel> keys)
        : Sequence(std::move(typeName), std::move(open)),
          source(std::move(from)),
          levels(std::move(keys)) {}
    // The sequence as it was before any sorting. ThenBy starts from here with a longer list of
    // levels, so a chain of ThenBy calls sorts once and does not sort a sorted result again.
    Object source;
    // The most significant key comes first: OrderBy(a).ThenBy(b) holds a at index 0 and b at index
    // 1, and b is asked only where a finds two items equal.
    std::vector<OrderLevel> levels;
};

class Grouping final : public Sequence {
public:
    // The base class is initialised first, and its opener takes its own copy of the members
    // pointer. Only after that may the pointer be moved into items. Both point at the same vector,
    // so enumerating the group and reading items show the same objects.
    Grouping(std::string typeName, Object k, std::shared_ptr<std::vector<Object>> members)
        : Sequence(std::move(typeName),
                   [members](AppDomain&) {
                       // The opener's counter is copied into the closure of the new pass, which
                       // advances its own copy. Each enumeration of the group therefore begins at
                       // item 0.
                       size_t i = 0;
                       return MakeIter([members, i](AppDomain&, Object& out) mutable {
                           if (i >= members->size()) return false;
                           out = (*members)[i++];
                           return true;
                       });
                   }),
          key(std::move(k)),
          items(std::move(members)) {}
    Object key;
    std::shared_ptr<std::vector<Object>> items;
};

// ToLookup's result: its groups in the order their keys first appeared, found by key.
class Lookup final : public Sequence {
public:
    // As with Grouping, the opener copies the pointer before the member initialiser moves it. The
    // caller must pass groups and keys built side by side: the group at position i belongs to the
    // key that the index reports as i.
    Lookup(std::string typeName, std::shared_ptr<std::vector<Object>> all,
           std::shared_ptr<ObjectSetHolder> index, std::string emptyType)
        : Sequence(std::move(typeName),
                   [all](AppDomain&) {
                       size_t i = 0;
                       return MakeIter([all, i](AppDomain&, Object& out) mutable {
                           if (i >= all->size()) return false;
                           out = (*all)[i++];
                           return true;
                       });
                   }),
          groups(std::move(all)),
          keys(std::move(index)),
          empty(std::move(emptyType)) {}
    // Holds Grouping objects as plain Objects, because the lookup itself is enumerated as a
    // sequence of groups and get_Item hands one out as it is.
    std::shared_ptr<std::vector<Object>> groups;
    std::shared_ptr<ObjectSetHolder> keys;
    std::string empty;  // the sequence type of a missing key's (empty) items
};

// The enumerator a query hands out.
class Cursor final : public runtime::IObject {
public:
    Cursor(std::string typeName, IterPtr iter)
        : typeName_(std::move(typeName)), iter_(std::move(iter)) {}
    std::string ToString() const override { return ReflectionName(typeName_); }
    std::string TypeName() const override { return typeName_; }
    // Const although it advances the pass, because SelfAs gives the bound methods a pointer to a
    // const object. The changing parts are the pass behind iter_ and the mutable current_.
    bool MoveNext(AppDomain& d) const {
        if (!iter_) return false;
        if (iter_->Next(d, current_)) return true;
        // Dropping the last item at the end makes Current answer null from then on, and the cursor
        // no longer keeps that object alive. Current is null before the first MoveNext as well.
        current_ = nullptr;
        return false;
    }
    void Dispose(AppDomain& d) const {
        if (iter_) iter_->Close(d);
    }
    const Object& Current() const { return current_; }

private:
    std::string typeName_;
    IterPtr iter_;
    mutable Object current_;
};

ITypePtr ObjectType() {
    return HostTypes::Find("System.Object");
}

ITypePtr PrimType(const char* name) {
    return HostTypes::Find(name);
}

// The method's generic argument i (object when the call is not constructed).
ITypePtr GenArg(Call& c, size_t i) {
    if (c.Method().IsGenericInstance() && i < c.Method().GenericArguments().size())
        return c.Method().GenericArguments()[i];
    return ObjectType();
}

// Construct is called for its effect and its result is dropped. It builds the closed type through
// the factory registered in RegisterTypes, and what the query objects then store is the matching
// name.
std::string Constructed(const char* def, const std::vector<ITypePtr>& args) {
    HostTypes::Construct(def, args);
    return HostTypes::ConstructedName(def, args);
}

// Wraps an opener as a query of the given element type. Nothing is read from a source here; the
// opener runs when someone enumerates the result.
Object Seq(const ITypePtr& element, Opener open) {
    return std::make_shared<Sequence>(Constructed(kSequence, {element}), std::move(open));
}

// A pass over any enumerable object.
IterPtr OpenSource(AppDomain& d, const Object& source) {
    // The null check is made when a pass is opened. SelectMany also comes through here with the
    // result of its selector, so a selector that answers null for some item fails when that item
    // is reached, not when the query is built.
    if (!source) ThrowArgNull("source");
    // Queries made by this library are opened directly, without a Cursor object and without an
    // Invoke for each item. A chain such as Where over Select thus runs as nested native passes,
    // and only the delegates go back into interpreted code.
    if (auto* s = dynamic_cast<const Sequence*>(source.get())) return s->Open(d);
    if (auto a = std::dynamic_pointer_cast<const ManagedArray>(source)) {
        size_t i = 0;
        return MakeIter([a, i](AppDomain&, Object& out) mutable {
            // Length and element are read at each step, not copied up front, so an element
            // assigned during the enumeration is seen if the pass has not reached it yet.
            if (i >= a->Length()) return false;
            out = a->Get(i++);
            return true;
        });
    }
    if (const std::string* str = runtime::StringValue(source)) {
        // Text is held as UTF-8, but C# enumerates a string by UTF-16 units. The conversion is
        // done once for the pass and shared with its closure. A letter such as é is two bytes but
        // gives one Char, while a character outside the basic plane gives two, its surrogate pair.
        auto units = std::make_shared<std::u16string>(Utf8ToUtf16(*str));
        size_t i = 0;
        return MakeIter([units, i](AppDomain&, Object& out) mutable {
            if (i >= units->size()) return false;
            out = BoxSlot(ValueKind::Char, Slot::Int((*units)[i++]));
            return true;
        });
    }
    // Everything else goes through its own members, found on the runtime type of the object. This
    // covers host collections and interpreted classes that implement the enumerable interfaces.
    ITypePtr t = TypeOfObject(d, source);
    IMethodPtr get = t ? EnumerableMember(*t, "GetEnumerator") : nullptr;
    if (!get)
        runtime::Throw("System.InvalidCastException", source->TypeName() + " is not enumerable");
    // The enumerator object is captured by both closures below, so it lives as long as the pass
    // does.
    Object e = d.Invoke(*get, source, {});
    if (!e) ThrowNullRef();
    ITypePtr et = TypeOfObject(d, e);
    // The members are looked up once on the type of the enumerator, not on that of the source, and
    // are then reused for each step. MoveNext and get_Current are required; Dispose may be
    // missing, since the old non-generic enumerators need not have one.
    IMethodPtr next = et ? EnumerableMember(*et, "MoveNext") : nullptr;
    IMethodPtr current = et ? EnumerableMember(*et, "get_Current") : nullptr;
    IMethodPtr dispose = et ? EnumerableMember(*et, "Dispose") : nullptr;
    if (!next || !current) runtime::Throw("System.InvalidCastException", "not an enumerator");
    return MakeIter(
        [e, next, current](AppDomain& dom, Object& out) {
            // An answer that does not unbox to bool counts as false and ends the pass.
            if (!runtime::Unbox<bool>(dom.Invoke(*next, e, {})).value_or(false)) return false;
            out = dom.Invoke(*current, e, {});
            return true;
        },
        [e, dispose](AppDomain& dom) {
            if (dispose) dom.Invoke(*dispose, e, {});
        });
}

// Runs f over every item of a source, closing the pass also when f stops it early (returns
// false) or throws.
template <typename F>
void Each(AppDomain& d, const Object& source, F&& f) {
    // Opening stands outside the try block: if it throws there is no pass yet, and so nothing to
    // close.
    IterPtr it = OpenSource(d, source);
    try {
        // One Object is reused for all steps and passed by reference, so a callback that wants to
        // keep an item has to copy it, as ToVector does with push_back.
        Object x;
        while (it->Next(d, x)) {
            if (!f(x)) break;
        }
    } catch (...) {
        // Close may run interpreted Dispose code. It runs before the exception travels on, which
        // matches the order of a C# foreach with its hidden finally block.
        it->Close(d);
        throw;
    }
    it->Close(d);
}

// Reads to the end, so a source without an end does not come back from here. The vector is a
// snapshot: later changes to the source collection do not alter which objects it holds.
std::vector<Object> ToVector(AppDomain& d, const Object& source) {
    std::vector<Object> out;
    Each(d, source, [&](const Object& x) {
        out.push_back(x);
        return true;
    });
    return out;
}

// Reads the answer of a predicate. It may arrive as a boxed bool or as a 32-bit integer, in which
// case nonzero means true; anything that is neither, null included, counts as false.
bool Truth(const Object& o) {
    if (auto b = runtime::Unbox<bool>(o)) return *b;
    Slot s;
    return UnboxToSlot(ValueKind::Int32, o, s) && s.value != 0;
}

// Fetches an argument that must not be null. The bound methods call it before they build a query,
// so a null source or selector is reported at the call itself and not at the first MoveNext, as C#
// does it.
Object Need(Call& c, int i, const char* param) {
    Object o = c.Arg(i);
    if (!o) ThrowArgNull(param);
    return o;
}

[[noreturn]] void NoElements() {
    runtime::Throw("System.InvalidOperationException", "Sequence contains no elements");
}
[[noreturn]] void NoMatch() {
    runtime::Throw("System.InvalidOperationException", "Sequence contains no matching element");
}

// Objects by C#'s default equality, in the order first seen.
class ObjectSet {
public:
    // The index of an equal object, or -1.
    int64_t Find(const Object& o) const {
        // Null has an index of its own, because there is no object to ask for a hash or an
        // equality test. A null key in GroupBy or ToLookup is therefore a key like the others.
        if (!o) return nullIndex_;
        // Unequal objects can share a hash code, so each candidate in the range is still compared.
        // The hash narrows the search and equality decides it.
        auto range = byHash_.equal_range(ObjectHashCode(o));
        for (auto it = range.first; it != range.second; ++it) {
            if (ObjectEquals(items_[it->second], o)) return static_cast<int64_t>(it->second);
        }
        return -1;
    }
    // Adds the object unless an equal one is there; answers its index and whether it was added.
    std::pair<size_t, bool> Add(const Object& o) {
        // Adding "a", null and "a" in turn answers {0, true}, {1, true} and {0, false}. Items are
        // not removed, so an index stays valid, and callers keep a second vector in step with it
        // by appending one entry whenever the flag is true.
        int64_t at = Find(o);
        if (at >= 0) return {static_cast<size_t>(at), false};
        size_t i = items_.size();
        items_.push_back(o);
        if (!o) {
            nullIndex_ = static_cast<int64_t>(i);
        } else {
            byHash_.emplace(ObjectHashCode(o), i);
        }
        return {i, true};
    }
    const std::vector<Object>& Items() const { return items_; }

private:
    std::vector<Object> items_;
    // Maps a hash code to positions in items_. It stores positions and not pointers, because
    // items_ may move its contents as it grows.
    std::unordered_multimap<int32_t, size_t> byHash_;
    int64_t nullIndex_ = -1;
};

// --- numbers -------------------------------------------------------------------------------------

enum class Num { I32, I64, F32, F64 };

// Num names the four primitive types that Sum, Average, Min and Max are declared for. This switch,
// NameOf and the arithmetic below must agree on each of them. The default branch stands for F64
// and also gives the compiler a return on every path.
ValueKind KindOf(Num n) {
    switch (n) {
        case Num::I32:
            return ValueKind::Int32;
        case Num::I64:
            return ValueKind::Int64;
        case Num::F32:
            return ValueKind::Single;
        default:
            return ValueKind::Double;
    }
}

const char* NameOf(Num n) {
    switch (n) {
        case Num::I32:
            return "System.Int32";
        case Num::I64:
            return "System.Int64";
        case Num::F32:
            return "System.Single";
        default:
            return "System.Double";
    }
}

// Starts from a zero slot of the right kind and fills it if there is an object, so a null item
// counts as 0. The result of the unboxing is dropped on purpose.
Slot NumSlot(const Object& o, Num n) {
    Slot s{SlotKindOf(KindOf(n)), 0, 0};
    if (o) static_cast<void>(UnboxToSlot(KindOf(n), o, s));
    return s;
}

[[noreturn]] void Overflow() {
    runtime::Throw("System.OverflowException", "Arithmetic operation resulted in an overflow.");
}

// The numbers of a source, through a selector when there is one.
std::vector<Slot> Numbers(Call& c, const Object& source, const Object& selector, Num n) {
    std::vector<Slot> out;
    Each(c.Domain(), source, [&](const Object& x) {
        out.push_back(NumSlot(selector ? InvokeDelegate(selector, {x}) : x, n));
        return true;
    });
    return out;
}

Ret Sum(const std::vector<Slot>& xs, Num n) {
    switch (n) {
        case Num::I32: {
            // Checked like the C# method: the builtin tests whether the true sum fits the type of
            // s, so 2147483647 and 1 throw here, while an empty sequence gives 0. The running sum
            // is what is checked, so 2147483647, 1, -1 throws too, although the final total would
            // fit.
            int32_t s = 0;
            for (const Slot& x : xs) {
                if (__builtin_add_overflow(s, x.value, &s)) Overflow();
            }
            return s;
        }
        case Num::I64: {
            int64_t s = 0;
            for (const Slot& x : xs) {
                if (__builtin_add_overflow(s, x.AsLong(), &s)) Overflow();
            }
            return s;
        }
        case Num::F32: {
            // Floats are added up in double and rounded once at the end. Adding 16777216, 1 and 1
            // in float would stay at 16777216, since each 1 is lost to rounding; here the result
            // is 16777218.
            double s = 0;
            for (const Slot& x : xs) s += x.AsFloat();
            return static_cast<float>(s);
        }
        default: {
            double s = 0;
            for (const Slot& x : xs) s += x.AsDouble();
            return s;
        }
    }
}

Ret Average(const std::vector<Slot>& xs, Num n) {
    if (xs.empty()) NoElements();
    // The count is known to be above zero here, so the divisions below have no zero case.
    auto count = static_cast<double>(xs.size());
    switch (n) {
        case Num::I32:
        case Num::I64: {
            // Both integer kinds share a 64-bit sum, so the average of 2147483647 and 1 is
            // 1073741824 even though Sum would throw for the same 32-bit input. Long input can
            // still overflow that sum and throws when it does.
            int64_t s = 0;
            for (const Slot& x : xs) {
                int64_t v = n == Num::I32 ? x.value : x.AsLong();
                if (__builtin_add_overflow(s, v, &s)) Overflow();
            }
            return static_cast<double>(s) / count;
        }
        case Num::F32: {
            double s = 0;
            for (const Slot& x : xs) s += x.AsFloat();
            return static_cast<float>(s / count);
        }
        default: {
            double s = 0;
            for (const Slot& x : xs) s += x.AsDouble();
            return s / count;
        }
    }
}

// Used by Extreme for the floating kinds. Widening a float to double is exact, so comparing in
// double orders floats exactly as they order themselves.
double AsDouble(const Slot& s, Num n) {
    switch (n) {
        case Num::I32:
            return s.value;
        case Num::I64:
            return static_cast<double>(s.AsLong());
        case Num::F32:
            return s.AsFloat();
        default:
            return s.AsDouble();
    }
}

// Min and Max as C# picks them: NaN is the least double, so Min answers it and Max passes it by.
Ret Extreme(const std::vector<Slot>& xs, Num n, bool max) {
    // Value sequences have no answer for empty input, so that case throws. After it, index 0
    // exists and serves as the first best.
    if (xs.empty()) NoElements();
    size_t best = 0;
    for (size_t i = 1; i < xs.size(); ++i) {
        // Integers are compared as 64-bit integers and not as doubles, because a double cannot
        // tell all large longs apart: 9007199254740993 and 9007199254740992 would look equal.
        if (n == Num::I32 || n == Num::I64) {
            int64_t a = n == Num::I32 ? xs[i].value : xs[i].AsLong();
            int64_t b = n == Num::I32 ? xs[best].value : xs[best].AsLong();
            // The strict comparison keeps the earlier of two equal items.
            if (max ? a > b : a < b) best = i;
            continue;
        }
        double a = AsDouble(xs[i], n), b = AsDouble(xs[best], n);
        if (max) {
            // A NaN in the best place gives way to whatever comes next, since comparisons with NaN
            // are false and would otherwise keep it there. For NaN, 3, 1 the best moves to 3 at i
            // = 1 and stays, so Max is 3. Only a sequence made up wholly of NaN answers NaN.
            if (a > b || std::isnan(b)) best = i;
        } else {
            // Nothing is below NaN, so the search may stop once it is the best. For 2, NaN, 1 the
            // NaN is taken at i = 1 and the loop ends at i = 2 without looking at the 1.
            if (std::isnan(b)) break;
            if (a < b || std::isnan(a)) best = i;
        }
    }
    // Gives back the original slot and not the double used for comparing, so the result keeps its
    // own kind and exact bits.
    return Ret::Bits(xs[best]);
}

// Min / Max of any T: the default order; null items are passed by, and an empty sequence of a
// reference type answers null.
Ret ExtremeObject(Call& c, const Object& source, const Object& selector, const ITypePtr& type,
                  bool max) {
    Object best;
    bool any = false;
    Each(c.Domain(), source, [&](const Object& item) {
        Object x = selector ? InvokeDelegate(selector, {item}) : item;
        // The type asked here is that of the compared values, which is the selector's result type
        // when there is a selector. Nulls of a reference type are left out before any comparison,
        // so they can win neither Min nor Max.
        if (!x && !type->IsValueType()) return true;
        if (!any) {
            best = x;
            any = true;
        } else {
            // The new item is compared against the best so far, and only a strict win replaces it.
            // Of several items that compare equal, the first one met is returned, which shows for
            // reference types.
            int r = CompareObjects(c.Domain(), x, best);
            if (max ? r > 0 : r < 0) best = x;
        }
        return true;
    });
    // For a reference type best is still null here, and that null is the answer for an empty or
    // all-null sequence.
    if (!any && type->IsValueType()) NoElements();
    return best;
}

// --- ordering ------------------------------------------------------------------------------------

int CompareWith(AppDomain& d, const Object& comparer, const Object& a, const Object& b) {
    // Without a comparer the default order of the objects applies. Otherwise both keys are wrapped
    // as object values, because ComparerOrder works on Value pairs and is asked here for the
    // object kind.
    if (!comparer) return CompareObjects(d, a, b);
    Value x, y;
    x.obj = a;
    y.obj = b;
    return ComparerOrder(d, comparer, ValueKind::Object)(x, y);
}

// A stable merge sort of indices; the comparison may run interpreted code and throw.
void StableSort(std::vector<size_t>& idx, const std::function<int(size_t, size_t)>& cmp) {
    std::vector<size_t> tmp(idx.size());
    // Merges runs of 1, 2, 4 and so on. For the keys 3, 1, 2 the indices 0 1 2 become 1 0 2 after
    // width 1 and 1 2 0 after width 2, which reads the keys as 1, 2, 3.
    for (size_t width = 1; width < idx.size(); width *= 2) {
        for (size_t lo = 0; lo < idx.size(); lo += 2 * width) {
            // Both bounds are clipped to the size, so the last run may be short or the right half
            // empty; it is then copied unchanged.
            size_t mid = std::min(lo + width, idx.size());
            size_t hi = std::min(lo + 2 * width, idx.size());
            // In the merge below, the right item goes first only if it is strictly less than the
            // left one. On a tie the left item, which came earlier in the source, is taken, and
            // that is what makes the sort stable.
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) tmp[k++] = cmp(idx[j], idx[i]) < 0 ? idx[j++] : idx[i++];
            while (i < mid) tmp[k++] = idx[i++];
            while (j < hi) tmp[k++] = idx[j++];
        }
        // After the swap idx holds the merged runs and tmp is free to be overwritten by the next,
        // wider round.
        idx.swap(tmp);
    }
}

Object Ordered(const ITypePtr& element, Object source, std::vector<OrderLevel> levels) {
    // The opener copies source and levels, since the originals are moved into the OrderedSequence
    // below for use by ThenBy.
    Opener open = [source, levels](AppDomain&) {
        auto items = std::make_shared<std::vector<Object>>();
        std::vector<size_t> order;
        bool sorted = false;
        size_t pos = 0;
        // Captures by value and is mutable: sorted, order and pos belong to the one pass. Sorting
        // waits for the first MoveNext, so making the query or asking for its enumerator runs no
        // selector.
        return MakeIter([=](AppDomain& d, Object& out) mutable {
            if (!sorted) {
                sorted = true;
                *items = ToVector(d, source);
                // All keys are computed before sorting, one level at a time over all items. Each
                // selector therefore runs once per item in a pass, however many comparisons the
                // sort makes, and keys[l][i] belongs to item i at level l.
                std::vector<std::vector<Object>> keys(levels.size());
                for (size_t l = 0; l < levels.size(); ++l) {
                    for (const Object& x : *items)
                        keys[l].push_back(InvokeDelegate(levels[l].keySelector, {x}));
                }
                order.resize(items->size());
                // Starts from the source order, which the stable sort keeps among items whose keys
                // are all equal.
                for (size_t i = 0; i < order.size(); ++i) order[i] = i;
                StableSort(order, [&](size_t a, size_t b) {
                    for (size_t l = 0; l < levels.size(); ++l) {
                        int r = CompareWith(d, levels[l].comparer, keys[l][a], keys[l][b]);
                        // Descending flips the sign of the comparison instead of reversing the
                        // sorted result. Equal items thus stay in source order in both directions:
                        // sorting b1, a1, b2 by letter descending gives b1, b2, a1. The first
                        // level that differs decides, and later levels are not asked.
                        if (r != 0) return levels[l].descending ? -r : r;
                    }
                    return 0;
                });
            }
            if (pos >= order.size()) return false;
            out = (*items)[order[pos++]];
            return true;
        });
    };
    return std::make_shared<OrderedSequence>(Constructed(kOrdered, {element}), std::move(open),
                                             std::move(source), std::move(levels));
}

// --- declarations --------------------------------------------------------------------------------

const std::string kEnumerableT = "System.Collections.Generic.IEnumerable`1<!!0>";
// In these signatures !!0 and !!1 stand for the generic arguments of the method, counted from
// zero, while !0 in the type declarations further down stands for those of the type.
const std::string kEnumerableU = "System.Collections.Generic.IEnumerable`1<!!1>";
const std::string kPredicate = "System.Func`2<!!0,System.Boolean>";
const std::string kIndexPredicate = "System.Func`3<!!0,System.Int32,System.Boolean>";

// A lazily filtered or mapped pass: step answers false to end, and sets `emit` when out holds an
// item to give.
using Step =
    std::function<bool(AppDomain&, const Object& in, int64_t index, Object& out, bool& emit)>;

// Takes a maker of steps and not a step, because some steps carry state: SkipWhile its flag,
// Distinct and Except their sets. Calling the maker once per pass gives each enumeration fresh
// state, so a second run of a Distinct query does not find all items already seen.
Object Pipe(const ITypePtr& element, const Object& source, std::function<Step()> makeStep) {
    return Seq(element, [source, makeStep](AppDomain& d) {
        IterPtr in = OpenSource(d, source);
        Step step = makeStep();
        int64_t index = 0;
        return MakeIter(
            [in, step, index](AppDomain& dom, Object& out) mutable {
                Object x;
                // Items that the step declines are passed over here, so one MoveNext may read many
                // source items. A Where that matches nothing runs through the whole source before
                // it answers false.
                while (in->Next(dom, x)) {
                    bool emit = false;
                    // The index counts the items read from the source, not those given out, as C#
                    // passes it to the indexed forms of Select and Where.
                    if (!step(dom, x, index++, out, emit)) return false;
                    if (emit) return true;
                }
                return false;
            },
            [in](AppDomain& dom) { in->Close(dom); });
    });
}

void DeclareProjections(TypeDecl& d) {
    d.StaticGeneric(
         "Select", 2, {kEnumerableT, "System.Func`2<!!0,!!1>"}, kEnumerableU,
         [](Call& c) -> Ret {
             Object f = Need(c, 1, "selector");
             return Pipe(GenArg(c, 1), Need(c, 0, "source"), [f] {
                 return Step([f](AppDomain&, const Object& x, int64_t, Object& out, bool& emit) {
                     out = InvokeDelegate(f, {x});
                     emit = true;
                     return true;
                 });
             });
         })
        .StaticGeneric(
            "Select", 2, {kEnumerableT, "System.Func`3<!!0,System.Int32,!!1>"}, kEnumerableU,
            [](Call& c) -> Ret {
                Object f = Need(c, 1, "selector");
                return Pipe(GenArg(c, 1), Need(c, 0, "source"), [f] {
                    return Step(
                        [f](AppDomain&, const Object& x, int64_t i, Object& out, bool& emit) {
                            // The pass counts in 64 bits, and the delegate takes an Int32, so the
                            // index is narrowed when it is boxed.
                            out = InvokeDelegate(f, {x, runtime::Box(static_cast<int32_t>(i))});
                            emit = true;
                            return true;
                        });
                });
            });
    // One loop declares both overloads. With the predicate (x, i) => i != 1 the items a, b, c come
    // through as a and c: b is dropped, yet it still uses up index 1.
    for (bool indexed : {false, true}) {
        d.StaticGeneric(
            "Where", 1, {kEnumerableT, indexed ? kIndexPredicate : kPredicate}, kEnumerableT,
            [indexed](Call& c) -> Ret {
                Object f = Need(c, 1, "predicate");
                return Pipe(GenArg(c, 0), Need(c, 0, "source"), [f, indexed] {
                    return Step([f, indexed](AppDomain&, const Object& x, int64_t i, Object& out,
                                             bool& emit) {
                        bool keep = Truth(
                            indexed ? InvokeDelegate(f, {x, runtime::Box(static_cast<int32_t>(i))})
                                    : InvokeDelegate(f, {x}));
                        if (keep) {
                            out = x;
                            emit = true;
                        }
                        return true;
                    });
                });
            });
    }
    d.StaticGeneric(
         "SelectMany", 2,
         {kEnumerableT, "System.Func`2<!!0,System.Collections.Generic.IEnumerable`1<!!1>>"},
         kEnumerableU,
         [](Call& c) -> Ret {
             Object source = Need(c, 0, "source"), f = Need(c, 1, "selector");
             return Seq(GenArg(c, 1), [source, f](AppDomain& dm) {
                 IterPtr outer = OpenSource(dm, source);
                 IterPtr inner;
                 return MakeIter(
                     [outer, inner, f](AppDomain& dom, Object& out) mutable {
                         // Loops until an inner sequence gives an item, so empty inner sequences
                         // are skipped. If the selector turns 1, 0, 2 into that many copies of the
                         // number, the pass gives 1, 2, 2 and goes round once more for the 0
                         // without answering.
                         for (;;) {
                             if (inner && inner->Next(dom, out)) return true;
                             if (inner) inner->Close(dom);
                             // Cleared before the outer pass moves on, so that a used-up inner
                             // pass is not read again.
                             inner = nullptr;
                             Object x;
                             if (!outer->Next(dom, x)) return false;
                             inner = OpenSource(dom, InvokeDelegate(f, {x}));
                         }
                     },
                     [outer](AppDomain& dom) { outer->Close(dom); });
             });
         })
        .StaticGeneric(
            "SelectMany", 3,
            {kEnumerableT, "System.Func`2<!!0,System.Collections.Generic.IEnumerable`1<!!1>>",
             "System.Func`3<!!0,!!1,!!2>"},
            "System.Collections.Generic.IEnumerable`1<!!2>", [](Call& c) -> Ret {
                Object source = Need(c, 0, "source"), f = Need(c, 1, "collectionSelector"),
                       g = Need(c, 2, "resultSelector");
                return Seq(GenArg(c, 2), [source, f, g](AppDomain& dm) {
                    IterPtr outer = OpenSource(dm, source);
                    IterPtr inner;
                    Object item;
                    return MakeIter(
                        [outer, inner, item, f, g](AppDomain& dom, Object& out) mutable {
                            for (;;) {
                                Object y;
                                // item belongs to the closure and keeps the current outer item
                                // between calls, because the result selector needs it beside every
                                // inner item and not just the first.
                                if (inner && inner->Next(dom, y)) {
                                    out = InvokeDelegate(g, {item, y});
                                    return true;
                                }
                                if (inner) inner->Close(dom);
                                inner = nullptr;
                                if (!outer->Next(dom, item)) return false;
                                inner = OpenSource(dom, InvokeDelegate(f, {item}));
                            }
                        },
                        [outer](AppDomain& dom) { outer->Close(dom); });
                });
            });
    d.StaticGeneric("Cast", 1, {"System.Collections.IEnumerable"}, kEnumerableT,
                    [](Call& c) -> Ret {
                        ITypePtr t = GenArg(c, 0);
                        return Pipe(t, Need(c, 0, "source"), [t] {
                            return Step([t](AppDomain& dom, const Object& x, int64_t, Object& out,
                                            bool& emit) {
                                // Checks the type and does not convert: a boxed Int32 cast to
                                // Int64 throws, as in C#. Null passes the check. The exception
                                // comes when the item is reached, so the items before it have
                                // already been given out.
                                if (x && !IsInstanceOf(dom, x, *t))
                                    runtime::Throw("System.InvalidCastException",
                                                   "Specified cast is not valid.");
                                out = x;
                                emit = true;
                                return true;
                            });
                        });
                    })
        .StaticGeneric("OfType", 1, {"System.Collections.IEnumerable"}, kEnumerableT,
                       [](Call& c) -> Ret {
                           ITypePtr t = GenArg(c, 0);
                           return Pipe(t, Need(c, 0, "source"), [t] {
                               return Step([t](AppDomain& dom, const Object& x, int64_t,
                                               Object& out, bool& emit) {
                                   // Null is an instance of no type, so OfType drops it where Cast
                                   // lets it through.
                                   if (x && IsInstanceOf(dom, x, *t)) {
                                       out = x;
                                       emit = true;
                                   }
                                   return true;
                               });
                           });
                       })
        .StaticGeneric("Zip", 3, {kEnumerableT, kEnumerableU, "System.Func`3<!!0,!!1,!!2>"},
                       "System.Collections.Generic.IEnumerable`1<!!2>", [](Call& c) -> Ret {
                           Object a = Need(c, 0, "first"), b = Need(c, 1, "second"),
                                  f = Need(c, 2, "resultSelector");
                           return Seq(GenArg(c, 2), [a, b, f](AppDomain& dm) {
                               IterPtr x = OpenSource(dm, a), y = OpenSource(dm, b);
                               return MakeIter(
                                   [x, y, f](AppDomain& dom, Object& out) {
                                       Object p, q;
                                       // The first sequence is advanced first, and when it ends
                                       // the second is not asked. When the second is the shorter
                                       // one, an item of the first has already been read and is
                                       // dropped: zipping 1, 2, 3 with a, b reads the 3 but gives
                                       // two results.
                                       if (!x->Next(dom, p) || !y->Next(dom, q)) return false;
                                       out = InvokeDelegate(f, {p, q});
                                       return true;
                                   },
                                   [x, y](AppDomain& dom) {
                                       x->Close(dom);
                                       y->Close(dom);
                                   });
                           });
                       });
}

void DeclarePartitions(TypeDecl& d) {
    d.StaticGeneric(
         "Skip", 1, {kEnumerableT, "System.Int32"}, kEnumerableT,
         [](Call& c) -> Ret {
             int64_t n = c.I32(1);
             return Pipe(GenArg(c, 0), Need(c, 0, "source"), [n] {
                 return Step([n](AppDomain&, const Object& x, int64_t i, Object& out, bool& emit) {
                     // With n = 2 the items at index 0 and 1 are read and dropped, and the one at
                     // index 2 is the first given out. A zero or negative n skips nothing.
                     if (i >= n) {
                         out = x;
                         emit = true;
                     }
                     return true;
                 });
             });
         })
        .StaticGeneric("Take", 1, {kEnumerableT, "System.Int32"}, kEnumerableT,
                       [](Call& c) -> Ret {
                           int64_t n = c.I32(1);
                           Object source = Need(c, 0, "source");
                           return Seq(GenArg(c, 0), [source, n](AppDomain& dm) {
                               // Taking none reads nothing from the source.
                               IterPtr in = n > 0 ? OpenSource(dm, source) : nullptr;
                               int64_t taken = 0;
                               return MakeIter(
                                   [in, n, taken](AppDomain& dom, Object& out) mutable {
                                       // The count is tested before the source is read, for two
                                       // reasons. After the last wanted item no further one is
                                       // pulled, so Take(2) leaves a third item unread. And for n
                                       // of zero or less the test answers before the null pass in
                                       // is touched.
                                       if (taken >= n || !in->Next(dom, out)) return false;
                                       ++taken;
                                       return true;
                                   },
                                   [in](AppDomain& dom) {
                                       if (in) in->Close(dom);
                                   });
                           });
                       })
        .StaticGeneric("SkipWhile", 1, {kEnumerableT, kPredicate}, kEnumerableT,
                       [](Call& c) -> Ret {
                           Object f = Need(c, 1, "predicate");
                           return Pipe(GenArg(c, 0), Need(c, 0, "source"), [f] {
                               bool skipping = true;
                               return Step([f, skipping](AppDomain&, const Object& x, int64_t,
                                                         Object& out, bool& emit) mutable {
                                   // Once one item fails the predicate, the flag is cleared and
                                   // the predicate is not run again in that pass. For 1, 5, 2 with
                                   // x < 3 the result is 5, 2: the later 2 is kept although it
                                   // would pass the test.
                                   if (skipping && Truth(InvokeDelegate(f, {x}))) return true;
                                   skipping = false;
                                   out = x;
                                   emit = true;
                                   return true;
                               });
                           });
                       })
        .StaticGeneric(
            "TakeWhile", 1, {kEnumerableT, kPredicate}, kEnumerableT,
            [](Call& c) -> Ret {
                Object f = Need(c, 1, "predicate");
                return Pipe(GenArg(c, 0), Need(c, 0, "source"), [f] {
                    return Step([f](AppDomain&, const Object& x, int64_t, Object& out, bool& emit) {
                        // Answering false ends the pass for good. The failing item has been read
                        // from the source by then and is not given out.
                        if (!Truth(InvokeDelegate(f, {x}))) return false;
                        out = x;
                        emit = true;
                        return true;
                    });
                });
            })
        .StaticGeneric("Distinct", 1, {kEnumerableT}, kEnumerableT,
                       [](Call& c) -> Ret {
                           return Pipe(GenArg(c, 0), Need(c, 0, "source"), [] {
                               auto seen = std::make_shared<ObjectSet>();
                               return Step([seen](AppDomain&, const Object& x, int64_t, Object& out,
                                                  bool& emit) {
                                   // Gives out an item the moment it is first seen, so Distinct
                                   // works on a source without an end. The set keeps all distinct
                                   // items of the pass in memory until the pass is gone.
                                   if (seen->Add(x).second) {
                                       out = x;
                                       emit = true;
                                   }
                                   return true;
                               });
                           });
                       })
        .StaticGeneric("Concat", 1, {kEnumerableT, kEnumerableT}, kEnumerableT, [](Call& c) -> Ret {
            Object a = Need(c, 0, "first"), b = Need(c, 1, "second");
            return Seq(GenArg(c, 0), [a, b](AppDomain& dm) {
                IterPtr cur = OpenSource(dm, a);
                bool second = false;
                return MakeIter(
                    [cur, second, b](AppDomain& dom, Object& out) mutable {
                        // The second sequence is opened only after the first has run out, so its
                        // GetEnumerator does not run if the caller stops earlier. The flag tells
                        // the end of the first part from the end of the whole.
                        if (cur->Next(dom, out)) return true;
                        if (second) return false;
                        cur->Close(dom);
                        second = true;
                        cur = OpenSource(dom, b);
                        return cur->Next(dom, out);
                    },
                    [cur](AppDomain& dom) { cur->Close(dom); });
            });
        });
    // Set operations: Union keeps first appearances of both, Except and Intersect read the
    // second sequence at the first MoveNext.
    d.StaticGeneric("Union", 1, {kEnumerableT, kEnumerableT}, kEnumerableT, [](Call& c) -> Ret {
        Object a = Need(c, 0, "first"), b = Need(c, 1, "second");
        return Seq(GenArg(c, 0), [a, b](AppDomain&) {
            auto items = std::make_shared<std::vector<Object>>();
            bool read = false;
            size_t i = 0;
            return MakeIter([a, b, items, read, i](AppDomain& dm, Object& out) mutable {
                if (!read) {
                    // Set before the reading. If a source throws, items stays empty, and the next
                    // MoveNext reports the end instead of reading both sources again.
                    read = true;
                    ObjectSet s;
                    for (const Object& src : {a, b})
                        Each(dm, src, [&](const Object& x) {
                            s.Add(x);
                            return true;
                        });
                    *items = s.Items();
                }
                if (i >= items->size()) return false;
                out = (*items)[i++];
                return true;
            });
        });
    });
    for (bool intersect : {false, true}) {
        d.StaticGeneric(intersect ? "Intersect" : "Except", 1, {kEnumerableT, kEnumerableT},
                        kEnumerableT, [intersect](Call& c) -> Ret {
                            Object a = Need(c, 0, "first"), b = Need(c, 1, "second");
                            return Pipe(GenArg(c, 0), a, [b, intersect] {
                                std::shared_ptr<ObjectSet> other;
                                auto given = std::make_shared<ObjectSet>();
                                return Step([b, other, given, intersect](
                                                AppDomain& dom, const Object& x, int64_t,
                                                Object& out, bool& emit) mutable {
                                    // The second sequence is read when the first item of the first
                                    // one arrives, so it is not read at all if the first sequence
                                    // is empty.
                                    if (!other) {
                                        other = std::make_shared<ObjectSet>();
                                        Each(dom, b, [&](const Object& y) {
                                            other->Add(y);
                                            return true;
                                        });
                                    }
                                    bool inOther = other->Find(x) >= 0;
                                    // given removes repeats from the result. For 1, 1, 2, 3
                                    // against 2, Except gives 1 and 3: the second 1 is already in
                                    // given, and the 2 is in other. Intersect flips the test and
                                    // gives just 2. The order is that of the first sequence.
                                    if (inOther == intersect && given->Add(x).second) {
                                        out = x;
                                        emit = true;
                                    }
                                    return true;
                                });
                            });
                        });
    }
}

// Reads the whole source at the first MoveNext, then gives the items made from it.
Object Buffered(const ITypePtr& element, const Object& source,
                std::function<std::vector<Object>(AppDomain&, std::vector<Object>)> make) {
    return Seq(element, [source, make](AppDomain&) {
        auto items = std::make_shared<std::vector<Object>>();
        bool read = false;
        size_t i = 0;
        return MakeIter([source, make, items, read, i](AppDomain& dm, Object& out) mutable {
            if (!read) {
                // Set first for the same reason as in Union: a source or delegate that throws is
                // not run again by a later MoveNext, which finds items empty and ends.
                read = true;
                *items = make(dm, ToVector(dm, source));
            }
            if (i >= items->size()) return false;
            out = (*items)[i++];
            return true;
        });
    });
}

void DeclareOrdering(TypeDecl& d) {
    const std::string ordered = "System.Linq.IOrderedEnumerable`1<!!0>";
    for (bool desc : {false, true}) {
        // Declares four forms each of OrderBy and ThenBy: ascending and descending, each with and
        // without a comparer. desc and comparer are captured by value because the lambdas outlive
        // the loops.
        for (bool comparer : {false, true}) {
            std::vector<std::string> params{kEnumerableT, "System.Func`2<!!0,!!1>"};
            if (comparer) params.push_back("System.Collections.Generic.IComparer`1<!!1>");
            d.StaticGeneric(
                desc ? "OrderByDescending" : "OrderBy", 2, params, ordered,
                [desc, comparer](Call& c) -> Ret {
                    Object source = Need(c, 0, "source");
                    // The comparer is read with Arg and not with Need, since null is allowed there
                    // and means the default order.
                    OrderLevel l{Need(c, 1, "keySelector"), comparer ? c.Arg(2) : nullptr, desc};
                    return Ordered(GenArg(c, 0), source, {l});
                });
            std::vector<std::string> thenParams = params;
            // The ThenBy forms differ in their first parameter only, which must be an already
            // ordered sequence.
            thenParams[0] = ordered;
            d.StaticGeneric(desc ? "ThenByDescending" : "ThenBy", 2, thenParams, ordered,
                            [desc, comparer](Call& c) -> Ret {
                                auto prior =
                                    std::dynamic_pointer_cast<const OrderedSequence>(c.Arg(0));
                                if (!prior) ThrowArgNull("source");
                                // Works on a copy, so the earlier query keeps its own levels. Two
                                // different ThenBy calls on one OrderBy result do not affect each
                                // other.
                                std::vector<OrderLevel> levels = prior->levels;
                                levels.push_back(OrderLevel{Need(c, 1, "keySelector"),
                                                            comparer ? c.Arg(2) : nullptr, desc});
                                return Ordered(GenArg(c, 0), prior->source, std::move(levels));
                            });
        }
    }
    d.StaticGeneric("Reverse", 1, {kEnumerableT}, kEnumerableT, [](Call& c) -> Ret {
        return Buffered(GenArg(c, 0), Need(c, 0, "source"), [](AppDomain&, std::vector<Object> v) {
            std::reverse(v.begin(), v.end());
            return v;
        });
    });
    // GroupBy(key) and GroupBy(key, element): groups in the order their keys first appear.
    for (bool element : {false, true}) {
        std::vector<std::string> params{kEnumerableT, "System.Func`2<!!0,!!1>"};
        if (element) params.push_back("System.Func`2<!!0,!!2>");
        std::string ret = element ? "System.Collections.Generic.IEnumerable`1<"
                                    "System.Linq.IGrouping`2<!!1,!!2>>"
                                  : "System.Collections.Generic.IEnumerable`1<"
                                    "System.Linq.IGrouping`2<!!1,!!0>>";
        d.StaticGeneric("GroupBy", element ? 3 : 2, params, ret, [element](Call& c) -> Ret {
            Object source = Need(c, 0, "source");
            Object keyOf = Need(c, 1, "keySelector");
            Object elementOf = element ? Need(c, 2, "elementSelector") : nullptr;
            // The key type comes first and then the element type, which is the source's own type
            // when there is no element selector. Grouping`2 and IGrouping`2 both take them in this
            // order.
            std::vector<ITypePtr> args{GenArg(c, 1), GenArg(c, element ? 2 : 0)};
            std::string groupName = Constructed(kGrouping, args);
            auto iface = HostTypes::Construct("System.Linq.IGrouping`2", args);
            return Buffered(
                iface, source,
                [keyOf, elementOf, groupName](AppDomain&, std::vector<Object> items) {
                    ObjectSet keys;
                    std::vector<std::shared_ptr<std::vector<Object>>> groups;
                    for (const Object& x : items) {
                        // keys and groups grow together, so the index that Add answers is also the
                        // position of the group. Grouping 3, 4, 5 by x % 2 adds key 1 at 0 and key
                        // 0 at 1, then finds key 1 again at 0, and so gives the groups 3, 5 and 4.
                        auto [at, added] = keys.Add(InvokeDelegate(keyOf, {x}));
                        if (added) groups.push_back(std::make_shared<std::vector<Object>>());
                        groups[at]->push_back(elementOf ? InvokeDelegate(elementOf, {x}) : x);
                    }
                    std::vector<Object> out;
                    for (size_t i = 0; i < groups.size(); ++i)
                        out.push_back(
                            std::make_shared<Grouping>(groupName, keys.Items()[i], groups[i]));
                    return out;
                });
        });
    }
}

// First / Last / Single and their OrDefault forms, with and without a predicate.
enum class Pick { First, Last, Single };

Ret PickOne(Call& c, Pick pick, bool orDefault, bool predicate) {
    Object source = Need(c, 0, "source");
    Object f = predicate ? Need(c, 1, "predicate") : nullptr;
    Object found;
    size_t count = 0;
    Each(c.Domain(), source, [&](const Object& x) {
        if (f && !Truth(InvokeDelegate(f, {x}))) return true;
        // The second match throws at once, so Single does not read on to the end of a long source.
        // Each closes the pass while the exception goes through. The OrDefault form throws here as
        // well, since its default covers only the case of no match.
        if (pick == Pick::Single && count == 1)
            runtime::Throw("System.InvalidOperationException",
                           f ? "Sequence contains more than one matching element"
                             : "Sequence contains more than one element");
        ++count;
        found = x;
        // First stops at its first match. Last has to read to the end, overwriting found each
        // time, and Single reads on to make sure that no second match follows.
        return pick != Pick::First;
    });
    // Tests the count and not found, because a matching item may itself be null.
    if (count == 0) {
        if (orDefault) return nullptr;  // the declared kind's zero for values
        if (f) NoMatch();
        NoElements();
    }
    return found;
}

void DeclareElements(TypeDecl& d) {
    struct Shape {
        const char* name;
        Pick pick;
        bool orDefault;
    };
    const Shape shapes[] = {
        {"First", Pick::First, false},   {"FirstOrDefault", Pick::First, true},
        {"Last", Pick::Last, false},     {"LastOrDefault", Pick::Last, true},
        {"Single", Pick::Single, false}, {"SingleOrDefault", Pick::Single, true}};
    for (const auto& s : shapes) {
        Pick pick = s.pick;
        bool orDefault = s.orDefault;
        d.StaticGeneric(
             s.name, 1, {kEnumerableT}, "!!0",
             [pick, orDefault](Call& c) -> Ret { return PickOne(c, pick, orDefault, false); })
            .StaticGeneric(
                s.name, 1, {kEnumerableT, kPredicate}, "!!0",
                [pick, orDefault](Call& c) -> Ret { return PickOne(c, pick, orDefault, true); });
    }
    for (bool orDefault : {false, true}) {
        d.StaticGeneric(orDefault ? "ElementAtOrDefault" : "ElementAt", 1,
                        {kEnumerableT, "System.Int32"}, "!!0", [orDefault](Call& c) -> Ret {
                            int32_t want = c.I32(1);
                            Object found;
                            bool hit = false;
                            int32_t i = 0;
                            Each(c.Domain(), Need(c, 0, "source"), [&](const Object& x) {
                                // Counts from the front for every kind of source, arrays included,
                                // and stops as soon as the position is reached.
                                if (i++ == want) {
                                    found = x;
                                    hit = true;
                                    return false;
                                }
                                return true;
                            });
                            // hit and not found decides, since the item at that position may be
                            // null. ElementAtOrDefault answers null when the position is not
                            // there.
                            if (!hit && !orDefault) ThrowArgOutOfRange("index");
                            return found;
                        });
    }
    d.StaticGeneric("DefaultIfEmpty", 1, {kEnumerableT}, kEnumerableT, [](Call& c) -> Ret {
        ITypePtr t = GenArg(c, 0);
        return Buffered(t, Need(c, 0, "source"), [t](AppDomain&, std::vector<Object> v) {
            // Works on the buffered copy, so the source is read whole before the first item comes
            // out. The zero value is made by ZeroObject for the element type T of the call.
            if (v.empty()) v.push_back(ZeroObject(t));
            return v;
        });
    });
}

void DeclareQuantifiers(TypeDecl& d) {
    d.StaticGeneric("Any", 1, {kEnumerableT}, "System.Boolean",
                    [](Call& c) -> Ret {
                        bool any = false;
                        Each(c.Domain(), Need(c, 0, "source"), [&](const Object&) {
                            any = true;
                            // Reads a single item at most, and Each still closes the pass
                            // afterwards. This makes Any cheaper than Count on a long source.
                            return false;
                        });
                        return any;
                    })
        .StaticGeneric("Any", 1, {kEnumerableT, kPredicate}, "System.Boolean",
                       [](Call& c) -> Ret {
                           Object source = Need(c, 0, "source"), f = Need(c, 1, "predicate");
                           bool any = false;
                           Each(c.Domain(), source, [&](const Object& x) {
                               any = Truth(InvokeDelegate(f, {x}));
                               return !any;
                           });
                           return any;
                       })
        .StaticGeneric("All", 1, {kEnumerableT, kPredicate}, "System.Boolean",
                       [](Call& c) -> Ret {
                           Object source = Need(c, 0, "source"), f = Need(c, 1, "predicate");
                           // The starting value is the answer for an empty sequence, which is true
                           // for All and false for Any. The first item that fails the predicate
                           // ends the reading.
                           bool all = true;
                           Each(c.Domain(), source, [&](const Object& x) {
                               all = Truth(InvokeDelegate(f, {x}));
                               return all;
                           });
                           return all;
                       })
        .StaticGeneric("Contains", 1, {kEnumerableT, "!!0"}, "System.Boolean",
                       [](Call& c) -> Ret {
                           Object source = Need(c, 0, "source"), want = c.Arg(1);
                           bool hit = false;
                           Each(c.Domain(), source, [&](const Object& x) {
                               // Null is compared apart, so ObjectEquals is called only with two
                               // real objects. A null argument is a legal thing to look for, which
                               // is why it is fetched with Arg.
                               hit = (!x && !want) || (x && want && ObjectEquals(x, want));
                               return !hit;
                           });
                           return hit;
                       })
        .StaticGeneric("SequenceEqual", 1, {kEnumerableT, kEnumerableT}, "System.Boolean",
                       [](Call& c) -> Ret {
                           auto a = ToVector(c.Domain(), Need(c, 0, "first"));
                           auto b = ToVector(c.Domain(), Need(c, 1, "second"));
                           // Both sequences have been read in full by now, so their sizes can be
                           // compared before any item is.
                           if (a.size() != b.size()) return false;
                           for (size_t i = 0; i < a.size(); ++i) {
                               if (!a[i] || !b[i]) {
                                   // Reached when at least one of the two is null. They are equal
                                   // only if both are, so a single non-null one ends the
                                   // comparison.
                                   if (a[i] || b[i]) return false;
                               } else if (!ObjectEquals(a[i], b[i])) {
                                   return false;
                               }
                           }
                           return true;
                       });
    for (bool wide : {false, true}) {
        const char* ret = wide ? "System.Int64" : "System.Int32";
        auto count = [wide](Call& c, bool predicate) -> Ret {
            Object source = Need(c, 0, "source");
            Object f = predicate ? Need(c, 1, "predicate") : nullptr;
            int64_t n = 0;
            Each(c.Domain(), source, [&](const Object& x) {
                if (!f || Truth(InvokeDelegate(f, {x}))) ++n;
                return true;
            });
            if (!wide) {
                // The counter has 64 bits, so it can pass the Int32 limit without wrapping. Count
                // then throws, and LongCount returns the number as it is.
                if (n > std::numeric_limits<int32_t>::max()) Overflow();
                return static_cast<int32_t>(n);
            }
            return n;
        };
        d.StaticGeneric(wide ? "LongCount" : "Count", 1, {kEnumerableT}, ret,
                        [count](Call& c) -> Ret { return count(c, false); })
            .StaticGeneric(wide ? "LongCount" : "Count", 1, {kEnumerableT, kPredicate}, ret,
                           [count](Call& c) -> Ret { return count(c, true); });
    }
}

void DeclareNumbers(TypeDecl& d) {
    for (Num n : {Num::I32, Num::I64, Num::F32, Num::F64}) {
        std::string num = NameOf(n);
        // The plain forms are ordinary overloads told apart by the element type, such as
        // IEnumerable of Int32, and have no generic argument of their own. The selector forms are
        // generic over the source item, and the selector's result type tells them apart.
        std::string plain = "System.Collections.Generic.IEnumerable`1<" + num + ">";
        std::string selector = "System.Func`2<!!0," + num + ">";
        // The average of integers is a Double in C#, and only Single keeps its own type. Average
        // returns a float in exactly that case, so the value matches this declared type.
        std::string avg = n == Num::F32 ? "System.Single" : "System.Double";
        d.Static(
             "Sum", {plain}, num,
             [n](Call& c) -> Ret { return Sum(Numbers(c, Need(c, 0, "source"), nullptr, n), n); })
            .StaticGeneric("Sum", 1, {kEnumerableT, selector}, num,
                           [n](Call& c) -> Ret {
                               return Sum(
                                   Numbers(c, Need(c, 0, "source"), Need(c, 1, "selector"), n), n);
                           })
            .Static("Average", {plain}, avg,
                    [n](Call& c) -> Ret {
                        return Average(Numbers(c, Need(c, 0, "source"), nullptr, n), n);
                    })
            .StaticGeneric("Average", 1, {kEnumerableT, selector}, avg, [n](Call& c) -> Ret {
                return Average(Numbers(c, Need(c, 0, "source"), Need(c, 1, "selector"), n), n);
            });
        for (bool max : {false, true}) {
            const char* name = max ? "Max" : "Min";
            d.Static(name, {plain}, num, [n, max](Call& c) -> Ret {
                 return Extreme(Numbers(c, Need(c, 0, "source"), nullptr, n), n, max);
             }).StaticGeneric(name, 1, {kEnumerableT, selector}, num, [n, max](Call& c) -> Ret {
                return Extreme(Numbers(c, Need(c, 0, "source"), Need(c, 1, "selector"), n), n, max);
            });
        }
    }
    // Decimals: exact sums, averages and extremes.
    const std::string dec = "System.Decimal";
    const std::string decs = "System.Collections.Generic.IEnumerable`1<System.Decimal>";
    const std::string decOf = "System.Func`2<!!0,System.Decimal>";
    // Decimals do not go through Num, whose four kinds are all primitive slots. They are gathered
    // as decimal values, so no step passes through double and a sum of 0.1 and 0.2 is exactly 0.3.
    auto decimals = [](Call& c, bool selector) {
        std::vector<runtime::Decimal> out;
        Object f = selector ? Need(c, 1, "selector") : nullptr;
        Each(c.Domain(), Need(c, 0, "source"), [&](const Object& x) {
            out.push_back(DecimalOf(f ? InvokeDelegate(f, {x}) : x));
            return true;
        });
        return out;
    };
    auto sum = [](const std::vector<runtime::Decimal>& xs) {
        runtime::Decimal s;
        for (const auto& x : xs) s += x;
        return s;
    };
    for (bool selector : {false, true}) {
        std::vector<std::string> params{selector ? kEnumerableT : decs};
        if (selector) params.push_back(decOf);
        // Captures by reference, which is sound because it is called only inside this round of the
        // loop. The functions handed to it outlive the loop and therefore capture decimals, sum
        // and selector by value.
        auto add = [&](const char* name, Fn fn) {
            if (selector) {
                d.StaticGeneric(name, 1, params, dec, std::move(fn));
            } else {
                d.Static(name, params, dec, std::move(fn));
            }
        };
        add("Sum", [decimals, sum, selector](Call& c) -> Ret {
            return BoxDecimal(sum(decimals(c, selector)));
        });
        add("Average", [decimals, sum, selector](Call& c) -> Ret {
            auto xs = decimals(c, selector);
            if (xs.empty()) NoElements();
            return BoxDecimal(sum(xs) / runtime::Decimal(static_cast<int64_t>(xs.size())));
        });
        for (bool max : {false, true}) {
            add(max ? "Max" : "Min", [decimals, selector, max](Call& c) -> Ret {
                auto xs = decimals(c, selector);
                if (xs.empty()) NoElements();
                runtime::Decimal best = xs[0];
                for (const auto& x : xs) {
                    if (max ? x > best : x < best) best = x;
                }
                return BoxDecimal(best);
            });
        }
    }
    // The generic forms for any T, such as strings or dates. They compare through CompareObjects
    // in ExtremeObject rather than through slots.
    for (bool max : {false, true}) {
        const char* name = max ? "Max" : "Min";
        d.StaticGeneric(name, 1, {kEnumerableT}, "!!0",
                        [max](Call& c) -> Ret {
                            return ExtremeObject(c, Need(c, 0, "source"), nullptr, GenArg(c, 0),
                                                 max);
                        })
            .StaticGeneric(name, 2, {kEnumerableT, "System.Func`2<!!0,!!1>"}, "!!1",
                           [max](Call& c) -> Ret {
                               return ExtremeObject(c, Need(c, 0, "source"), Need(c, 1, "selector"),
                                                    GenArg(c, 1), max);
                           });
    }
    d.StaticGeneric("Aggregate", 1, {kEnumerableT, "System.Func`3<!!0,!!0,!!0>"}, "!!0",
                    [](Call& c) -> Ret {
                        Object source = Need(c, 0, "source"), f = Need(c, 1, "func");
                        Object acc;
                        bool any = false;
                        Each(c.Domain(), source, [&](const Object& x) {
                            // The first item becomes the running value without a call to the
                            // delegate. Adding up 1, 2, 3 goes 1, 3, 6 with two calls, and a
                            // single item is returned untouched.
                            acc = any ? InvokeDelegate(f, {acc, x}) : x;
                            any = true;
                            return true;
                        });
                        if (!any) NoElements();
                        return acc;
                    })
        .StaticGeneric("Aggregate", 2, {kEnumerableT, "!!1", "System.Func`3<!!1,!!0,!!1>"}, "!!1",
                       [](Call& c) -> Ret {
                           Object source = Need(c, 0, "source"), f = Need(c, 2, "func");
                           // The seed may be null, so it is read without a check. An empty source
                           // returns it unchanged and does not throw, unlike the form without a
                           // seed.
                           Object acc = c.Arg(1);
                           Each(c.Domain(), source, [&](const Object& x) {
                               acc = InvokeDelegate(f, {acc, x});
                               return true;
                           });
                           return acc;
                       })
        .StaticGeneric(
            "Aggregate", 3,
            {kEnumerableT, "!!1", "System.Func`3<!!1,!!0,!!1>", "System.Func`2<!!1,!!2>"}, "!!2",
            [](Call& c) -> Ret {
                Object source = Need(c, 0, "source"), f = Need(c, 2, "func"),
                       g = Need(c, 3, "resultSelector");
                Object acc = c.Arg(1);
                Each(c.Domain(), source, [&](const Object& x) {
                    acc = InvokeDelegate(f, {acc, x});
                    return true;
                });
                // Runs once after the last item, and also for an empty source, where it receives
                // the seed.
                return InvokeDelegate(g, {acc});
            });
}

void DeclareConversions(TypeDecl& d) {
    d.StaticGeneric("ToList", 1, {kEnumerableT}, "System.Collections.Generic.List`1<!!0>",
                    [](Call& c) -> Ret {
                        return MakeList(GenArg(c, 0), ToVector(c.Domain(), Need(c, 0, "source")));
                    })
        .StaticGeneric("ToArray", 1, {kEnumerableT}, "!!0[]",
                       [](Call& c) -> Ret {
                           auto items = ToVector(c.Domain(), Need(c, 0, "source"));
                           // The array has a fixed length, so the items are collected first and
                           // their number sets its size.
                           auto a = std::make_shared<ManagedArray>(GenArg(c, 0), items.size());
                           for (size_t i = 0; i < items.size(); ++i) a->Set(i, items[i]);
                           return a;
                       })
        .StaticGeneric("AsEnumerable", 1, {kEnumerableT}, kEnumerableT,
                       [](Call& c) -> Ret { return c.Arg(0); });
    for (bool element : {false, true}) {
        std::vector<std::string> params{kEnumerableT, "System.Func`2<!!0,!!1>"};
        if (element) params.push_back("System.Func`2<!!0,!!2>");
        d.StaticGeneric("ToDictionary", element ? 3 : 2, params,
                        element ? "System.Collections.Generic.Dictionary`2<!!1,!!2>"
                                : "System.Collections.Generic.Dictionary`2<!!1,!!0>",
                        [element](Call& c) -> Ret {
                            Object source = Need(c, 0, "source"), keyOf = Need(c, 1, "keySelector");
                            Object valueOf = element ? Need(c, 2, "elementSelector") : nullptr;
                            // The pairs are collected in source order, repeated keys included, and
                            // go to MakeDictionary together. The key type is argument 1, and the
                            // value type is the source's own when there is no element selector.
                            std::vector<std::pair<Object, Object>> pairs;
                            Each(c.Domain(), source, [&](const Object& x) {
                                pairs.emplace_back(InvokeDelegate(keyOf, {x}),
                                                   valueOf ? InvokeDelegate(valueOf, {x}) : x);
                                return true;
                            });
                            return MakeDictionary(GenArg(c, 1), GenArg(c, element ? 2 : 0), pairs);
                        });
    }
}

void DeclareLookups(TypeDecl& d) {
    for (bool element : {false, true}) {
        std::vector<std::string> params{kEnumerableT, "System.Func`2<!!0,!!1>"};
        if (element) params.push_back("System.Func`2<!!0,!!2>");
        d.StaticGeneric(
            "ToLookup", element ? 3 : 2, params,
            element ? "System.Linq.ILookup`2<!!1,!!2>" : "System.Linq.ILookup`2<!!1,!!0>",
            [element](Call& c) -> Ret {
                Object source = Need(c, 0, "source"), keyOf = Need(c, 1, "keySelector");
                Object elementOf = element ? Need(c, 2, "elementSelector") : nullptr;
                std::vector<ITypePtr> args{GenArg(c, 1), GenArg(c, element ? 2 : 0)};
                auto keys = std::make_shared<ObjectSetHolder>();
                keys->set = std::make_shared<ObjectSet>();
                std::vector<std::shared_ptr<std::vector<Object>>> groups;
                // Unlike GroupBy, this reads the source and runs the delegates during the call.
                // The finished lookup no longer depends on the source and gives the same groups at
                // each enumeration.
                Each(c.Domain(), source, [&](const Object& x) {
                    auto [at, added] = keys->set->Add(InvokeDelegate(keyOf, {x}));
                    if (added) groups.push_back(std::make_shared<std::vector<Object>>());
                    // The position from Add selects the group, as in GroupBy, and the same
                    // positions are kept in the finished Lookup. get_Item relies on that when it
                    // turns the index of a key into a group.
                    groups[at]->push_back(elementOf ? InvokeDelegate(elementOf, {x}) : x);
                    return true;
                });
                std::string groupName = Constructed(kGrouping, args);
                auto all = std::make_shared<std::vector<Object>>();
                for (size_t i = 0; i < groups.size(); ++i)
                    all->push_back(
                        std::make_shared<Grouping>(groupName, keys->set->Items()[i], groups[i]));
                // The type name for a missing key's items is made here, where the element type
                // args[1] is at hand, so get_Item has no types left to work out.
                return std::make_shared<Lookup>(Constructed(kLookup, args), all, keys,
                                                Constructed(kSequence, {args[1]}));
            });
    }
}

void DeclareGenerators(TypeDecl& d) {
    d.Static("Range", {"System.Int32", "System.Int32"},
             "System.Collections.Generic.IEnumerable`1<System.Int32>",
             [](Call& c) -> Ret {
                 // Held in 64 bits so that the limit check cannot overflow. Start 2147483647 with
                 // count 1 gives a last value of 2147483647 and is allowed; with count 2 it would
                 // be 2147483648 and throws. A count of 0 is allowed for any start.
                 int64_t start = c.I32(0), count = c.I32(1);
                 if (count < 0 || start + count - 1 > std::numeric_limits<int32_t>::max())
                     ThrowArgOutOfRange("count");
                 return Seq(PrimType("System.Int32"), [start, count](AppDomain&) {
                     int64_t i = 0;
                     return MakeIter([start, count, i](AppDomain&, Object& out) mutable {
                         if (i >= count) return false;
                         // The check above ensures that every value up to the last one fits, so
                         // the narrowing loses nothing.
                         out = runtime::Box(static_cast<int32_t>(start + i++));
                         return true;
                     });
                 });
             })
        .StaticGeneric("Repeat", 1, {"!!0", "System.Int32"}, kEnumerableT,
                       [](Call& c) -> Ret {
                           Object item = c.Arg(0);
                           int32_t count = c.I32(1);
                           if (count < 0) ThrowArgOutOfRange("count");
                           return Seq(GenArg(c, 0), [item, count](AppDomain&) {
                               int32_t i = 0;
                               return MakeIter([item, count, i](AppDomain&, Object& out) mutable {
                                   if (i >= count) return false;
                                   ++i;
                                   // Gives out the same object each time and makes no copies, so
                                   // for a reference type all the items are one instance.
                                   out = item;
                                   return true;
                               });
                           });
                       })
        .StaticGeneric("Empty", 1, {}, kEnumerableT, [](Call& c) -> Ret {
            return Seq(GenArg(c, 0), [](AppDomain&) {
                return MakeIter([](AppDomain&, Object&) { return false; });
            });
        });
}

// Casts the receiver of a bound method to its host class. A receiver of another class throws an
// interpreted InvalidCastException instead of leading to a null pointer in the callers, which use
// the result unchecked.
template <typename T>
std::shared_ptr<const T> SelfAs(Call& c) {
    auto o = std::dynamic_pointer_cast<const T>(c.Self());
    if (!o) runtime::Throw("System.InvalidCastException", "unexpected receiver");
    return o;
}

// The members every query object has: GetEnumerator (typed and not).
void DeclareEnumerable(const std::shared_ptr<HostType>& t, const ITypePtr& element) {
    // The cursor's type name is worked out once, when the query type is built, and captured, so
    // GetEnumerator need not construct it for each call.
    std::string cursor = Constructed(kCursor, {element});
    auto get = [cursor](Call& c) -> Ret {
        return std::make_shared<Cursor>(cursor, SelfAs<Sequence>(c)->Open(c.Domain()));
    };
    // Here !0 is bound to the enumerated element, which need not be the type's own first argument.
    // For a Grouping it is the element type, whereas get_Key is declared through a separate
    // TypeDecl over all the arguments, where !0 means the key.
    TypeDecl(t, ArgNames({element}))
        .Method("GetEnumerator", {}, "System.Collections.Generic.IEnumerator`1<!0>", get)
        .Method("System.Collections.IEnumerable.GetEnumerator", {},
                "System.Collections.IEnumerator", get);
    t->AddInterface(HostTypes::Construct("System.Collections.Generic.IEnumerable`1", {element}));
    t->AddInterface(HostTypes::Find("System.Collections.IEnumerable"));
}

// Builds an interface type whose members take no parameters; each entry of sigs is a member name
// and its return type. Members with parameters are added by the caller, as ILookup does for
// get_Item and Contains.
std::shared_ptr<HostType> Interface(const std::string& name, const std::vector<ITypePtr>& args,
                                    const std::vector<std::pair<std::string, std::string>>& sigs,
                                    const ITypePtr& base) {
    auto t = NewType(name, "", {.isInterface = true});
    TypeDecl decl(t, ArgNames(args));
    for (const auto& [member, ret] : sigs) decl.Abstract(member, {}, ret);
    if (base) t->AddInterface(base);
    t->AddInterface(HostTypes::Find("System.Collections.IEnumerable"));
    return t;
}

void RegisterTypes() {
    HostTypes::RegisterGeneric(
        "System.Linq.IOrderedEnumerable`1", 1, [](const auto& args, const std::string& name) {
            return Interface(
                name, args, {},
                HostTypes::Construct("System.Collections.Generic.IEnumerable`1", {args[0]}));
        });
    HostTypes::RegisterGeneric(
        "System.Linq.IGrouping`2", 2, [](const auto& args, const std::string& name) {
            return Interface(
                name, args, {{"get_Key", "!0"}},
                HostTypes::Construct("System.Collections.Generic.IEnumerable`1", {args[1]}));
        });
    HostTypes::RegisterGeneric(kSequence, 1, [](const auto& args, const std::string& name) {
        auto t = NewType(name, "System.Object");
        DeclareEnumerable(t, args[0]);
        return t;
    });
    HostTypes::RegisterGeneric(kOrdered, 1, [](const auto& args, const std::string& name) {
        auto t = NewType(name, "System.Object");
        DeclareEnumerable(t, args[0]);
        t->AddInterface(HostTypes::Construct("System.Linq.IOrderedEnumerable`1", {args[0]}));
        return t;
    });
    HostTypes::RegisterGeneric(kGrouping, 2, [](const auto& args, const std::string& name) {
        auto t = NewType(name, "System.Object");
        // A group is enumerated as its elements, so the second argument is passed and not the key
        // type.
        DeclareEnumerable(t, args[1]);
        TypeDecl(t, ArgNames(args)).Method("get_Key", {}, "!0", [](Call& c) -> Ret {
            return SelfAs<Grouping>(c)->key;
        });
        t->AddInterface(HostTypes::Construct("System.Linq.IGrouping`2", args));
        return t;
    });
    HostTypes::RegisterGeneric(
        "System.Linq.ILookup`2", 2, [](const auto& args, const std::string& name) {
            auto grouping = HostTypes::Construct("System.Linq.IGrouping`2", args);
            auto t = Interface(
                name, args, {{"get_Count", "System.Int32"}},
                HostTypes::Construct("System.Collections.Generic.IEnumerable`1", {grouping}));
            TypeDecl(t, ArgNames(args))
                .Abstract("get_Item", {"!0"}, "System.Collections.Generic.IEnumerable`1<!1>")
                .Abstract("Contains", {"!0"}, "System.Boolean");
            return t;
        });
    HostTypes::RegisterGeneric(kLookup, 2, [](const auto& args, const std::string& name) {
        auto t = NewType(name, "System.Object");
        // Enumerating a lookup gives groups, so the element type is the constructed IGrouping and
        // neither of the lookup's own two arguments.
        DeclareEnumerable(t, HostTypes::Construct("System.Linq.IGrouping`2", args));
        auto self = [](Call& c) { return SelfAs<Lookup>(c); };
        TypeDecl(t, ArgNames(args))
            .Method(
                "get_Count", {}, "System.Int32",
                [self](Call& c) -> Ret { return static_cast<int32_t>(self(c)->groups->size()); })
            .Method("Contains", {"!0"}, "System.Boolean",
                    [self](Call& c) -> Ret { return self(c)->keys->set->Find(c.Arg(0)) >= 0; })
            .Method("get_Item", {"!0"}, "System.Collections.Generic.IEnumerable`1<!1>",
                    [self](Call& c) -> Ret {
                        auto l = self(c);
                        int64_t at = l->keys->set->Find(c.Arg(0));
                        // The stored object is a Grouping, which can be enumerated as its elements
                        // and so fits the declared return type. Groups and key index share their
                        // positions, which makes the index usable as it is.
                        if (at >= 0) return (*l->groups)[static_cast<size_t>(at)];
                        // A missing key answers an empty sequence and does not throw, which is how
                        // a lookup differs from a dictionary in C#.
                        return std::make_shared<Sequence>(l->empty, [](AppDomain&) {
                            return MakeIter([](AppDomain&, Object&) { return false; });
                        });
                    });
        t->AddInterface(HostTypes::Construct("System.Linq.ILookup`2", args));
        return t;
    });
    HostTypes::RegisterGeneric(kCursor, 1, [](const auto& args, const std::string& name) {
        auto t = NewType(name, "System.Object");
        // One function serves the typed and the untyped Current. Both return the stored object,
        // and the declared return type is what differs.
        auto current = [](Call& c) -> Ret { return SelfAs<Cursor>(c)->Current(); };
        TypeDecl(t, ArgNames(args))
            .Method("MoveNext", {}, "System.Boolean",
                    [](Call& c) -> Ret { return SelfAs<Cursor>(c)->MoveNext(c.Domain()); })
            .Method("get_Current", {}, "!0", current)
            .Method("System.Collections.IEnumerator.get_Current", {}, "System.Object", current)
            .Method("Reset", {}, "System.Void",
                    [](Call&) -> Ret {
                        // A pass runs forward only. To start over, the caller asks the query for a
                        // new enumerator, which opens the source again.
                        runtime::Throw("System.NotSupportedException",
                                       "Specified method is not supported.");
                    })
            .Method("Dispose", {}, "System.Void", [](Call& c) -> Ret {
                SelfAs<Cursor>(c)->Dispose(c.Domain());
                return {};
            });
        t->AddInterface(HostTypes::Find("System.IDisposable"));
        t->AddInterface(HostTypes::Find("System.Collections.IEnumerator"));
        t->AddInterface(
            HostTypes::Construct("System.Collections.Generic.IEnumerator`1", {args[0]}));
        return t;
    });
}

}  // namespace

void RegisterLinq() {
    // The generic query types and interfaces are registered before the Enumerable methods whose
    // signatures name them, and before any of those methods can construct one.
    RegisterTypes();
    // A C# static class is abstract in its metadata, so no instance of Enumerable can be made. All
    // its methods are declared as static on the one TypeDecl below.
    auto t = NewType("System.Linq.Enumerable", "System.Object", {.isAbstract = true});
    TypeDecl d(t);
    DeclareProjections(d);
    DeclarePartitions(d);
    DeclareOrdering(d);
    DeclareElements(d);
    DeclareQuantifiers(d);
    DeclareNumbers(d);
    DeclareConversions(d);
    DeclareGenerators(d);
    DeclareLookups(d);
    // Comes last, when every group of methods has been added, so the type is complete when it is
    // published.
    Publish(t);
}

}  // namespace interp::corlib
