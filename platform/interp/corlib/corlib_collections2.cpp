// More collections: SortedDictionary`2 and SortedList`2 (a sorted array searched by the key's
// default order or an IComparer), LinkedList`1 with its nodes, ReadOnlyCollection`1 over a list,
// and the non-generic ArrayList and Hashtable with DictionaryEntry. Their Keys / Values views and
// enumerators are snapshots taken when they are asked for.
#include <algorithm>
#include <list>
#include <unordered_map>

#include "platform/interp/corlib/corlib_binding.h"

namespace interp::corlib {

namespace {

using runtime::Object;

// Prefix for building type names as strings. Types, return types and enumerators below refer to
// one another by full name, so a spelling difference would break the link between them.
const std::string kGen = "System.Collections.Generic.";

// Casts the receiver to the C++ class behind the type and throws InvalidCastException when it is
// something else. The result points to const, which is why the state that handlers change is
// declared mutable in the classes below.
template <typename T>
std::shared_ptr<const T> SelfAs(Call& c) {
    auto o = std::dynamic_pointer_cast<const T>(c.Self());
    if (!o) runtime::Throw("System.InvalidCastException", "unexpected receiver");
    return o;
}

// --- snapshot enumerators ------------------------------------------------------------------------

class Snapshot final : public runtime::IObject {
public:
    // Takes over a finished vector of elements. Nothing links back to the collection, so adding or
    // removing items there during an enumeration does not move or invalidate this cursor.
    Snapshot(std::string typeName, std::vector<Object> all)
        : items(std::move(all)), typeName_(std::move(typeName)) {}
    std::string ToString() const override { return ReflectionName(typeName_); }
    std::string TypeName() const override { return typeName_; }
    std::vector<Object> items;
    // Position of the cursor: -1 before the first MoveNext, 0 to size-1 on an element, and size
    // once the end is passed. Mutable because handlers hold the snapshot through a const pointer.
    mutable int64_t index = -1;

private:
    std::string typeName_;
};

// An enumerator type whose Current is `current` (a member type name) over element `element`.
std::shared_ptr<HostType> CursorType(const std::string& name,
                                     const std::vector<std::string>& argNames,
                                     const std::string& current, const ITypePtr& element) {
    auto t = NewType(name, "System.Object");
    // Shared by the typed get_Current and the explicit IEnumerator one, so both fail alike when
    // the cursor is before the first element or past the last.
    auto get = [](Call& c) -> Ret {
        auto s = SelfAs<Snapshot>(c);
        if (s->index < 0 || s->index >= static_cast<int64_t>(s->items.size()))
            runtime::Throw("System.InvalidOperationException",
                           "Enumeration has either not started or has already finished.");
        return s->items[static_cast<size_t>(s->index)];
    };
    TypeDecl(t, argNames)
        .Method("MoveNext", {}, "System.Boolean",
                [](Call& c) -> Ret {
                    auto s = SelfAs<Snapshot>(c);
                    // Stops advancing at size, so further calls after the end keep returning
                    // false. With two items the index goes -1, 0, 1, 2 and stays at 2, giving
                    // true, true, false, false.
                    if (s->index < static_cast<int64_t>(s->items.size())) ++s->index;
                    return s->index < static_cast<int64_t>(s->items.size());
                })
        .Method("get_Current", {}, current, get)
        .Method("System.Collections.IEnumerator.get_Current", {}, "System.Object", get)
        .Method("Reset", {}, "System.Void",
                [](Call& c) -> Ret {
                    // Back to the position before the first element. The same captured elements
                    // are walked again, not the collection's present contents.
                    SelfAs<Snapshot>(c)->index = -1;
                    return {};
                })
        .Method("Dispose", {}, "System.Void", [](Call&) -> Ret { return {}; });
    t->AddInterface(HostTypes::Find("System.IDisposable"));
    t->AddInterface(HostTypes::Find("System.Collections.IEnumerator"));
    // The generic interface needs an element type to be constructed over, so the enumerators of
    // ArrayList and Hashtable, which pass null, get just the non-generic one.
    if (element) t->AddInterface(HostTypes::Construct(kGen + "IEnumerator`1", {element}));
    return t;
}

// A collection object that hands out snapshot enumerators of one type.
class Items : public runtime::IObject {
public:
    explicit Items(std::string typeName) : typeName_(std::move(typeName)) {}
    std::string ToString() const override { return ReflectionName(typeName_); }
    std::string TypeName() const override { return typeName_; }
    // Returns the elements in enumeration order as a vector of their own. The domain is passed
    // because an implementation may have to run program code to get them, as ReadOnly does through
    // Enumerate.
    virtual std::vector<Object> All(AppDomain& d) const = 0;

private:
    std::string typeName_;
};

// GetEnumerator (typed and not) giving a snapshot of the given enumerator type.
void DeclareEnumeration(TypeDecl& d, const std::string& enumerator, const std::string& returnType) {
    // Captures the name by value, since the handler stays in the type long after this function's
    // arguments are gone.
    auto get = [enumerator](Call& c) -> Ret {
        return std::make_shared<Snapshot>(enumerator, SelfAs<Items>(c)->All(c.Domain()));
    };
    d.Method("GetEnumerator", {}, returnType, get)
        .Method("System.Collections.IEnumerable.GetEnumerator", {},
                "System.Collections.IEnumerator", get);
}

// Cuts the argument list off a constructed name, from the first '<' to the end, so nested
// arguments stay whole: "D`2<A,L`1<B>>" gives "<A,L`1<B>>". The name must contain a '<', as substr
// throws std::out_of_range otherwise.
std::string Args(const std::string& constructed) {
    return constructed.substr(constructed.find('<'));
}

// A snapshot list of values (the Keys / Values views).
class View final : public Items {
public:
    View(std::string typeName, std::vector<Object> all)
        : Items(std::move(typeName)), values(std::move(all)) {}
    std::vector<Object> All(AppDomain&) const override { return values; }
    std::vector<Object> values;
};

// --- sorted maps ---------------------------------------------------------------------------------

class SortedMap final : public Items {
public:
    // `order` is the IComparer object, or null for the key type's default order. It is fixed for
    // the life of the map, because another order would invalidate the positions of entries already
    // stored.
    SortedMap(std::string typeName, ITypePtr k, ITypePtr v, Object order)
        : Items(std::move(typeName)),
          key(std::move(k)),
          value(std::move(v)),
          comparer(std::move(order)) {}
    // Wraps the entries as KeyValuePair objects typed with the map's own key and value types, in
    // key order.
    std::vector<Object> All(AppDomain&) const override {
        std::vector<Object> out;
        for (const auto& [k, v] : entries) out.push_back(MakePair(key, value, k, v));
        return out;
    }
    // ComparerOrder yields a function over Value, so both objects are first wrapped in one. The
    // result is negative, zero or positive, and it can come from a program's own IComparer, which
    // is why a domain is needed.
    int Compare(AppDomain& d, const Object& a, const Object& b) const {
        Value x, y;
        x.obj = a;
        y.obj = b;
        return ComparerOrder(d, comparer, ValueKind::Object)(x, y);
    }
    // The index of the key, or the complement of where it goes.
    int64_t Find(AppDomain& d, const Object& k) const {
        if (!k) ThrowArgNull("key");
        // The bounds are signed because an empty map searches 0 to -1, and the result is then ~0,
        // that is -1, meaning insert at 0. With keys 10, 20, 30, looking for 20 gives 1 and
        // looking for 25 gives ~2, that is -3.
        return BinarySearch<int64_t>(0, static_cast<int64_t>(entries.size()) - 1, [&](int64_t i) {
            // The stored key is the left operand and the sought key the right one, so a negative
            // result means the search goes on to the right. Swapping them would reverse the
            // search.
            return Compare(d, entries[static_cast<size_t>(i)].first, k);
        });
    }
    ITypePtr key, value;
    Object comparer;
    // Key and value pairs in key order. A vector gives positions for IndexOfKey and RemoveAt, at
    // the price of shifting the later entries on insertion and removal.
    mutable std::vector<std::pair<Object, Object>> entries;
};

// Marked noreturn so that callers can go on to use the index right after the check.
[[noreturn]] void NoKey(const Object& k) {
    runtime::Throw("System.Collections.Generic.KeyNotFoundException",
                   "The given key '" + ObjectText(k) + "' was not present in the dictionary.");
}

// Builds SortedDictionary`2 or SortedList`2 for given type arguments. Both share the storage and
// the basic members. `isList` selects the type of the Keys and Values results, the index-based
// members and the declared return type of GetEnumerator.
std::shared_ptr<HostType> SortedType(const std::vector<ITypePtr>& args, const std::string& name,
                                     bool isList) {
    auto t = NewType(name, "System.Object");
    std::vector<std::string> names = ArgNames(args);
    ITypePtr k = args[0], v = args[1];
    // Fetches the receiver as a SortedMap. It captures nothing, so the handlers below can hold a
    // copy at no cost.
    auto m = [](Call& c) { return SelfAs<SortedMap>(c); };
    // Captures the constructed name and type arguments by value, so that objects made later know
    // their exact type, which All needs to build the pairs.
    auto make = [name, k, v](const Object& comparer) {
        return std::make_shared<SortedMap>(name, k, v, comparer);
    };
    // The open definition name without arguments, from which the names of the nested enumerator
    // and view types are formed.
    std::string def = isList ? kGen + "SortedList`2" : kGen + "SortedDictionary`2";
    std::string args1 = Args(name);
    TypeDecl d(t, names);
    // Passes null as the comparer, so this constructor and the IComparer one called with null
    // produce the same kind of map.
    d.Ctor({}, [make](Call&) -> Ret { return make(nullptr); })
        .Ctor({kGen + "IComparer`1<!0>"}, [make](Call& c) -> Ret { return make(c.Arg(0)); })
        .Method("get_Count", {}, "System.Int32",
                [m](Call& c) -> Ret { return static_cast<int32_t>(m(c)->entries.size()); })
        .Method("Add", {"!0", "!1"}, "System.Void",
                [m](Call& c) -> Ret {
                    auto s = m(c);
                    // One search answers both questions: whether the key is present, and if not,
                    // where it belongs.
                    int64_t at = s->Find(c.Domain(), c.Arg(0));
                    if (at >= 0)
                        runtime::Throw("System.ArgumentException",
                                       "An item with the same key has already been added.");
                    // A negative result is the complement of the insertion point. Adding 25 to
                    // keys 10, 20, 30 gets -3 from Find, and ~-3 is 2, so the pair lands between
                    // 20 and 30 and the order holds.
                    s->entries.insert(s->entries.begin() + ~at, {c.Arg(0), c.Arg(1)});
                    return {};
                })
        .Method("get_Item", {"!0"}, "!1",
                [m](Call& c) -> Ret {
                    auto s = m(c);
                    int64_t at = s->Find(c.Domain(), c.Arg(0));
                    // A missing key is an error here, whereas TryGetValue reports it through its
                    // result and the Hashtable indexer returns null.
                    if (at < 0) NoKey(c.Arg(0));
                    return s->entries[static_cast<size_t>(at)].second;
                })
        .Method("set_Item", {"!0", "!1"}, "System.Void",
                [m](Call& c) -> Ret {
                    auto s = m(c);
                    int64_t at = s->Find(c.Domain(), c.Arg(0));
                    if (at >= 0) {
                        // Replaces the value alone. The key object stored first stays, even if the
                        // new one is a different object that compares equal to it.
                        s->entries[static_cast<size_t>(at)].second = c.Arg(1);
                    } else {
                        s->entries.insert(s->entries.begin() + ~at, {c.Arg(0), c.Arg(1)});
                    }
                    return {};
                })
        .Method("TryGetValue", {"!0", "!1&"}, "System.Boolean",
                [m](Call& c) -> Ret {
                    auto s = m(c);
                    int64_t at = s->Find(c.Domain(), c.Arg(0));
                    // The out argument is written on both paths, with null when the key is
                    // missing, so the caller's variable does not keep its earlier content.
                    c.Out(1, at >= 0 ? s->entries[static_cast<size_t>(at)].second : nullptr);
                    return at >= 0;
                })
        .Method("ContainsKey", {"!0"}, "System.Boolean",
                [m](Call& c) -> Ret { return m(c)->Find(c.Domain(), c.Arg(0)) >= 0; })
        .Method(
            "ContainsValue", {"!1"}, "System.Boolean",
            [m](Call& c) -> Ret {
                // Values are unordered, so this is a linear scan with ObjectEquals, not with the
                // key comparer.
                Object want = c.Arg(0);
                for (const auto& e : m(c)->entries) {
                    // Null matches null, and ObjectEquals is reached just when both sides are
                    // non-null.
                    if ((!e.second && !want) || (e.second && want && ObjectEquals(e.second, want)))
                        return true;
                }
                return false;
            })
        .Method("Remove", {"!0"}, "System.Boolean",
                [m](Call& c) -> Ret {
                    auto s = m(c);
                    int64_t at = s->Find(c.Domain(), c.Arg(0));
                    if (at < 0) return false;
                    // Erasing closes the gap and keeps the remaining entries in order, so nothing
                    // has to be sorted again.
                    s->entries.erase(s->entries.begin() + at);
                    return true;
                })
        .Method("Clear", {}, "System.Void", [m](Call& c) -> Ret {
            m(c)->entries.clear();
            return {};
        });
    // Copies the keys in ascending order. The handlers below turn the copy into a list or a view,
    // which later changes to the map do not touch.
    auto keys = [m](Call& c) {
        std::vector<Object> out;
        for (const auto& e : m(c)->entries) out.push_back(e.first);
        return out;
    };
    // Copies the values in the order of their keys, so position i here belongs to position i of
    // the keys when the map has not changed between the two calls.
    auto values = [m](Call& c) {
        std::vector<Object> out;
        for (const auto& e : m(c)->entries) out.push_back(e.second);
        return out;
    };
    // The two types part here: SortedList`2 exposes positions and returns Keys and Values as plain
    // lists, while SortedDictionary`2 returns its nested collection types.
    if (isList) {
        d.Method("get_Keys", {}, kGen + "IList`1<!0>",
                 [keys, k](Call& c) -> Ret { return MakeList(k, keys(c)); })
            .Method("get_Values", {}, kGen + "IList`1<!1>",
                    [values, v](Call& c) -> Ret { return MakeList(v, values(c)); })
            .Method("IndexOfKey", {"!0"}, "System.Int32",
                    [m](Call& c) -> Ret {
                        int64_t at = m(c)->Find(c.Domain(), c.Arg(0));
                        // Folds each negative search result into -1, because the complement is an
                        // internal detail: a missing key that would go at index 2 gives -3 from
                        // Find and -1 to the caller.
                        return static_cast<int32_t>(at < 0 ? -1 : at);
                    })
            .Method("IndexOfValue", {"!1"}, "System.Int32",
                    [m](Call& c) -> Ret {
                        Object want = c.Arg(0);
                        auto s = m(c);
                        for (size_t i = 0; i < s->entries.size(); ++i) {
                            const Object& x = s->entries[i].second;
                            // The first match wins, so for equal values under several keys the
                            // result is the position of the lowest key.
                            if ((!x && !want) || (x && want && ObjectEquals(x, want)))
                                return static_cast<int32_t>(i);
                        }
                        return -1;
                    })
            .Method("RemoveAt", {"System.Int32"}, "System.Void", [m](Call& c) -> Ret {
                auto s = m(c);
                int32_t i = c.I32(0);
                // The negative test comes first, so the cast to size_t is made on non-negative
                // numbers. An index equal to the size is refused too, as there is no entry to
                // erase there.
                if (i < 0 || static_cast<size_t>(i) >= s->entries.size())
                    ThrowArgOutOfRange("index");
                s->entries.erase(s->entries.begin() + i);
                return {};
            });
        // The object made is a SortedList`2/Enumerator, but the declared return type is the
        // interface. SortedDictionary`2 below declares its nested Enumerator itself.
        DeclareEnumeration(d, def + "/Enumerator" + args1,
                           kGen + "IEnumerator`1<" + kGen + "KeyValuePair`2<!0,!1>>");
    } else {
        std::string keyView = def + "/KeyCollection" + args1,
                    valueView = def + "/ValueCollection" + args1;
        // View objects carry their type as a name alone, so both view types are constructed here,
        // before a handler can make an object that names them.
        HostTypes::Construct(def + "/KeyCollection", args);
        HostTypes::Construct(def + "/ValueCollection", args);
        d.Method(
             "get_Keys", {}, def + "/KeyCollection<!0,!1>",
             [keys, keyView](Call& c) -> Ret { return std::make_shared<View>(keyView, keys(c)); })
            .Method("get_Values", {}, def + "/ValueCollection<!0,!1>",
                    [values, valueView](Call& c) -> Ret {
                        return std::make_shared<View>(valueView, values(c));
                    });
        DeclareEnumeration(d, def + "/Enumerator" + args1, def + "/Enumerator<!0,!1>");
    }
    // The element type is the KeyValuePair over the map's own arguments, matching the pairs that
    // All produces.
    t->AddInterface(HostTypes::Construct(kGen + "IEnumerable`1",
                                         {HostTypes::Construct(kGen + "KeyValuePair`2", args)}));
    t->AddInterface(HostTypes::Find("System.Collections.IEnumerable"));
    return t;
}

// A Keys / Values view type of SortedDictionary`2.
std::shared_ptr<HostType> ViewType(const std::vector<ITypePtr>& args, const std::string& name,
                                   const std::string& def, bool keys) {
    auto t = NewType(name, "System.Object");
    TypeDecl d(t, ArgNames(args));
    d.Method("get_Count", {}, "System.Int32",
             [](Call& c) -> Ret { return static_cast<int32_t>(SelfAs<View>(c)->values.size()); });
    std::string view = def + (keys ? "/KeyCollection" : "/ValueCollection");
    DeclareEnumeration(d, view + "/Enumerator" + Args(name), view + "/Enumerator<!0,!1>");
    // Keys enumerate the first type argument and values the second: for arguments (A, B) the key
    // view is an IEnumerable`1 of A and the value view one of B.
    t->AddInterface(HostTypes::Construct(kGen + "IEnumerable`1", {args[keys ? 0 : 1]}));
    t->AddInterface(HostTypes::Find("System.Collections.IEnumerable"));
    return t;
}

// --- LinkedList`1 --------------------------------------------------------------------------------

class LinkedNode;
using NodePtr = std::shared_ptr<LinkedNode>;

// The list owns its nodes through shared pointers, and each node refers back through a weak one,
// so the two do not keep each other alive in a cycle.
class Linked final : public Items, public std::enable_shared_from_this<Linked> {
public:
    Linked(std::string typeName, std::string node)
        : Items(std::move(typeName)), nodeType(std::move(node)) {}
    std::vector<Object> All(AppDomain&) const override;
    // Constructed name of the node type, kept here so that Insert can label new nodes without
    // working it out from the list's name again.
    std::string nodeType;
    // A std::list because its iterators stay valid while other elements are inserted or erased.
    // The position stored in each node relies on that, and a vector would break it.
    mutable std::list<NodePtr> nodes;
};

// A node that program code can hold on its own. It may outlive its place in the list or the list
// itself, so `owner` has to be checked before `pos` is used.
class LinkedNode final : public runtime::IObject {
public:
    LinkedNode(std::string typeName, Object v)
        : value(std::move(v)), typeName_(std::move(typeName)) {}
    std::string ToString() const override { return ReflectionName(typeName_); }
    std::string TypeName() const override { return typeName_; }
    mutable Object value;
    // Empty for a node that is in no list, and expired once the list is gone. Both cases give null
    // from lock().
    mutable std::weak_ptr<const Linked> owner;
    // The node's own place in its owner's list, which makes stepping, inserting beside it and
    // removing it constant-time. It is meaningful just while `owner` is set, because an erased
    // iterator must not be used.
    mutable std::list<NodePtr>::iterator pos;

private:
    std::string typeName_;
};

// Collects the values, not the nodes, since enumerating a linked list yields its elements.
std::vector<Object> Linked::All(AppDomain&) const {
    std::vector<Object> out;
    for (const auto& n : nodes) out.push_back(n->value);
    return out;
}

// Makes a node for the value and puts it in front of `at`, so end() appends and begin() prepends.
// Each node that enters a list goes through here, which keeps `owner` and `pos` set together.
NodePtr Insert(const std::shared_ptr<const Linked>& l, std::list<NodePtr>::iterator at,
               const Object& v) {
    auto n = std::make_shared<LinkedNode>(l->nodeType, v);
    n->owner = l;
    // std::list::insert returns the iterator of the new element, which is exactly the position the
    // node must remember.
    n->pos = l->nodes.insert(at, n);
    return n;
}

// Reads a node argument and checks that it belongs to this list. Callers use the node's `pos`
// straight afterwards, and an iterator from another list or from a removed node would corrupt the
// list.
std::shared_ptr<const LinkedNode> NodeArg(Call& c, int i, const std::shared_ptr<const Linked>& l) {
    auto n = std::dynamic_pointer_cast<const LinkedNode>(c.Arg(i));
    if (!n) ThrowArgNull("node");
    // A detached node locks to null, which differs from the receiver, so removed nodes are refused
    // in the same way as nodes of another list.
    if (n->owner.lock() != l)
        runtime::Throw("System.InvalidOperationException",
                       "The LinkedList node does not belong to current LinkedList.");
    return n;
}

// Takes out a node that must be in list `l`. Callers get it from the list itself or through
// NodeArg.
void Unlink(const std::shared_ptr<const Linked>& l, const std::shared_ptr<const LinkedNode>& n) {
    auto keep = *n->pos;  // the node outlives its erasure from the list
    l->nodes.erase(n->pos);
    // Clearing the owner marks the stored position as dead: Next and Previous then give null, and
    // NodeArg refuses the node.
    n->owner.reset();
}

std::shared_ptr<HostType> LinkedType(const std::vector<ITypePtr>& args, const std::string& name) {
    auto t = NewType(name, "System.Object");
    std::string nodeType = kGen + "LinkedListNode`1" + Args(name);
    // Makes sure the node type exists for these arguments, because the nodes refer to it by name
    // alone.
    HostTypes::Construct(kGen + "LinkedListNode`1", args);
    auto l = [](Call& c) { return SelfAs<Linked>(c); };
    // Linear search by value, from the front or from the back. It returns the node itself, or
    // null, so Find and FindLast can pass it on while Contains tests it and Remove unlinks it.
    auto find = [](Call& c, const std::shared_ptr<const Linked>& list, bool last) -> Object {
        Object want = c.Arg(0);
        auto same = [&](const NodePtr& n) {
            return (!n->value && !want) || (n->value && want && ObjectEquals(n->value, want));
        };
        // For the values 1, 2, 1 a search for 1 gives the first node going forward and the third
        // going backward.
        if (last) {
            for (auto it = list->nodes.rbegin(); it != list->nodes.rend(); ++it)
                if (same(*it)) return *it;
        } else {
            for (const auto& n : list->nodes)
                if (same(n)) return n;
        }
        return nullptr;
    };
    TypeDecl d(t, ArgNames(args));
    d.Ctor({}, [name, nodeType](Call&) -> Ret { return std::make_shared<Linked>(name, nodeType); })
        .Ctor({kGen + "IEnumerable`1<!0>"},
              [name, nodeType](Call& c) -> Ret {
                  auto list = std::make_shared<Linked>(name, nodeType);
                  // Appends in the order the source yields its elements, so the new list has the
                  // same sequence.
                  for (const auto& x : Enumerate(c.Domain(), c.Arg(0)))
                      Insert(list, list->nodes.end(), x);
                  return list;
              })
        .Method("get_Count", {}, "System.Int32",
                [l](Call& c) -> Ret { return static_cast<int32_t>(l(c)->nodes.size()); })
        .Method("get_First", {}, kGen + "LinkedListNode`1<!0>",
                [l](Call& c) -> Ret {
                    // An empty list gives null, and the test is needed because front() on an empty
                    // std::list is undefined.
                    return l(c)->nodes.empty() ? nullptr : Object(l(c)->nodes.front());
                })
        .Method("get_Last", {}, kGen + "LinkedListNode`1<!0>",
                [l](Call& c) -> Ret {
                    return l(c)->nodes.empty() ? nullptr : Object(l(c)->nodes.back());
                })
        .Method("AddLast", {"!0"}, kGen + "LinkedListNode`1<!0>",
                [l](Call& c) -> Ret { return Object(Insert(l(c), l(c)->nodes.end(), c.Arg(0))); })
        .Method("AddFirst", {"!0"}, kGen + "LinkedListNode`1<!0>",
                [l](Call& c) -> Ret { return Object(Insert(l(c), l(c)->nodes.begin(), c.Arg(0))); })
        .Method("AddBefore", {kGen + "LinkedListNode`1<!0>", "!0"}, kGen + "LinkedListNode`1<!0>",
                [l](Call& c) -> Ret {
                    auto list = l(c);
                    // NodeArg throws before anything is inserted, so a bad node leaves the list as
                    // it was.
                    return Object(Insert(list, NodeArg(c, 0, list)->pos, c.Arg(1)));
                })
        .Method("AddAfter", {kGen + "LinkedListNode`1<!0>", "!0"}, kGen + "LinkedListNode`1<!0>",
                [l](Call& c) -> Ret {
                    auto list = l(c);
                    // Insertion goes in front of an iterator, so the place after a node is the
                    // next iterator. For the last node that is end(), and the value is appended.
                    return Object(Insert(list, std::next(NodeArg(c, 0, list)->pos), c.Arg(1)));
                })
        .Method("Remove", {"!0"}, "System.Boolean",
                [l, find](Call& c) -> Ret {
                    auto list = l(c);
                    // `find` returns a plain object, so it is cast back to a node. The cast of
                    // null stays null, which covers the value that was not found.
                    auto n = std::dynamic_pointer_cast<const LinkedNode>(find(c, list, false));
                    if (!n) return false;
                    Unlink(list, n);
                    return true;
                })
        .Method("Remove", {kGen + "LinkedListNode`1<!0>"}, "System.Void",
                [l](Call& c) -> Ret {
                    auto list = l(c);
                    // The overload taking a node does no search: its stored position leads
                    // straight to the place to erase.
                    Unlink(list, NodeArg(c, 0, list));
                    return {};
                })
        .Method("RemoveFirst", {}, "System.Void",
                [l](Call& c) -> Ret {
                    auto list = l(c);
                    if (list->nodes.empty())
                        runtime::Throw("System.InvalidOperationException",
                                       "The LinkedList is empty.");
                    // Converting the front pointer to a pointer to const makes a separate owning
                    // copy for the call, so the argument does not dangle when the list element is
                    // erased.
                    Unlink(list, list->nodes.front());
                    return {};
                })
        .Method("RemoveLast", {}, "System.Void",
                [l](Call& c) -> Ret {
                    auto list = l(c);
                    if (list->nodes.empty())
                        runtime::Throw("System.InvalidOperationException",
                                       "The LinkedList is empty.");
                    Unlink(list, list->nodes.back());
                    return {};
                })
        .Method("Clear", {}, "System.Void",
                [l](Call& c) -> Ret {
                    auto list = l(c);
                    // The owners are reset first, while the list still holds the nodes. Without
                    // this, nodes kept by the program would still claim membership and use
                    // iterators that clear() has invalidated.
                    for (const auto& n : list->nodes) n->owner.reset();
                    list->nodes.clear();
                    return {};
                })
        .Method("Contains", {"!0"}, "System.Boolean",
                [l, find](Call& c) -> Ret { return find(c, l(c), false) != nullptr; })
        .Method("Find", {"!0"}, kGen + "LinkedListNode`1<!0>",
                [l, find](Call& c) -> Ret { return find(c, l(c), false); })
        .Method("FindLast", {"!0"}, kGen + "LinkedListNode`1<!0>",
                [l, find](Call& c) -> Ret { return find(c, l(c), true); });
    DeclareEnumeration(d, kGen + "LinkedList`1/Enumerator" + Args(name),
                       kGen + "LinkedList`1/Enumerator<!0>");
    t->AddInterface(HostTypes::Construct(kGen + "IEnumerable`1", args));
    t->AddInterface(HostTypes::Find("System.Collections.IEnumerable"));
    return t;
}

// Builds the node type. A node made by its own constructor has no owner and belongs to no list, so
// its Next, Previous and List are null.
std::shared_ptr<HostType> NodeType(const std::vector<ITypePtr>& args, const std::string& name) {
    auto t = NewType(name, "System.Object");
    auto n = [](Call& c) { return SelfAs<LinkedNode>(c); };
    // Moves to a neighbour through the stored position. The ends have to be tested first, since
    // end() cannot be dereferenced and there is nothing before begin().
    auto step = [](const std::shared_ptr<const LinkedNode>& node, bool forward) -> Object {
        // Locking gives a strong reference that keeps the list, and with it the iterators, alive
        // until the step is done.
        auto list = node->owner.lock();
        if (!list) return nullptr;
        if (forward) {
            auto it = std::next(node->pos);
            return it == list->nodes.end() ? nullptr : Object(*it);
        }
        return node->pos == list->nodes.begin() ? nullptr : Object(*std::prev(node->pos));
    };
    TypeDecl(t, ArgNames(args))
        .Ctor({"!0"},
              [name](Call& c) -> Ret { return std::make_shared<LinkedNode>(name, c.Arg(0)); })
        .Method("get_Value", {}, "!0", [n](Call& c) -> Ret { return n(c)->value; })
        .Method("set_Value", {"!0"}, "System.Void",
                [n](Call& c) -> Ret {
                    // Changes the value in place. The list holds this same node object, so the new
                    // value shows up in later searches and enumerations of the list.
                    n(c)->value = c.Arg(0);
                    return {};
                })
        .Method("get_Next", {}, name, [n, step](Call& c) -> Ret { return step(n(c), true); })
        .Method("get_Previous", {}, name, [n, step](Call& c) -> Ret { return step(n(c), false); })
        .Method("get_List", {}, kGen + "LinkedList`1<!0>", [n](Call& c) -> Ret {
            auto list = n(c)->owner.lock();
            // Back references are to const, but an object reference handed to the program is not,
            // hence the cast.
            return list ? Object(std::const_pointer_cast<Linked>(list)) : nullptr;
        });
    return t;
}

// --- ReadOnlyCollection`1 ------------------------------------------------------------------------

class ReadOnly final : public Items {
public:
    ReadOnly(std::string typeName, Object l) : Items(std::move(typeName)), list(std::move(l)) {}
    std::vector<Object> All(AppDomain& d) const override { return Enumerate(d, list); }
    // Calls a member of the wrapped object, whatever its type. The lookup goes by name and number
    // of arguments, not by argument types, and runs on each call against the object's actual type.
    Object Forward(AppDomain& d, const std::string& member, const std::vector<Object>& args) const {
        ITypePtr t = TypeOfObject(d, list);
        IMethodPtr m = t ? t->GetMethod(member, static_cast<int>(args.size())) : nullptr;
        // Reached when the type of the object is unknown or has no such member. The message names
        // both, as the failure appears far from where the wrapper was made.
        if (!m)
            runtime::Throw("System.MissingMethodException",
                           "Method not found: " + member + " on " + list->TypeName());
        return d.Invoke(*m, list, args);
    }
    Object list;
};

// Being noreturn, it lets the handlers that call it have no return statement, although they are
// declared to return a value.
[[noreturn]] void ReadOnlyFault() {
    runtime::Throw("System.NotSupportedException", "Collection is read-only.");
}

// Reading members are forwarded to the wrapped list, while Add, Clear, Remove and set_Item throw
// NotSupportedException before looking at their arguments.
std::shared_ptr<HostType> ReadOnlyType(const std::vector<ITypePtr>& args, const std::string& name) {
    auto t = NewType(name, "System.Object");
    auto r = [](Call& c) { return SelfAs<ReadOnly>(c); };
    TypeDecl d(t, ArgNames(args));
    d.Ctor({kGen + "IList`1<!0>"},
           [name](Call& c) -> Ret {
               Object l = c.Arg(0);
               // Checked at construction, because the forwarded members would otherwise meet the
               // null much later.
               if (!l) ThrowArgNull("list");
               return std::make_shared<ReadOnly>(name, l);
           })
        .Method("get_Count", {}, "System.Int32",
                [r](Call& c) -> Ret { return r(c)->Forward(c.Domain(), "get_Count", {}); })
        .Method("get_Item", {"System.Int32"}, "!0",
                [r](Call& c) -> Ret { return r(c)->Forward(c.Domain(), "get_Item", {c.Arg(0)}); })
        .Method("Contains", {"!0"}, "System.Boolean",
                [r](Call& c) -> Ret { return r(c)->Forward(c.Domain(), "Contains", {c.Arg(0)}); })
        .Method("IndexOf", {"!0"}, "System.Int32",
                [r](Call& c) -> Ret { return r(c)->Forward(c.Domain(), "IndexOf", {c.Arg(0)}); })
        .Method("Add", {"!0"}, "System.Void", [](Call&) -> Ret { ReadOnlyFault(); })
        .Method("Clear", {}, "System.Void", [](Call&) -> Ret { ReadOnlyFault(); })
        .Method("Remove", {"!0"}, "System.Boolean", [](Call&) -> Ret { ReadOnlyFault(); })
        .Method("set_Item", {"System.Int32", "!0"}, "System.Void",
                [](Call&) -> Ret { ReadOnlyFault(); });
    // The enumerator takes its elements when it is requested, so it stays steady even though the
    // wrapper itself follows the list.
    DeclareEnumeration(d, "System.Collections.ObjectModel.ReadOnlyCollection`1/Cursor" + Args(name),
                       kGen + "IEnumerator`1<!0>");
    for (const char* i :
         {"IList`1", "ICollection`1", "IEnumerable`1", "IReadOnlyList`1", "IReadOnlyCollection`1"})
        t->AddInterface(HostTypes::Construct(kGen + i, args));
    t->AddInterface(HostTypes::Find("System.Collections.IEnumerable"));
    return t;
}

// --- ArrayList and Hashtable ---------------------------------------------------------------------

class ArrayListBox final : public Items {
public:
    ArrayListBox() : Items("System.Collections.ArrayList") {}
    std::vector<Object> All(AppDomain&) const override { return items; }
    mutable std::vector<Object> items;
};

// Also used by Hashtable for its Keys and Values. It takes the vector over by move, so the new
// list shares no storage with the source collection.
Object NewArrayList(std::vector<Object> items) {
    auto a = std::make_shared<ArrayListBox>();
    a->items = std::move(items);
    return a;
}

// Checks an index and converts it for use with the vector. With `end` set, the position just past
// the last element is allowed, which Insert needs in order to append: with 3 items, 3 is valid for
// Insert but not for get_Item.
size_t Index(const ArrayListBox& a, int32_t i, bool end = false) {
    if (i < 0 || static_cast<size_t>(i) > a.items.size() ||
        (!end && static_cast<size_t>(i) == a.items.size()))
        ThrowArgOutOfRange("index",
                           "Index was out of range. Must be non-negative and less than the size of "
                           "the collection.");
    return static_cast<size_t>(i);
}

// Equality that accepts null on either side: two nulls are the same, one null is not, and
// otherwise ObjectEquals decides.
bool Same(const Object& a, const Object& b) {
    return (!a && !b) || (a && b && ObjectEquals(a, b));
}

// Publishes the ArrayList type and its enumerator. Neither is generic, so they are built once here
// and not on demand for each set of type arguments.
void RegisterArrayList() {
    const std::string al = "System.Collections.ArrayList";
    auto t = NewType(al, "System.Object");
    auto a = [](Call& c) { return SelfAs<ArrayListBox>(c); };
    TypeDecl d(t);
    d.Ctor({}, [](Call&) -> Ret { return NewArrayList({}); })
        .Ctor({"System.Int32"}, [](Call&) -> Ret { return NewArrayList({}); })
        .Ctor({"System.Collections.ICollection"},
              [](Call& c) -> Ret { return NewArrayList(Enumerate(c.Domain(), c.Arg(0))); })
        .Method("get_Count", {}, "System.Int32",
                [a](Call& c) -> Ret { return static_cast<int32_t>(a(c)->items.size()); })
        .Method("Add", {"System.Object"}, "System.Int32",
                [a](Call& c) -> Ret {
                    a(c)->items.push_back(c.Arg(0));
                    // Returns the index of the new element: 0 for the first item added, 2 for the
                    // third.
                    return static_cast<int32_t>(a(c)->items.size() - 1);
                })
        .Method("AddRange", {"System.Collections.ICollection"}, "System.Void",
                [a](Call& c) -> Ret {
                    for (const auto& x : Enumerate(c.Domain(), c.Arg(0))) a(c)->items.push_back(x);
                    return {};
                })
        .Method("Insert", {"System.Int32", "System.Object"}, "System.Void",
                [a](Call& c) -> Ret {
                    auto l = a(c);
                    l->items.insert(
                        l->items.begin() + static_cast<int64_t>(Index(*l, c.I32(0), true)),
                        c.Arg(1));
                    return {};
                })
        .Method("get_Item", {"System.Int32"}, "System.Object",
                [a](Call& c) -> Ret { return a(c)->items[Index(*a(c), c.I32(0))]; })
        .Method("set_Item", {"System.Int32", "System.Object"}, "System.Void",
                [a](Call& c) -> Ret {
                    a(c)->items[Index(*a(c), c.I32(0))] = c.Arg(1);
                    return {};
                })
        .Method("IndexOf", {"System.Object"}, "System.Int32",
                [a](Call& c) -> Ret {
                    auto l = a(c);
                    for (size_t i = 0; i < l->items.size(); ++i)
                        if (Same(l->items[i], c.Arg(0))) return static_cast<int32_t>(i);
                    // Minus one stands for not found, as index 0 is a valid result.
                    return -1;
                })
        .Method("Contains", {"System.Object"}, "System.Boolean",
                [a](Call& c) -> Ret {
                    auto l = a(c);
                    return std::any_of(l->items.begin(), l->items.end(),
                                       [&](const Object& x) { return Same(x, c.Arg(0)); });
                })
        .Method("Remove", {"System.Object"}, "System.Void",
                [a](Call& c) -> Ret {
                    auto l = a(c);
                    for (size_t i = 0; i < l->items.size(); ++i) {
                        if (Same(l->items[i], c.Arg(0))) {
                            l->items.erase(l->items.begin() + static_cast<int64_t>(i));
                            // Stops after the first match. Later duplicates stay, and the loop
                            // does not go on over elements that the erasure has shifted.
                            break;
                        }
                    }
                    return {};
                })
        .Method("RemoveAt", {"System.Int32"}, "System.Void",
                [a](Call& c) -> Ret {
                    auto l = a(c);
                    l->items.erase(l->items.begin() + static_cast<int64_t>(Index(*l, c.I32(0))));
                    return {};
                })
        .Method("Clear", {}, "System.Void",
                [a](Call& c) -> Ret {
                    a(c)->items.clear();
                    return {};
                })
        .Method("Reverse", {}, "System.Void",
                [a](Call& c) -> Ret {
                    std::reverse(a(c)->items.begin(), a(c)->items.end());
                    return {};
                })
        .Method("Sort", {}, "System.Void",
                [a](Call& c) -> Ret {
                    // Sorts a copy and writes it back at the end, so the list keeps its old order
                    // if a comparison throws. SortValues works on Value items, so each object is
                    // wrapped with an empty slot.
                    std::vector<Value> v;
                    for (const auto& x : a(c)->items) v.push_back(Value{Slot{}, x});
                    SortValues(v, 0, v.size(), DefaultOrder(c.Domain(), ValueKind::Object));
                    for (size_t i = 0; i < v.size(); ++i) a(c)->items[i] = v[i].obj;
                    return {};
                })
        .Method("Sort", {"System.Collections.IComparer"}, "System.Void",
                [a](Call& c) -> Ret {
                    std::vector<Value> v;
                    for (const auto& x : a(c)->items) v.push_back(Value{Slot{}, x});
                    // Same procedure as the overload without arguments, but the order comes from
                    // the IComparer passed in.
                    SortValues(v, 0, v.size(),
                               ComparerOrder(c.Domain(), c.Arg(0), ValueKind::Object));
                    for (size_t i = 0; i < v.size(); ++i) a(c)->items[i] = v[i].obj;
                    return {};
                })
        .Method("ToArray", {}, "System.Object[]", [a](Call& c) -> Ret {
            auto l = a(c);
            // The array is new but its elements are the same object references, so replacing an
            // array element leaves the list alone, while changing a shared object is seen through
            // both.
            auto arr = std::make_shared<ManagedArray>("System.Object", l->items.size());
            for (size_t i = 0; i < l->items.size(); ++i) arr->Set(i, l->items[i]);
            return arr;
        });
    DeclareEnumeration(d, al + "/ArrayListEnumerator", "System.Collections.IEnumerator");
    for (const char* i : {"System.Collections.IList", "System.Collections.ICollection",
                          "System.Collections.IEnumerable"})
        if (auto it = HostTypes::Find(i)) t->AddInterface(it);
    Publish(t);
    // The null element type marks a non-generic enumerator, whose Current is declared as
    // System.Object.
    Publish(CursorType(al + "/ArrayListEnumerator", {}, "System.Object", nullptr));
}

// DictionaryEntry: an immutable key and value.
class Entry final : public runtime::IObject {
public:
    Entry(Object k, Object v) : key(std::move(k)), value(std::move(v)) {}
    std::string ToString() const override { return "System.Collections.DictionaryEntry"; }
    std::string TypeName() const override { return "System.Collections.DictionaryEntry"; }
    Object key, value;
};

// Entries sit in a vector, which gives a stable enumeration order, and byHash maps a key's hash
// code to its index there. The two must change together, or lookups would land on wrong entries.
class HashtableBox final : public Items {
public:
    HashtableBox() : Items("System.Collections.Hashtable") {}
    // Yields DictionaryEntry objects in the order the keys were first added. Setting an existing
    // key keeps its place, and removing one leaves the others in order.
    std::vector<Object> All(AppDomain&) const override {
        std::vector<Object> out;
        for (const auto& [k, v] : entries) out.push_back(std::make_shared<Entry>(k, v));
        return out;
    }
    // Returns the index of the key's entry or -1. The null check comes first, because a null
    // object has no hash code to look up.
    int64_t Find(const Object& k) const {
        if (!k) ThrowArgNull("key");
        auto range = byHash.equal_range(ObjectHashCode(k));
        // Different keys can share a hash code, so the candidates are compared with ObjectEquals
        // and the hash alone decides nothing.
        for (auto it = range.first; it != range.second; ++it)
            if (ObjectEquals(entries[it->second].first, k)) return static_cast<int64_t>(it->second);
        return -1;
    }
    // Appends without looking for an existing key, so callers must have got -1 from Find first.
    // Otherwise the table would hold the key twice.
    void Put(const Object& k, const Object& v) const {
        // The current size is the index the new entry is about to get, so this has to run before
        // the append. With 3 entries stored, the hash is mapped to 3 and the pair then lands at
        // index 3.
        byHash.emplace(ObjectHashCode(k), entries.size());
        entries.emplace_back(k, v);
    }
    void Erase(size_t at) const {
        entries.erase(entries.begin() + static_cast<int64_t>(at));
        // Erasing shifts the later entries down by one, so their stored indexes are stale: after
        // removing index 1 of 3, the old index 2 becomes 1. The whole index is rebuilt, which
        // makes a removal cost time in proportion to the table size.
        byHash.clear();
        for (size_t i = 0; i < entries.size(); ++i)
            byHash.emplace(ObjectHashCode(entries[i].first), i);
    }
    mutable std::vector<std::pair<Object, Object>> entries;
    // A multimap, since unequal keys with the same hash code each need an element of their own.
    mutable std::unordered_multimap<int32_t, size_t> byHash;
};

void RegisterHashtable() {
    auto de =
        NewType("System.Collections.DictionaryEntry", "System.ValueType", {.isValueType = true});
    TypeDecl(de)
        .Ctor({"System.Object", "System.Object"},
              [](Call& c) -> Ret { return std::make_shared<Entry>(c.Arg(0), c.Arg(1)); })
        .Method("get_Key", {}, "System.Object",
                [](Call& c) -> Ret { return SelfAs<Entry>(c)->key; })
        .Method("get_Value", {}, "System.Object",
                [](Call& c) -> Ret { return SelfAs<Entry>(c)->value; });
    // The default value of this value type is an entry with null key and value. One shared
    // instance is enough, because the type has no member that changes it.
    de->SetZero([zero = std::make_shared<Entry>(nullptr, nullptr)] { return zero; });
    Publish(de);
    const std::string ht = "System.Collections.Hashtable";
    auto t = NewType(ht, "System.Object");
    auto h = [](Call& c) { return SelfAs<HashtableBox>(c); };
    TypeDecl d(t);
    d.Ctor({}, [](Call&) -> Ret { return std::make_shared<HashtableBox>(); })
        .Ctor({"System.Int32"}, [](Call&) -> Ret { return std::make_shared<HashtableBox>(); })
        .Method("get_Count", {}, "System.Int32",
                [h](Call& c) -> Ret { return static_cast<int32_t>(h(c)->entries.size()); })
        .Method("Add", {"System.Object", "System.Object"}, "System.Void",
                [h](Call& c) -> Ret {
                    auto m = h(c);
                    // Add refuses a key that is already there, whereas set_Item overwrites its
                    // value.
                    if (m->Find(c.Arg(0)) >= 0)
                        runtime::Throw("System.ArgumentException",
                                       "Item has already been added. Key in dictionary: '" +
                                           ObjectText(c.Arg(0)) + "'");
                    m->Put(c.Arg(0), c.Arg(1));
                    return {};
                })
        .Method("get_Item", {"System.Object"}, "System.Object",
                [h](Call& c) -> Ret {
                    auto m = h(c);
                    int64_t at = m->Find(c.Arg(0));
                    // A missing key gives null and no exception, so a stored null looks the same
                    // as an absent key. ContainsKey tells them apart.
                    return at < 0 ? nullptr : m->entries[static_cast<size_t>(at)].second;
                })
        .Method("set_Item", {"System.Object", "System.Object"}, "System.Void",
                [h](Call& c) -> Ret {
                    auto m = h(c);
                    int64_t at = m->Find(c.Arg(0));
                    if (at >= 0) {
                        // The index of hash codes needs no update here, since neither the key nor
                        // its position changes.
                        m->entries[static_cast<size_t>(at)].second = c.Arg(1);
                    } else {
                        m->Put(c.Arg(0), c.Arg(1));
                    }
                    return {};
                })
        .Method("ContainsKey", {"System.Object"}, "System.Boolean",
                [h](Call& c) -> Ret { return h(c)->Find(c.Arg(0)) >= 0; })
        .Method("Contains", {"System.Object"}, "System.Boolean",
                [h](Call& c) -> Ret { return h(c)->Find(c.Arg(0)) >= 0; })
        .Method("ContainsValue", {"System.Object"}, "System.Boolean",
                [h](Call& c) -> Ret {
                    for (const auto& e : h(c)->entries)
                        if (Same(e.second, c.Arg(0))) return true;
                    return false;
                })
        .Method("Remove", {"System.Object"}, "System.Void",
                [h](Call& c) -> Ret {
                    auto m = h(c);
                    int64_t at = m->Find(c.Arg(0));
                    // Removing an absent key does nothing, though a null key still throws from
                    // Find.
                    if (at >= 0) m->Erase(static_cast<size_t>(at));
                    return {};
                })
        .Method("Clear", {}, "System.Void",
                [h](Call& c) -> Ret {
                    h(c)->entries.clear();
                    // Both containers have to be emptied, as leftover hash entries would point
                    // past the end of the vector.
                    h(c)->byHash.clear();
                    return {};
                })
        .Method("get_Keys", {}, "System.Collections.ICollection",
                [h](Call& c) -> Ret {
                    // A copy in entry order, returned as an ArrayList. Changing that list does not
                    // change the table.
                    std::vector<Object> keys;
                    for (const auto& e : h(c)->entries) keys.push_back(e.first);
                    return NewArrayList(std::move(keys));
                })
        .Method("get_Values", {}, "System.Collections.ICollection", [h](Call& c) -> Ret {
            std::vector<Object> values;
            for (const auto& e : h(c)->entries) values.push_back(e.second);
            return NewArrayList(std::move(values));
        });
    DeclareEnumeration(d, ht + "/HashtableEnumerator", "System.Collections.IDictionaryEnumerator");
    for (const char* i : {"System.Collections.ICollection", "System.Collections.IEnumerable"})
        if (auto it = HostTypes::Find(i)) t->AddInterface(it);
    Publish(t);
    Publish(CursorType(ht + "/HashtableEnumerator", {}, "System.Object", nullptr));
}

}  // namespace

// Lets other host code wrap a list without going through the program-visible constructor. The type
// is constructed first, since the object made afterwards refers to it by name.
runtime::Object MakeReadOnly(const ITypePtr& element, const runtime::Object& list) {
    std::string def = "System.Collections.ObjectModel.ReadOnlyCollection`1";
    HostTypes::Construct(def, {element});
    return std::make_shared<ReadOnly>(HostTypes::ConstructedName(def, {element}), list);
}

// Registers the generic types as builder functions that receive the type arguments and the
// constructed name, and publishes ArrayList and Hashtable directly. Nested view and enumerator
// types are registered separately under their own names.
void RegisterMoreCollections() {
    HostTypes::RegisterGeneric(
        kGen + "SortedDictionary`2", 2,
        [](const auto& args, const std::string& name) { return SortedType(args, name, false); });
    HostTypes::RegisterGeneric(
        kGen + "SortedList`2", 2,
        [](const auto& args, const std::string& name) { return SortedType(args, name, true); });
    // Registers both view types with one builder. `def` and `keys` are captured by value, because
    // the builder is kept after the loop iteration that made them has ended.
    for (bool keys : {true, false}) {
        std::string def = kGen + "SortedDictionary`2";
        HostTypes::RegisterGeneric(def + (keys ? "/KeyCollection" : "/ValueCollection"), 2,
                                   [def, keys](const auto& args, const std::string& name) {
                                       return ViewType(args, name, def, keys);
                                   });
    }
    HostTypes::RegisterGeneric(kGen + "LinkedList`1", 1, LinkedType);
    HostTypes::RegisterGeneric(kGen + "LinkedListNode`1", 1, NodeType);
    HostTypes::RegisterGeneric("System.Collections.ObjectModel.ReadOnlyCollection`1", 1,
                               ReadOnlyType);
    // Enumerators: what Current is, by the outer type's arguments.
    struct Shape {
        std::string def;
        int arity;
        int element;  // the argument Current is, or -1 for KeyValuePair<!0,!1>
    };
    // The names must match those passed to DeclareEnumeration, or an enumerator object would carry
    // the name of a type that cannot be found.
    const Shape shapes[] = {
        {kGen + "SortedDictionary`2/Enumerator", 2, -1},
        {kGen + "SortedList`2/Enumerator", 2, -1},
        {kGen + "SortedDictionary`2/KeyCollection/Enumerator", 2, 0},
        {kGen + "SortedDictionary`2/ValueCollection/Enumerator", 2, 1},
        {kGen + "LinkedList`1/Enumerator", 1, 0},
        {"System.Collections.ObjectModel.ReadOnlyCollection`1/Cursor", 1, 0},
    };
    for (const auto& s : shapes) {
        // Copied to a local so that the builder captures a plain number and not a reference into
        // the table, which is gone when this function returns.
        int element = s.element;
        HostTypes::RegisterGeneric(
            s.def, s.arity, [element](const auto& args, const std::string& name) {
                // The real type goes into the IEnumerator`1 interface. For a value view over (A,
                // B) the element is 1, so this is B, while a map enumerator has -1 and gets the
                // KeyValuePair over both.
                ITypePtr e = element >= 0
                                 ? args[static_cast<size_t>(element)]
                                 : ITypePtr(HostTypes::Construct(kGen + "KeyValuePair`2", args));
                // The matching declared type of Current, written with placeholders: element 1
                // becomes "!1", and -1 becomes the pair of !0 and !1. It must describe the same
                // type as `e` above.
                std::string current =
                    element >= 0 ? "!" + std::to_string(element) : kGen + "KeyValuePair`2<!0,!1>";
                return CursorType(name, ArgNames(args), current, e);
            });
    }
    RegisterArrayList();
    RegisterHashtable();
}

}  // namespace interp::corlib
