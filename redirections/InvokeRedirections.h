// Delayed and repeated calls by name and routines started by name, called by interpreted
// behaviours on themselves. The engine finds such methods only on its own components, so these
// handlers look the name up on the interpreted class (by name alone, the class and then its
// bases; the first method of that name): routines run on the behaviour's adaptor with the
// enumerator the interpreted method returns; delayed and repeated calls of parameterless methods
// are timed here (real time scaled by the time scale read at each 1-ms test) and run through the
// main-thread queue. Names the class lacks, and methods with parameters, are left to the
// engine's own delayed calls on the adaptor; a routine name the class lacks is an error
// ("找不到方法:" and the name).
//
// The receiver must be an interpreted behaviour: null is System.NullReferenceException, anything
// else System.InvalidCastException. The pending calls are kept per method in
// RegisterMethodRedirection's token maps, whatever instance started them: a later call of the
// same method takes over the entry, and cancellations and queries reach only the newer call.
// Main thread; the timed waits resume there.
#pragma once

#include <memory>

#include "platform/engine/scene_object.h"
#include "platform/interp/domain/interp.h"
#include "platform/task/cancellation.h"
#include "platform/task/task.h"

namespace Quarn::Core::InvokeRedirections {

// The prefix of the error of a routine name the class lacks.
inline constexpr const char* kMethodNotFound = "找不到方法:";

// The handler shape (interp::RedirectionHandler's signature).
using Handler = interp::Slot*(interp::Interpreter& intp, interp::Slot* esp,
                              interp::ManagedObjects& mStack, const interp::IMethod& method,
                              bool isNewObj);
Handler StartCoroutine_6;   // (name): the routine handle
Handler StartCoroutine_7;   // (name, value): the value is the argument unless null
Handler StopCoroutine_8;    // (name): stops the routine last started under the name here
Handler Invoke_1;           // (name, delay)
Handler InvokeRepeating_2;  // (name, first delay, interval)
Handler CancelInvoke_3;     // (): the engine's, then every pending call of the class's methods
Handler CancelInvoke_4;     // (name)
Handler IsInvoking_5;       // (): bool
Handler IsInvoking_6;       // (name): bool

// Completes (always normally) once the token is cancelled, the scene object is gone, or the real
// time elapsed reaches seconds divided by the time scale (never while the scale is 0); tests
// after each 1-ms delay, resuming on the starting thread's context.
task::Task<void> Wait(float seconds, task::CancellationToken token,
                      std::weak_ptr<engine::SceneObject> sceneObject);
// The timed delivery of a delayed call and of a repeated call; each follows the method's current
// entry in the token maps and ends its entry when it is done. A repeated call whose interval is
// not positive runs once per frame.
task::Task<void> DoInvoke(interp::InstancePtr instance, interp::IMethodPtr method, float seconds,
                          std::weak_ptr<engine::SceneObject> sceneObject);
task::Task<void> DoInvokeRepeating(interp::InstancePtr instance, interp::IMethodPtr method,
                                   float firstDelay, float interval,
                                   std::weak_ptr<engine::SceneObject> sceneObject);

// Installs the nine handlers for the domain's "engine.ScriptBehaviour" methods StartCoroutine
// (String), (String, Object); StopCoroutine (String); Invoke (String, Single); InvokeRepeating
// (String, Single, Single); CancelInvoke (), (String); IsInvoking (), (String). Methods the
// domain does not describe are skipped; the first handler of a method is kept. Answers how many
// registrations were taken.
int Register(interp::AppDomain& domain);

}  // namespace Quarn::Core::InvokeRedirections
