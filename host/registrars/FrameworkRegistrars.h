// Declares the framework's registrars (and its adaptor classes, which the adaptor registrar
// finds) for the interpreter set-up. The player calls this once before the hand-over; calling it
// again declares nothing new.
#pragma once

namespace Quarn::Core {

void DeclareFrameworkRegistrars();

}  // namespace Quarn::Core
