#include "host/core/LoadInterpreter.h"

#include "host/core/IRegisterHelper.h"
#include "platform/interp/domain/interp.h"

void LoadInterpreter::InitializeInterpreter(interp::AppDomain& domain) {
    using Quarn::Interface::RegisterHelperCatalogue;
    // A fresh registrar per run: registrars keep no state between domains.
    for (const auto& entry : RegisterHelperCatalogue::InSweepOrder()) {
        auto registrar = entry.factory();
        if (registrar) registrar->Register(domain);
    }
    domain.InitializeGeneratedBindings();
}
