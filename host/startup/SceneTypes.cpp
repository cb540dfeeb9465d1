#include "host/startup/SceneTypes.h"

#include "host/core/InitQuarn.h"
#include "platform/engine/serialization.h"
#include "services/binding/ClassBind.h"
#include "services/core/LocalizedText.h"
#include "services/core/ManyTransitionButton.h"
#include "socketio/SocketIOComponent.h"

namespace Quarn::Core {

void RegisterSystemSceneTypes() {
    InitQuarn::RegisterSceneType();
    ClassBind::RegisterSceneType();
    LocalizedText::RegisterSceneType();
    ManyTransitionButton::RegisterSceneType();
    // Interpreted code adds it by its full name.
    engine::ComponentRegistry::Register<Quarn::Net::SocketIOComponent>(
        "Quarn.Net.SocketIOComponent");
}

}  // namespace Quarn::Core
