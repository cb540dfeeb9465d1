/*
 * Finds a message by exact, case-sensitive name; the answer points into static storage.
 */
#include "platform/engine/messages.h"

namespace engine {

const EngineMessage* FindEngineMessage(std::string_view name) {
    for (const auto& m : kEngineMessages) {
        if (name == m.name) return &m;
    }
    return nullptr;
}

}  // namespace engine
