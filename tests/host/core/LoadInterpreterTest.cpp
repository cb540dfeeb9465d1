/*
 * Checks the order in which a new domain is prepared: registrars from the catalogue first, then
 * the generated bindings class if the domain has one. Registrars and bindings append their names
 * to one shared log, and the tests compare that log with the expected sequence. The catalogue is
 * static, so it is emptied before and after each test; a declaration left over would run in the
 * next one.
 */
#include "host/core/LoadInterpreter.h"

#include <gtest/gtest.h>

#include "HostTestFixture.h"
#include "host/core/IRegisterHelper.h"
#include "platform/interp/domain/interp.h"

namespace {

using Quarn::Interface::IRegisterHelper;
using Quarn::Interface::RegisterHelperCatalogue;

// Shared by the registrars and the bindings, so one list shows their order relative to each other.
std::vector<std::string> g_log;

// A registrar that records its name and the domain it was given.
class Recording : public IRegisterHelper {
public:
    explicit Recording(std::string name) : name_(std::move(name)) {}
    void Register(interp::AppDomain& appdomain) override {
        g_log.push_back(name_);
        domains.push_back(&appdomain);
    }
    // Static because the registrar objects are created by the catalogue and are out of the test's
    // reach.
    static inline std::vector<interp::AppDomain*> domains;

private:
    std::string name_;
};

void DeclareRecording(const std::string& name) {
    // The factory captures the name by value, since it is kept and called after this function has
    // returned.
    RegisterHelperCatalogue::Declare(name, [name] { return std::make_unique<Recording>(name); });
}

// The generated bindings class, registered on the domain: records when it runs.
void AddBindings(interp::AppDomain& domain) {
    // The class is created under the fixed name by which the initializer looks it up.
    auto bindings = interp::HostType::Create(interp::kGeneratedBindingsClass);
    bindings->AddMethod(
        {.name = "Initialize",
         .parameters = {{"app", "interp.AppDomain"}},
         .isStatic = true,
         .implementation = [](interp::Interpreter& intp, interp::Slot* esp, interp::ManagedObjects&,
                              const interp::IMethod&, bool) {
             // The method is static with one argument, so the argument sits in the slot just below
             // the stack top. It is freed and the lowered top is returned, with no result pushed.
             intp.Free(esp - 1);
             g_log.push_back("bindings");
             return esp - 1;
         }});
    domain.RegisterHostType(bindings);
}

class LoadInterpreterTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterHelperCatalogue::ForgetForTests();
        g_log.clear();
        Recording::domains.clear();
    }
    void TearDown() override { RegisterHelperCatalogue::ForgetForTests(); }
};

TEST_F(LoadInterpreterTest, RegistrarsRunInTheSystemOrderThenOthersThenTheBindings) {
    // Declared in an order of their own: the sweep order does not depend on it.
    const auto& order = RegisterHelperCatalogue::SystemOrder();
    DeclareRecording("ProjectAdapter.ExtraRegister");
    // Declared back to front, so a run in declaration order would give a different log. The two
    // project names lie on either side of this loop and must still come last, in the order they
    // were declared.
    for (auto it = order.rbegin(); it != order.rend(); ++it) DeclareRecording(std::string(*it));
    DeclareRecording("ProjectAdapter.AnotherRegister");

    auto domain = interp::AppDomain::Create();
    AddBindings(*domain);
    LoadInterpreter::InitializeInterpreter(*domain);

    std::vector<std::string> expected(order.begin(), order.end());
    expected.insert(expected.end(),
                    {"ProjectAdapter.ExtraRegister", "ProjectAdapter.AnotherRegister", "bindings"});
    EXPECT_EQ(g_log, expected);
    for (auto* d : Recording::domains) EXPECT_EQ(d, domain.get());
    EXPECT_EQ(expected.front(), "Quarn.Helper.DelegateConvertorRegister");
    // Twelve system names, two project names and the bindings make a log of 15 entries.
    EXPECT_EQ(order.size(), 12u);
}

TEST_F(LoadInterpreterTest, EachDomainGetsFreshRegistrarsAndADeclarationIsKeptOnce) {
    int made = 0;
    RegisterHelperCatalogue::Declare("Quarn.Core.RegisterAdaptors", [&made] {
        // Counts factory calls: two domains give 2, so registrar objects are not reused between
        // domains.
        ++made;
        return std::make_unique<Recording>("first");
    });
    // A second declaration under the same name returns false and leaves the first factory in
    // place, which is why the log never shows "second".
    EXPECT_FALSE(RegisterHelperCatalogue::Declare(
        "Quarn.Core.RegisterAdaptors", [] { return std::make_unique<Recording>("second"); }));
    auto a = interp::AppDomain::Create();
    auto b = interp::AppDomain::Create();
    LoadInterpreter::InitializeInterpreter(*a);
    LoadInterpreter::InitializeInterpreter(*b);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"first", "first"}));
}

TEST_F(LoadInterpreterTest, WithoutBindingsClassOnlyRegistrarsRun) {
    DeclareRecording("Quarn.Core.RegisterLibraries");
    auto domain = interp::AppDomain::Create();
    // A domain without the bindings class is valid, and the call must not throw.
    LoadInterpreter::InitializeInterpreter(*domain);
    EXPECT_EQ(g_log, (std::vector<std::string>{"Quarn.Core.RegisterLibraries"}));
}

class Failing : public IRegisterHelper {
public:
    void Register(interp::AppDomain&) override {
        runtime::Throw("System.Exception", "registrar failed");
    }
};

TEST_F(LoadInterpreterTest, AFailingRegistrarStopsTheRunAndReachesTheCaller) {
    DeclareRecording("Quarn.Helper.DelegateConvertorRegister");
    RegisterHelperCatalogue::Declare<Failing>("Quarn.Core.RegisterAdaptors");
    DeclareRecording("Quarn.Core.RegisterValueTypeBinder");
    auto domain = interp::AppDomain::Create();
    AddBindings(*domain);
    EXPECT_EQ(hosttest::ThrownType([&] { LoadInterpreter::InitializeInterpreter(*domain); }),
              "System.Exception");
    // The exception ends the sweep at the second registrar, so neither the third one nor the
    // bindings leave an entry.
    EXPECT_EQ(g_log, (std::vector<std::string>{"Quarn.Helper.DelegateConvertorRegister"}));
}

}  // namespace
