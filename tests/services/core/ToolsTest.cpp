/*
 * Checks the Tools helpers that bridge engine objects and interpreted types, along with its
 * conversion, text and time functions. The fixture defines a small family of interpreted types in
 * a playing domain, and tests attach instances of them to scene objects through adaptors, then
 * look them up, filter them or destroy them by type. Conversion and text tests need no domain but
 * depend on the current culture, which is process-wide here and so is set by the tests that rely
 * on it. The last test leaves play mode and reads the domain from an assembly on disk, so it
 * changes the working directory and has to restore it.
 */
#include "services/core/Tools.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "host/core/IRegisterHelper.h"
#include "host/core/InitQuarn.h"
#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "platform/engine/managed_object.h"
#include "platform/runtime/culture.h"
#include "platform/runtime/exception.h"
#include "tests/support/hot_adaptor.h"
#include "tests/support/playing_domain.h"
#include "tests/support/thrown.h"

namespace {

using Quarn::Core::Tools;
namespace fs = std::filesystem;

using testsupport::ThrownType;

using testsupport::HotAdaptor;

// A component with no interpreted instance behind it. Searches for hot components must pass over
// it, while a lookup by its host type must find it.
class PlainBehaviour : public engine::ScriptBehaviour {
public:
    std::string TypeName() const override { return "PlainBehaviour"; }
};

// Supplies a playing domain filled with the "Game" types and keeps the adaptors each test creates
// until TearDown.
class ToolsTest : public testsupport::PlayingDomainTest<> {
protected:
    ToolsTest() : PlayingDomainTest({.lifeCycle = false}) {}
    void SetUp() override {
        PlayingDomainTest::SetUp();
        // Tools keeps state between calls, so it is reset before and after each test.
        Tools::ResetForTests();
        const std::string behaviour = engine::ManagedTypeName("ScriptBehaviour");
        // Boss derives from Enemy, Hero derives from QnBehaviour, and Data is no behaviour at all.
        // Enemy and Hero share only the engine base, so a search for one must not return the
        // other. Over has two overloads so that a lookup by name alone is ambiguous.
        domain->DefineTypes(
            "Game",
            {interp::TypeBuilder("Quarn.Core", "QnBehaviour").Base(behaviour),
             interp::TypeBuilder("Game", "Enemy").Base(behaviour),
             interp::TypeBuilder("Game", "Boss").Base("Game.Enemy"),
             interp::TypeBuilder("Game", "Hero").Base("Quarn.Core.QnBehaviour"),
             interp::TypeBuilder("Game", "Data")
                 .Method("Twice", {"System.Int32"}, "System.Int32", true,
                         interp::MakeBody([](interp::Invocation& call) {
                             // Doubles its argument, so a test can tell that arguments reach the
                             // method and the result comes back: 21 gives 42.
                             return runtime::Box(call.IntArg(0) * 2);
                         }))
                 .Method("Name", {}, "System.String", true,
                         interp::MakeBody([](interp::Invocation&) { return runtime::Box("data"); }))
                 .Method("Over", {})
                 .Method("Over", {"System.Int32"})});
    }
    void TearDown() override {
        // The engine reset destroys no adaptor.
        made.Release();
        // Runs after the adaptors are released and before the base fixture takes down the domain.
        Tools::ResetForTests();
        PlayingDomainTest::TearDown();
    }

    // type must name an interpreted type of the domain; the cast gives null for any other kind and
    // the call on it would fail.
    interp::InstancePtr New(const std::string& type) {
        auto t = std::dynamic_pointer_cast<interp::ILType>(domain->GetType(type));
        return t->Instantiate();
    }
    // An adaptor on go standing for a new instance of type (none for an empty type).
    std::shared_ptr<HotAdaptor> Adapt(const std::shared_ptr<engine::SceneObject>& go,
                                      const std::string& type) {
        // An empty type yields an adaptor whose instance is null, the case that searches have to
        // skip.
        return made.Add(go, type.empty() ? nullptr : New(type));
    }

    testsupport::HotAdaptors made;
};

// Whatever the object is, the answer is the scene object it sits on, or null when there is none:
// for a null reference, a boxed number or an instance that is no behaviour.
TEST_F(ToolsTest, SceneObjectBehindEachKindOfObject) {
    auto go = engine::SceneObject::Create("Thing");
    auto enemy = Adapt(go, "Game.Enemy");
    auto data = New("Game.Data");
    EXPECT_EQ(Tools::GetSceneObject(runtime::Object()), nullptr);
    EXPECT_EQ(Tools::GetSceneObject(engine::ToManaged(go)), go);
    EXPECT_EQ(Tools::GetSceneObject(engine::ToManaged(go->transform())), go);
    EXPECT_EQ(Tools::GetSceneObject(engine::ToManaged(enemy)), go);
    EXPECT_EQ(Tools::GetSceneObject(enemy->instance), go);  // a behaviour: its adaptor's object
    EXPECT_EQ(Tools::GetSceneObject(data), nullptr);        // not a behaviour
    EXPECT_EQ(Tools::GetSceneObject(runtime::Box(3)), nullptr);
    EXPECT_EQ(Tools::FindSceneObjectForHotClass(data), nullptr);
}

// Components are added as Enemy, plain, empty adaptor, Boss, Hero. A search for Enemy gives Enemy
// then Boss, because a derived instance is assignable to its base; an unknown type name gives an
// empty list, not an error.
TEST_F(ToolsTest, HotComponentsFilterByAssignableTypeInComponentOrder) {
    auto go = engine::SceneObject::Create("Thing");
    auto enemy = Adapt(go, "Game.Enemy");
    go->AddComponent<PlainBehaviour>();
    Adapt(go, "");  // an adaptor without instance is skipped
    auto boss = Adapt(go, "Game.Boss");
    auto hero = Adapt(go, "Game.Hero");

    using List = std::vector<interp::InstancePtr>;
    EXPECT_EQ(Tools::GetHotComponent(*go, "Game.Enemy"), (List{enemy->instance, boss->instance}));
    EXPECT_EQ(Tools::GetHotComponent(*go, "Game.Boss"), (List{boss->instance}));
    EXPECT_EQ(Tools::GetHotComponent(*go, "Game.Data"), List{});
    EXPECT_EQ(Tools::GetHotComponent(*go, "Game.Missing"), List{});
    EXPECT_EQ(Tools::GetHotComponent(*go, *domain->GetType("Quarn.Core.QnBehaviour")),
              (List{hero->instance}));
    // The overload taking a list of adaptors keeps the order of that list: Hero is dropped and
    // Boss stays ahead of Enemy, the reverse of the component order.
    EXPECT_EQ(Tools::GetHotComponent({hero, boss, enemy}, *domain->GetType("Game.Enemy")),
              (List{boss->instance, enemy->instance}));
}

TEST_F(ToolsTest, HotComponentsInChildrenIncludeInactiveDescendants) {
    auto root = engine::SceneObject::Create("Root");
    auto child = engine::SceneObject::Create("Child");
    child->transform()->SetParent(root->transform());
    // Deactivating the child separates the two searches: the one below a given root still finds
    // its Boss, the engine-wide one does not.
    child->SetActive(false);
    auto top = Adapt(root, "Game.Enemy");
    auto below = Adapt(child, "Game.Boss");
    EXPECT_EQ(Tools::GetHotComponentInChildren(*root, "Game.Enemy"),
              (std::vector<interp::InstancePtr>{top->instance, below->instance}));
    // Only active objects count for the engine-wide search.
    auto all = Tools::GetAllBehaviourAdapters();
    // An assertion, since the next line indexes the first element.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], top);
}

TEST_F(ToolsTest, DestroyHotComponentRemovesOnlyTheMatchingAdaptors) {
    auto go = engine::SceneObject::Create("Thing");
    auto enemy = Adapt(go, "Game.Enemy");
    // A second adaptor of the same type shows that matching goes by instance; matching by type
    // would destroy both.
    auto other = Adapt(go, "Game.Enemy");
    auto empty = Adapt(go, "");
    Tools::DestroyHotComponent(*go, enemy->instance);
    // A frame runs before liveness is checked, so a destruction put off until the frame's end is
    // counted too.
    engine::Engine::Tick(0.0f);
    EXPECT_FALSE(engine::Object::IsAlive(enemy.get()));
    EXPECT_TRUE(engine::Object::IsAlive(other.get()));
    EXPECT_TRUE(engine::Object::IsAlive(empty.get()));
    // The empty adaptor's own instance is null, so a bare comparison would match it and destroy
    // it.
    Tools::DestroyHotComponent(*go, nullptr);  // nothing matches null
    engine::Engine::Tick(0.0f);
    EXPECT_TRUE(engine::Object::IsAlive(empty.get()));
}

// The wanted type decides where the value comes from: a host type selects the object itself or one
// of its components, an interpreted type selects an instance held by an adaptor. Nothing suitable
// gives null, whereas a null source throws.
TEST_F(ToolsTest, InstanceFromSceneObjectByFieldType) {
    auto go = engine::SceneObject::Create("Thing");
    go->AddComponent<PlainBehaviour>();
    Adapt(go, "");
    auto boss = Adapt(go, "Game.Boss");
    auto asObj = engine::ToManaged(go);
    // Host types are made from the managed names alone, as a field of that type would describe
    // itself.
    auto transformType = interp::HostType::Create(engine::ManagedTypeName("Transform"));
    auto plainType = interp::HostType::Create(engine::ManagedTypeName("PlainBehaviour"));
    auto sceneObjectType = interp::HostType::Create(engine::ManagedTypeName("SceneObject"));
    auto cameraType = interp::HostType::Create(engine::ManagedTypeName("Camera"));

    EXPECT_EQ(engine::FromManaged(Tools::GetInstanceFromSceneObject(*transformType, asObj)),
              go->transform());
    // The object carries no Enemy, but its Boss is assignable to one and is returned.
    EXPECT_EQ(Tools::GetInstanceFromSceneObject(*domain->GetType("Game.Enemy"), asObj),
              boss->instance);
    EXPECT_EQ(Tools::GetInstanceFromSceneObject(*domain->GetType("Game.Hero"), asObj), nullptr);
    EXPECT_EQ(engine::FromManaged(Tools::GetInstanceFromSceneObject(*plainType, asObj)),
              go->GetComponent("PlainBehaviour"));
    EXPECT_EQ(Tools::GetInstanceFromSceneObject(*cameraType, asObj), nullptr);
    // Already of the type: the object itself.
    EXPECT_EQ(Tools::GetInstanceFromSceneObject(*sceneObjectType, asObj), asObj);
    // An interpreted instance that already has the wanted type also comes back unchanged.
    EXPECT_EQ(Tools::GetInstanceFromSceneObject(*domain->GetType("Game.Boss"), boss->instance),
              boss->instance);
    // From a component: its object's values.
    EXPECT_EQ(engine::FromManaged(
                  Tools::GetInstanceFromSceneObject(*transformType, engine::ToManaged(boss))),
              go->transform());
    EXPECT_EQ(ThrownType([&] { (void)Tools::GetInstanceFromSceneObject(*plainType, nullptr); }),
              "System.NullReferenceException");
}

// Lookups by name answer null for an unknown type instead of throwing, so callers must check the
// result.
TEST_F(ToolsTest, TypesAndInstancesByNameWhilePlaying) {
    EXPECT_EQ(Tools::Domain(), domain);
    EXPECT_EQ(Tools::GetHotType("Game.Enemy"), domain->GetType("Game.Enemy"));
    EXPECT_EQ(Tools::GetHotType("Game.Missing"), nullptr);
    EXPECT_EQ(Tools::GetHotType("System.Int32"), nullptr);  // not interpreted
    ASSERT_TRUE(Tools::GetHotILType("Game.Boss"));
    EXPECT_EQ(Tools::GetHotILType("Game.Boss")->FullName(), "Game.Boss");
    auto instance = Tools::GetHotInstance("Game.Data");
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->Type()->FullName(), "Game.Data");
    EXPECT_EQ(Tools::GetHotInstance("Game.Missing"), nullptr);
    EXPECT_TRUE(Tools::HasHotType("Game.Data"));
    EXPECT_FALSE(Tools::HasHotType("Game.Missing"));
}

// The two overloads differ at the edges. By name, QnBehaviour itself counts and an unknown name
// throws; by type, only classes derived from it count.
TEST_F(ToolsTest, BehaviourTypeTests) {
    EXPECT_TRUE(Tools::IsQnBehaviourType("Game.Hero"));
    EXPECT_TRUE(Tools::IsQnBehaviourType("Quarn.Core.QnBehaviour"));  // the class itself counts
    EXPECT_FALSE(Tools::IsQnBehaviourType("Game.Enemy"));
    EXPECT_EQ(ThrownType([] { (void)Tools::IsQnBehaviourType("Game.Missing"); }),
              "System.NullReferenceException");
    EXPECT_TRUE(Tools::IsQnBehaviourType(*domain->GetType("Game.Hero")));
    EXPECT_FALSE(Tools::IsQnBehaviourType(*domain->GetType("Quarn.Core.QnBehaviour")));  // strict
    EXPECT_FALSE(Tools::IsQnBehaviourType(*domain->GetType("Game.Data")));
    // A type of another domain is judged by its base's name.
    auto other = interp::AppDomain::Create();
    // This domain has its own QnBehaviour, a different type object from the one in the start-up
    // domain, so comparing type objects would reject this Hero.
    other->DefineTypes("Other",
                       {interp::TypeBuilder("Quarn.Core", "QnBehaviour"),
                        interp::TypeBuilder("Other", "Hero").Base("Quarn.Core.QnBehaviour")});
    EXPECT_TRUE(Tools::IsQnBehaviourType(*other->GetType("Other.Hero")));
}

TEST_F(ToolsTest, InvokeHotMethodThroughTheStartUpDomain) {
    EXPECT_EQ(runtime::TextOf(Tools::InvokeHotMethod("Game.Data", "Name")), "data");
    // The third argument is the instance; Twice is static, so null is passed and the arguments
    // follow.
    EXPECT_EQ(runtime::Unbox<int32_t>(
                  Tools::InvokeHotMethod("Game.Data", "Twice", nullptr, {runtime::Box(21)})),
              42);
    EXPECT_EQ(Tools::InvokeHotMethod("Game.Missing", "Name"), nullptr);
    EXPECT_EQ(Tools::InvokeHotMethod("Game.Data", "Missing"), nullptr);
    // With no domain the call throws, unlike a missing type or method, which gives null.
    InitQuarn::Appdomain.reset();
    EXPECT_EQ(ThrownType([] { (void)Tools::InvokeHotMethod("Game.Data", "Name"); }),
              "System.NullReferenceException");
}

// The three outcomes stay distinct: one match gives its parameters, no match gives an empty
// optional, and two overloads of the name throw.
TEST_F(ToolsTest, MethodParametersByName) {
    const auto& data = *domain->GetType("Game.Data");
    auto params = Tools::GetHotMethodParams(data, "Twice");
    ASSERT_TRUE(params);
    ASSERT_EQ(params->size(), 1u);
    EXPECT_EQ((*params)[0].typeName, "System.Int32");
    EXPECT_FALSE(Tools::GetHotMethodParams(data, "Missing"));
    EXPECT_EQ(ThrownType([&] { (void)Tools::GetHotMethodParams(data, "Over"); }),
              "System.Reflection.AmbiguousMatchException");
}

TEST_F(ToolsTest, CanAssignToChecksItsArguments) {
    auto boss = New("Game.Boss");
    auto enemyType = domain->GetType("Game.Enemy");
    // The direction matters: a Boss can stand for an Enemy, but an Enemy cannot stand for a Boss.
    EXPECT_TRUE(Tools::CanAssignTo(boss, enemyType.get()));
    EXPECT_FALSE(Tools::CanAssignTo(New("Game.Enemy"), domain->GetType("Game.Boss").get()));
    // Matched by full name in the start-up domain.
    auto stranger = interp::HostType::Create("Game.Enemy");
    // A host type is no interpreted type, yet its name leads to Game.Enemy, which Boss derives
    // from. A name the domain does not know gives false instead of an error.
    EXPECT_TRUE(Tools::CanAssignTo(boss, stranger.get()));
    auto unknown = interp::HostType::Create("Game.Unknown");
    EXPECT_FALSE(Tools::CanAssignTo(boss, unknown.get()));
    // A value that is not an interpreted instance is a cast error; only null, as the object or as
    // the type, is a null reference error.
    EXPECT_EQ(ThrownType([&] { (void)Tools::CanAssignTo(runtime::Box(1), enemyType.get()); }),
              "System.InvalidCastException");
    EXPECT_EQ(ThrownType([&] { (void)Tools::CanAssignTo(nullptr, enemyType.get()); }),
              "System.NullReferenceException");
    EXPECT_EQ(ThrownType([&] { (void)Tools::CanAssignTo(boss, nullptr); }),
              "System.NullReferenceException");
}

// Uses no fixture, so these conversions work without a domain.
TEST(ToolsConvert, SimpleValuesFromTextAndTheirFailures) {
    runtime::CultureInfo::SetCurrentCulture("");
    struct Case {
        runtime::Object value;
        const char* type;
        std::string expected;  // text of the result, "null" for none
        size_t errors;
    };
    // Text that cannot be read as the type gives the type's default and one logged error: "300" is
    // past the 255 a Byte can hold, so the result is 0. A boxed number asked for as another number
    // type also gives 0 but logs two errors. A null value stays null and logs nothing.
    const Case cases[] = {
        {runtime::Box(""), "System.Int32", "0", 0},
        {runtime::Box(""), "System.String", "", 0},  // already text
        {runtime::Box(""), "Game.Data", "null", 0},
        {runtime::Box("42"), "System.Int32", "42", 0},
        {runtime::Box("-7"), "System.Int64", "-7", 0},
        {runtime::Box("1.5"), "System.Single", "1.5", 0},
        {runtime::Box("true"), "System.Boolean", "True", 0},
        {runtime::Box("abc"), "System.Int32", "0", 1},
        {runtime::Box("300"), "System.Byte", "0", 1},  // overflow
        {runtime::Box(5), "System.String", "5", 0},
        {runtime::Box(5), "System.Single", "0", 2},  // numbers convert to text only
        {runtime::Box(5), "System.Int32", "5", 0},
        {nullptr, "System.Int32", "null", 0},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case keeps the error counts from adding up.
        engine::ScopedLogCapture capture;
        auto result = Tools::ConvertSimpleType(c.value, c.type);
        EXPECT_EQ(result ? result->ToString() : "null", c.expected)
            << runtime::TextOf(c.value) << " -> " << c.type;
        EXPECT_EQ(capture->Texts(engine::LogType::Error).size(), c.errors)
            << runtime::TextOf(c.value) << " -> " << c.type;
    }
    engine::ScopedLogCapture capture;
    (void)Tools::ConvertSimpleType(runtime::Box(5), "System.Single");
    // Both messages name the value and the target type, in this order. The second is matched up to
    // its line break because more text may follow it.
    auto errors = capture->Texts(engine::LogType::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("无法转换成类型：'5' ==> System.Single"), std::string::npos);
    EXPECT_NE(errors[1].find("类型转换出错：'5' ==> System.Single\n"), std::string::npos);
    EXPECT_EQ(ThrownType([] { (void)Tools::ConvertSimpleType(runtime::Box(1), ""); }),
              "System.NullReferenceException");
}

TEST(ToolsConvert, TextReadsInTheCurrentCulture) {
    // In German text the comma is the decimal separator, so "1,5" reads as 1.5.
    runtime::CultureInfo::SetCurrentCulture("de-DE");
    auto v = Tools::ConvertSimpleType(runtime::Box("1,5"), "System.Double");
    EXPECT_EQ(runtime::Unbox<double>(v), 1.5);
    // Put back because later tests in the process would otherwise read and write numbers the
    // German way.
    runtime::CultureInfo::SetCurrentCulture("");
}

// The unit steps up at exactly 1024: 1023 stays in bytes, 1536 / 1024 gives 1.50KB, and 1048576,
// which is 1024 * 1024, gives 1.00MB. Two decimals are written even for bytes, with the culture's
// separator.
TEST(ToolsText, DisplaySizes) {
    runtime::CultureInfo::SetCurrentCulture("");
    EXPECT_EQ(Tools::GetDisplaySize(1023.0f), "1023.00B");
    EXPECT_EQ(Tools::GetDisplaySize(1024.0f), "1.00KB");
    EXPECT_EQ(Tools::GetDisplaySize(1536.0f), "1.50KB");
    EXPECT_EQ(Tools::GetDisplaySize(1048576.0f), "1.00MB");
    EXPECT_EQ(Tools::GetDisplaySize(0.0f), "0.00B");
    runtime::CultureInfo::SetCurrentCulture("de-DE");
    EXPECT_EQ(Tools::GetDisplaySize(1024.0f), "1,00KB");
    runtime::CultureInfo::SetCurrentCulture("");
}

TEST(ToolsText, EnsureEndWithAndTimeStamp) {
    std::string path = "a/b";
    // Changes the string in place; the second call finds the ending there and must not double it.
    Tools::EnsureEndWith(path, "/");
    EXPECT_EQ(path, "a/b/");
    Tools::EnsureEndWith(path, "/");
    EXPECT_EQ(path, "a/b/");
    auto now = static_cast<int64_t>(std::time(nullptr));
    // The clock may pass into the next second between the two reads, so a difference of one is
    // accepted.
    EXPECT_LE(std::abs(Tools::TimeStamp() - now), 1);
}

// Outside play mode each read of Domain builds a fresh domain from the editor assembly and runs
// every registrar on it.
int g_registrarRuns = 0;
// Counts its runs, which shows how many domains were built and prepared.
class CountingRegistrar : public Quarn::Interface::IRegisterHelper {
public:
    void Register(interp::AppDomain&) override { ++g_registrarRuns; }
};

TEST(ToolsDomain, OutsidePlayModeEveryReadBuildsAFreshDomain) {
    engine::Engine::Reset();
    InitQuarn::ResetForTests();
    Quarn::Interface::RegisterHelperCatalogue::ForgetForTests();
    // Any registrars declared earlier were forgotten just above, so the count below comes from
    // this one alone.
    Quarn::Interface::RegisterHelperCatalogue::Declare<CountingRegistrar>(
        "Quarn.Core.RegisterAdaptors");
    // The process id keeps test processes running at the same time out of each other's folders.
    auto root = fs::temp_directory_path() / ("quarn_tools_" + std::to_string(::getpid()));
    auto folder = root / "Assets/HotUpdateResources/Dll/Hidden~";
    fs::create_directories(folder);
    fs::copy_file(fs::path(QUARN_FIXTURE_ASSEMBLIES) / "HotUpdateScripts.dll",
                  folder / "HotUpdateScripts.dll", fs::copy_options::overwrite_existing);
    auto previous = fs::current_path();
    // The assembly is looked up relative to the working directory, so the test moves into the
    // folder that holds the copied tree.
    fs::current_path(root);

    engine::Application::isPlaying(false);
    InitQuarn::Appdomain = interp::AppDomain::Create();  // not used outside play mode
    auto first = Tools::Domain();
    auto second = Tools::Domain();
    EXPECT_NE(first, second);
    EXPECT_NE(first, InitQuarn::Appdomain);
    EXPECT_TRUE(second->HasType("HotUpdateScripts.Program"));
    // One run for each of the two reads. It is checked before the HasHotType call, which may build
    // another domain and raise the count.
    EXPECT_EQ(g_registrarRuns, 2);
    EXPECT_TRUE(Tools::HasHotType("HotUpdateScripts.Player"));
    EXPECT_FALSE(Tools::IsQnBehaviourType(*second->GetType("HotUpdateScripts.Player")));

    // The working directory is restored first, so that the tree being removed is no longer the
    // current directory.
    fs::current_path(previous);
    fs::remove_all(root);
    Quarn::Interface::RegisterHelperCatalogue::ForgetForTests();
    InitQuarn::ResetForTests();
    Tools::ResetForTests();
    engine::Engine::Reset();
}

}  // namespace
