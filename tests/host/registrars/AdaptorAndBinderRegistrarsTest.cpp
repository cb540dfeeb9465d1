// The adaptor scan, the value-type binders and the library hooks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/adaptors/AdaptorSupport.h"
#include "host/binders/BoundValueTypes.h"
#include "host/binders/Vector3Binder.h"
#include "host/registrars/RegisterAdaptors.h"
#include "host/registrars/RegisterLibraries.h"
#include "host/registrars/RegisterValueTypeBinder.h"
#include "platform/interp/domain/interp.h"
#include "platform/json/json_interp.h"
#include "platform/runtime/exception.h"
#include "platform/serial/binary_serializer.h"
#include "platform/serial/serializer.h"

namespace {

using Quarn::Core::RegisterAdaptors;
using Quarn::Core::RegisterLibraries;

// An adaptor standing for a host base type of the given name.
class TestAdaptor : public interp::CrossBindingAdaptor {
public:
    TestAdaptor(std::string base, std::string tag) : base_(std::move(base)), tag_(std::move(tag)) {}
    interp::ITypePtr BaseHostType() const override {
        // The host type is made from a name at run time, so the tests can use bases such as
        // "Test.List" without a real host class behind them. TagOf asks for the adaptor with a
        // type made the same way.
        return Quarn::Core::detail::RuntimeHostType(base_, {});
    }
    interp::ITypePtr AdaptorType() const override {
        return Quarn::Core::detail::RuntimeHostType(base_ + "Adaptor", {});
    }
    runtime::Object CreateHostInstance(interp::AppDomain&,
                                       const interp::InstancePtr&) const override {
        // The tests only register adaptors and look them up, so no host object has to be made
        // here.
        return nullptr;
    }
    const std::string& Tag() const { return tag_; }

private:
    std::string base_;
    std::string tag_;
};

// The strings are captured by value because the factory is kept in the static list and runs long
// after Make has returned. Each call builds a new adaptor.
RegisterAdaptors::Factory Make(std::string base, std::string tag) {
    return [base, tag] { return std::make_shared<TestAdaptor>(base, tag); };
}

// Returns the tag of the adaptor that the domain holds for this base, which shows which
// declaration won. The result is empty both when there is no adaptor and when it is not a
// TestAdaptor, since dynamic_cast gives null in either case.
std::string TagOf(const interp::AppDomain& domain, const std::string& base) {
    auto* adaptor = dynamic_cast<const TestAdaptor*>(
        domain.FindAdaptor(*Quarn::Core::detail::RuntimeHostType(base, {})));
    return adaptor ? adaptor->Tag() : "";
}

class RegisterAdaptorsTest : public ::testing::Test {
protected:
    // Declared adaptor types are static and shared by all tests in the process, so they are
    // cleared on both sides of each test.
    void SetUp() override { RegisterAdaptors::ForgetAdaptorTypesForTests(); }
    void TearDown() override { RegisterAdaptors::ForgetAdaptorTypesForTests(); }
    std::shared_ptr<interp::AppDomain> domain = interp::AppDomain::Create();
};

TEST_F(RegisterAdaptorsTest, SkipsTheInterpreterAssemblyAndRefusedBasesAndGoesOn) {
    const std::string own(RegisterAdaptors::kInterpreterAssembly);
    RegisterAdaptors::DeclareAdaptorType("Game.Plugins", "ListAdapter", Make("Test.List", "game"));
    // Declared like the others and listed with them, but its assembly is the interpreter's own, so
    // Register passes over it and "Test.Own" ends up without an adaptor.
    RegisterAdaptors::DeclareAdaptorType(own, "OwnAdapter", Make("Test.Own", "own"));
    // This factory yields a null pointer instead of throwing. Register must carry on after it,
    // which "MapAdapter", later in the same assembly, shows by being registered.
    RegisterAdaptors::DeclareAdaptorType("Game.Plugins", "NothingAdapter", [] {
        return std::shared_ptr<interp::CrossBindingAdaptor>();
    });
    // Declared later but in the first assembly: scanned with it, so it comes before the second
    // "Test.List" adaptor of another assembly.
    RegisterAdaptors::DeclareAdaptorType("Quarn.Extra", "ListAdapter2", Make("Test.List", "extra"));
    RegisterAdaptors::DeclareAdaptorType("Game.Plugins", "MapAdapter", Make("Test.Map", "game"));
    RegisterAdaptors::DeclareAdaptorType("Quarn.Extra", "SetAdapter", Make("Test.Set", "extra"));
    // The same assembly and type name are already declared, so the call returns false and the
    // first factory stays: the tag found for "Test.Map" below is "game", not "again".
    EXPECT_FALSE(RegisterAdaptors::DeclareAdaptorType("Game.Plugins", "MapAdapter",
                                                      Make("Test.Map", "again")));

    std::vector<std::string> order;
    for (const auto& t : RegisterAdaptors::DeclaredAdaptorTypes()) order.push_back(t.fullName);
    // Types are grouped by assembly, assemblies stand in the order of their first declaration, and
    // declaration order holds within each. "MapAdapter" was declared fifth but comes third,
    // because "Game.Plugins" was the first assembly seen.
    EXPECT_EQ(order, (std::vector<std::string>{"ListAdapter", "NothingAdapter", "MapAdapter",
                                               "OwnAdapter", "ListAdapter2", "SetAdapter"}));

    ASSERT_NO_THROW(RegisterAdaptors().Register(*domain));
    // Two adaptors claim "Test.List". The one scanned first keeps it, and the refusal of the
    // second does not stop the scan, as "Test.Set" right after it is still registered.
    EXPECT_EQ(TagOf(*domain, "Test.List"), "game");
    EXPECT_EQ(TagOf(*domain, "Test.Map"), "game");
    EXPECT_EQ(TagOf(*domain, "Test.Set"), "extra");
    EXPECT_EQ(TagOf(*domain, "Test.Own"), "");
}

TEST_F(RegisterAdaptorsTest, AnAdaptorThatCannotBeMadeEndsTheScan) {
    // The lambda names its return type because a body that only throws would be deduced as void,
    // which does not convert to a factory.
    RegisterAdaptors::DeclareAdaptorType(
        "Game", "Broken", []() -> std::shared_ptr<interp::CrossBindingAdaptor> {
            runtime::Throw("System.MissingMethodException", "no parameterless constructor");
        });
    RegisterAdaptors::DeclareAdaptorType("Game", "After", Make("Test.After", "after"));
    // A factory that throws differs from one that returns null: the error leaves Register, and
    // "Test.After", next in the same assembly, is not reached.
    EXPECT_THROW(RegisterAdaptors().Register(*domain), runtime::ManagedError);
    EXPECT_EQ(TagOf(*domain, "Test.After"), "");
}

TEST_F(RegisterAdaptorsTest, RegistersTheFrameworkAdaptorsOncePerDomain) {
    Quarn::Core::DeclareFrameworkAdaptorTypes();
    Quarn::Core::DeclareFrameworkAdaptorTypes();
    // Five after two declarations, so the repeated call added no entry.
    EXPECT_EQ(RegisterAdaptors::DeclaredAdaptorTypes().size(), 5u);
    RegisterAdaptors().Register(*domain);
    for (const char* base :
         {"System.Exception", "System.Runtime.CompilerServices.IAsyncStateMachine",
          "Quarn.Core.DO_NOT_USE.ClassBindNonBehaviour"}) {
        EXPECT_TRUE(domain->FindAdaptor(*Quarn::Core::detail::RuntimeHostType(base, {}))) << base;
    }
    // A second run on the same domain is refused base by base, silently.
    EXPECT_NO_THROW(RegisterAdaptors().Register(*domain));
}

TEST(RegisterValueTypeBinderTest, BindsTheFourTypesAndKeepsABinderRegisteredEarlier) {
    auto domain = interp::AppDomain::Create();
    auto earlier = std::make_shared<Vector3Binder>();
    // Registered before the registrar runs, so the Vector3 slot is already taken. The assertion
    // makes sure that this set-up step really succeeded.
    ASSERT_TRUE(domain->RegisterValueTypeBinder(Quarn::Core::Vector3HostType(), earlier));
    Quarn::Core::RegisterValueTypeBinder().Register(*domain);

    // Compares addresses, since a new Vector3Binder put in its place would have the same class and
    // could not be told apart by type.
    EXPECT_EQ(domain->FindValueTypeBinder(*Quarn::Core::Vector3HostType()), earlier.get());
    for (const auto& type : {Quarn::Core::QuaternionHostType(), Quarn::Core::Vector2HostType(),
                             Quarn::Core::QnIntHostType()}) {
        EXPECT_TRUE(domain->FindValueTypeBinder(*type)) << type->FullName();
    }
}

TEST(RegisterLibrariesTest, TheThreeLibrariesFindTheDomainsInterpretedTypes) {
    auto domain = interp::AppDomain::Create();
    domain->DefineTypes("Game", {interp::TypeBuilder("Game", "Save")
                                     .Field("score", "System.Int32")
                                     .Field("name", "System.String")});
    RegisterLibraries().Register(*domain);
    auto save = domain->GetType("Game.Save");
    // FindType is static and takes only a name. Finding the very type object of this domain shows
    // that the registrar has connected the serialiser to it.
    EXPECT_EQ(serial::Serializer::FindType("Game.Save"), save);
    EXPECT_EQ(serial::BinarySerializer::FindType("Game.Save"), save);

    // True only if the type, the method with this single parameter and a redirection for it all
    // exist; a missing type or method gives false instead of a null dereference. The last argument
    // separates the generic methods (1) from the plain one (0).
    auto redirected = [&](const char* typeName, const char* method, const char* parameter,
                          int generic) {
        auto type = domain->GetType(typeName);
        auto m = type ? type->GetDeclaredMethod(method, {parameter}, generic) : nullptr;
        return m && domain->FindRedirection(*m);
    };
    EXPECT_TRUE(redirected(json::kMapperTypeName, "ToObject", "System.String", 1));
    EXPECT_TRUE(redirected("serial.BinarySerializer", "Serialize", "System.Object", 0));
    EXPECT_TRUE(redirected("serial.BinarySerializer", "Deserialize", "System.Byte[]", 1));

    // An interpreted instance goes through the binary serialiser as its own type.
    auto instance = domain->Instantiate("Game.Save");
    instance->SetField("score", runtime::Box(int32_t{42}));
    instance->SetField("name", runtime::Box(std::string("ada")));
    auto copy = interp::AsInstance(
        serial::BinarySerializer::Deserialize(serial::BinarySerializer::Serialize(instance)));
    ASSERT_TRUE(copy);
    // Compares type objects, not names, so the copy must have been resolved to the type defined in
    // this domain.
    EXPECT_EQ(copy->Type(), save);
    EXPECT_EQ(runtime::TextOf(copy->GetField("score")), "42");
    EXPECT_EQ(runtime::TextOf(copy->GetField("name")), "ada");

    // A second run on the same domain keeps the first registrations.
    EXPECT_NO_THROW(RegisterLibraries().Register(*domain));
}

}  // namespace
