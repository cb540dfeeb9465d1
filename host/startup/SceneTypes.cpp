#include "host/startup/SceneTypes.h"

#include "host/InitQuarn.h"
#include "services/LocalizedText.h"
#include "services/ManyTransitionButton.h"
#include "services/binding/ClassBind.h"

namespace Quarn::Core {

void RegisterSystemSceneTypes() {
    InitQuarn::RegisterSceneType();
    ClassBind::RegisterSceneType();
    LocalizedText::RegisterSceneType();
    ManyTransitionButton::RegisterSceneType();
}

}  // namespace Quarn::Core
