/*
 * Checks that a host-side adaptor forwards GetExtensionObject to the interpreted instance it
 * wraps, and copes with a type that declares the interface but lacks the method. Both types are
 * instantiated, wrapped through CreateHostInstance and asked for their object.
 */
#include "platform/serial/extensible_adaptor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using serial::ExtensibleAdaptor;

TEST(ExtensibleAdaptorTest, TheAdaptorAsksTheInterpretedMessageForItsExtensionObject) {
    auto domain = interp::AppDomain::Create();
    ExtensibleAdaptor registration;
    domain->RegisterCrossBindingAdaptor(std::make_shared<ExtensibleAdaptor>());
    EXPECT_TRUE(domain->FindAdaptor(*registration.BaseHostType()));
    const std::string itf(ExtensibleAdaptor::kInterfaceName);
    domain->DefineTypes(
        "Game",
        {interp::TypeBuilder("Game", "Packet")
             .Interface(itf)
             .Method("GetExtensionObject", {"System.Boolean"}, "System.Object", false,
                     interp::MakeBody([](interp::Invocation& call) -> runtime::Object {
                         return runtime::Box(std::string(call.BoolArg(0) ? "made" : "none"));
                     })),
         interp::TypeBuilder("Game", "Bare").Interface(itf)});
    // Packet's body turns the true passed below into "made". Bare has no such method, so its
    // result must read as empty text and the call must not throw.
    for (auto [type, expected] : {std::pair{"Game.Packet", "made"}, {"Game.Bare", ""}}) {
        auto instance =
            std::dynamic_pointer_cast<interp::ILType>(domain->GetType(type))->Instantiate();
        auto host = std::dynamic_pointer_cast<const ExtensibleAdaptor::Adaptor>(
            registration.CreateHostInstance(*domain, instance));
        ASSERT_TRUE(host);
        EXPECT_EQ(host->HotInstance(), instance);
        auto adaptor = std::const_pointer_cast<ExtensibleAdaptor::Adaptor>(host);
        EXPECT_EQ(runtime::TextOf(adaptor->GetExtensionObject(true)), expected) << type;
        // The host object answers with the interpreted type's full name, not with a name of its
        // own.
        EXPECT_EQ(adaptor->ToString(), type);
    }
}

}  // namespace
