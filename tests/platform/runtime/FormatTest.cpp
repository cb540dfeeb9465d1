#include "platform/runtime/format.h"

#include <gtest/gtest.h>

#include "platform/runtime/exception.h"

namespace {

TEST(Format, PlaceholdersAndEscapes) {
    using runtime::Box;
    EXPECT_EQ(runtime::Format("{0}: {1}", {Box("tag"), Box("msg")}), "tag: msg");
    EXPECT_EQ(runtime::Format("{1}{0}{1}", {Box("a"), Box("b")}), "bab");
    EXPECT_EQ(runtime::Format("{{0}} {0}", {Box(int32_t{5})}), "{0} 5");
    EXPECT_EQ(runtime::Format("null:[{0}]", {runtime::Object()}), "null:[]");
    EXPECT_EQ(runtime::Format("{0:F2}", {Box(1.5)}), "1.5");
}

TEST(Format, MalformedFormatsThrow) {
    for (const char* bad : {"{1}", "{", "}", "{x}", "{0"}) {
        try {
            runtime::Format(bad, {runtime::Box("only")});
            ADD_FAILURE() << bad;
        } catch (const runtime::ManagedError& e) {
            EXPECT_TRUE(e.exception()->IsA("System.FormatException")) << bad;
        }
    }
}

TEST(Exception, TypeChainAndText) {
    auto e = runtime::MakeException("System.ArgumentNullException", "value");
    EXPECT_TRUE(e->IsA("System.ArgumentException"));
    EXPECT_TRUE(e->IsA("System.SystemException"));
    EXPECT_TRUE(e->IsA("System.Exception"));
    EXPECT_FALSE(e->IsA("System.IO.IOException"));
    EXPECT_EQ(e->ToString(), "System.ArgumentNullException: value");
}

TEST(Exception, FromCurrentExceptionMapsStandardFailures) {
    auto map = [](auto thrower) {
        try {
            thrower();
        } catch (...) {
            return runtime::FromCurrentException();
        }
        return runtime::ExceptionPtr();
    };
    EXPECT_TRUE(map([] { throw std::invalid_argument("x"); })->IsA("System.ArgumentException"));
    EXPECT_EQ(map([] { throw std::runtime_error("plain"); })->Message(), "plain");
    auto carried = runtime::MakeException("System.TimeoutException", "late");
    EXPECT_EQ(map([&] { runtime::Throw(carried); }), carried);
}

}  // namespace
