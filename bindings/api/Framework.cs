// The framework surface of the host that hot-update code calls: logging, the life-cycle
// dispatcher, the main-thread queue, timers, hot-object helpers, observable values, texts,
// the dialog box, asset loading and package updates.
using System;
using System.Collections;
using System.Threading.Tasks;
using engine;

namespace Quarn.Core
{
    public static class Log
    {
        public static void Print(object message) { throw null; }
        public static void PrintWarning(object message) { throw null; }
        public static void PrintError(object message) { throw null; }
    }

    public sealed class LifeCycleMgr : ScriptBehaviour
    {
        internal LifeCycleMgr() { }

        public static LifeCycleMgr Instance { get { throw null; } }
        public Guid AddUpdateTask(Action action) { throw null; }
        public Guid AddUpdateTask(Action action, Func<bool> condition) { throw null; }
        public void RemoveUpdateItem(object instance) { throw null; }
        public void RemoveLateUpdateItem(object instance) { throw null; }
        public void RemoveFixedUpdateItem(object instance) { throw null; }
    }

    // Fixed physics steps counted per second.
    public sealed class GameStats : ScriptBehaviour
    {
        internal GameStats() { }

        public static float FPS { get { throw null; } }
        public static long TotalFrames { get { throw null; } }
    }

    // AES-128-ECB keyed by the UTF-8 bytes of a 16-character text; null when it fails.
    public static class CryptoMgr
    {
        public static string EncryptStr(string value, string key) { throw null; }
        public static string DecryptStr(string value, string key) { throw null; }
        public static byte[] AesEncrypt(byte[] toEncryptArray, string key) { throw null; }
        public static byte[] AesDecrypt(byte[] toDecryptArray, string key) { throw null; }
        public static byte[] AesEncryptWithNoPadding(byte[] toEncryptArray, string key) { throw null; }
        public static byte[] AesDecryptWithNoPadding(byte[] toDecryptArray, string key) { throw null; }
    }

    public static class Loom
    {
        public static void QueueOnMainThread(Action action, float time = 0f) { throw null; }
        public static void QueueOnMainThread(Action<object> action, object p, float time = 0f) { throw null; }
        public static void Activate() { throw null; }
        public static void Deactivate() { throw null; }
    }

    public static class TimeMgr
    {
        public static Task Delay(int delayInMs) { throw null; }
    }

    public static class Tools
    {
        public static SceneObject GetSceneObject(object obj) { throw null; }
        public static object[] GetHotComponent(SceneObject sceneObject, string typeName) { throw null; }
        public static object[] GetHotComponentInChildren(SceneObject sceneObject, string typeName) { throw null; }
        public static void DestroyHotComponent(SceneObject sceneObject, object hotObject) { throw null; }
        public static bool HasHotType(string typeName) { throw null; }
        public static object GetHotInstance(string typeName) { throw null; }
        public static object InvokeHotMethod(string type, string method) { throw null; }
        public static object InvokeHotMethod(string type, string method, object instance, params object[] param) { throw null; }
        public static bool CanAssignTo(object instance, Type type) { throw null; }
        public static SceneObject FindSceneObjectForHotClass(object instance) { throw null; }
        public static object[] GetHotComponent(SceneObject sceneObject, Type type) { throw null; }
        public static Type GetHotType(string typeName) { throw null; }
        public static bool IsQnBehaviourType(Type type) { throw null; }
        public static bool IsQnBehaviourType(string typeName) { throw null; }
        public static object GetInstanceFromSceneObject(Type fieldType, object obj) { throw null; }
        public static object ConvertSimpleType(object value, Type destinationType) { throw null; }
        public static string GetDisplaySize(float downloadSpeed) { throw null; }
        public static long TimeStamp { get { throw null; } }
        public static System.Collections.Generic.List<Behaviour> GetAllBehaviourAdapters() { throw null; }
        public static interp.ILType GetHotILType(string typeName) { throw null; }
        public static System.Reflection.ParameterInfo[] GetHotMethodParams(Type type, string methodName) { throw null; }
        public static void EnsureEndWith(ref string source, string endWith) { throw null; }
    }

    // One configured value of a class-binding entry.
    public sealed class ClassField
    {
        public enum FieldType
        {
            Number = 0,
            String = 1,
            Bool = 2,
            SceneObject = 3,
            EngineComponent = 4,
            HotUpdateResource = 5,
            NotSupported = 6,
        }

        public ClassField() { throw null; }
        public FieldType fieldType;
        public string fieldName;
        public string value;
        public SceneObject sceneObject;
    }

    public sealed class FieldList
    {
        private FieldList() { }
        public int Count { get { throw null; } }
        public ClassField this[int index] { get { throw null; } }
        public void Add(ClassField field) { throw null; }
    }

    // An interpreted class to bind, by namespace and name, with its values.
    public sealed class ClassData
    {
        public ClassData() { throw null; }
        public string classNamespace;
        public string className;
        public bool activeAfter;
        public FieldList fields;
        public bool BoundData { get { throw null; } }
        public bool Added { get { throw null; } }
        public bool Activated { get { throw null; } }
    }

    public sealed class ClassBind : ScriptBehaviour
    {
        internal ClassBind() { }

        // The entry's instance with its adaptor component (created disabled), or null.
        public object AddClass(ClassData classData) { throw null; }
        // Wakes the entry's instance once its values are set.
        public void Active(ClassData classData) { throw null; }
    }

    public class BindableProperty<T>
    {
        public Action<T> OnChange;
        public Action<T, T> OnChangeWithOldVal;

        public BindableProperty(T val) { throw null; }
        public T Value { get { throw null; } set { throw null; } }
        public void Clear() { throw null; }
        public override string ToString() { throw null; }
        public static implicit operator T(BindableProperty<T> t) { throw null; }
    }

    public static class Localization
    {
        public static string CurrentLanguage { get { throw null; } }
        public static void ChangeLanguage(string lang) { throw null; }
        public static string GetString(string key) { throw null; }
    }

    public sealed class LocalizedText : ScriptBehaviour
    {
        internal LocalizedText() { }

        public string key;
    }

    // Assets and scenes from the bundle packages; a null package is the default one.
    public static class AssetMgr
    {
        public static bool RuntimeMode { get { throw null; } }
        public static engine.Object Load(string path) { throw null; }
        public static engine.Object Load(string path, string package) { throw null; }
        public static engine.Object Load(string path, Type type) { throw null; }
        public static engine.Object Load(string path, string package, Type type) { throw null; }
        public static T Load<T>(string path) where T : engine.Object { throw null; }
        public static T Load<T>(string path, string package) where T : engine.Object { throw null; }
        public static Task<engine.Object> LoadAsync(string path) { throw null; }
        public static Task<engine.Object> LoadAsync(string path, string package) { throw null; }
        public static Task<engine.Object> LoadAsync(string path, Type type) { throw null; }
        public static Task<engine.Object> LoadAsync(string path, string package, Type type) { throw null; }
        public static T Load<T>(string path, Type type) where T : engine.Object { throw null; }
        public static T Load<T>(string path, string package, Type type) where T : engine.Object { throw null; }
        public static Task<T> LoadAsync<T>(string path) where T : engine.Object { throw null; }
        public static Task<T> LoadAsync<T>(string path, string package) where T : engine.Object { throw null; }
        public static Task<T> LoadAsync<T>(string path, Type type) where T : engine.Object { throw null; }
        public static Task<T> LoadAsync<T>(string path, string package, Type type) where T : engine.Object { throw null; }
        public static void Unload(string path, string package = null) { throw null; }
        public static void LoadScene(string path, bool additive = false, string package = null) { throw null; }
        public static void LoadSceneAsync(string path, bool additive = false, string package = null,
                                          Action<float> loadingCallback = null) { throw null; }
        // finishedCallback gets the operation once the scene is active.
        public static void LoadSceneAsync(string path, bool additive, string package,
                                          Action<float> loadingCallback, Action<AsyncOperation> finishedCallback) { throw null; }
        public static void RemoveUnusedAssets() { throw null; }
    }
}

namespace Tarqo
{
    // The result of a package update check and the state of the download that follows it.
    public sealed class UpdateBundleDataInfo
    {
        private UpdateBundleDataInfo() { }
        public bool NeedUpdate { get { throw null; } }
        public long NeedUpdateSize { get { throw null; } }
        public bool FinishUpdate { get { throw null; } }
        public bool Cancel { get { throw null; } }
        // Percent of the bytes to fetch that have arrived.
        public float Progress { get { throw null; } }
        public int DownLoadSpeed { get { throw null; } }
        // {local version, server version}, or null.
        public int[] GetVersion(string bundlePackageName) { throw null; }
        public void CancelUpdate() { throw null; }
    }
}

public sealed class MessageBox : IEnumerator
{
    public enum EventId
    {
        Ok = 0,
        No = 1,
    }

    private MessageBox() { }

    public static MessageBox Show(string title, string content, string ok = "OK", string no = "Cancel") { throw null; }
    public static void CloseAll() { throw null; }
    public static void Dispose() { throw null; }
    public void Close() { throw null; }
    public bool isOk { get { throw null; } }
    public Action<EventId> onComplete { get { throw null; } set { throw null; } }

    public bool MoveNext() { throw null; }
    public object Current { get { throw null; } }
    public void Reset() { throw null; }
}

// The start-up component and its scene settings.
public sealed class InitQuarn : ScriptBehaviour
{
    public enum InterpreterJitFlag
    {
        None = 0,
        JITOnDemand = 1,
        JITImmediately = 2,
        NoJIT = 4,
        ForceInline = 8,
    }

    internal InitQuarn() { }

    public static InitQuarn Instance { get { throw null; } }
    public static bool Success { get { throw null; } }
    public string key;
    public InterpreterJitFlag useJIT;
    public bool usePdb;
}

public sealed class Updater : ScriptBehaviour
{
    internal Updater() { }

    // The form for interpreted code: the six progress callbacks of one update, each may be null.
    public static void UpdatePackage(string bundlePackageName, bool checkCRC, Tarqo.UpdateBundleDataInfo package,
                                     string key, string nextScene, Action<string> onMessage,
                                     Action<float> onProgress, Action<string> onVersion,
                                     Action<float> onLoadSceneProgress, Action onLoadSceneFinished,
                                     Action<bool> onUpdateFinished) { throw null; }
    public static Task<Tarqo.UpdateBundleDataInfo> CheckPackage(string bundlePackageName, bool checkCRC) { throw null; }
    public static Task<int> GetLocalPackageVersion(string bundlePackageName, Tarqo.UpdateBundleDataInfo package) { throw null; }
    public static Task<int> GetRemotePackageVersion(string bundlePackageName, Tarqo.UpdateBundleDataInfo package) { throw null; }
    public static void ClearPackage(string bundlePackageName) { throw null; }
    public static void Quit() { throw null; }
}

namespace interp
{
    // The interpreter's own descriptor of an interpreted type.
    public sealed class ILType
    {
        private ILType() { }
        public string FullName { get { throw null; } }
        public string Name { get { throw null; } }
        public Type ReflectionType { get { throw null; } }
        public override string ToString() { throw null; }
    }
}
