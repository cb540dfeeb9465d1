// A domain set up the way the start-up sets one up: the host API described for the process, the
// registrars run and then the generated bindings; with the test program loaded, the life-cycle
// dispatcher made and the engine playing.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/clr/CLRBindings.h"
#include "host/adaptors/BehaviourAdapter.h"
#include "host/core/LoadInterpreter.h"
#include "host/project/ProjectRegistrars.h"
#include "host/registrars/FrameworkRegistrars.h"
#include "host/startup/SystemRegistrars.h"
#include "platform/interp/domain/interp.h"
#include "redirections/RegisterJsonMapper.h"
#include "redirections/RegisterMethodRedirection.h"
#include "services/core/Loom.h"
#include "tests/support/files.h"
#include "tests/support/interp_fixture.h"
#include "tests/support/playing_domain.h"

namespace bindings_test {

using testsupport::ReadFile;

// A fresh domain with every registrar and the generated bindings run.
inline std::shared_ptr<interp::AppDomain> SetUpDomain(const std::string& assemblyPath = {}) {
    Vessic::Runtime::Generated::CLRBindings::Register();
    Quarn::Core::DeclareSystemRegistrars();
    auto domain = interp::AppDomain::Create();
    if (!assemblyPath.empty()) testsupport::LoadAssemblyFile(*domain, assemblyPath);
    LoadInterpreter::InitializeInterpreter(*domain);
    return domain;
}

// The test program's domain, playing.
class ProgramTest : public testsupport::PlayingDomainTest<BehaviourAdapter::Adaptor> {
protected:
    std::shared_ptr<interp::AppDomain> NewDomain() override {
        return SetUpDomain(QUARN_BINDINGS_GAME);
    }

    runtime::Object Run(const std::string& type, const std::string& method,
                        const std::vector<runtime::Object>& args = {}) {
        return domain->Invoke("ApiGame." + type, method, nullptr, args);
    }
};

}  // namespace bindings_test
