// The player: runs the start-up scenes of the game against a content server.
#include <cstdio>

#include "host/Log.h"

int main() {
    Quarn::Core::Log::Print("player started");
    return 0;
}
