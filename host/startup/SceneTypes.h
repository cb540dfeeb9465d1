// Makes the system's scene components below the update screen known to scene documents: the
// start-up component, the class binding, the localised text, the multi-transition button and the
// Socket.IO client component.
// The updater, the update screen and its background register with their own library.
#pragma once

namespace Quarn::Core {

void RegisterSystemSceneTypes();

}  // namespace Quarn::Core
