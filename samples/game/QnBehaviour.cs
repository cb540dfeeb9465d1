// The framework's base of interpreted behaviours that live on a plain class: the class binding
// gives it its scene object through the private field, the binding's adaptor wakes it ("Awake",
// "Check", "OnEnable", then "Start" through the life-cycle dispatcher), and "Check" hands its
// per-frame work to the dispatcher.
using engine;

namespace Quarn.Core
{
    public class QnBehaviour
    {
        private SceneObject _sceneObject;

        // What the host and the game read as the instance's scene object.
        public SceneObject sceneObject { get { return _sceneObject; } }
        public Transform transform { get { return _sceneObject.transform; } }

        protected virtual void Awake() { }
        protected virtual void OnEnable() { }
        protected virtual void Start() { }
        protected virtual void Update() { }

        // Runs once the instance is bound and awake: per-frame work runs while its object lives.
        public void Check()
        {
            LifeCycleMgr.Instance.AddUpdateTask(Update, IsAlive);
        }

        bool IsAlive()
        {
            return _sceneObject != null && _sceneObject.activeInHierarchy;
        }

        // A copy made by the engine points the clone at the copied scene object.
        private void ResetQnBehaviour(SceneObject copy)
        {
            _sceneObject = copy;
        }
    }
}
