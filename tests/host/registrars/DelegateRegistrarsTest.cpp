// Delegate shapes and converters that the framework registers, and how converted delegates
// behave when host code calls them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/registrars/DelegateConversion.h"
#include "host/registrars/RegisterDelegateConvertor.h"
#include "host/registrars/RegisterFunctionDelegate.h"
#include "host/registrars/RegisterMethodDelegate.h"
#include "host/registrars/RegisteredTypeNames.h"
#include "platform/interp/domain/interp.h"
#include "platform/runtime/exception.h"
#include "tests/support/thrown.h"

namespace {

using Quarn::Core::ConvertedDelegate;
using Quarn::Core::InvokeHostDelegate;
using Quarn::Core::RegisterDelegateConvertor;
using Quarn::Core::SharedConverter;
using testsupport::ThrownType;

// Defines the two interpreted methods but registers no signatures or converters. Each test adds
// those it needs, so it controls what the domain can convert.
std::shared_ptr<interp::AppDomain> RulesDomain() {
    auto domain = interp::AppDomain::Create();
    domain->DefineTypes(
        "Game", {interp::TypeBuilder("Game", "Rules")
                     .Method("IsLong", {"System.String"}, "System.Boolean", true,
                             interp::MakeBody([](interp::Invocation& c) {
                                 // The limit is strict: "four" has 4 characters and gives true,
                                 // "abc" has 3 and gives false, as does empty text with 0.
                                 return runtime::Box(runtime::TextOf(c.Arg(0)).size() > 3);
                             }))
                     .Method("Length", {"System.String"}, "System.Int32", true,
                             interp::MakeBody([](interp::Invocation& c) {
                                 // size() is a size_t, so the cast is needed to box the
                                 // System.Int32 that the method declares.
                                 return runtime::Box(
                                     static_cast<int32_t>(runtime::TextOf(c.Arg(0)).size()));
                             }))});
    return domain;
}

// Returns the registered converter itself, so that a test can call it directly without going
// through CreateDelegate. The const_cast is there to reach the delegate manager from a const
// reference; the domains passed in are not const objects. The pointer refers to the callable held
// by the manager, so the domain must outlive its use.
const SharedConverter* ConverterOf(const interp::AppDomain& domain, const std::string& type) {
    auto& manager = const_cast<interp::AppDomain&>(domain).GetDelegateManager();
    const interp::DelegateConverter* conv = manager.FindConvertor(type);
    return conv ? conv->target<SharedConverter>() : nullptr;
}

TEST(TypeNamesTest, GenericNamesJoinTheirArgumentsWithoutSpaces) {
    using Quarn::Core::TypeNames::GenericName;
    // Built first and then passed as an argument in the last case, which checks that nested names
    // close with ">>" and no space.
    const std::string pair = GenericName("System.Collections.Generic.KeyValuePair",
                                         {"System.String", "interp.ILTypeInstance"});
    struct Case {
        std::string got, want;
    } cases[] = {
        {GenericName("System.Action", {"System.Object"}), "System.Action<System.Object>"},
        {pair, "System.Collections.Generic.KeyValuePair<System.String,interp.ILTypeInstance>"},
        {GenericName("System.Predicate", {pair}),
         "System.Predicate<System.Collections.Generic.KeyValuePair<System.String,"
         "interp.ILTypeInstance>>"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(SignatureRegistrarsTest, RegisterEachRowOnceAndAddNothingTheSecondTime) {
    auto domain = interp::AppDomain::Create();
    auto& manager = domain->GetDelegateManager();
    ASSERT_EQ(manager.SignatureCount(), 0u);
    Quarn::Core::RegisterMethodDelegate().Register(*domain);
    EXPECT_EQ(manager.SignatureCount(), 35u);
    Quarn::Core::RegisterFunctionDelegate().Register(*domain);
    // 35 + 24 = 59, so the two framework lists have no signature in common; a shared one would
    // make the sum smaller.
    EXPECT_EQ(manager.SignatureCount(), 59u);
    Quarn::Core::RegisterMethodDelegate().Register(*domain);
    Quarn::Core::RegisterFunctionDelegate().Register(*domain);
    EXPECT_EQ(manager.SignatureCount(), 59u);

    // The one function among the actions, and a function row.
    EXPECT_TRUE(manager.HasSignature({true, {"interp.ILTypeInstance"}, "System.Boolean"}));
    EXPECT_TRUE(manager.HasSignature({true, {"System.String"}, "System.Boolean"}));
    // The first member says whether the delegate returns a value. An action has false there and an
    // empty return type.
    EXPECT_TRUE(manager.HasSignature({false, {"System.Int64", "System.Int64"}, {}}));
}

TEST(DelegateConvertorTest, PredicateOnStringAnswersWhatTheInterpretedMethodAnswers) {
    auto domain = RulesDomain();
    // The method takes a string and returns a boolean, so this signature has to be known before a
    // delegate for it can be created. The converter registered next turns that delegate into the
    // predicate.
    Quarn::Core::RegisterFunctionDelegate().Register(*domain);
    RegisterDelegateConvertor().Register(*domain);

    auto method = domain->GetType("Game.Rules")->GetMethod("IsLong", 1);
    ASSERT_TRUE(method);
    // Asking by target type name makes the manager apply the converter, so the result reports the
    // predicate's name and not that of the function delegate.
    runtime::Object predicate = domain->GetDelegateManager().CreateDelegate(
        "System.Predicate<System.String>", method, nullptr);
    ASSERT_TRUE(predicate);
    EXPECT_EQ(predicate->TypeName(), "System.Predicate<System.String>");
    for (auto [text, expected] :
         std::vector<std::pair<std::string, bool>>{{"four", true}, {"abc", false}, {"", false}}) {
        // The fallback is the opposite of the expected value, so an answer that is not a bool
        // fails in every row, including those that expect false.
        EXPECT_EQ(runtime::Unbox<bool>(InvokeHostDelegate(predicate, {runtime::Box(text)}))
                      .value_or(!expected),
                  expected)
            << text;
    }
}

TEST(DelegateConvertorTest, WrongOrMissingDelegateFailsWhenCalledNotWhenConverted) {
    auto domain = RulesDomain();
    Quarn::Core::RegisterFunctionDelegate().Register(*domain);
    // "Length" returns an int, so its delegate needs this signature as well.
    domain->GetDelegateManager().RegisterFunctionDelegate({"System.String"}, "System.Int32");
    RegisterDelegateConvertor().Register(*domain);
    const SharedConverter* toPredicate = ConverterOf(*domain, "System.Predicate<System.String>");
    ASSERT_TRUE(toPredicate);

    // A (string) -> int delegate handed where a predicate is expected.
    auto length = domain->GetType("Game.Rules")->GetMethod("Length", 1);
    auto lengthDelegate = domain->GetDelegateManager().CreateDelegate("", length, nullptr);
    runtime::Object wrong;
    // The converter only wraps what it is given. It accepts a delegate of the wrong shape, and
    // null just below, and leaves the check to the call.
    ASSERT_NO_THROW(wrong = (*toPredicate)(lengthDelegate));
    runtime::Object empty;
    ASSERT_NO_THROW(empty = (*toPredicate)(nullptr));

    // The wrapped delegate is examined at this point. A wrong shape and a missing delegate raise
    // different errors, so host code can tell them apart.
    EXPECT_EQ(ThrownType([&] { InvokeHostDelegate(wrong, {runtime::Box(std::string("x"))}); }),
              "System.InvalidCastException");
    EXPECT_EQ(ThrownType([&] { InvokeHostDelegate(empty, {runtime::Box(std::string("x"))}); }),
              "System.NullReferenceException");
}

TEST(DelegateConvertorTest, ConverterToItsOwnTypeForwardsToTheDelegateItWraps) {
    auto domain = interp::AppDomain::Create();
    RegisterDelegateConvertor().Register(*domain);
    const SharedConverter* same = ConverterOf(*domain, "System.Action<json.JsonData>");
    const SharedConverter* toPredicate = ConverterOf(*domain, "System.Predicate<System.String>");
    ASSERT_TRUE(same && toPredicate);

    // The method lives in a second domain while the converters came from the first. This works
    // because a converter acts on the delegate it receives and is not tied to the domain it was
    // looked up in.
    auto domainWithRules = RulesDomain();
    Quarn::Core::RegisterFunctionDelegate().Register(*domainWithRules);
    auto method = domainWithRules->GetType("Game.Rules")->GetMethod("IsLong", 1);
    auto inner =
        (*toPredicate)(domainWithRules->GetDelegateManager().CreateDelegate("", method, nullptr));
    // A predicate is not an action of a JSON node, however it is wrapped.
    EXPECT_EQ(ThrownType([&] { InvokeHostDelegate((*same)(inner), {nullptr}); }),
              "System.InvalidCastException");
    // The outer wrapper finds a delegate of its own type and forwards to it. The inner one holds
    // null, so the call ends in a null reference error; without forwarding it would not reach that
    // null.
    auto twice = (*same)((*same)(nullptr));
    EXPECT_EQ(ThrownType([&] { InvokeHostDelegate(twice, {nullptr}); }),
              "System.NullReferenceException");
}

TEST(DelegateConvertorTest, EveryDomainGetsTheSameConverterObjects) {
    auto first = interp::AppDomain::Create();
    auto second = interp::AppDomain::Create();
    RegisterDelegateConvertor().Register(*first);
    RegisterDelegateConvertor().Register(*second);

    const auto& conversions = RegisterDelegateConvertor::Conversions();
    // Checked with ASSERT before the loop, since an empty table would otherwise let the test pass
    // without comparing anything.
    ASSERT_EQ(conversions.size(), 20u);
    for (const auto& conversion : conversions) {
        const SharedConverter* a = ConverterOf(*first, conversion->targetType);
        const SharedConverter* b = ConverterOf(*second, conversion->targetType);
        ASSERT_TRUE(a && b) << conversion->targetType;
        // Both domains point at the conversion object in the static table, not at copies of it.
        // State kept in a conversion would therefore be shared by every domain that registers it.
        EXPECT_EQ(a->conversion.get(), conversion.get());
        EXPECT_EQ(b->conversion.get(), conversion.get());
    }
}

}  // namespace
