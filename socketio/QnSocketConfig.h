// Settings of a Socket.IO connection, with the defaults of its constructor. A plain value shared
// by reference with the component that uses it; change it only on the main thread.
#pragma once

#include <memory>
#include <string>

namespace Quarn::Net {

class QnSocketConfig {
public:
    bool debug = false;            // write the debug messages
    bool autoConnect = false;      // Init calls Connect
    int reconnectDelay = 5;        // ms between connection-loop rounds and failed attempts
    float ackExpirationTime = 30;  // s after which a pending acknowledgement is dropped
    float pingInterval = 25;       // s of wait after each ping round
    float pingTimeout = 60;        // s of longest wait for the answer to a ping
    std::string eventOpenName = "open";
    std::string eventConnectName = "connect";
    std::string eventDisconnectName = "disconnect";
    std::string eventErrorName = "error";
    std::string eventCloseName = "close";

    static std::shared_ptr<QnSocketConfig> Default() { return std::make_shared<QnSocketConfig>(); }
};

}  // namespace Quarn::Net
