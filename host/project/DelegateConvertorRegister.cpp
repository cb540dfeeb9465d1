#include "host/project/DelegateConvertorRegister.h"

#include <string>

#include "host/registrars/RegisteredTypeNames.h"

namespace Quarn::Helper {

namespace {

using namespace Quarn::Core::TypeNames;
using Quarn::Core::ConversionRow;
using Quarn::Core::SignatureRow;

// Callback types of the SDKs, known here by name only.
constexpr const char* kTweenCallback = "Tweening.TweenCallback";
constexpr const char* kTweenFloatSetter = "Tweening.DOSetter<System.Single>";
constexpr const char* kLoginInitCallback = "SocialLogin.InitDelegate";
constexpr const char* kLoginResultCallback = "SocialLogin.LoginResultCallback";
constexpr const char* kRequestFinished = "HttpClient.OnRequestFinishedDelegate";
constexpr const char* kTrackEntryCallback = "SkeletalAnimation.TrackEntryDelegate";
constexpr const char* kAsyncCallback = "System.AsyncCallback";
constexpr const char* kRoomEntered = "VoiceChat.EnterRoomCallback";
constexpr const char* kMemberUpdate = "VoiceChat.MemberUpdateCallback";
constexpr const char* kVoiceEvent = "VoiceChat.EventCallback";

std::string Handler(const char* args) {
    return GenericName("System.EventHandler", {args});
}
std::string Comparison(const char* type) {
    return GenericName("System.Comparison", {type});
}

}  // namespace

const std::vector<std::shared_ptr<const Quarn::Core::DelegateConversion>>&
DelegateConvertorRegister::Conversions() {
    static const auto conversions = [] {
        const std::vector<ConversionRow> rows = {
            {"System.EventHandler", false, {kObject, kEventArgs}, {}},
            {Handler(kWsErrorEventArgs), false, {kObject, kWsErrorEventArgs}, {}},
            {Handler(kWsCloseEventArgs), false, {kObject, kWsCloseEventArgs}, {}},
            {Handler(kWsMessageEventArgs), false, {kObject, kWsMessageEventArgs}, {}},
            {kTweenCallback, false, {}, {}},
            {kLoginInitCallback, false, {}, {}},
            {kLoginResultCallback, false, {kLoginResult}, {}},
            {kRequestFinished, false, {kHttpRequest, kHttpResponse}, {}},
            {kTrackEntryCallback, false, {kTrackEntry}, {}},
            {Comparison(kVector3), true, {kVector3, kVector3}, kInt},
            {kTweenFloatSetter, false, {kFloat}, {}},
            {Comparison(kInstance), true, {kInstance, kInstance}, kInt},
            {kAsyncCallback, false, {kAsyncResult}, {}},
            {Handler(kPushTokenReceivedEventArgs),
             false,
             {kObject, kPushTokenReceivedEventArgs},
             {}},
            {Handler(kPushMessageReceivedEventArgs),
             false,
             {kObject, kPushMessageReceivedEventArgs},
             {}},
            {Comparison(kTransform), true, {kTransform, kTransform}, kInt},
            {kRoomEntered, false, {kInt, kString}, {}},
            {kMemberUpdate, false, {kInt, kInt, kStringArray}, {}},
            {kVoiceEvent, false, {kInt, kInt, kString}, {}},
        };
        return Quarn::Core::MakeConversions(rows);
    }();
    return conversions;
}

void DelegateConvertorRegister::Register(interp::AppDomain& appdomain) {
    Quarn::Core::RegisterConversions(appdomain, Conversions());
}

}  // namespace Quarn::Helper
