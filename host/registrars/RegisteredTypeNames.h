// The interpreter's names of the host types that the registrars' delegate shapes and converters
// mention. Engine types carry the engine prefix; the callback types of the SDKs the interpreted
// game uses exist here only as names, so that their shapes and converters can be registered.
#pragma once

namespace Quarn::Core::TypeNames {

// Runtime library.
inline constexpr const char* kObject = "System.Object";
inline constexpr const char* kObjectArray = "System.Object[]";
inline constexpr const char* kString = "System.String";
inline constexpr const char* kStringArray = "System.String[]";
inline constexpr const char* kBool = "System.Boolean";
inline constexpr const char* kInt = "System.Int32";
inline constexpr const char* kLong = "System.Int64";
inline constexpr const char* kULong = "System.UInt64";
inline constexpr const char* kFloat = "System.Single";
inline constexpr const char* kType = "System.Type";
inline constexpr const char* kParameterInfo = "System.Reflection.ParameterInfo";
inline constexpr const char* kEventArgs = "System.EventArgs";
inline constexpr const char* kUnhandledExceptionEventArgs = "System.UnhandledExceptionEventArgs";
inline constexpr const char* kUnobservedTaskExceptionEventArgs =
    "System.Threading.Tasks.UnobservedTaskExceptionEventArgs";
inline constexpr const char* kElapsedEventArgs = "System.Timers.ElapsedEventArgs";
inline constexpr const char* kAsyncResult = "System.IAsyncResult";
inline constexpr const char* kTask = "System.Threading.Tasks.Task";
inline constexpr const char* kParameterlessAction = "System.Action";

// The interpreter's object for an instance of an interpreted class.
inline constexpr const char* kInstance = "interp.ILTypeInstance";

// Engine.
inline constexpr const char* kEngineObject = "engine.Object";
inline constexpr const char* kSceneObject = "engine.SceneObject";
inline constexpr const char* kTransform = "engine.Transform";
inline constexpr const char* kUIBehaviour = "engine.UIBehaviour";
inline constexpr const char* kPointerEventData = "engine.PointerEventData";
inline constexpr const char* kAsyncOperation = "engine.AsyncOperation";
inline constexpr const char* kAudioClip = "engine.AudioClip";
inline constexpr const char* kVector3 = "Vector3";
inline constexpr const char* kEventCallback = "engine.EventCallback";

// Framework.
inline constexpr const char* kSocketIOEvent = "Quarn.Net.SocketIOEvent";
inline constexpr const char* kCoroutineAdaptor = "CoroutineAdapter/Adaptor";
inline constexpr const char* kBehaviourAdaptor = "BehaviourAdapter/Adaptor";
inline constexpr const char* kJsonData = "json.JsonData";

// WebSocket client.
inline constexpr const char* kWsMessageEventArgs = "websocket.MessageEventArgs";
inline constexpr const char* kWsErrorEventArgs = "websocket.ErrorEventArgs";
inline constexpr const char* kWsCloseEventArgs = "websocket.CloseEventArgs";

// SDKs of the interpreted game.
inline constexpr const char* kPushDependencyStatus = "PushMessaging.DependencyStatus";
inline constexpr const char* kPushMessageReceivedEventArgs =
    "PushMessaging.MessageReceivedEventArgs";
inline constexpr const char* kPushTokenReceivedEventArgs = "PushMessaging.TokenReceivedEventArgs";
inline constexpr const char* kLoginResult = "SocialLogin.LoginResult";
inline constexpr const char* kHttpRequest = "HttpClient.HTTPRequest";
inline constexpr const char* kHttpResponse = "HttpClient.HTTPResponse";
inline constexpr const char* kTrackEntry = "SkeletalAnimation.TrackEntry";

}  // namespace Quarn::Core::TypeNames
