// Helpers that map between hot instances (instances of interpreted classes), the adaptor
// components that stand for them on scene objects, and scene objects; access to interpreted
// types and methods by name; simple value conversion; size and path texts.
//
// An adaptor component is an engine component that implements interp::IAdaptor; the host object
// of a hot instance is its adaptor. Engine objects travel as runtime::Object through
// engine::ToManaged / FromManaged. Interpreted types named here are full names ("NS.Outer/Inner").
//
// Domain: while the application plays, the start-up domain (InitQuarn::Appdomain); outside play
// mode a domain built anew on every read from the editor assembly (costly). The helpers that use
// InitQuarn::Appdomain directly need the assembly step to have run (else
// System.NullReferenceException). Caller errors (null arguments, a value that is not a hot
// instance) are thrown. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/scene_object.h"
#include "platform/interp/domain/interp.h"
#include "platform/runtime/object.h"

namespace Quarn::Core {

class Tools {
public:
    // The interpreted base class of bound behaviours.
    static constexpr std::string_view kQnBehaviourType = "Quarn.Core.QnBehaviour";

    // --- scene objects and adaptors ----------------------------------------------------------
    // The scene object behind any object: a scene object itself; for a hot instance, its
    // adaptor's (FindSceneObjectForHotClass); for a component, the object it sits on; else null.
    static std::shared_ptr<engine::SceneObject> GetSceneObject(const runtime::Object& obj);
    static std::shared_ptr<engine::SceneObject> GetSceneObject(
        const std::shared_ptr<engine::Object>& obj);
    // The scene object of an interpreted behaviour's adaptor; null for other instances.
    static std::shared_ptr<engine::SceneObject> FindSceneObjectForHotClass(
        const interp::InstancePtr& instance);
    // Every adaptor component among the behaviours of the loaded scenes' active objects, in the
    // engine's order.
    static std::vector<std::shared_ptr<engine::Component>> GetAllBehaviourAdapters();
    // Every component of type T on the search roots and all their descendants, inactive ones
    // included, root by root. The list belongs to the caller.
    template <class T>
    static std::vector<std::shared_ptr<T>> FindObjectsOfTypeAll() {
        std::vector<std::shared_ptr<T>> found;
        auto roots = TakeSearchRoots();
        for (const auto& root : roots) {
            for (auto& c : root->template GetComponentsInChildren<T>(true)) {
                found.push_back(std::move(c));
            }
        }
        ReturnSearchRoots(std::move(roots));
        return found;
    }
    // The roots FindObjectsOfTypeAll walks: while playing, those of the class-binding manager's
    // loaded scenes; otherwise the active scene's. The lists come from a pool and go back to it.
    // Defined with the class-binding manager (quarn_services_binding), which owns those scenes.
    static std::vector<std::shared_ptr<engine::SceneObject>> TakeSearchRoots();
    static void ReturnSearchRoots(std::vector<std::shared_ptr<engine::SceneObject>> roots);
    // The value of fieldType that obj stands for: obj itself when it is of that type; else from
    // its scene object the transform, the first adaptor's hot instance assignable to an
    // interpreted fieldType, or the component of a host fieldType; null when none. A null obj is
    // a caller error.
    static runtime::Object GetInstanceFromSceneObject(const interp::IType& fieldType,
                                                      const runtime::Object& obj);
    // The hot instances of the object's adaptors (in component order) whose type can be assigned
    // to the named interpreted type (looked up in InitQuarn::Appdomain); adaptors without an
    // instance are skipped. An unknown type name gives an empty list.
    static std::vector<interp::InstancePtr> GetHotComponent(const engine::SceneObject& go,
                                                            std::string_view typeName);
    static std::vector<interp::InstancePtr> GetHotComponent(const engine::SceneObject& go,
                                                            const interp::IType& type);
    static std::vector<interp::InstancePtr> GetHotComponent(
        const std::vector<std::shared_ptr<engine::Component>>& adaptors, const interp::IType& type);
    // The same over the object and all its descendants, inactive ones included.
    static std::vector<interp::InstancePtr> GetHotComponentInChildren(const engine::SceneObject& go,
                                                                      std::string_view typeName);
    // Destroys (deferred) every adaptor on the object whose hot instance equals hotObject.
    static void DestroyHotComponent(const engine::SceneObject& go,
                                    const runtime::Object& hotObject);

    // --- interpreted types and methods -------------------------------------------------------
    static std::shared_ptr<interp::AppDomain> Domain();
    // Interpreted types of that name in Domain(); null when unknown or not interpreted.
    static interp::ITypePtr GetHotType(std::string_view typeName);
    static std::shared_ptr<interp::ILType> GetHotILType(std::string_view typeName);
    // A new instance made without constructor arguments; null for an unknown type.
    static interp::InstancePtr GetHotInstance(std::string_view typeName);
    static bool HasHotType(std::string_view typeName);
    // Whether the type derives (strictly) from the interpreted behaviour base; false when that
    // base is not loaded.
    static bool IsQnBehaviourType(const interp::IType& type);
    // Whether the named type can be assigned to the behaviour base (the base itself counts).
    // The named type must exist (System.NullReferenceException).
    static bool IsQnBehaviourType(std::string_view typeName);
    // Invokes a static interpreted method without arguments through InitQuarn::Appdomain; null
    // when the type or method is absent. Exceptions of the method reach the caller.
    static runtime::Object InvokeHotMethod(std::string_view type, std::string_view method);
    static runtime::Object InvokeHotMethod(std::string_view type, std::string_view method,
                                           const runtime::Object& instance,
                                           const std::vector<runtime::Object>& param);
    // The parameters of the type's one method of that name; nullopt when there is none,
    // System.Reflection.AmbiguousMatchException when there are several.
    static std::optional<std::vector<interp::Parameter>> GetHotMethodParams(
        const interp::IType& type, std::string_view methodName);
    // Whether the hot instance's type can be assigned to the type of the same full name in
    // InitQuarn::Appdomain (false when it holds none). Not a hot instance:
    // System.InvalidCastException; null: System.NullReferenceException.
    static bool CanAssignTo(const runtime::Object& instance, const interp::IType* type);

    // --- values, sizes and text --------------------------------------------------------------
    // value converted to the type of that full name ("System.Int32") with the current culture;
    // the empty text gives the type's default; an unconvertible value is logged and gives the
    // default. An empty type name is a caller error.
    static runtime::Object ConvertSimpleType(const runtime::Object& value,
                                             std::string_view destinationType);
    // "1.00MB", "1.00KB", "1023.00B" (current culture's decimal separator).
    static std::string GetDisplaySize(float downloadSpeed);
    static void EnsureEndWith(std::string& source, std::string_view endWith);
    // Whole seconds since 1970-01-01 00:00 UTC.
    static int64_t TimeStamp();

    // Drops the domain built outside play mode (tests only).
    static void ResetForTests() { _cacheDomain.reset(); }

private:
    static inline std::shared_ptr<interp::AppDomain> _cacheDomain;
};

}  // namespace Quarn::Core
