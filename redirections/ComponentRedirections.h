// Adding, getting and finding components from interpreted code. Host component types go to the
// engine; interpreted classes exist on scene objects only as adaptor components holding hot
// instances, so for them the handlers create the adaptor and the instance, and find and answer
// the hot instances (or, where an array of components is asked for, their adaptors).
//
// T is the call's generic argument. The receiver of the get forms may be a scene object, a
// component or an interpreted behaviour; that of the add form must be a live scene object. A null
// or dead receiver is System.NullReferenceException, an interpreted type the start-up domain does
// not hold System.Collections.Generic.KeyNotFoundException. Main thread.
#pragma once

#include <memory>

#include "platform/engine/scene_object.h"
#include "platform/interp/domain/interp.h"
#include "platform/runtime/object.h"

namespace Quarn::Core::ComponentRedirections {

// The handler shape (interp::RedirectionHandler's signature).
using Handler = interp::Slot*(interp::Interpreter& intp, interp::Slot* esp,
                              interp::ManagedObjects& mStack, const interp::IMethod& method,
                              bool isNewObj);
// The scene object's generic add-component (receiver): the new component or hot instance.
Handler AddComponent;
// The scene object's add-component by type (receiver, type): DoAddComponent of the type that
// the calling domain's loaded-type table holds under the type's full name.
Handler AddComponent2;
// The generic get-component (receiver) of scene objects and components: the first component of a
// host T, the first hot instance of an interpreted T; null when none.
Handler GetComponent;
// Get-component by type name (receiver, name): the engine's component of that name; else the
// first hot instance of the first loaded type whose full name ends with the name; else null.
Handler GetComponent_1;
// The generic get-components (receiver): a new array of the components of a host T, or of the
// adaptors of the hot instances of an interpreted T.
Handler GetComponents_7;
// The generic find-objects-of-type, with or without the include-inactive flag (which has no
// effect: active objects only): an array as GetComponents_7, over the loaded scenes.
Handler FindObjectsOfType_10;
// The generic find-object-of-type, with or without the flag: the first component of a host T,
// the first hot instance of an interpreted T; null when none.
Handler FindObjectOfType_10;

// Find-objects-of-type and find-object-of-type by type object (type): as the generic forms, for
// an interpreted type the hot search, for any other the engine's. A null type is
// System.ArgumentNullException.
Handler FindObjectsOfType_11;
Handler FindObjectOfType_11;

// Adds a component for the type to the scene object: a host type through the engine (its
// component is the result); an interpreted one as a behaviour adaptor holding a new instance of
// it (the result), with the parameterless constructor run and the adaptor woken before the call
// returns. An interpreted type whose host base has a generated adaptor is written to the error
// log ("..., need to generate adapter") and gives null.
runtime::Object DoAddComponent(const interp::IType& type, engine::SceneObject& go,
                               interp::AppDomain& domain);

// Installs the handlers for the domain's "engine.SceneObject", "engine.Component" and
// "engine.Object" methods of those names with exactly one generic parameter (GetComponent_1: the
// one taking a System.String; AddComponent2: the first add-component that is not such a generic
// form; the by-type finds: those taking a System.Type). Methods the domain does not describe are
// skipped; the first handler of a method is kept. Answers how many registrations were taken.
int Register(interp::AppDomain& domain);

}  // namespace Quarn::Core::ComponentRedirections
