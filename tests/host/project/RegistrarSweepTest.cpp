// The project and framework registrars together, run by the interpreter set-up in their order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/core/IRegisterHelper.h"
#include "host/core/LoadInterpreter.h"
#include "host/project/DelegateConvertorRegister.h"
#include "host/project/ProjectRegistrars.h"
#include "host/project/ValueTypeBinderRegister.h"
#include "host/registrars/FrameworkRegistrars.h"
#include "host/registrars/RegisterAdaptors.h"
#include "host/registrars/RegisterDelegateConvertor.h"
#include "host/registrars/RegisteredTypeNames.h"
#include "platform/interp/domain/interp.h"
#include "platform/runtime/exception.h"

namespace {

using Quarn::Core::DelegateConversion;
using Quarn::Core::RegisterDelegateConvertor;
using Quarn::Core::SharedConverter;
using Quarn::Helper::DelegateConvertorRegister;
using Quarn::Interface::RegisterHelperCatalogue;

// Looks the converter up by target type name and returns the conversion object behind it. The
// result is null when no converter is registered, and also when the registered callable is not a
// SharedConverter, because target<>() yields a pointer only for an exact type match. Callers
// compare the raw pointer for identity and do not own it.
const DelegateConversion* ConversionOf(interp::AppDomain& domain, const std::string& type) {
    const interp::DelegateConverter* conv = domain.GetDelegateManager().FindConvertor(type);
    const SharedConverter* shared = conv ? conv->target<SharedConverter>() : nullptr;
    return shared ? shared->conversion.get() : nullptr;
}

class RegistrarSweepTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The catalogue and the adaptor list are static, so they outlive a test. Clearing them
        // first keeps entries left by an earlier test in the same process out of the order and the
        // counts checked here.
        Forget();
        Quarn::Helper::DeclareProjectRegistrars();
        Quarn::Core::DeclareFrameworkRegistrars();
    }
    void TearDown() override { Forget(); }
    static void Forget() {
        RegisterHelperCatalogue::ForgetForTests();
        Quarn::Core::RegisterAdaptors::ForgetAdaptorTypesForTests();
    }
    // Built with the fixture object, which gtest constructs anew for each test, so signatures and
    // converters registered by one test are not in the domain of the next.
    std::shared_ptr<interp::AppDomain> domain = interp::AppDomain::Create();
};

TEST_F(RegistrarSweepTest, ProjectSetRunsFirstThenTheFrameworkSet) {
    std::vector<std::string> names;
    for (const auto& entry : RegisterHelperCatalogue::InSweepOrder()) {
        names.push_back(entry.fullName);
    }
    // Each set in its own order, by the names its namespace gives them.
    std::vector<std::string> expected;
    // The literals spell out the order inside each set. "Quarn.Core" sorts before "Quarn.Helper",
    // so a plain sort of the full names would put the framework first and fail the comparison.
    for (const char* project : {"DelegateConvertorRegister", "FunctionDelegateRegister",
                                "MethodDelegateRegister", "ValueTypeBinderRegister"}) {
        expected.push_back(std::string("Quarn.Helper.") + project);
    }
    for (const char* framework :
         {"RegisterAdaptors", "RegisterDelegateConvertor", "RegisterFunctionDelegate",
          "RegisterLibraries", "RegisterMethodDelegate", "RegisterValueTypeBinder"}) {
        expected.push_back(std::string("Quarn.Core.") + framework);
    }
    // Compares length as well as order: four project entries followed by six framework entries,
    // ten in all.
    EXPECT_EQ(names, expected);
    // Declaring again changes nothing.
    Quarn::Helper::DeclareProjectRegistrars();
    Quarn::Core::DeclareFrameworkRegistrars();
    // Still ten entries after the second declaration. A duplicate entry would make its registrar
    // run twice in one sweep.
    EXPECT_EQ(RegisterHelperCatalogue::InSweepOrder().size(), names.size());
}

TEST_F(RegistrarSweepTest, EveryConverterShapeIsRegisteredSaveTheJsonNodeAction) {
    LoadInterpreter::InitializeInterpreter(*domain);
    // The total expected below is 87: 35 and 24 from the framework lists, 15 and 14 from the
    // project lists, less the shared action. A row added to one of these lists changes its term,
    // unless another list already holds the same signature.
    auto& manager = domain->GetDelegateManager();
    // Both signature lists of each set; the one action both register counts once.
    EXPECT_EQ(manager.SignatureCount(), 35u + 24u + 15u + 14u - 1u);

    // Gathers the target types of all conversions without a signature instead of stopping at the
    // first, so that a failure prints the whole list.
    std::vector<std::string> unregistered;
    // Iterates over the addresses of the two tables, so neither table is copied.
    for (const auto* table :
         {&DelegateConvertorRegister::Conversions(), &RegisterDelegateConvertor::Conversions()}) {
        for (const auto& conversion : *table) {
            if (!manager.HasSignature(conversion->shape)) {
                unregistered.push_back(conversion->targetType);
            }
        }
    }
    // Exact equality works both ways: a new conversion without a matching signature fails here,
    // and so does a signature added for the JSON node action.
    EXPECT_EQ(unregistered, (std::vector<std::string>{"System.Action<json.JsonData>"}));
}

TEST_F(RegistrarSweepTest, TheFrameworkConverterReplacesTheProjectsForTheSameType) {
    // Runs the project registrars and then the framework ones on this domain. Both hold a
    // converter for this event type, so the one registered later is expected to be found.
    LoadInterpreter::InitializeInterpreter(*domain);
    const std::string type =
        std::string("System.EventHandler<") + Quarn::Core::TypeNames::kWsMessageEventArgs + ">";
    const DelegateConversion* kept = ConversionOf(*domain, type);
    ASSERT_TRUE(kept);
    const DelegateConversion* framework = nullptr;
    const DelegateConversion* project = nullptr;
    for (const auto& c : RegisterDelegateConvertor::Conversions()) {
        if (c->targetType == type) framework = c.get();
    }
    for (const auto& c : DelegateConvertorRegister::Conversions()) {
        if (c->targetType == type) project = c.get();
    }
    ASSERT_TRUE(framework && project);
    // Both conversions carry the same target type name, so only the object's address tells which
    // table the kept one came from.
    EXPECT_EQ(kept, framework);
    // With equal shapes, replacing one converter by the other leaves the signature that a delegate
    // must have unchanged.
    EXPECT_EQ(project->shape, framework->shape);

    // Project-only converters stay.
    EXPECT_EQ(ConversionOf(*domain, "System.EventHandler"),
              DelegateConvertorRegister::Conversions().front().get());
}

TEST_F(RegistrarSweepTest, ProjectComparisonOfInterpretedInstancesAnswersTheInterpretedResult) {
    domain->DefineTypes(
        "Game",
        {interp::TypeBuilder("Game", "Card")
             .Field("rank", "System.Int32")
             .Method("ByRank", {"interp.ILTypeInstance", "interp.ILTypeInstance"}, "System.Int32",
                     true, interp::MakeBody([](interp::Invocation& c) {
                         // Reads the rank of argument i. A field that does not unbox as int32_t
                         // counts as 0, so a wrong field type would show up as a wrong difference,
                         // not as an exception.
                         auto rank = [&](int i) {
                             auto inst = interp::AsInstance(c.Arg(i));
                             return runtime::Unbox<int32_t>(inst->GetField("rank")).value_or(0);
                         };
                         return runtime::Box(rank(0) - rank(1));
                     }))});
    LoadInterpreter::InitializeInterpreter(*domain);
    // The 2 selects the overload by its parameter count.
    auto method = domain->GetType("Game.Card")->GetMethod("ByRank", 2);
    const std::string type =
        std::string("System.Comparison<") + Quarn::Core::TypeNames::kInstance + ">";
    auto comparison = domain->GetDelegateManager().CreateDelegate(type, method, nullptr);
    ASSERT_TRUE(comparison);
    EXPECT_EQ(comparison->TypeName(), type);

    auto card = [&](int rank) {
        auto inst = domain->Instantiate("Game.Card");
        // Boxed as exactly int32_t, the type that the comparison body unboxes and that the field
        // declares.
        inst->SetField("rank", runtime::Box(int32_t{rank}));
        return runtime::Object(inst);
    };
    // ByRank computes 9 - 4 = 5. Swapped arguments would give -5 and an answer that is no int32_t
    // would give 0, so either mistake fails the check.
    auto answer = Quarn::Core::InvokeHostDelegate(comparison, {card(9), card(4)});
    EXPECT_EQ(runtime::Unbox<int32_t>(answer).value_or(0), 5);
}

TEST(ValueTypeBinderRegisterTest, LeavesTheDomainUnchanged) {
    auto domain = interp::AppDomain::Create();
    // The count is taken before the call and compared afterwards, so the test does not depend on
    // how many types a new domain starts with.
    const size_t types = domain->LoadedTypes().size();
    Quarn::Helper::ValueTypeBinderRegister().Register(*domain);
    EXPECT_EQ(domain->GetDelegateManager().SignatureCount(), 0u);
    EXPECT_EQ(domain->LoadedTypes().size(), types);
}

}  // namespace
