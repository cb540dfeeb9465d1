// Declares the game project's registrars for the interpreter set-up; the player calls this once
// before the hand-over, and calling it again declares nothing new.
#pragma once

namespace Quarn::Helper {

void DeclareProjectRegistrars();

}  // namespace Quarn::Helper
