// The system's catalogue is declared on every hand-over: a second declaration finds each adaptor
// class there already and adds nothing, which is all a refused adaptor declaration means here.
#include "host/startup/SystemRegistrars.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "host/registrars/RegisterAdaptors.h"
#include "platform/serial/extensible_adaptor.h"

namespace {

using Quarn::Core::RegisterAdaptors;

std::multiset<std::pair<std::string, std::string>> Declared() {
    std::multiset<std::pair<std::string, std::string>> names;
    for (const auto& t : RegisterAdaptors::DeclaredAdaptorTypes())
        names.emplace(t.assembly, t.fullName);
    return names;
}

TEST(SystemRegistrars, DeclaringAgainDeclaresEachAdaptorClassOnce) {
    RegisterAdaptors::ForgetAdaptorTypesForTests();
    Quarn::Core::DeclareSystemRegistrars();
    const auto first = Declared();
    Quarn::Core::DeclareSystemRegistrars();
    EXPECT_EQ(Declared(), first);
    EXPECT_EQ(std::set(first.begin(), first.end()).size(), first.size());
    const std::string framework(Quarn::Core::kFrameworkAssembly);
    for (const auto& name : {std::pair{framework, std::string("BehaviourAdapter")},
                             std::pair{framework, std::string("ProjectAdapter.ExampleAPIAdapter")},
                             std::pair{std::string(serial::kSerializerAssembly),
                                       std::string(serial::ExtensibleAdaptor::kName)}}) {
        EXPECT_EQ(first.count(name), 1u) << name.first << " " << name.second;
    }
}

}  // namespace
