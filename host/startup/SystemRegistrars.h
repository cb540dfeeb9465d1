// The registrar catalogue as the system ships it: the project's registrars, the framework's
// (with the framework's adaptor classes), the method redirections and the JSON mapper's
// registrations, and the adaptor classes of the samples and of the protocol-buffer serialiser;
// also makes the framework's marker attribute known to assemblies. Declaring again declares
// nothing new. Main thread.
#pragma once

namespace Quarn::Core {

void DeclareSystemRegistrars();

}  // namespace Quarn::Core
