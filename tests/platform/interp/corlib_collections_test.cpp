// The generic collections through the slot stack: constructed by name, elements kept by kind,
// C#'s orders (sorting, dictionary enumeration after removals) and failures.
#include "tests/platform/interp/corlib_test_util.h"

namespace interp::testing {
namespace {

// Drives the generic collections by type name, method name and parameter type names, and compares
// the results as text. Values go in boxed, and an expected order is checked by walking the
// collection's own enumerator through Items and Joined. Where a test needs a callback, Fn wraps a
// C++ body in an interpreted static method and returns it as a delegate. Within a test the steps
// build on one another: later expectations depend on the elements left by earlier calls, so
// inserting or moving a call changes the results after it.
class CollectionTest : public CorlibTest {
protected:
    // Closed generic names with the arity after the backtick and the arguments in angle brackets.
    // The same string serves to construct the object and to name the type in each later call.
    const std::string list = "System.Collections.Generic.List`1<System.Int32>";
    const std::string dict = "System.Collections.Generic.Dictionary`2<System.String,System.Int32>";

    // An interpreted static method with a C++ body, as a host delegate.
    runtime::Object Fn(const std::string& name, std::vector<std::string> params, std::string ret,
                       std::function<runtime::Object(Invocation&)> body) {
        // The type name is built from the method name, so two delegates made in one test need
        // different names. The flag before the body makes the method static, which is why the
        // delegate is later created with a null target.
        domain->DefineTypes(
            "Fns" + name,
            {TypeBuilder("Test", "Fns" + name).Method(name, params, ret, true, MakeBody(body))});
        IMethodPtr m = domain->GetType("Test.Fns" + name)->GetMethod(name);
        // The delegate's shape is registered before CreateDelegate is called. A void method has no
        // return type to pass, so it goes through the separate registration that takes parameters
        // alone.
        if (ret == "System.Void") {
            domain->GetDelegateManager().RegisterMethodDelegate(params);
        } else {
            domain->GetDelegateManager().RegisterFunctionDelegate(params, ret);
        }
        return domain->GetDelegateManager().CreateDelegate("", m, nullptr);
    }

    std::vector<std::string> Items(const runtime::Object& enumerable) {
        std::vector<std::string> out;
        // The enumerator is asked for through the object's runtime type name, so one helper serves
        // lists, dictionaries, key views, stacks, queues and sets alike.
        runtime::Object e = Call(enumerable->TypeName(), "GetEnumerator", {}, enumerable, {});
        std::string et = e->TypeName();
        // MoveNext comes before the first get_Current because a C# enumerator starts in front of
        // the first element. The boxed Boolean is compared by its C# text, "True".
        while (Text(Call(et, "MoveNext", {}, e, {})) == "True")
            out.push_back(Text(Call(et, "get_Current", {}, e, {})));
        return out;
    }
    std::string Joined(const runtime::Object& enumerable) {
        std::string s;
        for (const auto& i : Items(enumerable)) s += (s.empty() ? "" : ",") + i;
        return s;
    }
};

TEST_F(CollectionTest, ListKeepsItsElementsAndFailsAsTheRuntimeDoes) {
    ITypePtr t = Type(list);
    ASSERT_TRUE(t);
    // The indexer's return type must already have the element type put in place of the type
    // parameter.
    EXPECT_EQ(t->GetMethod("get_Item", 1)->ReturnTypeName(), "System.Int32");
    runtime::Object l = New(list, {}, {});
    EXPECT_EQ(l->TypeName(), list);
    // ToString writes the type arguments in square brackets, while TypeName keeps the angle
    // brackets used for lookup.
    EXPECT_EQ(Text(l), "System.Collections.Generic.List`1[System.Int32]");
    // Appending gives 5,1,4. Inserting 9 at index 0 gives 9,5,1,4, and storing 7 at index 1
    // replaces the 5, giving 9,7,1,4.
    for (int v : {5, 1, 4}) Call(list, "Add", {"System.Int32"}, l, {I(v)});
    Call(list, "Insert", {"System.Int32", "System.Int32"}, l, {I(0), I(9)});
    Call(list, "set_Item", {"System.Int32", "System.Int32"}, l, {I(1), I(7)});
    EXPECT_EQ(Joined(l), "9,7,1,4");
    EXPECT_EQ(Text(Call(list, "get_Count", {}, l, {})), "4");
    EXPECT_EQ(Text(Call(list, "IndexOf", {"System.Int32"}, l, {I(1)})), "2");
    // The first Remove takes out the 7 and leaves 9,1,4. The second finds none and reports False
    // instead of throwing. RemoveAt(0) then drops the 9.
    EXPECT_EQ(Text(Call(list, "Remove", {"System.Int32"}, l, {I(7)})), "True");
    EXPECT_EQ(Text(Call(list, "Remove", {"System.Int32"}, l, {I(7)})), "False");
    Call(list, "RemoveAt", {"System.Int32"}, l, {I(0)});
    Call(list, "Sort", {}, l, {});
    EXPECT_EQ(Joined(l), "1,4");
    // The copy starts as 1,4, becomes 1,4,1,4 after AddRange and 4,1,4,1 after Reverse. The source
    // list must stay at two elements, since the index checks below count on that.
    runtime::Object copy =
        New(list, {"System.Collections.Generic.IEnumerable`1<System.Int32>"}, {l});
    Call(list, "AddRange", {"System.Collections.Generic.IEnumerable`1<System.Int32>"}, copy, {l});
    Call(list, "Reverse", {}, copy, {});
    EXPECT_EQ(Joined(copy), "4,1,4,1");
    runtime::Object array = Call(list, "ToArray", {}, copy, {});
    // The cast shows that ToArray yields the interpreter's own array class, carrying the element
    // type name and not just a run of boxed values.
    auto* arr = dynamic_cast<const ManagedArray*>(array.get());
    ASSERT_TRUE(arr);
    EXPECT_EQ(arr->ElementTypeName(), "System.Int32");
    EXPECT_EQ(arr->Length(), 4u);

    struct Bad {
        const char* name;
        std::vector<std::string> params;
        std::vector<runtime::Object> args;
        const char* message;
    };
    const char* outOfRange =
        "Index was out of range. Must be non-negative and less than the size of the "
        "collection.\nParameter name: index";
    // With two elements left, index 2 is the first invalid one for reading, writing and removing.
    // Insert also accepts an index equal to the count, which appends, so its first invalid index
    // is 3, and it has its own message.
    const Bad bad[] = {
        {"get_Item", {"System.Int32"}, {I(2)}, outOfRange},
        {"get_Item", {"System.Int32"}, {I(-1)}, outOfRange},
        {"set_Item", {"System.Int32", "System.Int32"}, {I(2), I(0)}, outOfRange},
        {"RemoveAt", {"System.Int32"}, {I(2)}, outOfRange},
        {"Insert",
         {"System.Int32", "System.Int32"},
         {I(3), I(0)},
         "Index must be within the bounds of the List.\nParameter name: index"},
    };
    for (const auto& b : bad) {
        // The failing calls run against the same list one after another, so none of them may
        // change it before throwing. If Insert did grow the list, the later enumeration would
        // start from other contents.
        auto e = Thrown([&] { Call(list, b.name, b.params, l, b.args); });
        ASSERT_TRUE(e) << b.name;
        EXPECT_EQ(e->TypeName(), "System.ArgumentOutOfRangeException");
        EXPECT_EQ(e->Message(), b.message);
    }

    // A change while enumerating ends the enumeration.
    runtime::Object en = Call(list, "GetEnumerator", {}, l, {});
    // For a nested type the arguments of the outer type come after the nested name. The next check
    // makes sure this name can be looked up again, which Items depends on when it calls MoveNext
    // by the enumerator's type name.
    EXPECT_EQ(en->TypeName(), "System.Collections.Generic.List`1/Enumerator<System.Int32>");
    ASSERT_TRUE(Type(en->TypeName()));
    // The enumerator is advanced once before the Add, so the failure comes in the middle of an
    // enumeration and not at its start.
    Call(en->TypeName(), "MoveNext", {}, en, {});
    Call(list, "Add", {"System.Int32"}, l, {I(3)});
    auto e = Thrown([&] { Call(en->TypeName(), "MoveNext", {}, en, {}); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->TypeName(), "System.InvalidOperationException");
    EXPECT_EQ(e->Message(), "Collection was modified; enumeration operation may not execute.");
}

TEST_F(CollectionTest, SortingWithAComparisonLeavesEqualElementsWhereCSharpDoes) {
    runtime::Object l = New(list, {}, {});
    // 17 and 40 share no factor, so the formula yields each number from 0 to 39 exactly once in
    // scrambled order: 5, 22, 39, 16 and so on. Forty elements also exceed the sixteen up to which
    // .NET's introspective sort uses plain insertion sort, so partitioning takes part.
    for (int i = 0; i < 40; ++i) Call(list, "Add", {"System.Int32"}, l, {I((i * 17 + 5) % 40)});
    int calls = 0;
    // Only the remainder by five is compared, which makes five groups of eight equal elements. The
    // counter is captured by reference and must outlive the delegate's use in Sort.
    runtime::Object byFives =
        Fn("ByFives", {"System.Int32", "System.Int32"}, "System.Int32", [&](Invocation& c) {
            ++calls;
            return runtime::Box(c.IntArg(0) % 5 - c.IntArg(1) % 5);
        });
    Call(list, "Sort", {"System.Comparison`1<System.Int32>"}, l, {byFives});
    // A nonzero count proves that the sort went through the interpreted delegate and did not fall
    // back to the default order of integers.
    EXPECT_GT(calls, 0);
    // The order the runtime's introspective sort gives (equal keys are not kept in order).
    EXPECT_EQ(Joined(l),
              "5,25,20,35,15,30,0,10,36,21,6,1,26,16,11,31,27,2,22,17,37,7,32,12,23,18,8,3,38,33,"
              "13,28,24,19,14,9,29,4,39,34");

    runtime::Object even = Fn("Even", {"System.Int32"}, "System.Boolean",
                              [](Invocation& c) { return runtime::Box(c.IntArg(0) % 2 == 0); });
    const std::vector<std::string> pred{"System.Predicate`1<System.Int32>"};
    // The sorted list starts 5,25,20, so the first even element is at index 2. Half of the numbers
    // 0 to 39 are even, so RemoveAll reports 20. The element 0 goes with them, and the 0 from Find
    // can then only be the default value.
    EXPECT_EQ(Text(Call(list, "FindIndex", pred, l, {even})), "2");
    EXPECT_EQ(Text(Call(list, "RemoveAll", pred, l, {even})), "20");
    EXPECT_EQ(Text(Call(list, "Find", pred, l, {even})), "0");  // default(int) when none
    EXPECT_EQ(Text(Call(list, "Exists", pred, l, {even})), "False");

    // A comparison that fails is reported inside InvalidOperationException.
    runtime::Object failing = Fn("Failing", {"System.Int32", "System.Int32"}, "System.Int32",
                                 [](Invocation&) -> runtime::Object {
                                     runtime::Throw("System.FormatException", "no order");
                                 });
    // Twenty odd numbers remain in the list, enough for the sort to have to call the comparison.
    // With fewer than two elements there would be nothing to compare and no failure to wrap.
    auto e =
        Thrown([&] { Call(list, "Sort", {"System.Comparison`1<System.Int32>"}, l, {failing}); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->TypeName(), "System.InvalidOperationException");
    ASSERT_TRUE(e->InnerException());
    EXPECT_EQ(e->InnerException()->Message(), "no order");
}

TEST_F(CollectionTest, DictionaryEnumeratesInCSharpsOrderAndReportsMissingKeys) {
    runtime::Object d = New(dict, {}, {});
    const std::vector<std::string> kv{"System.String", "System.Int32"};
    // The keys a, b and c take places 0, 1 and 2. Removing b frees place 1, which d takes over.
    // Removing a and then c frees 0 and then 2, with 2 on top of the free chain.
    Call(dict, "set_Item", kv, d, {S("a"), I(1)});
    Call(dict, "set_Item", kv, d, {S("b"), I(2)});
    Call(dict, "Add", kv, d, {S("c"), I(3)});
    Call(dict, "Remove", {"System.String"}, d, {S("b")});
    Call(dict, "set_Item", kv, d, {S("d"), I(4)});
    Call(dict, "Remove", {"System.String"}, d, {S("a")});
    Call(dict, "Remove", {"System.String"}, d, {S("c")});
    // The key e takes place 2, f takes place 0, and g finds no free place and is appended at 3.
    // Enumeration walks the places upward, giving f, d, e, g. The first pair fixes the element
    // type for the other braced entries.
    for (auto [k, v] : {std::pair{"e", 5}, {"f", 6}, {"g", 7}})
        Call(dict, "Add", kv, d, {S(k), I(v)});
    // Freed places are reused, the most recently freed first.
    EXPECT_EQ(Joined(d), "[f, 6],[d, 4],[e, 5],[g, 7]");
    // The key view is kept in a variable because it is enumerated again further down, after the
    // dictionary has changed.
    runtime::Object keys = Call(dict, "get_Keys", {}, d, {});
    EXPECT_EQ(Joined(keys), "f,d,e,g");
    EXPECT_EQ(Joined(Call(dict, "get_Values", {}, d, {})), "6,4,5,7");
    EXPECT_EQ(Text(Call(dict, "get_Count", {}, d, {})), "4");
    EXPECT_EQ(Text(Call(dict, "get_Item", {"System.String"}, d, {S("e")})), "5");
    EXPECT_EQ(Text(Call(dict, "ContainsValue", {"System.Int32"}, d, {I(7)})), "True");

    // The arguments live in a named vector so that the value written to the out parameter can be
    // read back from its second slot after the call.
    std::vector<runtime::Object> out{S("d"), I(0)};
    EXPECT_EQ(Text(Call(Method(dict, "TryGetValue", {"System.String", "System.Int32"}), d, out)),
              "True");
    EXPECT_EQ(Text(out[1]), "4");
    // The slot is filled with 9 beforehand, so reading 0 afterwards proves that a failed lookup
    // still writes the default value.
    out = {S("zz"), I(9)};
    EXPECT_EQ(Text(Call(Method(dict, "TryGetValue", {"System.String", "System.Int32"}), d, out)),
              "False");
    EXPECT_EQ(Text(out[1]), "0");

    auto missing = Thrown([&] { Call(dict, "get_Item", {"System.String"}, d, {S("zz")}); });
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->TypeName(), "System.Collections.Generic.KeyNotFoundException");
    EXPECT_EQ(missing->Message(), "The given key 'zz' was not present in the dictionary.");
    // Add refuses a key that is already present, whereas set_Item would overwrite its value. The
    // null key is tried through set_Item, so the argument check is shown to cover that path too.
    auto twice = Thrown([&] { Call(dict, "Add", kv, d, {S("d"), I(0)}); });
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->Message(), "An item with the same key has already been added. Key: d");
    auto null = Thrown([&] { Call(dict, "set_Item", kv, d, {nullptr, I(0)}); });
    ASSERT_TRUE(null);
    EXPECT_EQ(null->TypeName(), "System.ArgumentNullException");

    // Enumerating the keys sees the dictionary's changes.
    runtime::Object en = Call(keys->TypeName(), "GetEnumerator", {}, keys, {});
    Call(dict, "Remove", {"System.String"}, d, {S("f")});
    auto changed = Thrown([&] { Call(en->TypeName(), "MoveNext", {}, en, {}); });
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->TypeName(), "System.InvalidOperationException");

    const std::string pairType =
        "System.Collections.Generic.KeyValuePair`2<System.String,System.Int32>";
    // The two pairs are constructed separately, so they can be equal only if their keys and values
    // are compared, as befits a value type.
    runtime::Object pair = New(pairType, {"System.String", "System.Int32"}, {S("k"), I(3)});
    EXPECT_TRUE(Type(pairType)->IsValueType());
    EXPECT_EQ(Text(Call(pairType, "get_Key", {}, pair, {})), "k");
    EXPECT_EQ(Text(Call(pairType, "get_Value", {}, pair, {})), "3");
    EXPECT_TRUE(
        ObjectEquals(pair, New(pairType, {"System.String", "System.Int32"}, {S("k"), I(3)})));
}

TEST_F(CollectionTest, QueueStackAndHashSetKeepTheirOrders) {
    const std::string ints = "System.Collections.Generic.IEnumerable`1<System.Int32>";
    runtime::Object source = New(list, {}, {});
    // The same source feeds the stack, the queue and later the set intersection, so reading from
    // it must leave it at 1,2,3.
    for (int v : {1, 2, 3}) Call(list, "Add", {"System.Int32"}, source, {I(v)});

    const std::string stack = "System.Collections.Generic.Stack`1<System.Int32>";
    // The stack is filled in source order and enumerated from the top down, hence 3,2,1. Peek
    // after Pop returns 2 without removing it.
    runtime::Object s = New(stack, {ints}, {source});
    EXPECT_EQ(Joined(s), "3,2,1");
    EXPECT_EQ(Text(Call(stack, "Pop", {}, s, {})), "3");
    EXPECT_EQ(Text(Call(stack, "Peek", {}, s, {})), "2");

    const std::string queue = "System.Collections.Generic.Queue`1<System.Int32>";
    runtime::Object q = New(queue, {ints}, {source});
    Call(queue, "Enqueue", {"System.Int32"}, q, {I(4)});
    EXPECT_EQ(Text(Call(queue, "Dequeue", {}, q, {})), "1");
    EXPECT_EQ(Joined(q), "2,3,4");
    runtime::Object empty = New(queue, {}, {});
    auto e = Thrown([&] { Call(queue, "Dequeue", {}, empty, {}); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Message(), "Queue empty.");

    const std::string set = "System.Collections.Generic.HashSet`1<System.Int32>";
    runtime::Object h = New(set, {}, {});
    // The numbers 5, 3 and 9 take places 0 to 2, and the second 5 is refused. Removing 3 frees
    // place 1 for the 4, and the 1 is appended, which gives 5,4,9,1. Of these only 1 occurs in the
    // source, so the intersection leaves just that.
    for (int v : {5, 3, 9}) Call(set, "Add", {"System.Int32"}, h, {I(v)});
    EXPECT_EQ(Text(Call(set, "Add", {"System.Int32"}, h, {I(5)})), "False");
    Call(set, "Remove", {"System.Int32"}, h, {I(3)});
    Call(set, "Add", {"System.Int32"}, h, {I(4)});
    Call(set, "Add", {"System.Int32"}, h, {I(1)});
    EXPECT_EQ(Joined(h), "5,4,9,1");
    Call(set, "IntersectWith", {ints}, h, {source});
    EXPECT_EQ(Joined(h), "1");

    // String elements compare by content.
    const std::string strings = "System.Collections.Generic.HashSet`1<System.String>";
    // The stored string and the one searched for are made in two different ways, so both the hash
    // and the comparison have to work on the characters for the lookup to succeed.
    runtime::Object hs = New(strings, {}, {});
    Call(strings, "Add", {"System.String"}, hs, {runtime::Box(std::string("ab"))});
    EXPECT_EQ(Text(Call(strings, "Contains", {"System.String"}, hs, {S("ab")})), "True");
}

}  // namespace
}  // namespace interp::testing
