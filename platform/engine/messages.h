// Messages to behaviours by name: the engine's table of message names, the argument values a
// message carries, and the send options. Main thread (the audio-filter message excepted).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/runtime/object.h"

namespace engine {

class Object;

// One argument of a message: nothing, a plain value, a managed value, an engine object, or a
// block of audio samples.
using MessageArg = std::variant<std::monostate, bool, int32_t, float, std::string, runtime::Object,
                                std::shared_ptr<Object>, std::shared_ptr<std::vector<float>>>;
using MessageArgs = std::vector<MessageArg>;

// Whether a message that no behaviour receives is reported as an error.
enum class SendOptions : int { ReceiverRequired = 0, ReceiverOptional = 1 };

struct EngineMessage {
    const char* name;
    int argumentCount;
};

// The engine messages that behaviours receive beside the built-in life-cycle calls, in the
// engine's own order.
inline constexpr std::array<EngineMessage, 56> kEngineMessages = {{
    {"OnEnable", 0},
    {"OnDisable", 0},
    {"OnDestroy", 0},
    {"OnTriggerEnter", 1},
    {"OnTriggerStay", 1},
    {"OnTriggerExit", 1},
    {"OnCollisionEnter", 1},
    {"OnCollisionStay", 1},
    {"OnCollisionExit", 1},
    {"OnValidate", 0},
    {"OnAnimatorMove", 0},
    {"OnApplicationFocus", 1},
    {"OnApplicationPause", 1},
    {"OnApplicationQuit", 0},
    {"OnBecameInvisible", 0},
    {"OnBecameVisible", 0},
    {"OnDrawGizmos", 0},
    {"OnJointBreak", 1},
    {"OnMouseDown", 0},
    {"OnMouseDrag", 0},
    {"OnMouseEnter", 0},
    {"OnMouseExit", 0},
    {"OnMouseOver", 0},
    {"OnMouseUp", 0},
    {"OnParticleCollision", 1},
    {"OnParticleTrigger", 0},
    {"OnPostRender", 0},
    {"OnPreCull", 0},
    {"OnPreRender", 0},
    {"OnRenderImage", 2},
    {"OnRenderObject", 0},
    {"OnServerInitialized", 0},
    {"OnAnimatorIK", 1},
    {"OnAudioFilterRead", 2},
    {"OnCanvasGroupChanged", 0},
    {"OnCanvasHierarchyChanged", 0},
    {"OnCollisionEnter2D", 1},
    {"OnCollisionExit2D", 1},
    {"OnCollisionStay2D", 1},
    {"OnConnectedToServer", 0},
    {"OnControllerColliderHit", 1},
    {"OnDrawGizmosSelected", 0},
    {"OnGUI", 0},
    {"OnJointBreak2D", 1},
    {"OnParticleSystemStopped", 0},
    {"OnTransformChildrenChanged", 0},
    {"OnTransformParentChanged", 0},
    {"OnTriggerEnter2D", 1},
    {"OnTriggerExit2D", 1},
    {"OnTriggerStay2D", 1},
    {"OnWillRenderObject", 0},
    {"OnBeforeTransformParentChanged", 0},
    {"OnDidApplyAnimationProperties", 0},
    {"OnMouseUpAsButton", 0},
    {"OnParticleUpdateJobScheduled", 0},
    {"OnRectTransformDimensionsChange", 0},
}};

// The entry of a message name in kEngineMessages, or null.
const EngineMessage* FindEngineMessage(std::string_view name);

}  // namespace engine
