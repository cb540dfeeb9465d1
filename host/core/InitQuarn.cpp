#include "host/core/InitQuarn.h"

#include <vector>

#include "bundles/AssetMgr.h"
#include "host/core/ConstMgr.h"
#include "host/core/DllMgr.h"
#include "host/core/GameStats.h"
#include "host/core/LoadInterpreter.h"
#include "host/core/Log.h"
#include "host/core/QnStream.h"
#include "platform/engine/application.h"
#include "platform/engine/serialization.h"
#include "platform/interp/domain/interp.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stream.h"

using Quarn::Core::ConstMgr;
using Quarn::Core::DllMgr;
using Quarn::Core::Log;
using Quarn::Core::QnStream;

void InitQuarn::Awake() {
    // The opposite of the updater: the newer component wins.
    if (auto older = Instance(); older && older.get() != this) {
        engine::Object::Destroy(older->sceneObject());
    }
    instance_ = std::dynamic_pointer_cast<InitQuarn>(shared_from_this());
    engine::Object::KeepAcrossSceneLoads(sceneObject());
    Quarn::Core::GameStats::Initialize();
}

void InitQuarn::LoadHotFixAssembly() {
    const std::string name(DllName);
    for (;;) {
        Appdomain = interp::AppDomain::Create(useJIT);
        _pdb.reset();
        bool editor = !Quarn::Core::AssetMgr::RuntimeMode();

        // Reading the files is not guarded: a missing file or a bad key ends the start-up.
        std::vector<uint8_t> dll = DllMgr::GetDllBytes(name, editor);
        std::vector<uint8_t> symbols = ConstMgr::NullBytes();
        // The stream always receives encrypted bytes.
        if (editor) DllMgr::SimulateEncryption(dll, key);
        if (usePdb) symbols = DllMgr::GetPdbBytes(name, editor);

        try {
            _fs = std::make_shared<QnStream>(std::move(dll), key);
            if (!symbols.empty()) {
                _pdb = std::make_shared<runtime::MemoryStream>(std::move(symbols), false);
            }
            // The symbol reader is chosen by the file's signature: mcs builds write Mono symbol
            // files, other tool chains portable ones.
            if (usePdb) {
                Appdomain->LoadAssembly(*_fs, _pdb.get(), nullptr);
            } else {
                Appdomain->LoadAssembly(*_fs);
            }
        } catch (...) {
            auto failure = runtime::FromCurrentException();
            std::string text = failure ? failure->ToString() : std::string();
            Log::PrintError("Load hotfix dll exception：\n" + text);
            if (usePdb && engine::Application::isEditor()) {
                Log::PrintError("PDB unavailable\n" + text);
                usePdb = false;
                continue;
            }
            return;
        }
        Success = true;
        LoadInterpreter::InitializeInterpreter(*Appdomain);
        return;
    }
}

void InitQuarn::RegisterSceneType() {
    engine::ComponentRegistry::Register<InitQuarn>("InitQuarn",
                                                   [](InitQuarn& c, const engine::FieldReader& f) {
                                                       c.key = f.GetString("key", c.key);
                                                       c.useJIT = f.GetInt("useJIT", c.useJIT);
                                                       c.usePdb = f.GetBool("usePdb", c.usePdb);
                                                   });
}

void InitQuarn::ResetForTests() {
    instance_.reset();
    Appdomain.reset();
    Success = false;
}
