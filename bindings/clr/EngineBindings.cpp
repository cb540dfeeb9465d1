// The engine part of the surface: base objects, scene objects, components, transforms,
// behaviours, the console, time, assets, built-in resources and the UI widgets.
#include <map>

#include "bindings/clr/CLRBindings.h"
#include "bindings/clr/Values.h"
#include "host/binders/BoundValueTypes.h"
#include "platform/engine/asset_bundle.h"
#include "platform/engine/assets.h"
#include "platform/engine/coroutine.h"
#include "platform/engine/debug.h"
#include "platform/engine/messages.h"
#include "platform/engine/resources.h"
#include "platform/engine/time.h"
#include "platform/engine/ui.h"
#include "platform/interp/domain/executor.h"

namespace Quarn::Bindings {

namespace {

using engine::ManagedTypeName;

// These names are built during static initialization, so DescribeEngine must not be called from
// another file's static initializer: the strings could still be unconstructed there.
const std::string kVoid = "System.Void", kString = "System.String", kFloat = "System.Single",
                  kInt = "System.Int32", kBool = "System.Boolean", kObject = "System.Object",
                  kType = "System.Type";
const std::string kV3 = Quarn::Core::kVector3TypeName, kV2 = Quarn::Core::kVector2TypeName,
                  kQuat = Quarn::Core::kQuaternionTypeName;
// Types refer to one another by these strings, as base names and as parameter and return types.
// Overloads with the same number of parameters, such as the two StopCoroutine forms, differ only
// by them, so a name must be spelled the same wherever its type is described or used.
const std::string kEngineObject = ManagedTypeName("Object"), kGo = ManagedTypeName("SceneObject"),
                  kComponent = ManagedTypeName("Component"),
                  kTransform = ManagedTypeName("Transform"),
                  kBehaviour = ManagedTypeName("Behaviour"),
                  kScript = ManagedTypeName("ScriptBehaviour"),
                  kOptions = ManagedTypeName("SendOptions"),
                  kRoutine = ManagedTypeName("Coroutine"), kEvent = ManagedTypeName("EngineEvent"),
                  kCallback = ManagedTypeName("EventCallback");

// The receiver of a member of a destroyed object: the engine's missing-reference error.
template <class T>
std::shared_ptr<T> Live(const Call& c) {
    // A shared pointer can outlive the engine's destruction of its object, so a non-null pointer
    // is not enough and IsAlive is asked as well. Without this step a getter would read the
    // leftover fields of a destroyed object. A receiver that is no engine object skips the test
    // and is left to SelfEngine.
    auto o = engine::FromManaged(c.Self());
    if (o && !engine::Object::IsAlive(o.get())) {
        runtime::Throw("engine.MissingReferenceException",
                       "The object of type '" + o->TypeName() +
                           "' has been destroyed but you are still trying to access it.");
    }
    return c.SelfEngine<T>();
}

// Null and destroyed objects count as null; anything else is alive.
bool Alive(const runtime::Object& o) {
    // The order matters: null is dead, a non-null object that is not the engine's counts as alive,
    // and only engine objects are asked for their state.
    if (!o) return false;
    auto e = engine::FromManaged(o);
    return !e || engine::Object::IsAlive(e.get());
}

// Equality behind Equals, op_Equality and op_Inequality. It settles the dead cases first, then
// engine identity, then ordinary equality. It never throws for a destroyed object, because
// comparing with null is how calling code finds out that an object is gone.
bool SameObject(const runtime::Object& a, const runtime::Object& given) {
    // An interpreted behaviour compared with its own component.
    auto instance = interp::AsInstance(given);
    // An instance that stands on a separate host object is replaced by that object, so the
    // identity test below sees the engine component. An instance that is its own host object stays
    // as it is.
    runtime::Object b = instance && !instance->HostObjectIsSelf() ? instance->CLRInstance() : given;
    bool aliveA = Alive(a), aliveB = Alive(b);
    // Reached with at least one side dead, so the comparison is true only when both are. A
    // destroyed object against null gives false == false, hence equal; a destroyed object against
    // a live one gives false == true, hence different.
    if (!aliveA || !aliveB) return aliveA == aliveB;
    auto ea = engine::FromManaged(a), eb = engine::FromManaged(b);
    // One engine object is enough to decide by pointer: if the other side is not an engine object
    // its pointer is null and the answer is false. Only two non-engine objects reach
    // runtime::Equals.
    if (ea || eb) return ea == eb;
    return runtime::Equals(a, b);
}

// Gives null both for a null pointer and for an engine object that is not a component, so callers
// can use the result directly as a condition.
std::shared_ptr<engine::Component> AsComponent(const std::shared_ptr<engine::Object>& o) {
    return std::dynamic_pointer_cast<engine::Component>(o);
}

// The engine copy behind every instantiate form: a scene object's tree, or a component's object
// (answering the copied component), placed as the form says.
Ret Copy(const Call& c, const std::shared_ptr<engine::Transform>& parent, bool worldStays,
         const engine::Vector3* position, const engine::Quaternion* rotation) {
    // Position and rotation come as a pair: rotation is dereferenced whenever position is set, so
    // a caller passes both or neither. Argument 0 is the original in every form that ends up here.
    auto original = engine::FromManaged(c.Arg(0));
    if (!engine::Object::IsAlive(original.get())) {
        runtime::Throw("System.ArgumentException", "The Object you want to instantiate is null.");
    }
    std::shared_ptr<engine::SceneObject> copy;
    std::shared_ptr<engine::Object> answer;
    if (auto go = std::dynamic_pointer_cast<engine::SceneObject>(original)) {
        // A given position selects the placing overload, and worldStays is then not consulted.
        // Without one, the parent and the flag decide where the copy ends up.
        copy = position ? engine::Instantiate(go, *position, *rotation, parent)
                        : engine::Instantiate(go, parent, worldStays);
        answer = copy;
    } else if (auto comp = AsComponent(original)) {
        // The component's copy comes back without a placement, so its scene object is looked up
        // and moved afterwards. The position is set after parenting, through the position and
        // rotation setters rather than the local fields, and is skipped if no copy or no object
        // came back.
        auto copied = engine::detail::InstantiateComponent(comp, parent);
        copy = copied ? copied->sceneObject() : nullptr;
        if (copy && position) {
            copy->transform()->position(*position);
            copy->transform()->rotation(*rotation);
        }
        answer = copied;
    } else {
        // The parameter type is the general engine object, so assets such as a TextAsset or a
        // Sprite can be passed as well; they end here with an exception instead of a null answer.
        runtime::Throw("System.InvalidCastException", "only scene objects and components copy");
    }
    return Ret::Engine(answer);
}

// Adds five overloads per call and is called twice, once for the plain forms and once for the
// generic ones. Both share the same function bodies; only the type of the original and of the
// answer changes, from the engine object's name to "T".
void InstantiateForms(TypeSpec& s, bool generic) {
    auto form = [&](std::vector<std::string> params, Fn fn) {
        const std::string self = generic ? "T" : kEngineObject;
        // The original goes in front of the listed parameters, which moves each of them up by one.
        // For example {kTransform, kBool} becomes {"T", kTransform, kBool}, which is why the
        // bodies read the parent from argument 1 and the flag from argument 2.
        params.insert(params.begin(), self);
        if (generic) {
            s.Generic("Instantiate", 1, params, "T", true, std::move(fn));
        } else {
            s.Static("Instantiate", params, kEngineObject, std::move(fn));
        }
    };
    form({}, [](Call& c) { return Copy(c, nullptr, false, nullptr, nullptr); });
    form({kTransform},
         [](Call& c) { return Copy(c, c.Engine<engine::Transform>(1), false, nullptr, nullptr); });
    form({kTransform, kBool}, [](Call& c) {
        return Copy(c, c.Engine<engine::Transform>(1), c.Bool(2), nullptr, nullptr);
    });
    // The pointers handed to Copy refer to locals of this body, which is enough because Copy uses
    // them only before it returns.
    form({kV3, kQuat}, [](Call& c) {
        auto p = Vec3Arg(c, 1);
        auto r = QuatArg(c, 2);
        return Copy(c, nullptr, false, &p, &r);
    });
    form({kV3, kQuat, kTransform}, [](Call& c) {
        auto p = Vec3Arg(c, 1);
        auto r = QuatArg(c, 2);
        return Copy(c, c.Engine<engine::Transform>(3), false, &p, &r);
    });
}

TypeSpec EngineObject() {
    TypeSpec s{.name = kEngineObject};
    s.Ctor({}, [](Call&) { return Ret(nullptr); });
    s.Get("name", kString, [](Call& c) { return Ret(Live<engine::Object>(c)->name()); });
    s.Set("name", kString, [](Call& c) { Live<engine::Object>(c)->name(c.Str(0)); });
    s.Method("GetInstanceID", {}, kInt,
             [](Call& c) { return Ret(Live<engine::Object>(c)->GetInstanceID()); });
    // ToString, Equals and GetHashCode take the receiver without going through Live, so they still
    // answer for a destroyed object where the name and the instance id would throw.
    s.Method("ToString", {}, kString, [](Call& c) {
        auto o = engine::FromManaged(c.Self());
        return Ret(o ? o->ToString() : runtime::TextOf(c.Self()));
    });
    s.Method("Equals", {kObject}, kBool,
             [](Call& c) { return Ret(SameObject(c.Self(), c.Arg(0))); });
    // Equal live engine objects are the same pointer and so share the instance id, which keeps the
    // hash in step with Equals. A receiver that is no engine object hashes to 0.
    s.Method("GetHashCode", {}, kInt, [](Call& c) {
        auto o = engine::FromManaged(c.Self());
        return Ret(o ? o->GetInstanceID() : 0);
    });
    // The argument is not checked with Live, so a null or already destroyed object raises no
    // missing-reference error here; what happens to it is decided by the engine's Destroy.
    s.Static("Destroy", {kEngineObject}, kVoid, [](Call& c) {
        engine::Object::Destroy(engine::FromManaged(c.Arg(0)));
        return Ret();
    });
    s.Static("Destroy", {kEngineObject, kFloat}, kVoid, [](Call& c) {
        engine::Object::Destroy(engine::FromManaged(c.Arg(0)), c.Float(1));
        return Ret();
    });
    s.Static("DestroyImmediate", {kEngineObject}, kVoid, [](Call& c) {
        engine::Object::DestroyImmediate(engine::FromManaged(c.Arg(0)));
        return Ret();
    });
    s.Static("KeepAcrossSceneLoads", {kEngineObject}, kVoid, [](Call& c) {
        engine::Object::KeepAcrossSceneLoads(engine::FromManaged(c.Arg(0)));
        return Ret();
    });
    InstantiateForms(s, false);
    InstantiateForms(s, true);
    // The finds are the component redirections' (they see interpreted types).
    for (const char* name : {"FindObjectsOfType", "FindObjectOfType"}) {
        // Only the plural name answers an array. The form taking a type is not generic and answers
        // engine objects, so its caller has to cast; the other two name their result through one
        // generic parameter.
        const bool many = std::string(name) == "FindObjectsOfType";
        // Served describes a member without giving it a function, so a call depends on a
        // redirection being registered for it. The flag after the return type marks a static
        // member, the next one a constructor, and the last number counts the generic parameters.
        s.Served(name, {kType}, many ? kEngineObject + "[]" : kEngineObject, true);
        s.Served(name, {}, many ? "T[]" : "T", true, false, 1);
        s.Served(name, {kBool}, many ? "T[]" : "T", true, false, 1);
    }
    // Makes an object usable as a condition: null and destroyed objects give false.
    s.Static("op_Implicit", {kEngineObject}, kBool, [](Call& c) { return Ret(Alive(c.Arg(0))); });
    // The operators are static, so both operands are arguments, while Equals takes its left side
    // from the receiver. All of them go through SameObject and therefore agree.
    s.Static("op_Equality", {kEngineObject, kEngineObject}, kBool,
             [](Call& c) { return Ret(SameObject(c.Arg(0), c.Arg(1))); });
    s.Static("op_Inequality", {kEngineObject, kEngineObject}, kBool,
             [](Call& c) { return Ret(!SameObject(c.Arg(0), c.Arg(1))); });
    return s;
}

// The message family of scene objects and components, served by the message redirections.
void Messages(TypeSpec& s) {
    // Three names with four parameter lists each give twelve members. The two lists of length two
    // differ only in the second type, an object or the send options, so a lookup by parameter
    // count alone could not tell them apart.
    for (const char* name : {"SendMessage", "SendMessageUpwards", "BroadcastMessage"}) {
        for (const auto& ps : std::vector<std::vector<std::string>>{{kString},
                                                                    {kString, kObject},
                                                                    {kString, kOptions},
                                                                    {kString, kObject, kOptions}}) {
            s.Served(name, ps, kVoid, false);
        }
    }
}

// Lets the lookups below be written once for both owners: a scene object answers itself, a
// component answers the object it sits on. The choice is made at compile time, so the scene object
// version never contains the component branch.
template <class Owner>
std::shared_ptr<engine::SceneObject> OwnerObject(const Call& c) {
    auto o = Live<Owner>(c);
    if constexpr (std::is_same_v<Owner, engine::SceneObject>) {
        return o;
    } else {
        auto go = o->sceneObject();
        // A component can pass the Live test and still have no scene object; the callers use the
        // result without a null check, so the case ends here.
        if (!go) Call::ThrowDead();
        return go;
    }
}

// GetComponent<T> and its kin: the finds the redirections serve, and the searches over the
// object's tree.
template <class Owner>
void ComponentLookups(TypeSpec& s) {
    // Owner is the C++ type of the receiver and must match the type being described, because
    // OwnerObject casts to it. The served members have no body and do not depend on it.
    s.Served("GetComponent", {}, "T", false, false, 1);
    s.Served("GetComponent", {kString}, kComponent, false);
    s.Served("GetComponents", {}, "T[]", false, false, 1);
    // Collects every component the engine reports for the tree, and FirstOfType then picks by the
    // call's generic argument. The order of the engine's list therefore decides which of several
    // matches is returned.
    s.Generic("GetComponentInChildren", 1, {}, "T", false, [](Call& c) {
        return FirstOfType(
            c, OwnerObject<Owner>(c)->template GetComponentsInChildren<engine::Component>());
    });
    s.Generic("GetComponentInParent", 1, {}, "T", false, [](Call& c) {
        // The search starts at the object itself, so its own component wins over an ancestor's.
        // With a match only on the grandparent, two rounds give an empty result and the third
        // returns it; past the root the answer is null.
        for (auto go = OwnerObject<Owner>(c); go; go = go->parent()) {
            Ret r = FirstOfType(c, go->GetComponents());
            if (r.obj()) return r;
        }
        return Ret(nullptr);
    });
}

TypeSpec SceneObjectType() {
    using GO = engine::SceneObject;
    TypeSpec s{.name = kGo, .baseName = kEngineObject};
    // Unlike the constructors of the engine object and the script behaviour, which answer null,
    // these create a real scene object and return it as the new instance.
    s.Ctor({}, [](Call&) { return Ret::Engine(GO::Create()); });
    s.Ctor({kString}, [](Call& c) { return Ret::Engine(GO::Create(c.Str(0))); });
    s.Get("transform", kTransform, [](Call& c) { return Ret::Engine(Live<GO>(c)->transform()); });
    s.Get("activeSelf", kBool, [](Call& c) { return Ret(Live<GO>(c)->activeSelf()); });
    s.Get("activeInHierarchy", kBool,
          [](Call& c) { return Ret(Live<GO>(c)->activeInHierarchy()); });
    s.Method("SetActive", {kBool}, kVoid, [](Call& c) {
        Live<GO>(c)->SetActive(c.Bool(0));
        return Ret();
    });
    s.Get("tag", kString, [](Call& c) { return Ret(Live<GO>(c)->tag); });
    s.Set("tag", kString, [](Call& c) { Live<GO>(c)->tag = c.Str(0); });
    s.Get("layer", kInt, [](Call& c) { return Ret(Live<GO>(c)->layer); });
    s.Set("layer", kInt, [](Call& c) { Live<GO>(c)->layer = c.Int(0); });
    s.Method("CompareTag", {kString}, kBool,
             [](Call& c) { return Ret(Live<GO>(c)->CompareTag(c.Str(0))); });
    // The component redirections take the first generic and the first plain AddComponent.
    s.Served("AddComponent", {}, "T", false, false, 1);
    s.Served("AddComponent", {kType}, kComponent, false);
    ComponentLookups<GO>(s);
    s.Static("Find", {kString}, kGo, [](Call& c) { return Ret::Engine(GO::Find(c.Str(0))); });
    // Each match is turned into its managed form first, and the array is then given the scene
    // object's element type. With no match the array is built from an empty list, so callers can
    // loop without a null test.
    s.Static("FindSceneObjectsWithTag", {kString}, kGo + "[]", [](Call& c) {
        std::vector<runtime::Object> items;
        for (const auto& go : GO::FindSceneObjectsWithTag(c.Str(0))) {
            items.push_back(engine::ToManaged(go));
        }
        return Ret(ObjectArray(kGo, items));
    });
    Messages(s);
    return s;
}

TypeSpec ComponentType() {
    using C = engine::Component;
    TypeSpec s{.name = kComponent, .baseName = kEngineObject};
    s.Get("sceneObject", kGo, [](Call& c) { return Ret::Engine(Live<C>(c)->sceneObject()); });
    s.Get("transform", kTransform, [](Call& c) { return Ret::Engine(Live<C>(c)->transform()); });
    s.Get("tag", kString, [](Call& c) { return Ret(Live<C>(c)->tag()); });
    // The tag is stored on the scene object, so the setter goes through the owner and changes what
    // the object and its other components report. A component without an object throws instead of
    // losing the write.
    s.Set("tag", kString, [](Call& c) { OwnerObject<C>(c)->tag = c.Str(0); });
    s.Method("CompareTag", {kString}, kBool,
             [](Call& c) { return Ret(Live<C>(c)->CompareTag(c.Str(0))); });
    ComponentLookups<C>(s);
    Messages(s);
    return s;
}

TypeSpec TransformType() {
    using T = engine::Transform;
    TypeSpec s{.name = kTransform, .baseName = kComponent};
    s.Get("position", kV3, [](Call& c) { return Ret(Boxed(Live<T>(c)->position())); });
    s.Set("position", kV3, [](Call& c) { Live<T>(c)->position(Vec3Arg(c, 0)); });
    s.Get("localPosition", kV3, [](Call& c) { return Ret(Boxed(Live<T>(c)->localPosition)); });
    s.Set("localPosition", kV3, [](Call& c) { Live<T>(c)->localPosition = Vec3Arg(c, 0); });
    s.Get("rotation", kQuat, [](Call& c) { return Ret(Boxed(Live<T>(c)->rotation())); });
    s.Set("rotation", kQuat, [](Call& c) { Live<T>(c)->rotation(QuatArg(c, 0)); });
    s.Get("localRotation", kQuat, [](Call& c) { return Ret(Boxed(Live<T>(c)->localRotation)); });
    s.Set("localRotation", kQuat, [](Call& c) { Live<T>(c)->localRotation = QuatArg(c, 0); });
    s.Get("localScale", kV3, [](Call& c) { return Ret(Boxed(Live<T>(c)->localScale)); });
    s.Set("localScale", kV3, [](Call& c) { Live<T>(c)->localScale = Vec3Arg(c, 0); });
    s.Get("lossyScale", kV3, [](Call& c) { return Ret(Boxed(Live<T>(c)->lossyScale())); });
    s.Get("parent", kTransform, [](Call& c) { return Ret::Engine(Live<T>(c)->parent()); });
    // Assigning the parent does the same as the one-argument SetParent below, so both leave the
    // world-position choice to the engine's default; only the two-argument form states it.
    s.Set("parent", kTransform,
          [](Call& c) { Live<T>(c)->SetParent(c.Engine<engine::Transform>(0)); });
    s.Get("root", kTransform, [](Call& c) { return Ret::Engine(Live<T>(c)->root()); });
    s.Get("childCount", kInt, [](Call& c) { return Ret(Live<T>(c)->childCount()); });
    s.Method("SetParent", {kTransform}, kVoid, [](Call& c) {
        Live<T>(c)->SetParent(c.Engine<engine::Transform>(0));
        return Ret();
    });
    s.Method("SetParent", {kTransform, kBool}, kVoid, [](Call& c) {
        Live<T>(c)->SetParent(c.Engine<engine::Transform>(0), c.Bool(1));
        return Ret();
    });
    s.Method("GetChild", {kInt}, kTransform, [](Call& c) {
        auto t = Live<T>(c);
        int i = c.Int(0);
        // The index is tested here so that the engine's GetChild is never asked for a child
        // outside the range. With three children 0, 1 and 2 pass, while -1 and 3 throw; with none,
        // every index throws.
        if (i < 0 || i >= t->childCount()) {
            runtime::Throw("System.ArgumentOutOfRangeException", "no child at that index");
        }
        return Ret::Engine(t->GetChild(i));
    });
    s.Method("Find", {kString}, kTransform,
             [](Call& c) { return Ret::Engine(Live<T>(c)->Find(c.Str(0))); });
    s.Method("IsChildOf", {kTransform}, kBool,
             [](Call& c) { return Ret(Live<T>(c)->IsChildOf(c.Engine<engine::Transform>(0))); });
    s.Method("GetSiblingIndex", {}, kInt,
             [](Call& c) { return Ret(Live<T>(c)->GetSiblingIndex()); });
    s.Method("SetAsLastSibling", {}, kVoid, [](Call& c) {
        Live<T>(c)->SetAsLastSibling();
        return Ret();
    });
    return s;
}

TypeSpec RectTransformType() {
    using R = engine::RectTransform;
    // Position, parent and child members are inherited through the base name, so only the
    // rectangle's own fields are described here.
    TypeSpec s{.name = ManagedTypeName("RectTransform"), .baseName = kTransform};
    s.Get("anchoredPosition", kV2,
          [](Call& c) { return Ret(Boxed(Live<R>(c)->anchoredPosition)); });
    s.Set("anchoredPosition", kV2, [](Call& c) { Live<R>(c)->anchoredPosition = Vec2Arg(c, 0); });
    s.Get("sizeDelta", kV2, [](Call& c) { return Ret(Boxed(Live<R>(c)->sizeDelta)); });
    s.Set("sizeDelta", kV2, [](Call& c) { Live<R>(c)->sizeDelta = Vec2Arg(c, 0); });
    s.Get("pivot", kV2, [](Call& c) { return Ret(Boxed(Live<R>(c)->pivot)); });
    s.Set("pivot", kV2, [](Call& c) { Live<R>(c)->pivot = Vec2Arg(c, 0); });
    return s;
}

TypeSpec BehaviourType() {
    using B = engine::Behaviour;
    TypeSpec s{.name = kBehaviour, .baseName = kComponent};
    s.Get("enabled", kBool, [](Call& c) { return Ret(Live<B>(c)->enabled()); });
    s.Set("enabled", kBool, [](Call& c) { Live<B>(c)->enabled(c.Bool(0)); });
    s.Get("isActiveAndEnabled", kBool,
          [](Call& c) { return Ret(Live<B>(c)->isActiveAndEnabled()); });
    return s;
}

// The parameter types of an engine message (the stand-in has no physics records: objects).
std::vector<std::string> MessageParameters(std::string_view name, int count) {
    // The keys are views of string literals, which live as long as the program, so the table can
    // be kept in a static. Messages listed here ignore the count argument, so an entry must name
    // all the parameters of its message.
    static const std::map<std::string_view, std::vector<std::string>> typed{
        {"OnApplicationFocus", {kBool}},
        {"OnApplicationPause", {kBool}},
        {"OnJointBreak", {kFloat}},
        {"OnParticleCollision", {kGo}},
        {"OnRenderImage", {ManagedTypeName("RenderTexture"), ManagedTypeName("RenderTexture")}},
        {"OnAnimatorIK", {kInt}},
        {"OnAudioFilterRead", {"System.Single[]", kInt}},
    };
    if (auto it = typed.find(name); it != typed.end()) return it->second;
    // Messages outside the table get one System.Object per argument: a count of 2 gives two
    // entries and 0 gives an empty list. The count must not be negative, since the cast would turn
    // it into a huge size.
    return std::vector<std::string>(static_cast<size_t>(count), kObject);
}

TypeSpec ScriptBehaviourType() {
    using SB = engine::ScriptBehaviour;
    TypeSpec s{.name = kScript, .baseName = kBehaviour};
    s.Ctor({}, [](Call&) { return Ret(nullptr); });
    s.Method("StartCoroutine", {"System.Collections.IEnumerator"}, kRoutine, [](Call& c) {
        // Managed handles point to const objects, while the engine has to advance the enumerator,
        // so the const is cast away after the type has been checked. This happens before Live, so
        // a null or foreign routine is reported ahead of a destroyed receiver.
        auto routine = std::dynamic_pointer_cast<const engine::IEnumerator>(c.Arg(0));
        if (!routine) Call::ThrowDead();
        return Ret(runtime::Object(
            Live<SB>(c)->StartCoroutine(std::const_pointer_cast<engine::IEnumerator>(routine))));
    });
    // The routines and delayed calls by name are the invoke redirections'.
    s.Served("StartCoroutine", {kString}, kRoutine, false);
    s.Served("StartCoroutine", {kString, kObject}, kRoutine, false);
    s.Served("StopCoroutine", {kString}, kVoid, false);
    // Only the form taking a routine handle has a body. The handle is the object StartCoroutine
    // returned, cast back to the engine's coroutine type.
    s.Method("StopCoroutine", {kRoutine}, kVoid, [](Call& c) {
        auto routine = std::dynamic_pointer_cast<const engine::Coroutine>(c.Arg(0));
        Live<SB>(c)->StopCoroutine(std::const_pointer_cast<engine::Coroutine>(routine));
        return Ret();
    });
    s.Method("StopAllCoroutines", {}, kVoid, [](Call& c) {
        Live<SB>(c)->StopAllCoroutines();
        return Ret();
    });
    s.Served("Invoke", {kString, kFloat}, kVoid, false);
    s.Served("InvokeRepeating", {kString, kFloat, kFloat}, kVoid, false);
    s.Served("CancelInvoke", {}, kVoid, false);
    s.Served("CancelInvoke", {kString}, kVoid, false);
    s.Served("IsInvoking", {}, kBool, false);
    s.Served("IsInvoking", {kString}, kBool, false);
    // The five frame and start-up methods take no arguments and are named here by hand. The
    // remaining hooks come from the engine's message table below, so a message added there is
    // described without a change here.
    for (const char* name : {"Awake", "Start", "FixedUpdate", "Update", "LateUpdate"}) {
        s.Hook(name, {});
    }
    for (const auto& m : engine::kEngineMessages) {
        s.Hook(m.name, MessageParameters(m.name, m.argumentCount));
    }
    return s;
}

TypeSpec ConsoleType() {
    TypeSpec s{.name = ManagedTypeName("Debug")};
    // The logging redirections take these over and add the interpreted stack.
    s.Static("Log", {kObject}, kVoid, [](Call& c) {
        engine::Debug::Log(c.Arg(0));
        return Ret();
    });
    s.Static("LogWarning", {kObject}, kVoid, [](Call& c) {
        engine::Debug::LogWarning(c.Arg(0));
        return Ret();
    });
    s.Static("LogError", {kObject}, kVoid, [](Call& c) {
        engine::Debug::LogError(c.Arg(0));
        return Ret();
    });
    s.Static("LogException", {"System.Exception"}, kVoid, [](Call& c) {
        // The engine needs a modifiable exception object, so the handle is checked and its const
        // removed. Null, or an object that is not a runtime exception, throws instead of being
        // logged.
        auto e = std::dynamic_pointer_cast<const runtime::Exception>(c.Arg(0));
        if (!e) Call::ThrowDead();
        engine::Debug::LogException(std::const_pointer_cast<runtime::Exception>(e));
        return Ret();
    });
    return s;
}

TypeSpec TimeType() {
    using engine::Time;
    TypeSpec s{.name = ManagedTypeName("Time")};
    // The parameter's type, a function taking nothing and returning float, picks the reading
    // overload where Time also has a setter of the same name, as for timeScale. The pointer is
    // captured by value because the stored function outlives this call. The final true makes the
    // property static.
    auto get = [&](const char* name, float (*read)()) {
        s.Get(
            name, kFloat, [read](Call&) { return Ret(read()); }, true);
    };
    get("deltaTime", &Time::deltaTime);
    get("realDeltaTime", &Time::realDeltaTime);
    get("time", &Time::time);
    get("realTime", &Time::realTime);
    get("fixedTime", &Time::fixedTime);
    get("fixedDeltaTime", &Time::fixedDeltaTime);
    get("timeScale", &Time::timeScale);
    get("realTimeSinceStart", &Time::realTimeSinceStart);
    s.Set(
        "fixedDeltaTime", kFloat, [](Call& c) { Time::fixedDeltaTime(c.Float(0)); }, true);
    s.Set(
        "timeScale", kFloat, [](Call& c) { Time::timeScale(c.Float(0)); }, true);
    // The frame count is an integer, so it cannot go through the float helper above.
    s.Get(
        "frameCount", kInt, [](Call&) { return Ret(Time::frameCount()); }, true);
    return s;
}

TypeSpec TextAssetType() {
    using TA = engine::TextAsset;
    TypeSpec s{.name = ManagedTypeName("TextAsset"), .baseName = kEngineObject};
    s.Get("text", kString, [](Call& c) { return Ret(Live<TA>(c)->text()); });
    s.Get("bytes", "System.Byte[]", [](Call& c) { return Ret(ByteArray(Live<TA>(c)->bytes())); });
    return s;
}

TypeSpec RenderTextureType() {
    using RT = engine::RenderTexture;
    TypeSpec s{.name = ManagedTypeName("RenderTexture"), .baseName = kEngineObject};
    s.Get("width", kInt, [](Call& c) { return Ret(Live<RT>(c)->width); });
    s.Get("height", kInt, [](Call& c) { return Ret(Live<RT>(c)->height); });
    return s;
}

TypeSpec ResourcesType() {
    TypeSpec s{.name = ManagedTypeName("Resources")};
    s.Static("Load", {kString}, kEngineObject,
             [](Call& c) { return Ret::Engine(engine::Resources::Load(c.Str(0))); });
    s.Generic("Load", 1, {kString}, "T", true, [](Call& c) {
        // The asset is loaded without regard to T and tested afterwards. Asking for a Sprite under
        // a name that holds a TextAsset gives null, not an exception. The type is tested before it
        // is dereferenced, so a call without a generic argument also gives null.
        auto asset = engine::ToManaged(engine::Resources::Load(c.Str(0)));
        auto type = c.GenericArgument();
        return asset && type && interp::IsInstanceOf(c.Domain(), asset, *type) ? Ret(asset)
                                                                               : Ret(nullptr);
    });
    return s;
}

// The click event of a button as interpreted code holds it: listeners are the delegates added,
// each kept with the engine handler made for it so that RemoveListener finds it again.
class ButtonEvent final : public runtime::IObject {
public:
    // Each read of onClick makes a new one of these, so the object itself keeps no listeners. They
    // are in a list shared by all wrappers; otherwise a listener added through one read of onClick
    // could not be removed through the next.
    explicit ButtonEvent(std::shared_ptr<engine::Button> button) : button_(std::move(button)) {}
    std::string ToString() const override { return TypeName(); }
    // Must stay the name that UiTypes describes the event under, since that descriptor carries the
    // methods interpreted code calls on this object.
    std::string TypeName() const override { return ManagedTypeName("EngineEvent"); }

    // The handler captures the delegate and so keeps it alive while it is registered. The returned
    // id is the only link from the delegate back to its handler, so it is recorded at once. Adding
    // the same delegate twice makes two records, and a null delegate is ignored.
    void Add(const runtime::Object& dele) const {
        if (!dele) return;
        auto id = button_->onClick.AddListener([dele] { CallDelegate(dele, {}); });
        Listeners().push_back({button_, dele, id});
    }
    // Removes the first match for this button only: a delegate added twice needs two calls.
    // Delegates are compared with runtime::Equals, not by pointer. The return directly after the
    // erase is required, because the erase invalidates the loop's iterator.
    void Remove(const runtime::Object& dele) const {
        auto& all = Listeners();
        for (auto it = all.begin(); it != all.end(); ++it) {
            if (it->button.lock() == button_ && runtime::Equals(it->dele, dele)) {
                button_->onClick.RemoveListener(it->id);
                all.erase(it);
                return;
            }
        }
    }
    // This empties the button's whole click event, including handlers that engine code added
    // itself. The records go as well, or a later Remove would find one and use an id whose handler
    // no longer exists.
    void Clear() const {
        button_->onClick.RemoveAllListeners();
        auto& all = Listeners();
        std::erase_if(all, [&](const Listener& l) { return l.button.lock() == button_; });
    }
    void Raise() const { button_->onClick.Invoke(); }

private:
    struct Listener {
        // Held weakly so that the list does not keep a button in memory; an expired pointer is
        // also what marks a record for removal.
        std::weak_ptr<engine::Button> button;
        runtime::Object dele;
        engine::Event<>::Id id;
    };
    // Listeners of buttons that are gone are dropped on the next change.
    static std::vector<Listener>& Listeners() {
        // Allocated once and never deleted, so no delegate is released from here during program
        // exit. There is no lock, so all use has to stay on one thread.
        static auto* all = new std::vector<Listener>();
        // The purge runs on every access and may move the elements, so a reference or iterator
        // into the list must not be kept across another call of this function.
        std::erase_if(*all, [](const Listener& l) { return l.button.expired(); });
        return *all;
    }
    // A strong pointer: as long as interpreted code holds the event, the button stays in memory.
    // Live is asked when onClick is read, not on later calls through the event.
    std::shared_ptr<engine::Button> button_;
};

std::vector<TypeSpec> UiTypes() {
    // The order follows the inheritance: Graphic comes before Text and Image, and Selectable
    // before Button, since a base has to be known when a type derived from it is built.
    std::vector<TypeSpec> out;
    TypeSpec callback{.name = kCallback, .baseName = "System.MulticastDelegate"};
    // An object and a native function pointer are the standard constructor arguments of a CLR
    // delegate. Both this and Invoke are described without a body.
    callback.Served(".ctor", {kObject, "System.IntPtr"}, kVoid, false, true);
    callback.Served("Invoke", {}, kVoid, false);
    out.push_back(std::move(callback));

    TypeSpec ev{.name = kEvent};
    ev.Method("AddListener", {kCallback}, kVoid, [](Call& c) {
        c.SelfAs<ButtonEvent>()->Add(c.Arg(0));
        return Ret();
    });
    ev.Method("RemoveListener", {kCallback}, kVoid, [](Call& c) {
        c.SelfAs<ButtonEvent>()->Remove(c.Arg(0));
        return Ret();
    });
    ev.Method("RemoveAllListeners", {}, kVoid, [](Call& c) {
        c.SelfAs<ButtonEvent>()->Clear();
        return Ret();
    });
    ev.Method("Invoke", {}, kVoid, [](Call& c) {
        c.SelfAs<ButtonEvent>()->Raise();
        return Ret();
    });
    out.push_back(std::move(ev));

    // Has no members of its own; it exists so that Text and Image share a base that casts and type
    // tests can name.
    out.push_back(TypeSpec{.name = ManagedTypeName("Graphic"), .baseName = kScript});
    TypeSpec text{.name = ManagedTypeName("Text"), .baseName = ManagedTypeName("Graphic")};
    text.Get("text", kString, [](Call& c) { return Ret(Live<engine::Text>(c)->text); });
    text.Set("text", kString, [](Call& c) { Live<engine::Text>(c)->text = c.Str(0); });
    text.Get("fontSize", kInt, [](Call& c) { return Ret(Live<engine::Text>(c)->fontSize); });
    text.Set("fontSize", kInt, [](Call& c) { Live<engine::Text>(c)->fontSize = c.Int(0); });
    out.push_back(std::move(text));

    TypeSpec image{.name = ManagedTypeName("Image"), .baseName = ManagedTypeName("Graphic")};
    image.Get("sprite", ManagedTypeName("Sprite"),
              [](Call& c) { return Ret::Engine(Live<engine::Image>(c)->sprite); });
    image.Set("sprite", ManagedTypeName("Sprite"),
              [](Call& c) { Live<engine::Image>(c)->sprite = c.Engine<engine::Sprite>(0); });
    image.Get("fillAmount", kFloat,
              [](Call& c) { return Ret(Live<engine::Image>(c)->fillAmount); });
    image.Set("fillAmount", kFloat,
              [](Call& c) { Live<engine::Image>(c)->fillAmount = c.Float(0); });
    out.push_back(std::move(image));

    TypeSpec selectable{.name = ManagedTypeName("Selectable"), .baseName = kScript};
    selectable.Get("interactable", kBool,
                   [](Call& c) { return Ret(Live<engine::Selectable>(c)->interactable()); });
    selectable.Set("interactable", kBool,
                   [](Call& c) { Live<engine::Selectable>(c)->interactable(c.Bool(0)); });
    out.push_back(std::move(selectable));

    TypeSpec button{.name = ManagedTypeName("Button"), .baseName = ManagedTypeName("Selectable")};
    // Every read returns a new wrapper, so two reads of onClick are different objects that act on
    // the same button. Reading it from a destroyed button throws through Live.
    button.Get("onClick", kEvent,
               [](Call& c) { return Ret(std::make_shared<ButtonEvent>(Live<engine::Button>(c))); });
    out.push_back(std::move(button));
    return out;
}

}  // namespace

// Appends to the list without clearing it, so the parts of the surface can be described one after
// another into the same vector. New types must go below their base, because the base is looked up
// by name when the descriptor is built.
void DescribeEngine(std::vector<TypeSpec>& out) {
    out.push_back(EngineObject());
    // Described as an enum without listing values; it is needed as a parameter type of the message
    // family.
    out.push_back(TypeSpec{.name = kOptions, .options = {.isEnum = true}});
    out.push_back(SceneObjectType());
    out.push_back(ComponentType());
    out.push_back(TransformType());
    out.push_back(RectTransformType());
    out.push_back(BehaviourType());
    out.push_back(TypeSpec{.name = kRoutine});
    // The engine's routine handle travels under its own short name.
    out.push_back(TypeSpec{.name = "Coroutine", .baseName = kRoutine});
    out.push_back(ScriptBehaviourType());
    out.push_back(ConsoleType());
    out.push_back(TimeType());
    out.push_back(TextAssetType());
    out.push_back(RenderTextureType());
    out.push_back(TypeSpec{.name = ManagedTypeName("Sprite"), .baseName = kEngineObject});
    out.push_back(ResourcesType());
    // Has to come after the script behaviour, which is the base of Graphic and Selectable. The
    // temporary vector lives until the loop ends, so its elements can be moved out.
    for (auto& t : UiTypes()) out.push_back(std::move(t));
}

}  // namespace Quarn::Bindings
