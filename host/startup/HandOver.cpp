// The hand-over of the start-up component, kept out of quarn_host_core: it starts the services and
// the class binding, which themselves build on quarn_host_core.
#include <memory>

#include "host/core/InitQuarn.h"
#include "host/core/Logger.h"
#include "host/project/HotUpdateLoadedHelper.h"
#include "host/startup/SystemRegistrars.h"
#include "platform/engine/debug.h"
#include "platform/runtime/exception.h"
#include "platform/task/task.h"
#include "services/binding/ClassBindMgr.h"
#include "services/core/LifeCycleMgr.h"
#include "services/core/Loom.h"
#include "services/core/Tools.h"

void InitQuarn::LoadHotUpdateCallback() {
    auto& logger = engine::Debug::logger();
    logger.logHandler(std::make_shared<Quarn::Core::Logger>(logger.logHandler()));
    task::SetUnobservedExceptionHandler([](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (...) {
            engine::Debug::LogException(runtime::FromCurrentException());
        }
    });

    // The registrars the assembly step sweeps over.
    Quarn::Core::DeclareSystemRegistrars();
    auto self = Instance();
    if (!self) {
        runtime::Throw("System.NullReferenceException", "no start-up component is alive");
    }
    self->LoadHotFixAssembly();

    Quarn::Core::LifeCycleMgr::Initialize();
    Quarn::Core::Loom::Initialize();
    Quarn::Core::Tools::InvokeHotMethod(HotMainType, SetupGameMethod);
    Quarn::Core::ClassBindMgr::Instantiate();
    Quarn::Core::Tools::InvokeHotMethod(HotMainType, RunGameMethod);
    Quarn::Helper::HotUpdateLoadedHelper::Init(Appdomain);
}
