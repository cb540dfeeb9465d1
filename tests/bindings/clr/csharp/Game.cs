// A small hot-update program written against the host API only; the tests run it through the
// interpreter and look at what it did to the engine.
using System.Threading.Tasks;
using engine;
using Quarn.AntiCheat;
using Quarn.Core;

namespace ApiGame
{
    public static class Scenes
    {
        public static SceneObject MakeAndFind(string name)
        {
            var made = new SceneObject(name);
            made.tag = "Hero";
            return SceneObject.Find(name);
        }

        public static bool IsGone(SceneObject target)
        {
            return target == null;
        }

        public static Transform Adopt(SceneObject parent, SceneObject child)
        {
            child.transform.SetParent(parent.transform);
            return parent.transform.GetChild(0);
        }

        public static void Move(SceneObject target, float x, float y, float z)
        {
            target.transform.position = new Vector3(x, y, z) + Vector3.one * 2f;
        }

        public static float Length(float x, float y, float z)
        {
            return new Vector3(x, y, z).magnitude;
        }

        public static Vector3 Lowered(float x, float y, float z)
        {
            var p = new Vector3(x, y, z);
            p.y -= 1f;
            return p;
        }

        // Zeroed engine values: array elements, default(Vector3), a new Vector3().
        public static Vector3 Path(float y)
        {
            var path = new Vector3[3];
            path[1] = new Vector3(1f, y, 0f);
            Vector3 start = default(Vector3);
            Vector3 end = new Vector3();
            return path[1] + path[2] + start + end + path[0];
        }

        public static Vector3 Turn(float degrees, float x, float y, float z)
        {
            return Quaternion.Euler(0f, degrees, 0f) * new Vector3(x, y, z);
        }

        public static Mover AddMover(SceneObject target)
        {
            return target.AddComponent<Mover>();
        }

        public static Text AddLabel(SceneObject target, string text)
        {
            var label = target.AddComponent<Text>();
            label.text = text;
            return label;
        }

        public static Mover FindMover(SceneObject root)
        {
            return root.GetComponentInChildren<Mover>();
        }
    }

    public static class Output
    {
        public static void Write(string line)
        {
            Debug.Log(line);
            Log.PrintWarning(line);
        }
    }

    // Moves its object up by one unit per frame once started.
    public class Mover : ScriptBehaviour
    {
        public int updates;
        public bool started;

        protected override void Start()
        {
            started = true;
        }

        protected override void Update()
        {
            updates++;
            transform.localPosition = transform.localPosition + new Vector3(0f, 1f, 0f);
        }
    }

    public static class Values
    {
        public static BindableProperty<int> score;
        public static int seen;
        public static int oldSeen;

        public static int Bind(int first, int second)
        {
            score = new BindableProperty<int>(first);
            score.OnChange = OnScore;
            score.OnChangeWithOldVal = OnScoreWithOld;
            score.Value = second;
            score.Value = second;  // the same value again changes nothing
            return score.Value;
        }

        public static BindableProperty<int> Make(int first)
        {
            return new BindableProperty<int>(first);
        }

        public static int Assign(BindableProperty<int> holder, int value)
        {
            holder.Value = value;
            int plain = holder;
            return plain;
        }

        public static SceneObject Track(SceneObject target)
        {
            var held = new BindableProperty<SceneObject>(null);
            held.Value = target;
            return held.Value;
        }

        static void OnScore(int value)
        {
            seen = value;
        }

        static void OnScoreWithOld(int old, int value)
        {
            oldSeen = old;
        }

        public static int Guarded(int a, int b)
        {
            QnInt x = a;
            QnInt y = x + b;
            var big = new QnLong((long)a);
            big = big * 3L;
            return (int)y + (int)(long)big;
        }
    }

    public static class Clicks
    {
        public static int count;

        public static Button MakeButton(SceneObject target)
        {
            var button = target.AddComponent<Button>();
            button.onClick.AddListener(Count);
            return button;
        }

        public static void Stop(Button button)
        {
            button.onClick.RemoveListener(Count);
        }

        static void Count()
        {
            count++;
        }
    }

    public static class Waits
    {
        public static int step;

        public static async Task<int> After(int ms)
        {
            step = 1;
            int doubled = ms * 2;
            await TimeMgr.Delay(ms);
            step = 2;
            return doubled;
        }
    }
}
