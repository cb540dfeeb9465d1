// System.Object, System.Type, the exception types, delegate shapes and interface forwarding.
#include <cmath>

#include "tests/platform/interp/corlib_test_util.h"

namespace interp::testing {
namespace {

using ObjectTest = CorlibTest;

// Constructs exceptions by name and checks each from two sides: as a host object with its type
// name and base chain, and through interpreted calls such as get_Message and GetType. Both views
// have to agree, since a catch clause and a message lookup may use different ones.
TEST_F(ObjectTest, ExceptionConstructorsGiveTheRuntimesMessagesAndChains) {
    struct Case {
        const char* type;
        std::vector<std::string> params;
        std::vector<runtime::Object> args;
        const char* message;
        // Names the direct base type. Null skips that check, as for System.Exception itself.
        const char* base;
    };
    // The meaning of a string argument depends on the type. ArgumentException takes the message
    // first and the parameter name second, ArgumentOutOfRangeException the other way round. A
    // single string is the parameter name for ArgumentNullException, the object name for
    // ObjectDisposedException and the message for KeyNotFoundException. A null message falls back
    // to the default text with the type's own name.
    const Case cases[] = {
        {"System.Exception", {}, {}, "Exception of type 'System.Exception' was thrown.", nullptr},
        {"System.InvalidOperationException",
         {},
         {},
         "Operation is not valid due to the current state of the object.",
         "System.SystemException"},
        {"System.NotSupportedException",
         {"System.String"},
         {nullptr},
         "Exception of type 'System.NotSupportedException' was thrown.",
         "System.SystemException"},
        {"System.ArgumentException",
         {"System.String", "System.String"},
         {S("bad"), S("p")},
         "bad\nParameter name: p",
         "System.SystemException"},
        {"System.ArgumentNullException",
         {"System.String"},
         {S("p")},
         "Value cannot be null.\nParameter name: p",
         "System.ArgumentException"},
        {"System.ArgumentOutOfRangeException",
         {"System.String", "System.String"},
         {S("i"), S("too big")},
         "too big\nParameter name: i",
         "System.ArgumentException"},
        {"System.ObjectDisposedException",
         {"System.String"},
         {S("obj")},
         "Cannot access a disposed object.\nObject name: 'obj'.",
         "System.InvalidOperationException"},
        {"System.Collections.Generic.KeyNotFoundException",
         {"System.String"},
         {S("k")},
         "k",
         "System.SystemException"},
        {"System.MissingMethodException",
         {},
         {},
         "Attempted to access a missing method.",
         "System.MissingMemberException"},
        {"System.IO.IOException", {}, {}, "I/O error occurred.", "System.SystemException"},
    };
    for (const auto& c : cases) {
        runtime::Object o = New(c.type, c.params, c.args);
        // The constructor returns a general object, so the cast confirms that a real exception was
        // made before its members are used.
        auto e = std::dynamic_pointer_cast<const runtime::Exception>(o);
        ASSERT_TRUE(e) << c.type;
        EXPECT_EQ(e->TypeName(), c.type);
        EXPECT_EQ(Text(Call(c.type, "get_Message", {}, o, {})), c.message) << c.type;
        // The host type's base chain and the exception's IsA agree.
        ITypePtr t = Type(c.type);
        if (c.base) {
            ASSERT_TRUE(t->BaseType());
            // BaseType must be exactly the next type up, while IsA accepts any ancestor. The check
            // for System.Exception after this block therefore holds for every row, whatever its
            // direct base.
            EXPECT_EQ(t->BaseType()->FullName(), c.base);
            EXPECT_TRUE(e->IsA(c.base)) << c.type;
        }
        EXPECT_TRUE(e->IsA("System.Exception"));
        EXPECT_EQ(Text(Call(c.type, "GetType", {}, o, {})), c.type);
    }
    runtime::Object inner = New("System.FormatException", {"System.String"}, {S("inner")});
    runtime::Object outer =
        New("System.Exception", {"System.String", "System.Exception"}, {S("outer"), inner});
    // The inner exception must be the very same object and not an equal copy. ToString then puts
    // the outer message first, an arrow, and the inner text with its end marker.
    EXPECT_EQ(Call("System.Exception", "get_InnerException", {}, outer, {}), inner);
    EXPECT_EQ(Text(Call("System.Exception", "ToString", {}, outer, {})),
              "System.Exception: outer ---> System.FormatException: inner\n"
              "   --- End of inner exception stack trace ---");
    // The exception was constructed but never thrown, so it has no stack trace yet, and the text
    // above has no trace lines either.
    EXPECT_EQ(Call("System.Exception", "get_StackTrace", {}, outer, {}), nullptr);
    runtime::Object arg =
        New("System.ArgumentException", {"System.String", "System.String"}, {S("m"), S("name")});
    EXPECT_EQ(Text(Call("System.ArgumentException", "get_ParamName", {}, arg, {})), "name");
}

TEST_F(ObjectTest, EqualityAndHashCodesFollowCSharp) {
    // Strings by content, boxes by type and value, other objects by identity.
    EXPECT_TRUE(ObjectEquals(S("ab"), runtime::Box(std::string("ab"))));
    // Values that are equal must hash alike, or dictionary and set lookups would miss them. The
    // same holds for 0.0 and -0.0 below, whose bit patterns differ although they compare equal.
    EXPECT_EQ(ObjectHashCode(S("ab")), ObjectHashCode(runtime::Box(std::string("ab"))));
    EXPECT_TRUE(ObjectEquals(I(3), I(3)));
    // The type counts as well as the value, so 3 as Int32 and 3 as Int64 are different objects.
    EXPECT_FALSE(ObjectEquals(I(3), runtime::Box(int64_t{3})));
    EXPECT_TRUE(ObjectEquals(runtime::Box(std::nan("")), runtime::Box(std::nan(""))));
    EXPECT_EQ(ObjectHashCode(runtime::Box(0.0)), ObjectHashCode(runtime::Box(-0.0)));
    // An Int32 is its own hash code, including the sign.
    EXPECT_EQ(ObjectHashCode(I(-7)), -7);
    // Plain objects have no content to compare, so two separate instances differ and each equals
    // only itself.
    runtime::Object a = New("System.Object", {}, {});
    runtime::Object b = New("System.Object", {}, {});
    EXPECT_FALSE(ObjectEquals(a, b));
    EXPECT_TRUE(ObjectEquals(a, a));
    EXPECT_TRUE(ObjectEquals(nullptr, nullptr));

    const std::vector<std::string> two{"System.Object", "System.Object"};
    // Each S call makes a new string object, so the two are equal by content but not the same
    // reference. If strings made this way were shared, the second check would fail.
    EXPECT_EQ(Text(Static("System.Object", "Equals", two, {S("x"), S("x")})), "True");
    EXPECT_EQ(Text(Static("System.Object", "ReferenceEquals", two, {S("x"), S("x")})), "False");
    EXPECT_EQ(Text(Static("System.Object", "ReferenceEquals", two, {a, a})), "True");
    EXPECT_EQ(Text(Call("System.Object", "Equals", {"System.Object"}, I(5), {I(5)})), "True");
    EXPECT_EQ(Text(Call("System.Object", "ToString", {}, a, {})), "System.Object");
    EXPECT_EQ(Text(Call("System.Int32", "GetHashCode", {}, I(12), {})), "12");
}

TEST_F(ObjectTest, TypeObjectsNameTypesAndCompareByType) {
    // The type object comes from a boxed integer, so the box alone has to identify its C# type.
    runtime::Object intType = Call("System.Object", "GetType", {}, I(1), {});
    ASSERT_TRUE(TypeOf(intType));
    EXPECT_EQ(Text(Call("System.Type", "get_Name", {}, intType, {})), "Int32");
    EXPECT_EQ(Text(Call("System.Type", "get_FullName", {}, intType, {})), "System.Int32");
    EXPECT_EQ(Text(Call("System.Type", "get_Namespace", {}, intType, {})), "System");
    EXPECT_EQ(Text(Call("System.Type", "get_IsValueType", {}, intType, {})), "True");
    EXPECT_EQ(Text(Call("System.Type", "get_BaseType", {}, intType, {})), "System.ValueType");

    // A constructed generic host type, found by its constructed name.
    ITypePtr func = Type("System.Func`2<System.Int32,System.String>");
    ASSERT_TRUE(func);
    // Invoke must show the type arguments in its signature: the first becomes the parameter type
    // and the second the return type.
    IMethodPtr invoke = func->GetMethod("Invoke", 1);
    ASSERT_TRUE(invoke);
    EXPECT_EQ(invoke->Parameters()[0].typeName, "System.Int32");
    EXPECT_EQ(invoke->ReturnTypeName(), "System.String");
    EXPECT_EQ(func->BaseType()->FullName(), "System.MulticastDelegate");
    // A second lookup returns the same type instance and does not construct another, so types can
    // be compared by pointer.
    EXPECT_EQ(Type("System.Func`2<System.Int32,System.String>"), func);
    runtime::Object funcType = TypeObject(func);
    // The short name drops the namespace and the arguments but keeps the arity, while ToString
    // lists the arguments in square brackets.
    EXPECT_EQ(Text(Call("System.Type", "get_Name", {}, funcType, {})), "Func`2");
    EXPECT_EQ(Text(Call("System.Type", "ToString", {}, funcType, {})),
              "System.Func`2[System.Int32,System.String]");

    const std::vector<std::string> two{"System.Type", "System.Type"};
    // A type object is passed where a runtime type handle is expected. The result must match the
    // one obtained from the boxed integer, in both equality and hash code.
    runtime::Object again = Static("System.Type", "GetTypeFromHandle", {"System.RuntimeTypeHandle"},
                                   {TypeObject(Type("System.Int32"))});
    EXPECT_EQ(Text(Static("System.Type", "op_Equality", two, {intType, again})), "True");
    EXPECT_EQ(Text(Static("System.Type", "op_Inequality", two, {intType, funcType})), "True");
    EXPECT_EQ(ObjectHashCode(intType), ObjectHashCode(again));
    // Null passes through without creating an object. A string that merely spells a type name is
    // not a type object, so TypeOf gives null for it.
    EXPECT_EQ(TypeObject(nullptr), nullptr);
    EXPECT_EQ(TypeOf(S("System.Int32")), nullptr);
}

TEST_F(ObjectTest, InterfaceMembersForwardToTheReceiversOwnMembers) {
    // The call names the interface, but the receiver is a string, so the string's own CompareTo
    // has to answer. "b" sorts after "a", which gives 1.
    EXPECT_EQ(Text(Call("System.IComparable", "CompareTo", {"System.Object"}, S("b"), {S("a")})),
              "1");
    ITypePtr comparable = Type("System.IComparable`1<System.String>");
    ASSERT_TRUE(comparable);
    EXPECT_TRUE(comparable->IsInterface());
    // The generic form takes a typed parameter instead of an object and has to reach the string's
    // comparison as well. The operands are swapped, so the sign is too.
    EXPECT_EQ(Text(Call(comparable->FullName(), "CompareTo", {"System.String"}, S("a"), {S("b")})),
              "-1");
    // A string has no Dispose to forward to. The call must end in a C# exception that interpreted
    // code can catch, and not in a silent no-op.
    auto e = Thrown([&] { Call("System.IDisposable", "Dispose", {}, S("x"), {}); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->TypeName(), "System.MissingMethodException");
}

}  // namespace
}  // namespace interp::testing
