// A small hot-update program written against the host API only; the tests run it through the
// interpreter and look at what it did to the engine.
using System.Collections;
using System.Threading.Tasks;
using engine;
using Quarn.AntiCheat;
using Quarn.Core;
using Quarn.Net;
using json;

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

        public object queued;

        // What the host answers about this behaviour when handed the behaviour itself.
        public string Checks()
        {
            Loom.QueueOnMainThread(p => queued = p, this);
            return Tools.CanAssignTo(this, typeof(Mover)) + " " + Tools.CanAssignTo(this, typeof(ScriptBehaviour))
                + " " + Tools.CanAssignTo(this, typeof(Values)) + " " + (Tools.GetSceneObject(this) == sceneObject)
                + " " + Equals(this);
        }

        public void StopUpdates()
        {
            LifeCycleMgr.Instance.RemoveUpdateItem(this);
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

        // Decimal arithmetic keeps the operands' scales; overflow and division by zero throw.
        public static string GuardedDecimal()
        {
            QnDecimal price = new QnDecimal("12.50");
            QnDecimal total = price + 0.25m;
            QnDecimal twice = new QnDecimal(1.10m) * 2m;
            QnDecimal step = 1.5m;
            step++;
            QnDecimal quarter = new QnDecimal(10m) / new QnDecimal(4m);
            QnDecimal rest = new QnDecimal(7.5m) % 2m;
            decimal plain = total - price;
            string text = total + " " + twice + " " + step + " " + quarter + " " + rest + " " + plain
                + " " + (new QnDecimal(1.10m) == new QnDecimal(1.1m)) + " " + (twice != new QnDecimal(2.2m))
                + " " + new QnDecimal("bad") + " " + new QnDecimal(0m).Equals("x")
                + " " + ((QnDecimal)(-0.5m)).ToString()
                + " " + (new QnDecimal(3m).GetHashCode() == 3m.GetHashCode());
            try
            {
                QnDecimal none = new QnDecimal(1m) / 0m;
                text += " " + none;
            }
            catch (System.DivideByZeroException)
            {
                text += " divide";
            }
            try
            {
                QnDecimal big = decimal.MaxValue;
                big++;
                text += " " + big;
            }
            catch (System.OverflowException)
            {
                text += " overflow";
            }
            return text;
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

    // Nullables of every primitive and of enums: value-or-default, lifted operators, and the
    // places a nullable lives (local, field, static field, array element).
    public static class Nullables
    {
        public enum Shade : byte { Dark = 1, Light = 200 }
        public enum Mode { Off, On = 7 }

        class Holder
        {
            public uint? count;
            public Mode? mode;
        }

        static ulong? total;
        static short? unset;

        public static string Values()
        {
            bool? b = true;
            char? c = 'q';
            sbyte? sb = -5;
            byte? by = 250;
            short? s = -300;
            ushort? us = 65000;
            int? i = -7;
            uint? u = 4000000000;
            long? l = -1L << 40;
            ulong? ul = ulong.MaxValue;
            float? f = 1.5f;
            double? d = -2.25;
            Shade? sh = Shade.Light;
            Mode? m = Mode.On;
            return b.GetValueOrDefault() + " " + c.GetValueOrDefault() + " " + sb.GetValueOrDefault()
                + " " + by.GetValueOrDefault() + " " + s.GetValueOrDefault() + " " + us.GetValueOrDefault()
                + " " + i.GetValueOrDefault() + " " + u.GetValueOrDefault() + " " + l.GetValueOrDefault()
                + " " + ul.GetValueOrDefault() + " " + f.GetValueOrDefault() + " " + d.GetValueOrDefault()
                + " " + sh.GetValueOrDefault() + " " + m.GetValueOrDefault()
                // the value kept its type after the read
                + " " + ((object)u).GetType().Name + " " + ((object)by).GetType().Name + " " + u.Value
                + " " + (sh.Value == Shade.Light);
        }

        public static string Lifted()
        {
            uint? u = 9;
            byte? by = 250;
            ulong? ul = 10;
            float? f = 1.5f;
            char? c = 'a';
            Shade? sh = Shade.Dark;
            uint? none = null;
            uint? sum = u + 1u;
            int? wide = by + 10;
            ulong? less = ul - 3;
            float? twice = f * 2;
            int? next = c + 1;
            uint? still = none + 1u;
            return sum + " " + wide + " " + less + " " + twice + " " + next + " " + still.HasValue
                + " " + (u > 8u) + " " + (none < 1u) + " " + (sh == Shade.Dark) + " " + (sum == 10u);
        }

        public static string Defaults()
        {
            uint? none = null;
            bool? nob = null;
            double? nod = null;
            var h = new Holder();
            var arr = new uint?[3];
            arr[1] = 3;
            total = 5;
            string r = none.GetValueOrDefault() + " " + nob.GetValueOrDefault() + " " + nod.GetValueOrDefault()
                + " " + none.HasValue + " " + h.count.GetValueOrDefault() + " " + h.count.HasValue
                + " " + h.mode.GetValueOrDefault() + " " + unset.GetValueOrDefault() + " " + unset.HasValue;
            h.count = 12;
            h.mode = Mode.On;
            return r + " " + h.count.GetValueOrDefault() + " " + h.mode.GetValueOrDefault()
                + " " + arr[0].GetValueOrDefault() + " " + arr[1].GetValueOrDefault() + " " + arr[0].HasValue
                + " " + total.GetValueOrDefault() + " " + total.HasValue;
        }
    }

    // A game's Socket.IO session: opens with its own settings, emits in both forms, hears its
    // events and acknowledgements, and closes.
    public static class Chat
    {
        public static SocketIOComponent io;
        public static string heard = "";
        public static string acked = "";
        public static string sent = "";
        public static string client = "";

        public static void Open(SceneObject holder, string url)
        {
            io = holder.AddComponent<SocketIOComponent>();
            var config = new QnSocketConfig();
            config.eventConnectName = "joined";
            io.Init(url, config);
            io.On("joined", e => { heard += "joined;"; client += " " + io.socket.IsConnected; Talk(); });
            io.On("echo", e => heard += e.data + ";");
            client = (io.socket == null).ToString();
            io.Connect();
            client += " " + (io.socket.url == url);
        }

        static async Task Talk()
        {
            io.Emit("echo", "plain");
            io.Emit("tally", JSONObject.Parse("{\"n\":1}"), a => acked += "first " + a + ";");
            io.EmitAsync("echo", "told", (bool ok) => sent += "told " + ok + ";");
            bool ok2 = await io.EmitAsync("tally", JSONObject.Parse("{\"n\":2}"), (JSONObject a) => acked += "second " + a + ";");
            sent += "awaited " + ok2 + ";";
        }

        public static bool Connected()
        {
            return io.IsConnected;
        }

        public static void Close()
        {
            io.Close();
        }
    }

    // A behaviour that uses the engine's routines, delayed calls and messages.
    public class Worker : ScriptBehaviour
    {
        public int steps;
        public int named;
        public int ticks;
        public int once;
        public string heard = "";
        public bool stepsDone;

        public void Begin()
        {
            StartCoroutine(Steps(3));
            StartCoroutine("Named");
            Invoke("Once", 0f);
            InvokeRepeating("Tick", 0f, 0.001f);
        }

        IEnumerator Steps(int n)
        {
            for (int i = 0; i < n; i++)
            {
                steps++;
                yield return null;
            }
            stepsDone = true;
        }

        IEnumerator Named()
        {
            while (true)
            {
                named++;
                yield return null;
            }
        }

        void Once()
        {
            once++;
        }

        void Tick()
        {
            ticks++;
        }

        public int beats;

        public void Pulse()
        {
            InvokeRepeating("Beat", 0f, 0.001f);
        }

        void Beat()
        {
            beats++;
        }

        public void Halt()
        {
            StopCoroutine("Named");
            CancelInvoke("Tick");
        }

        void Hear(string what)
        {
            heard += what + ";";
        }
    }

    public class GameError : System.Exception
    {
        public GameError(string message) : base(message) { }
        public override string Message { get { return "game: " + base.Message; } }
    }

    // A class deriving from a host behaviour that has an adaptor of its own.
    public class Api : ExampleAPI
    {
        public int called;
        public override void ExampleMethod()
        {
            called++;
        }
    }

    public static class Family
    {
        public static Worker[] Make(SceneObject root, SceneObject child)
        {
            child.transform.SetParent(root.transform);
            var top = root.AddComponent<Worker>();
            var low = child.AddComponent<Worker>();
            return new Worker[] { top, low };
        }

        public static string Components(SceneObject root, SceneObject child)
        {
            var found = root.GetComponent<Worker>();
            var all = child.GetComponents<Worker>();
            var below = root.GetComponentInChildren<Mover>();
            return (found != null) + " " + all.Length + " " + (below == null)
                + " " + Tools.GetHotComponent(root, "ApiGame.Worker").Length
                + " " + Tools.GetHotComponent(child, typeof(Worker)).Length
                + " " + Tools.GetHotComponentInChildren(root, "ApiGame.Worker").Length
                + " " + (Tools.FindSceneObjectForHotClass(found) == root);
        }

        public static void Tell(SceneObject root, SceneObject child)
        {
            child.SendMessageUpwards("Hear", "up");
            root.BroadcastMessage("Hear", "down");
        }

        public static Mover Clone(SceneObject original)
        {
            var copy = (SceneObject)Object.Instantiate(original);
            return copy.GetComponent<Mover>();
        }

        public static string Errors()
        {
            try
            {
                throw new GameError("bad");
            }
            catch (GameError e)
            {
                return e.Message;
            }
        }

        public static void Fail()
        {
            throw new GameError("worse");
        }

        public static string Bind(SceneObject holder)
        {
            var bind = holder.AddComponent<ClassBind>();
            var data = new ClassData();
            data.classNamespace = "ApiGame";
            data.className = "Api";
            var made = bind.AddClass(data);
            bind.Active(data);
            var host = holder.GetComponent<ExampleAPI>();
            if (host == null) return "no component " + (made == null) + " " + data.Added + " " + data.Activated;
            host.ExampleMethod();
            host.ExampleMethod();
            return (made is Api) + " " + ((Api)made).called + " " + data.Added + " " + data.Activated;
        }

        static string kept;

        // The adaptors found in the scenes, the interpreter's type descriptor and a method's
        // parameters.
        public static string Lookups(SceneObject root)
        {
            var worker = root.AddComponent<Worker>();
            int found = 0;
            foreach (Behaviour b in Tools.GetAllBehaviourAdapters())
            {
                if (b == worker) found++;
            }
            var il = Tools.GetHotILType("ApiGame.Worker");
            string text = found + " " + il.FullName + " " + il.Name + " " + (il.ReflectionType == typeof(Worker))
                + " " + (Tools.GetHotILType("ApiGame.Nothing") == null);
            foreach (var p in Tools.GetHotMethodParams(typeof(Family), "Components"))
            {
                text += " " + p.Position + ":" + p.Name + ":" + (p.ParameterType == typeof(SceneObject));
            }
            return text + " " + (Tools.GetHotMethodParams(typeof(Family), "Nothing") == null);
        }

        // The suffix written back into a local, an instance field, a static field and an array
        // element; a null text is refused.
        public static string Paths(string start)
        {
            string local = start;
            Tools.EnsureEndWith(ref local, "/");
            string again = local;
            Tools.EnsureEndWith(ref again, "/");
            var holder = new Holder { path = start };
            Tools.EnsureEndWith(ref holder.path, "/");
            kept = start;
            Tools.EnsureEndWith(ref kept, "/");
            var paths = new string[] { "x", start };
            Tools.EnsureEndWith(ref paths[1], "/");
            string text = local + " " + again + " " + holder.path + " " + kept + " " + paths[0] + paths[1];
            string none = null;
            try
            {
                Tools.EnsureEndWith(ref none, "/");
                text += " " + none;
            }
            catch (System.NullReferenceException)
            {
                text += " refused";
            }
            return text;
        }

        public static string Helpers()
        {
            string key = "0123456789abcdef";
            return Tools.HasHotType("ApiGame.Worker") + " " + Tools.HasHotType("ApiGame.Nothing")
                + " " + (Tools.GetHotInstance("ApiGame.Values") != null)
                + " " + (Tools.GetHotType("ApiGame.Worker") == typeof(Worker))
                + " " + Tools.IsQnBehaviourType("ApiGame.Worker")
                + " " + Tools.ConvertSimpleType("42", typeof(int))
                + " " + Tools.GetDisplaySize(2048f)
                + " " + Tools.InvokeHotMethod("ApiGame.Family", "Errors")
                + " " + CryptoMgr.DecryptStr(CryptoMgr.EncryptStr("secret", key), key)
                + " " + CryptoMgr.AesDecrypt(CryptoMgr.AesEncrypt(new byte[] { 1, 2, 3 }, key), key).Length
                + " " + (GameStats.FPS >= 0f);
        }
    }

    public class Holder
    {
        public string path;
    }

    // Properties that a class binding assigns through their setters.
    public class Scored : ScriptBehaviour
    {
        public string log = "";
        int score;

        public int Score
        {
            get { return score; }
            set { score = value; log += "score " + value + ";"; }
        }

        public float Ratio { get; set; }
        public bool Flag { get; private set; }
        public string Title { get { return "fixed"; } }
    }

    // Values read by the host's JSON mapper and written and read by its binary serialiser.
    public class Saved
    {
        public int level;
        public string name;
        public double ratio;
    }

    public static class Storage
    {
        public static string Round()
        {
            var read = json.JsonMapper.ToObject<Saved>("{\"level\":4,\"name\":\"north\",\"ratio\":0.25}");
            byte[] bytes = serial.BinarySerializer.Serialize(read);
            var back = serial.BinarySerializer.Deserialize<Saved>(bytes);
            return read.level + " " + read.name + " " + read.ratio + " | " + back.level + " " + back.name
                + " " + back.ratio + " " + (back != read);
        }

        // A message written field by field (level as field 1, name as field 2) and read back by
        // both protocol-buffer reads.
        public static string Proto(int level, string name)
        {
            var stream = new System.IO.MemoryStream();
            stream.WriteByte(0x08);
            for (uint v = (uint)level; ; v >>= 7)
            {
                if (v < 0x80) { stream.WriteByte((byte)v); break; }
                stream.WriteByte((byte)(v | 0x80));
            }
            byte[] text = System.Text.Encoding.UTF8.GetBytes(name);
            stream.WriteByte(0x12);
            stream.WriteByte((byte)text.Length);
            stream.Write(text, 0, text.Length);
            stream.Position = 0;
            Saved typed = ProtoBuf.Serializer.Deserialize<Saved>(stream);
            stream.Position = 0;
            object plain = ProtoBuf.Serializer.Deserialize(typeof(Saved), stream);
            var again = plain as Saved;
            return typed.level + " " + typed.name + " | " + (again == null ? "none" : again.level + " " + again.name)
                + " " + (plain is Saved) + " " + (again != typed);
        }
    }
}
