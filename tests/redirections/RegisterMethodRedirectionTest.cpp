#include "redirections/RegisterMethodRedirection.h"

#include <gtest/gtest.h>

namespace {

using Quarn::Core::RegisterMethodRedirection;

TEST(RegisterMethodRedirectionState, RoutinesByInstanceAndNameAreAddedOrOverwritten) {
    size_t before = RegisterMethodRedirection::CoroutineCount();
    auto a = std::make_shared<engine::Coroutine>();
    auto b = std::make_shared<engine::Coroutine>();
    RegisterMethodRedirection::SetCoroutine(101, "Run", a);
    RegisterMethodRedirection::SetCoroutine(102, "Run", b);
    EXPECT_EQ(RegisterMethodRedirection::GetCoroutine(101, "Run"), a);
    EXPECT_EQ(RegisterMethodRedirection::GetCoroutine(102, "Run"), b);
    EXPECT_EQ(RegisterMethodRedirection::GetCoroutine(101, "Walk"), nullptr);
    RegisterMethodRedirection::SetCoroutine(101, "Run", b);
    EXPECT_EQ(RegisterMethodRedirection::GetCoroutine(101, "Run"), b);
    EXPECT_EQ(RegisterMethodRedirection::CoroutineCount(), before + 2);
}

TEST(RegisterMethodRedirectionState, TokensAreKeptPerMethodAndReplacedWithoutCancelling) {
    auto domain = interp::AppDomain::Create();
    domain->DefineTypes(
        "Hot", {interp::TypeBuilder("Hot", "Actor").Method("Fire", {}).Method("Reload", {})});
    auto type = domain->GetType("Hot.Actor");
    auto fire = type->GetMethod("Fire", 0);
    auto reload = type->GetMethod("Reload", 0);
    EXPECT_EQ(RegisterMethodRedirection::GetInvokeToken(*fire), nullptr);

    auto first = std::make_shared<task::CancellationTokenSource>();
    auto second = std::make_shared<task::CancellationTokenSource>();
    RegisterMethodRedirection::SetInvokeToken(fire, first);
    RegisterMethodRedirection::SetInvokeToken(fire, second);
    EXPECT_EQ(RegisterMethodRedirection::GetInvokeToken(*fire), second);
    EXPECT_FALSE(first->IsCancellationRequested());
    // Another handle of the same method finds the same entry; another method none.
    EXPECT_EQ(RegisterMethodRedirection::GetInvokeToken(*type->GetMethod("Fire", 0)), second);
    EXPECT_EQ(RegisterMethodRedirection::GetInvokeToken(*reload), nullptr);
    // The repeated calls have a map of their own.
    EXPECT_EQ(RegisterMethodRedirection::GetInvokeRepeatingToken(*fire), nullptr);
    RegisterMethodRedirection::SetInvokeRepeatingToken(reload, first);
    EXPECT_EQ(RegisterMethodRedirection::GetInvokeRepeatingToken(*reload), first);
    EXPECT_EQ(RegisterMethodRedirection::GetInvokeToken(*reload), nullptr);
    // The entries outlive the domain's own handles.
    fire.reset();
    domain.reset();
    EXPECT_TRUE(RegisterMethodRedirection::GetInvokeRepeatingToken(*reload));
}

TEST(RegisterMethodRedirectionState, NullableDefaultsAreNull) {
    EXPECT_EQ(RegisterMethodRedirection::NullDefault(), nullptr);
}

}  // namespace
