// Messages sent by interpreted code: send to one scene object, upwards through its ancestors, or
// broadcast down through its descendants. The engine delivers messages only to its own
// behaviours, so these handlers first deliver to the interpreted scripts (through the adaptor
// components that stand for them) and then let the engine deliver to the native ones.
//
// Forms: _1 (name), _2 (name, value), _3 (name, options), _4 (name, value, options), each
// installed for the scene object's and the component's method of that form. The receiver may be
// a scene object, a component or an interpreted behaviour; a null receiver or any other object
// pops the operands and does nothing. A live interpreted instance without a scene object, or a
// destroyed target, is System.NullReferenceException to the caller.
//
// Errors of the target's own scripts reach the caller (the engine's delivery and the walk do not
// run); errors of ancestors and descendants are logged one by one and the walk goes on.
// Main thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/scene_object.h"
#include "platform/interp/domain/interp.h"
#include "platform/runtime/object.h"

namespace Quarn::Core::MessageRedirections {

// The warning prefixes of the three kinds; the name and kWarningSuffix follow.
inline constexpr std::string_view kSendMessagePrefix =
    "SendMessage方法被重定向了，会尝试调用热更+本地脚本的'";
inline constexpr std::string_view kSendMessageUpwardsPrefix =
    "SendMessageUpwards方法被重定向了，会尝试调用热更+本地脚本的'";
inline constexpr std::string_view kBroadcastMessagePrefix =
    "BroadcastMessage方法被重定向了，会尝试调用热更+本地脚本的'";
inline constexpr std::string_view kWarningSuffix = "'方法，如果本地没对应，会报错，可忽略";

// The handler shape (interp::RedirectionHandler's signature).
using Handler = interp::Slot*(interp::Interpreter& intp, interp::Slot* esp,
                              interp::ManagedObjects& mStack, const interp::IMethod& method,
                              bool isNewObj);
Handler SendMessage_1;
Handler SendMessage_2;
Handler SendMessage_3;
Handler SendMessage_4;
Handler SendMessageUpwards_1;
Handler SendMessageUpwards_2;
Handler SendMessageUpwards_3;
Handler SendMessageUpwards_4;
Handler BroadcastMessage_1;
Handler BroadcastMessage_2;
Handler BroadcastMessage_3;
Handler BroadcastMessage_4;

// The delivery to the interpreted scripts of one scene object: nothing when the object's own
// active flag is off; otherwise, for each adaptor on it (not on its children) that holds an
// instance, the instance's one-parameter method of that name with the value (only when the value
// is not null), then its parameterless method of that name. A null object is
// System.NullReferenceException.
void DoSendMessageOnHotCode(interp::AppDomain& domain,
                            const std::shared_ptr<engine::SceneObject>& go, std::string_view name,
                            const runtime::Object& value);

// Installs the twelve handlers for the send, send-upwards and broadcast methods of the domain's
// scene object and component types ("engine.SceneObject", "engine.Component"): the declared
// methods of those names taking (String), (String, Object), (String, SendOptions) and
// (String, Object, SendOptions). Methods the domain does not describe are skipped; the
// interpreter keeps the first handler of a method. Answers how many registrations were taken.
int Register(interp::AppDomain& domain);

}  // namespace Quarn::Core::MessageRedirections
