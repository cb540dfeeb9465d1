// Settings of a Socket.IO connection, with the defaults of its constructor. A plain value shared
// by reference with the component that uses it; change it only on the main thread.
#pragma once

#include <memory>
#include <string>

namespace Quarn::Net {

class QnSocketConfig {
public:
    bool debug = false;        // write the debug messages
    bool autoConnect = false;  // Init calls Connect
    // ms of wait after the first failed opening; it doubles after each further failure up to
    // reconnectDelayMax (each wait drawn between half and all of that), and starts again from
    // here once a connection has been made.
    int reconnectDelay = 5;
    int reconnectDelayMax = 5000;
    float ackExpirationTime = 30;  // s after which a pending acknowledgement is dropped
    // Used when the server's open packet gives no pingInterval and pingTimeout of its own.
    float pingInterval = 25;  // s of wait after each ping round
    float pingTimeout = 60;   // s of longest wait for the answer to a ping
    std::string eventOpenName = "open";
    std::string eventConnectName = "connect";
    std::string eventDisconnectName = "disconnect";
    std::string eventErrorName = "error";
    std::string eventCloseName = "close";

    static std::shared_ptr<QnSocketConfig> Default() { return std::make_shared<QnSocketConfig>(); }
};

}  // namespace Quarn::Net
