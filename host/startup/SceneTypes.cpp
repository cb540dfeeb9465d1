#include "host/startup/SceneTypes.h"

#include "host/core/InitQuarn.h"
#include "services/binding/ClassBind.h"
#include "services/core/LocalizedText.h"
#include "services/core/ManyTransitionButton.h"

namespace Quarn::Core {

void RegisterSystemSceneTypes() {
    InitQuarn::RegisterSceneType();
    ClassBind::RegisterSceneType();
    LocalizedText::RegisterSceneType();
    ManyTransitionButton::RegisterSceneType();
}

}  // namespace Quarn::Core
