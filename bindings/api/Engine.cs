// The engine surface that hot-update code compiles against. The host answers every member at run
// time; the bodies here only make the assembly compile.
using System;
using System.Collections;

namespace engine
{
    public class Object
    {
        protected Object() { }

        public string name { get { throw null; } set { throw null; } }
        public int GetInstanceID() { throw null; }
        public override string ToString() { throw null; }
        public override bool Equals(object other) { throw null; }
        public override int GetHashCode() { throw null; }

        public static void Destroy(Object obj) { throw null; }
        public static void Destroy(Object obj, float t) { throw null; }
        public static void DestroyImmediate(Object obj) { throw null; }
        public static void KeepAcrossSceneLoads(Object target) { throw null; }

        public static Object Instantiate(Object original) { throw null; }
        public static Object Instantiate(Object original, Transform parent) { throw null; }
        public static Object Instantiate(Object original, Transform parent, bool instantiateInWorldSpace) { throw null; }
        public static Object Instantiate(Object original, Vector3 position, Quaternion rotation) { throw null; }
        public static Object Instantiate(Object original, Vector3 position, Quaternion rotation, Transform parent) { throw null; }
        public static T Instantiate<T>(T original) where T : Object { throw null; }
        public static T Instantiate<T>(T original, Transform parent) where T : Object { throw null; }
        public static T Instantiate<T>(T original, Transform parent, bool worldPositionStays) where T : Object { throw null; }
        public static T Instantiate<T>(T original, Vector3 position, Quaternion rotation) where T : Object { throw null; }
        public static T Instantiate<T>(T original, Vector3 position, Quaternion rotation, Transform parent) where T : Object { throw null; }

        public static Object[] FindObjectsOfType(Type type) { throw null; }
        public static T[] FindObjectsOfType<T>() where T : Object { throw null; }
        public static T[] FindObjectsOfType<T>(bool includeInactive) where T : Object { throw null; }
        public static Object FindObjectOfType(Type type) { throw null; }
        public static T FindObjectOfType<T>() where T : Object { throw null; }
        public static T FindObjectOfType<T>(bool includeInactive) where T : Object { throw null; }

        // A destroyed object compares equal to null and tests false.
        public static implicit operator bool(Object exists) { throw null; }
        public static bool operator ==(Object x, Object y) { throw null; }
        public static bool operator !=(Object x, Object y) { throw null; }
    }

    public enum SendOptions
    {
        ReceiverRequired = 0,
        ReceiverOptional = 1,
    }

    public sealed class SceneObject : Object
    {
        public SceneObject() { throw null; }
        public SceneObject(string name) { throw null; }

        public Transform transform { get { throw null; } }
        public bool activeSelf { get { throw null; } }
        public bool activeInHierarchy { get { throw null; } }
        public void SetActive(bool value) { throw null; }
        public string tag { get { throw null; } set { throw null; } }
        public int layer { get { throw null; } set { throw null; } }
        public bool CompareTag(string tag) { throw null; }

        public T AddComponent<T>() where T : Component { throw null; }
        public Component AddComponent(Type componentType) { throw null; }
        public T GetComponent<T>() { throw null; }
        public Component GetComponent(string type) { throw null; }
        public T[] GetComponents<T>() { throw null; }
        public T GetComponentInChildren<T>() { throw null; }
        public T GetComponentInParent<T>() { throw null; }

        public static SceneObject Find(string name) { throw null; }
        public static SceneObject[] FindSceneObjectsWithTag(string tag) { throw null; }

        public void SendMessage(string methodName) { throw null; }
        public void SendMessage(string methodName, object value) { throw null; }
        public void SendMessage(string methodName, SendOptions options) { throw null; }
        public void SendMessage(string methodName, object value, SendOptions options) { throw null; }
        public void SendMessageUpwards(string methodName) { throw null; }
        public void SendMessageUpwards(string methodName, object value) { throw null; }
        public void SendMessageUpwards(string methodName, SendOptions options) { throw null; }
        public void SendMessageUpwards(string methodName, object value, SendOptions options) { throw null; }
        public void BroadcastMessage(string methodName) { throw null; }
        public void BroadcastMessage(string methodName, object parameter) { throw null; }
        public void BroadcastMessage(string methodName, SendOptions options) { throw null; }
        public void BroadcastMessage(string methodName, object parameter, SendOptions options) { throw null; }
    }

    public class Component : Object
    {
        internal Component() { }

        public SceneObject sceneObject { get { throw null; } }
        public Transform transform { get { throw null; } }
        public string tag { get { throw null; } set { throw null; } }
        public bool CompareTag(string tag) { throw null; }

        public T GetComponent<T>() { throw null; }
        public Component GetComponent(string type) { throw null; }
        public T[] GetComponents<T>() { throw null; }
        public T GetComponentInChildren<T>() { throw null; }
        public T GetComponentInParent<T>() { throw null; }

        public void SendMessage(string methodName) { throw null; }
        public void SendMessage(string methodName, object value) { throw null; }
        public void SendMessage(string methodName, SendOptions options) { throw null; }
        public void SendMessage(string methodName, object value, SendOptions options) { throw null; }
        public void SendMessageUpwards(string methodName) { throw null; }
        public void SendMessageUpwards(string methodName, object value) { throw null; }
        public void SendMessageUpwards(string methodName, SendOptions options) { throw null; }
        public void SendMessageUpwards(string methodName, object value, SendOptions options) { throw null; }
        public void BroadcastMessage(string methodName) { throw null; }
        public void BroadcastMessage(string methodName, object parameter) { throw null; }
        public void BroadcastMessage(string methodName, SendOptions options) { throw null; }
        public void BroadcastMessage(string methodName, object parameter, SendOptions options) { throw null; }
    }

    public class Transform : Component
    {
        internal Transform() { }

        public Vector3 position { get { throw null; } set { throw null; } }
        public Vector3 localPosition { get { throw null; } set { throw null; } }
        public Quaternion rotation { get { throw null; } set { throw null; } }
        public Quaternion localRotation { get { throw null; } set { throw null; } }
        public Vector3 localScale { get { throw null; } set { throw null; } }
        public Vector3 lossyScale { get { throw null; } }
        public Transform parent { get { throw null; } set { throw null; } }
        public Transform root { get { throw null; } }
        public int childCount { get { throw null; } }
        public void SetParent(Transform parent) { throw null; }
        public void SetParent(Transform parent, bool worldPositionStays) { throw null; }
        public Transform GetChild(int index) { throw null; }
        public Transform Find(string path) { throw null; }
        public bool IsChildOf(Transform parent) { throw null; }
        public int GetSiblingIndex() { throw null; }
        public void SetAsLastSibling() { throw null; }
    }

    public sealed class RectTransform : Transform
    {
        internal RectTransform() { }

        public Vector2 anchoredPosition { get { throw null; } set { throw null; } }
        public Vector2 sizeDelta { get { throw null; } set { throw null; } }
        public Vector2 pivot { get { throw null; } set { throw null; } }
    }

    public class Behaviour : Component
    {
        internal Behaviour() { }

        public bool enabled { get { throw null; } set { throw null; } }
        public bool isActiveAndEnabled { get { throw null; } }
    }

    public sealed class Coroutine
    {
        private Coroutine() { }
    }

    // The base of interpreted behaviours. The host forwards the engine's messages to the methods
    // of the same names; "Start", "FixedUpdate", "Update" and "LateUpdate" run through the
    // life-cycle dispatcher.
    public class ScriptBehaviour : Behaviour
    {
        protected ScriptBehaviour() { }

        public Coroutine StartCoroutine(IEnumerator routine) { throw null; }
        public Coroutine StartCoroutine(string methodName) { throw null; }
        public Coroutine StartCoroutine(string methodName, object value) { throw null; }
        public void StopCoroutine(string methodName) { throw null; }
        public void StopCoroutine(Coroutine routine) { throw null; }
        public void StopAllCoroutines() { throw null; }
        public void Invoke(string methodName, float time) { throw null; }
        public void InvokeRepeating(string methodName, float time, float repeatRate) { throw null; }
        public void CancelInvoke() { throw null; }
        public void CancelInvoke(string methodName) { throw null; }
        public bool IsInvoking() { throw null; }
        public bool IsInvoking(string methodName) { throw null; }

        protected virtual void Awake() { throw null; }
        protected virtual void Start() { throw null; }
        protected virtual void FixedUpdate() { throw null; }
        protected virtual void Update() { throw null; }
        protected virtual void LateUpdate() { throw null; }
        protected virtual void OnEnable() { throw null; }
        protected virtual void OnDisable() { throw null; }
        protected virtual void OnDestroy() { throw null; }
        // The stand-in has no physics: contact and collider records arrive as plain objects.
        protected virtual void OnTriggerEnter(object other) { throw null; }
        protected virtual void OnTriggerStay(object other) { throw null; }
        protected virtual void OnTriggerExit(object other) { throw null; }
        protected virtual void OnCollisionEnter(object collision) { throw null; }
        protected virtual void OnCollisionStay(object collision) { throw null; }
        protected virtual void OnCollisionExit(object collision) { throw null; }
        protected virtual void OnValidate() { throw null; }
        protected virtual void OnAnimatorMove() { throw null; }
        protected virtual void OnApplicationFocus(bool hasFocus) { throw null; }
        protected virtual void OnApplicationPause(bool pauseStatus) { throw null; }
        protected virtual void OnApplicationQuit() { throw null; }
        protected virtual void OnBecameInvisible() { throw null; }
        protected virtual void OnBecameVisible() { throw null; }
        protected virtual void OnDrawGizmos() { throw null; }
        protected virtual void OnJointBreak(float breakForce) { throw null; }
        protected virtual void OnMouseDown() { throw null; }
        protected virtual void OnMouseDrag() { throw null; }
        protected virtual void OnMouseEnter() { throw null; }
        protected virtual void OnMouseExit() { throw null; }
        protected virtual void OnMouseOver() { throw null; }
        protected virtual void OnMouseUp() { throw null; }
        protected virtual void OnParticleCollision(SceneObject other) { throw null; }
        protected virtual void OnParticleTrigger() { throw null; }
        protected virtual void OnPostRender() { throw null; }
        protected virtual void OnPreCull() { throw null; }
        protected virtual void OnPreRender() { throw null; }
        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination) { throw null; }
        protected virtual void OnRenderObject() { throw null; }
        protected virtual void OnServerInitialized() { throw null; }
        protected virtual void OnAnimatorIK(int layerIndex) { throw null; }
        protected virtual void OnAudioFilterRead(float[] data, int channels) { throw null; }
        protected virtual void OnCanvasGroupChanged() { throw null; }
        protected virtual void OnCanvasHierarchyChanged() { throw null; }
        protected virtual void OnCollisionEnter2D(object collision) { throw null; }
        protected virtual void OnCollisionExit2D(object collision) { throw null; }
        protected virtual void OnCollisionStay2D(object collision) { throw null; }
        protected virtual void OnConnectedToServer() { throw null; }
        protected virtual void OnControllerColliderHit(object hit) { throw null; }
        protected virtual void OnDrawGizmosSelected() { throw null; }
        protected virtual void OnGUI() { throw null; }
        protected virtual void OnJointBreak2D(object brokenJoint) { throw null; }
        protected virtual void OnParticleSystemStopped() { throw null; }
        protected virtual void OnTransformChildrenChanged() { throw null; }
        protected virtual void OnTransformParentChanged() { throw null; }
        protected virtual void OnTriggerEnter2D(object other) { throw null; }
        protected virtual void OnTriggerExit2D(object other) { throw null; }
        protected virtual void OnTriggerStay2D(object other) { throw null; }
        protected virtual void OnWillRenderObject() { throw null; }
        protected virtual void OnBeforeTransformParentChanged() { throw null; }
        protected virtual void OnDidApplyAnimationProperties() { throw null; }
        protected virtual void OnMouseUpAsButton() { throw null; }
        protected virtual void OnParticleUpdateJobScheduled() { throw null; }
        protected virtual void OnRectTransformDimensionsChange() { throw null; }
    }

    // The engine console.
    public static class Debug
    {
        public static void Log(object message) { throw null; }
        public static void LogWarning(object message) { throw null; }
        public static void LogError(object message) { throw null; }
        public static void LogException(Exception exception) { throw null; }
    }

    public static class Time
    {
        public static float deltaTime { get { throw null; } }
        public static float realDeltaTime { get { throw null; } }
        public static float time { get { throw null; } }
        public static float realTime { get { throw null; } }
        public static float fixedTime { get { throw null; } }
        public static float fixedDeltaTime { get { throw null; } set { throw null; } }
        public static float timeScale { get { throw null; } set { throw null; } }
        public static float realTimeSinceStart { get { throw null; } }
        public static int frameCount { get { throw null; } }
    }

    public sealed class TextAsset : Object
    {
        internal TextAsset() { }

        public string text { get { throw null; } }
        public byte[] bytes { get { throw null; } }
    }

    public sealed class RenderTexture : Object
    {
        internal RenderTexture() { }

        public int width { get { throw null; } }
        public int height { get { throw null; } }
    }

    public sealed class Sprite : Object
    {
        internal Sprite() { }

    }

    // Built-in resources known by name.
    public static class Resources
    {
        public static Object Load(string path) { throw null; }
        public static T Load<T>(string path) where T : Object { throw null; }
    }

    // A scene load under way.
    public sealed class AsyncOperation
    {
        private AsyncOperation() { }
        public bool isDone { get { throw null; } }
        public float progress { get { throw null; } }
        public bool allowSceneActivation { get { throw null; } set { throw null; } }
    }

    public delegate void EventCallback();

    public class EngineEvent
    {
        internal EngineEvent() { }

        public void AddListener(EventCallback call) { throw null; }
        public void RemoveListener(EventCallback call) { throw null; }
        public void RemoveAllListeners() { throw null; }
        public void Invoke() { throw null; }
    }

    public class Graphic : ScriptBehaviour
    {
        internal Graphic() { }

    }

    public sealed class Text : Graphic
    {
        internal Text() { }

        public string text { get { throw null; } set { throw null; } }
        public int fontSize { get { throw null; } set { throw null; } }
    }

    public sealed class Image : Graphic
    {
        internal Image() { }

        public Sprite sprite { get { throw null; } set { throw null; } }
        public float fillAmount { get { throw null; } set { throw null; } }
    }

    public class Selectable : ScriptBehaviour
    {
        internal Selectable() { }

        public bool interactable { get { throw null; } set { throw null; } }
    }

    public class Button : Selectable
    {
        internal Button() { }

        public EngineEvent onClick { get { throw null; } }
    }
}

// A sample host behaviour that interpreted classes may derive from; its adaptor forwards the
// override.
public class ExampleAPI : engine.ScriptBehaviour
{
    protected ExampleAPI() { }
    public virtual void ExampleMethod() { throw null; }
}
