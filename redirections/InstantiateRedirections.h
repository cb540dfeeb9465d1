// Instantiating from interpreted code. The engine copies a scene object with its components, but
// the copies of adaptor components come out without the interpreted instances they stood for;
// these handlers give each adaptor of the copy a clone of the corresponding source instance,
// reset and wake it, and bind the copy's class-binding components where it has no adaptors. An
// interpreted instance as the source gives back the copy's clone of it.
//
// One handler per parameter pattern of the base object's instantiate methods, plain and generic
// alike: (source); (source, parent); (source, parent, world-position flag); (source, position,
// rotation); (source, position, rotation, parent); any other form is refused. The result goes
// into the source's slot. Errors reach the interpreted caller: a null source or a source without
// scene object is System.ArgumentException, a source that is no engine object where the engine
// copies it System.InvalidCastException. Main thread.
#pragma once

#include <memory>

#include "platform/engine/scene_object.h"
#include "platform/interp/domain/interp.h"
#include "platform/runtime/object.h"

namespace Quarn::Core::InstantiateRedirections {

using Handler = interp::Slot*(interp::Interpreter& intp, interp::Slot* esp,
                              interp::ManagedObjects& mStack, const interp::IMethod& method,
                              bool isNewObj);
Handler Instantiate_12;
Handler Instantiate_13;
Handler Instantiate_14;
Handler Instantiate_15;
Handler Instantiate_16;
// System.NotSupportedException "Quarn不支持这种Instantiate".
Handler Instantiate_17;

// For an interpreted instance: the scene object of its adaptor (null when it has none) and its
// type; for a scene object: itself and no type. Other sources give null and no type.
void SetSceneObjectForInstantiate(const runtime::Object& source,
                                  std::shared_ptr<engine::SceneObject>& sceneObject,
                                  interp::ITypePtr& hotType);

// Makes the copy's adaptors work (see above): returns, when hotType is given, the first clone of
// exactly that type (null when none), else the copy. Adaptors of copy and source correspond by
// position in hierarchy order; a source with fewer adaptors is
// System.ArgumentOutOfRangeException.
runtime::Object DoInstantiate(const std::shared_ptr<engine::SceneObject>& source,
                              const std::shared_ptr<engine::SceneObject>& copy,
                              interp::AppDomain& domain, const interp::ITypePtr& hotType);

// Installs the handler of each public instantiate method of the domain's base object type by its
// parameter pattern; answers how many methods got one.
int Register(interp::AppDomain& domain);

}  // namespace Quarn::Core::InstantiateRedirections
