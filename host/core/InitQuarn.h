// The start-up component: holds the process-wide start-up state (the interpreter domain that
// holds the hot-update assembly, whether it loaded, the assembly key and the interpreter
// options set in the scene), runs the assembly step and hands over to the interpreted game.
//
// When it wakes it becomes Instance: a newer component replaces an older one (whose scene object
// is destroyed), is kept across scene loads and makes sure the frame statistics exist. Until
// then Instance is null (a destroyed component reads as null too).
//
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/object.h"
#include "platform/engine/scene_object.h"

namespace interp {
class AppDomain;
}
namespace runtime {
class MemoryStream;
}
namespace Quarn::Core {
class QnStream;
}

class InitQuarn : public engine::ScriptBehaviour {
public:
    // Flags handed to the new domain as its default JIT options.
    enum InterpreterJitFlag : int {
        None = 0,
        JITOnDemand = 1,
        JITImmediately = 2,
        NoJIT = 4,
        ForceInline = 8,
    };

    static constexpr std::string_view DllName = "HotUpdateScripts";
    static constexpr std::string_view HotMainType = "HotUpdateScripts.Program";
    static constexpr std::string_view SetupGameMethod = "SetupGame";
    static constexpr std::string_view RunGameMethod = "RunGame";

    std::string TypeName() const override { return "InitQuarn"; }

    // The live start-up component, or null.
    static std::shared_ptr<InitQuarn> Instance() { return instance_.get(); }
    static void SetInstance(const std::shared_ptr<InitQuarn>& component) { instance_ = component; }

    // The domain of the hot-update assembly; null before the assembly step.
    static inline std::shared_ptr<interp::AppDomain> Appdomain;
    // True once the assembly has loaded.
    static inline bool Success = false;

    // Scene settings.
    std::string key;  // the assembly's 16-character key
    int useJIT = JITOnDemand;
    bool usePdb = false;

    // The assembly step: a new domain with useJIT as Appdomain, the assembly's bytes (at run
    // time the encrypted text asset of the default package; in Develop load mode the plain
    // editor file, encrypted with key first) loaded through a decrypting stream, with the symbol
    // file when usePdb; on success Success is set and every registrar runs on the domain.
    // Missing or stale files and a Develop-mode key that is not 16 characters are thrown; a
    // failing load is logged ("Load hotfix dll exception：\n" ...) and leaves a domain without the
    // assembly; in the editor with symbols the step is repeated once without them. Failures of
    // registrars are thrown.
    void LoadHotFixAssembly();

    // The hand-over, called once by the update screen when the game scene has loaded: the
    // framework's log handler around the engine logger's handler, unobserved task exceptions to
    // the engine's exception log, the assembly step, the life-cycle dispatcher, the main-thread
    // queue, the entry point SetupGame, the class-binding manager, RunGame, then the project's
    // post-start hook. Nothing is guarded: an exception ends the sequence where it is thrown.
    // Defined by the start-up library (host/startup), which stands above the services it starts.
    void LoadHotUpdateCallback();

    // The streams the assembly was loaded from, kept for the life of the component.
    const std::shared_ptr<Quarn::Core::QnStream>& AssemblyStream() const { return _fs; }
    const std::shared_ptr<runtime::MemoryStream>& SymbolStream() const { return _pdb; }

    // Makes "InitQuarn" known to scene documents, with its settings "key" (text), "useJIT"
    // (number, the flags above) and "usePdb" (bool); absent settings keep their defaults.
    static void RegisterSceneType();

    // Clears the static state (tests only).
    static void ResetForTests();

protected:
    void Awake() override;

private:
    static inline engine::Ref<InitQuarn> instance_;
    std::shared_ptr<Quarn::Core::QnStream> _fs;
    std::shared_ptr<runtime::MemoryStream> _pdb;
};
