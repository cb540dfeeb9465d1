// Declarative binding of interpreted classes to scene objects. A ClassBind component in a scene
// lists entries (ClassData): an interpreted class by namespace and name, whether to wake it once
// bound, and field values (ClassField) as texts or scene-object references.
//
// The binding manager runs three passes over every ClassBind of a run: AddClass (make the
// instance and its adaptor component, created disabled), SetVal (assign the values), Active
// (wake the instance, enable its adaptor, then remove the ClassBind). Each entry carries a flag
// per pass (Added, BoundData, Activated) so a pass never repeats an entry that succeeded.
//
// Adaptor per class: a class deriving from the engine's behaviour base gets a
// BehaviourAdapter::Adaptor (its interpreted constructor runs after the adaptor is linked); any
// other class gets a ClassBindNonBehaviourAdapter::Adaptor (constructor run on creation).
// Messages go to Log::PrintError; the domain is InitQuarn::Appdomain, which must exist
// (System.NullReferenceException otherwise). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/scene_object.h"
#include "platform/interp/domain/interp.h"

namespace Quarn::Core {

class ClassField {
public:
    // How value is read; stored as its number in scenes.
    enum class FieldType : int32_t {
        Number = 0,
        String = 1,
        Bool = 2,
        SceneObject = 3,
        EngineComponent = 4,
        HotUpdateResource = 5,
        NotSupported = 6,
    };

    FieldType fieldType = FieldType::Number;
    std::string fieldName;  // the interpreted field or property to assign
    std::string value;      // the configured text
    std::shared_ptr<engine::SceneObject> sceneObject;  // chosen in the scene editor; may be null
};

// The entry's values, in the order they are assigned.
class FieldList : public std::vector<ClassField> {
public:
    using std::vector<ClassField>::vector;
};

class ClassData {
public:
    // Scene settings.
    std::string classNamespace = "HotUpdateScripts";  // empty: the class has no namespace
    std::string className;
    bool activeAfter = true;
    FieldList fields;

    // "NS.Name", or the name alone without a namespace.
    std::string FullName() const;

    // Set by the passes.
    bool BoundData = false;
    bool Added = false;
    bool Activated = false;
    // The adaptor component made for the entry (an interp::IAdaptor).
    std::shared_ptr<engine::ScriptBehaviour> ClrInstance;
    // The interpreted class.
    interp::ITypePtr ClassType;
};

// Marks interpreted members that the scene editor's binding lists leave out; nothing at run time
// reads it.
class ClassBindIgnoreAttribute {
public:
    static constexpr std::string_view kTypeName = "Quarn.Core.ClassBindIgnoreAttribute";
    // The interpreter's descriptor (an attribute without members), registered for the process
    // on first use.
    static interp::ITypePtr HostType();
};

class ClassBind : public engine::ScriptBehaviour {
public:
    static constexpr std::string_view kTypeName = "Quarn.Core.ClassBind";
    // Instance and static, public and non-public members, inherited statics included.
    static constexpr int AllBindingFlags = 124;
    // The framework behaviour base's private field that holds its scene object.
    static constexpr std::string_view kQnBehaviourSceneObjectField = "_sceneObject";

    ClassBind();
    // The engine's copy: the entries' scene settings, each entry a new one that no pass has
    // touched.
    ClassBind(const ClassBind& other);
    std::string TypeName() const override { return std::string(kTypeName); }
    // Field references into a copied hierarchy follow the copy.
    void RemapReferences(const ReferenceMap& map) override;

    // Type handles the binding compares against.
    static interp::ITypePtr BehaviourType();         // the engine's behaviour base
    static interp::ITypePtr AdapterInterfaceType();  // the adaptor interface
    static interp::ITypePtr BehaviourAdapterType();  // BehaviourAdapter::Adaptor
    static interp::ITypePtr HotInstanceType();       // the interpreter's instance
    static interp::ITypePtr AppdomainType();         // the interpreter's domain

    // A newly made component holds one empty entry, which every pass skips.
    std::vector<std::shared_ptr<ClassData>> scriptsToBind;

    // The entry's instance attached to this component's scene object through its adaptor; null
    // (with a message) when the class is unknown or has no adaptor.
    interp::InstancePtr AddClass(ClassData& classData);
    // Assigns the entry's field values to its instance, field by field; a field that fails is
    // logged and skipped. Sets BoundData once a field produced a value.
    void SetVal(ClassData& classData);
    // Wakes the entry's instance and enables its adaptor when activeAfter is set and an instance
    // exists; removes this component in any case.
    void Active(ClassData& classData);
    // Destroys this component (deferred to the end of the frame).
    void Remove();
    // Binds this component through the class-binding manager unless a scene-wide run found it.
    void BindSelf();

    // Registers the component for scene documents.
    static void RegisterSceneType();

    // Loads hot-update assets for SetVal: the default package through the asset facade unless
    // replaced (tests load without built packages). Reset() restores the facade.
    using ResourceLoaderFn = std::function<std::shared_ptr<engine::Object>(const std::string&)>;
    static ResourceLoaderFn& ResourceLoader();

protected:
    void Start() override;

private:
    std::string ObjectName() const;
    // The scene object a field names by "parent/child path", inactive children included.
    std::shared_ptr<engine::SceneObject> FindSubSceneObject(const ClassField& field);
    // SetVal's steps: the value a field produces (none when it has nothing to assign); a
    // failure to read throws.
    std::shared_ptr<engine::SceneObject> FindFieldSceneObject(const ClassField& field);
    std::optional<runtime::Object> ReadFieldValue(const ClassData& classData, ClassField& field,
                                                  const std::string& entryName);
    std::optional<runtime::Object> ReadComponentValue(const ClassData& classData, ClassField& field,
                                                      const std::string& entryName);
};

}  // namespace Quarn::Core
