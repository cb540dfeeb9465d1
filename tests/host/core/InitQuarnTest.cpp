/*
 * Drives the start-up step that loads the hot-update assembly into an interpreter domain and then
 * runs the declared registrars. The assembly comes from an installed package or, in develop mode,
 * from the editor folder, and a key is needed for both. The tests separate three outcomes: missing
 * files and bad keys throw to the caller, a rejected image is logged and leaves Success false, and
 * a throwing registrar escapes after Success is already true. Results are read from static members
 * of InitQuarn and a file-wide counter, so the fixture resets them before each test.
 */
#include "host/core/InitQuarn.h"

#include <gtest/gtest.h>

#include "HostTestFixture.h"
#include "host/core/IRegisterHelper.h"
#include "host/core/QnStream.h"
#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/serialization.h"
#include "platform/interp/domain/interp.h"

namespace {

using hosttest::ThrownType;
using Quarn::Interface::IRegisterHelper;
using Quarn::Interface::RegisterHelperCatalogue;
namespace fs = std::filesystem;

// File-wide because the catalogue creates the registrar objects itself and a test has no instance
// to ask.
int g_registrarRuns = 0;
class CountingRegistrar : public IRegisterHelper {
public:
    void Register(interp::AppDomain& appdomain) override {
        ++g_registrarRuns;
        // The static domain must already be the one being registered when registrars run, since
        // registrar code may reach it through InitQuarn.
        EXPECT_EQ(&appdomain, InitQuarn::Appdomain.get());
        // The assembly is loaded before any registrar runs.
        EXPECT_TRUE(appdomain.HasType("HotUpdateScripts.Program"));
    }
};

class AssemblyStep : public hosttest::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        g_registrarRuns = 0;
        // Must follow HostTest::SetUp, which empties the catalogue and would drop an earlier
        // declaration.
        RegisterHelperCatalogue::Declare<CountingRegistrar>("Quarn.Core.RegisterAdaptors");
        go_ = engine::SceneObject::Create("InitQuarn");
        init_ = go_->AddComponent<InitQuarn>();
        InitQuarn::SetInstance(init_);
        init_->key = QUARN_TEST_ASSEMBLY_KEY;
    }
    void SetEditor(bool editor) {
        // Starts from default settings, so a call replaces the whole configuration and not just
        // the editor flag.
        engine::ApplicationSettings settings;
        settings.isEditor = editor;
        engine::Application::Configure(settings);
    }
    void Develop() { Tarqo::AssetComponentConfig::AssetLoadMode = Tarqo::AssetLoadMode::Develop; }
    // Counts the error entries that contain the text at any place, not only at their beginning.
    size_t LoadFailures(engine::ScopedLogCapture& capture, const char* start) {
        size_t n = 0;
        for (const auto& t : capture->Texts(engine::LogType::Error)) {
            if (t.find(start) != std::string::npos) ++n;
        }
        return n;
    }

    std::shared_ptr<engine::SceneObject> go_;
    std::shared_ptr<InitQuarn> init_;
};

TEST_F(AssemblyStep, ThePackagedAssemblyLoadsThroughTheDecryptingStreamAndRegistrarsRun) {
    InstallPackage("Main");
    init_->useJIT = InitQuarn::JITImmediately | InitQuarn::ForceInline;
    init_->LoadHotFixAssembly();
    ASSERT_TRUE(InitQuarn::Appdomain);
    EXPECT_TRUE(InitQuarn::Success);
    EXPECT_TRUE(InitQuarn::Appdomain->HasType("HotUpdateScripts.Program"));
    // The two flags combine to 10, and the domain receives that value unchanged.
    EXPECT_EQ(InitQuarn::Appdomain->DefaultJITFlags(), 10);
    EXPECT_EQ(g_registrarRuns, 1);
    ASSERT_TRUE(init_->AssemblyStream());
    EXPECT_FALSE(init_->SymbolStream());
}

TEST_F(AssemblyStep, SymbolsLoadWithTheAssemblyWhenAsked) {
    InstallPackage("Main");
    init_->usePdb = true;
    init_->LoadHotFixAssembly();
    EXPECT_TRUE(InitQuarn::Success);
    ASSERT_TRUE(init_->SymbolStream());
    // The stream is exactly as long as the plain symbol file, so no cipher padding was added to
    // it; AES padding would make it 1 to 16 bytes longer.
    EXPECT_EQ(init_->SymbolStream()->Length(),
              static_cast<int64_t>(fs::file_size(hosttest::FixtureDll().string() + ".mdb")));
}

TEST_F(AssemblyStep, DevelopModeEncryptsTheEditorAssemblyInMemory) {
    Develop();
    InstallEditorAssembly(false);  // no symbol file: with usePdb off it is never read
    // Sixteen characters make a valid AES key. The editor file is plain, so the same key both
    // encrypts it and reads it back.
    init_->key = "develop-key-16ch";
    init_->LoadHotFixAssembly();
    EXPECT_TRUE(InitQuarn::Success);
    EXPECT_TRUE(InitQuarn::Appdomain->HasType("HotUpdateScripts.Shapes.Point"));
    EXPECT_EQ(g_registrarRuns, 1);
}

// Each row breaks one precondition of the step. These failures come before the image is loaded, so
// they reach the caller as exceptions and produce no load error line.
TEST_F(AssemblyStep, FileAndKeyFailuresEndTheStepUncaught) {
    struct Case {
        const char* what;
        bool develop;
        bool installDll;
        bool usePdb;
        const char* key;
        const char* failure;
    };
    const Case cases[] = {
        {"no package", false, false, false, QUARN_TEST_ASSEMBLY_KEY,
         "System.IO.FileNotFoundException"},
        {"no editor assembly", true, false, false, "develop-key-16ch",
         "System.IO.FileNotFoundException"},
        {"short develop key", true, true, false, "short", "System.InvalidOperationException"},
        {"no editor symbols", true, true, true, "develop-key-16ch",
         "System.InvalidOperationException"},
    };
    for (const auto& c : cases) {
        // The rows share one component and the static state, so everything a previous row may have
        // changed is set again here.
        InitQuarn::Success = false;
        g_registrarRuns = 0;
        Tarqo::AssetComponentConfig::AssetLoadMode =
            c.develop ? Tarqo::AssetLoadMode::Develop : Tarqo::AssetLoadMode::Build;
        // Clears what an earlier row installed; otherwise the row for missing symbols could not
        // control which files exist.
        fs::remove_all(EditorDll().parent_path());
        if (c.installDll) InstallEditorAssembly(false);
        init_->usePdb = c.usePdb;
        init_->key = c.key;
        engine::ScopedLogCapture capture;
        EXPECT_EQ(ThrownType([&] { init_->LoadHotFixAssembly(); }), c.failure) << c.what;
        EXPECT_FALSE(InitQuarn::Success) << c.what;
        EXPECT_EQ(g_registrarRuns, 0) << c.what;
        EXPECT_EQ(LoadFailures(capture, "Load hotfix dll exception"), 0u) << c.what;
    }
}

TEST_F(AssemblyStep, AFailingLoadIsLoggedAndLeavesAnEmptyDomain) {
    InstallPackage("Main");
    init_->key = "wrong-key-16chr!";  // right size, wrong key: not an image
    engine::ScopedLogCapture capture;
    init_->LoadHotFixAssembly();
    EXPECT_FALSE(InitQuarn::Success);
    // The domain exists even though loading failed, so callers must look at Success and not at the
    // pointer.
    ASSERT_TRUE(InitQuarn::Appdomain);
    EXPECT_FALSE(InitQuarn::Appdomain->HasType("HotUpdateScripts.Program"));
    EXPECT_EQ(g_registrarRuns, 0);
    auto errors = capture->Texts(engine::LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Load hotfix dll exception：\nSystem.BadImageFormatException"),
              std::string::npos);
    // The entry points then find nothing.
    EXPECT_EQ(InitQuarn::Appdomain->Invoke(InitQuarn::HotMainType, InitQuarn::SetupGameMethod,
                                           nullptr, {}),
              nullptr);
}

// In the editor the first attempt logs a load failure, then the line about symbols, and the retry
// logs a second load failure: 2 + 1 = 3 errors. Outside the editor there is a single attempt and a
// single error.
TEST_F(AssemblyStep, WithSymbolsAFailingLoadIsRetriedOnceWithoutThemOnlyInTheEditor) {
    struct Case {
        bool editor;
        size_t loadLines;
        size_t pdbLines;
    };
    InstallPackage("Main");
    for (const Case c : {Case{true, 2, 1}, Case{false, 1, 0}}) {
        SetEditor(c.editor);
        init_->key = "wrong-key-16chr!";
        // Set in each round because the retry in the editor round switches it off.
        init_->usePdb = true;
        engine::ScopedLogCapture capture;
        auto first = InitQuarn::Appdomain;
        init_->LoadHotFixAssembly();
        EXPECT_FALSE(InitQuarn::Success);
        EXPECT_EQ(LoadFailures(capture, "Load hotfix dll exception：\n"), c.loadLines) << c.editor;
        EXPECT_EQ(LoadFailures(capture, "PDB unavailable\n"), c.pdbLines) << c.editor;
        EXPECT_EQ(capture->Texts(engine::LogType::Error).size(), c.loadLines + c.pdbLines);
        // The retry turns usePdb off on the component itself, so it stays off afterwards; without
        // a retry it keeps its value.
        EXPECT_EQ(init_->usePdb, !c.editor);
        EXPECT_EQ(g_registrarRuns, 0);
    }
}

TEST_F(AssemblyStep, InTheEditorTheRetryWithoutSymbolsCanSucceed) {
    // The symbol file belongs to another build: loading with it fails, without it works.
    SetEditor(true);
    Develop();
    InstallEditorAssembly(false);
    // Sixty-four equal bytes stand in for symbols that do not match the assembly.
    hosttest::WriteFile(EditorPdb(), std::vector<uint8_t>(64, 0x5A));
    // Gives both files the same write time, as InstallEditorAssembly does for a matching pair.
    fs::last_write_time(EditorPdb(), fs::last_write_time(EditorDll()));
    init_->key = "develop-key-16ch";
    init_->usePdb = true;
    engine::ScopedLogCapture capture;
    init_->LoadHotFixAssembly();
    EXPECT_TRUE(InitQuarn::Success);
    EXPECT_FALSE(init_->usePdb);
    // Only the attempt with symbols fails. The second one succeeds, so there is one load error and
    // the registrars run once, not once per attempt.
    EXPECT_EQ(LoadFailures(capture, "Load hotfix dll exception：\n"), 1u);
    EXPECT_EQ(LoadFailures(capture, "PDB unavailable\n"), 1u);
    EXPECT_EQ(g_registrarRuns, 1);
}

TEST_F(AssemblyStep, AFailingRegistrarEndsTheStepUncaught) {
    class Failing : public IRegisterHelper {
    public:
        void Register(interp::AppDomain&) override { runtime::Throw("System.Exception", "boom"); }
    };
    // Declared beside the counting registrar from SetUp. The count of 1 below shows that one had
    // run before this one threw.
    RegisterHelperCatalogue::Declare<Failing>("Quarn.Core.RegisterValueTypeBinder");
    InstallPackage("Main");
    EXPECT_EQ(ThrownType([&] { init_->LoadHotFixAssembly(); }), "System.Exception");
    EXPECT_TRUE(InitQuarn::Success);  // the assembly itself had loaded
    EXPECT_EQ(g_registrarRuns, 1);
}

TEST(InitQuarnScene, SettingsComeFromTheSceneDocument) {
    // The type has to be registered first so that the scene reader can turn the name in the
    // document into a component.
    InitQuarn::RegisterSceneType();
    auto read = [](const char* fields) {
        std::string error;
        auto go =
            engine::TemplateFromJson(std::string(R"({"name": "Start", "components": [)") +
                                         R"({"type": "InitQuarn", "fields": )" + fields + "}]}",
                                     &error);
        EXPECT_TRUE(go) << error;
        // Gives null when the template could not be built, so the ASSERT in the caller stops the
        // test before any field is read.
        return go ? go->GetComponent<InitQuarn>() : nullptr;
    };
    auto set = read(R"({"key": "scene-key-16char", "useJIT": 4, "usePdb": true})");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->key, "scene-key-16char");
    // The document stores the mode as a number, and 4 maps to NoJIT.
    EXPECT_EQ(set->useJIT, InitQuarn::NoJIT);
    EXPECT_TRUE(set->usePdb);
    // Fields absent from the document keep the defaults of the component.
    auto defaults = read("{}");
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->key, "");
    EXPECT_EQ(defaults->useJIT, InitQuarn::JITOnDemand);
    EXPECT_FALSE(defaults->usePdb);
}

TEST_F(AssemblyStep, InstanceIsTheLiveComponentOnly) {
    EXPECT_EQ(InitQuarn::Instance(), init_);
    // Destruction takes effect at the next tick. The fixture still holds shared pointers to the
    // object and component, so the null result shows that Instance looks at whether the component
    // is alive, not at whether its memory is.
    engine::Object::Destroy(go_);
    engine::Engine::Tick(0.0f);
    EXPECT_EQ(InitQuarn::Instance(), nullptr);
}

}  // namespace
