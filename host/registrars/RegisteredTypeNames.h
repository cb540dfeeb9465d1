// The interpreter's names of the host types that the registrars' delegate shapes and converters
// mention. Engine types carry the engine prefix; the callback types of the SDKs the interpreted
// game uses exist here only as names, so that their shapes and converters can be registered.
// Names whose types are defined elsewhere in the host are taken from there.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "host/binders/BoundValueTypes.h"
#include "platform/interp/domain/types.h"

namespace Quarn::Core::TypeNames {

// The name of a constructed generic type, "Definition<A,B>" (one argument at least).
inline std::string GenericName(std::string_view definition,
                               std::initializer_list<std::string_view> arguments) {
    std::string name(definition);
    char separator = '<';
    for (std::string_view argument : arguments) {
        name += separator;
        name += argument;
        separator = ',';
    }
    return name + '>';
}

// Runtime library.
inline constexpr auto kObject = "System.Object";
inline constexpr auto kObjectArray = "System.Object[]";
inline constexpr auto kString = "System.String";
inline constexpr auto kStringArray = "System.String[]";
inline constexpr auto kBool = "System.Boolean";
inline constexpr auto kInt = "System.Int32";
inline constexpr auto kLong = "System.Int64";
inline constexpr auto kULong = "System.UInt64";
inline constexpr auto kFloat = "System.Single";
inline constexpr auto kType = "System.Type";
inline constexpr auto kParameterInfo = "System.Reflection.ParameterInfo";
inline constexpr auto kEventArgs = "System.EventArgs";
inline constexpr auto kUnhandledExceptionEventArgs = "System.UnhandledExceptionEventArgs";
inline constexpr auto kUnobservedTaskExceptionEventArgs =
    "System.Threading.Tasks.UnobservedTaskExceptionEventArgs";
inline constexpr auto kElapsedEventArgs = "System.Timers.ElapsedEventArgs";
inline constexpr auto kAsyncResult = "System.IAsyncResult";
inline constexpr auto kTask = "System.Threading.Tasks.Task";
inline constexpr auto kParameterlessAction = "System.Action";

// The interpreter's object for an instance of an interpreted class.
inline constexpr auto kInstance = interp::kInstanceTypeName;

// Engine.
inline constexpr auto kEngineObject = "engine.Object";
inline constexpr auto kSceneObject = "engine.SceneObject";
inline constexpr auto kTransform = "engine.Transform";
inline constexpr auto kUIBehaviour = "engine.UIBehaviour";
inline constexpr auto kPointerEventData = "engine.PointerEventData";
inline constexpr auto kAsyncOperation = "engine.AsyncOperation";
inline constexpr auto kAudioClip = "engine.AudioClip";
inline constexpr auto kVector3 = kVector3TypeName;
inline constexpr auto kEventCallback = "engine.EventCallback";

// Framework.
inline constexpr auto kSocketIOEvent = "Quarn.Net.SocketIOEvent";
inline constexpr auto kCoroutineAdaptor = "CoroutineAdapter/Adaptor";
inline constexpr auto kBehaviourAdaptor = "BehaviourAdapter/Adaptor";
inline constexpr auto kJsonData = "json.JsonData";

// WebSocket client.
inline constexpr auto kWsMessageEventArgs = "websocket.MessageEventArgs";
inline constexpr auto kWsErrorEventArgs = "websocket.ErrorEventArgs";
inline constexpr auto kWsCloseEventArgs = "websocket.CloseEventArgs";

// SDKs of the interpreted game.
inline constexpr auto kPushDependencyStatus = "PushMessaging.DependencyStatus";
inline constexpr auto kPushMessageReceivedEventArgs = "PushMessaging.MessageReceivedEventArgs";
inline constexpr auto kPushTokenReceivedEventArgs = "PushMessaging.TokenReceivedEventArgs";
inline constexpr auto kLoginResult = "SocialLogin.LoginResult";
inline constexpr auto kHttpRequest = "HttpClient.HTTPRequest";
inline constexpr auto kHttpResponse = "HttpClient.HTTPResponse";
inline constexpr auto kTrackEntry = "SkeletalAnimation.TrackEntry";

}  // namespace Quarn::Core::TypeNames
