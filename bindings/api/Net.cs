// The Socket.IO client component and the JSON values its events carry.
using System;
using System.Threading.Tasks;

namespace json
{
    // Reads JSON text into a value of T; interpreted classes read member by member.
    public static class JsonMapper
    {
        public static T ToObject<T>(string json) { throw null; }
    }

    public sealed class JSONObject
    {
        private JSONObject() { }
        public static JSONObject Parse(string text) { throw null; }
        public override string ToString() { throw null; }
    }
}

namespace Quarn.Net
{
    public class QnSocketConfig
    {
        public bool debug;
        public bool autoConnect;
        public int reconnectDelay;
        public float ackExpirationTime;
        public float pingInterval;
        public float pingTimeout;
        public string eventOpenName;
        public string eventConnectName;
        public string eventDisconnectName;
        public string eventErrorName;
        public string eventCloseName;

        public QnSocketConfig() { throw null; }
        public static QnSocketConfig Default() { throw null; }
    }

    public sealed class SocketIOEvent
    {
        private SocketIOEvent() { }
        public string name { get { throw null; } }
        public json.JSONObject data { get { throw null; } }
        public override string ToString() { throw null; }
    }

    public sealed class SocketIOComponent : engine.ScriptBehaviour
    {
        internal SocketIOComponent() { }

        public string url { get { throw null; } }
        public QnSocketConfig config { get { throw null; } set { throw null; } }
        public string sid { get { throw null; } }
        public bool IsConnected { get { throw null; } }
        // The WebSocket client under the component; null before Connect.
        public websocket.WebSocket socket { get { throw null; } }

        public void Init(string url, QnSocketConfig config = null) { throw null; }
        public void Connect() { throw null; }
        public void Close() { throw null; }
        public void SetHeader(string header, string value) { throw null; }
        public void On(string ev, Action<SocketIOEvent> callback) { throw null; }
        public void Off(string ev, Action<SocketIOEvent> callback) { throw null; }

        public void Emit(string ev) { throw null; }
        public void Emit(string ev, Action<json.JSONObject> action) { throw null; }
        public void Emit(string ev, string str) { throw null; }
        public void Emit(string ev, json.JSONObject data) { throw null; }
        public void Emit(string ev, json.JSONObject data, Action<json.JSONObject> action) { throw null; }

        public void EmitAsync(string ev, Action<bool> onComplete) { throw null; }
        public void EmitAsync(string ev, Action<json.JSONObject> action, Action<bool> onComplete) { throw null; }
        public void EmitAsync(string ev, string str, Action<bool> onComplete) { throw null; }
        public void EmitAsync(string ev, json.JSONObject data, Action<bool> onComplete) { throw null; }
        public void EmitAsync(string ev, json.JSONObject data, Action<json.JSONObject> action, Action<bool> onComplete) { throw null; }

        // Awaited: true once the frame is written, false when the socket went down first.
        public Task<bool> EmitAsync(string ev) { throw null; }
        public Task<bool> EmitAsync(string ev, Action<json.JSONObject> action) { throw null; }
        public Task<bool> EmitAsync(string ev, string str) { throw null; }
        public Task<bool> EmitAsync(string ev, json.JSONObject data) { throw null; }
        public Task<bool> EmitAsync(string ev, json.JSONObject data, Action<json.JSONObject> action) { throw null; }
    }
}

namespace websocket
{
    // The WebSocket client that a Socket.IO component talks through.
    public sealed class WebSocket
    {
        private WebSocket() { }
        public string url { get { throw null; } }
        public bool IsConnected { get { throw null; } }
    }
}

namespace serial
{
    // The host's binary form of values and interpreted instances; interpreted types round-trip.
    public static class BinarySerializer
    {
        public static byte[] Serialize(object value) { throw null; }
        public static T Deserialize<T>(byte[] bytes) { throw null; }
    }
}

namespace ProtoBuf
{
    // The protocol-buffer reads: one message of the type from the stream's position. Interpreted
    // types are read by the readers the host registers under their names.
    public static class Serializer
    {
        public static object Deserialize(Type type, System.IO.Stream source) { throw null; }
        public static T Deserialize<T>(System.IO.Stream source) { throw null; }
    }
}
