// The hot-update game: stars fall from a spawner, each one caught scores its points, and the
// game ends itself once the target score is reached (or its time runs out).
using System.Threading.Tasks;
using engine;
using Quarn.AntiCheat;
using Quarn.Core;

namespace HotUpdateScripts
{
    public static class Program
    {
        public static void SetupGame()
        {
            Localization.ChangeLanguage("en-us");
            Log.Print("SetupGame: language " + Localization.CurrentLanguage);
            Score.Value = new BindableProperty<int>(0);
        }

        public static void RunGame()
        {
            Log.Print("RunGame: " + Localization.GetString("welcome"));
            noticeShown = ShowNotice();
        }

        static Task noticeShown;

        // The package's notice, loaded without blocking the frame and shown a moment later.
        static async Task ShowNotice()
        {
            var notice = await AssetMgr.LoadAsync<TextAsset>("Assets/HotUpdateResources/TextAsset/Welcome.txt");
            await TimeMgr.Delay(200);
            Log.Print("notice: " + notice.text.Trim());
        }
    }

    // The score everyone watches.
    public static class Score
    {
        public static BindableProperty<int> Value;
    }

    // The head-up display: the localised welcome line and the score label, bound in the scene.
    public class Hud : QnBehaviour
    {
        public Text scoreLabel;
        public Text welcomeLabel;
        public string format;
        float clock;
        int shownSecond;

        protected override void Awake()
        {
            Log.Print("Hud awake on " + sceneObject.name);
        }

        protected override void Start()
        {
            welcomeLabel.text = Localization.GetString("welcome");
            Score.Value.OnChange = ShowScore;
            ShowScore(Score.Value.Value);
        }

        void ShowScore(int value)
        {
            scoreLabel.text = format + value;
        }

        protected override void Update()
        {
            clock += Time.deltaTime;
            if ((int)clock > shownSecond)
            {
                shownSecond = (int)clock;
                Log.Print("Hud: " + shownSecond + "s");
            }
        }
    }

    // Drops a star from the package's template at each interval.
    public class Spawner : ScriptBehaviour
    {
        public float interval;
        public int maxStars;
        float wait;
        int spawned;
        SceneObject template;

        protected override void Awake()
        {
            template = AssetMgr.Load<SceneObject>("Assets/HotUpdateResources/Template/Star.template");
            Log.Print("Spawner ready: template " + template.name + ", every " + interval + "s");
            Loom.QueueOnMainThread(Announce, 0.25f);
        }

        void Announce()
        {
            Log.Print("Spawner: first wave");
        }

        protected override void Update()
        {
            if (spawned >= maxStars) return;
            wait -= Time.deltaTime;
            if (wait > 0f) return;
            wait = interval;
            spawned++;
            var star = Instantiate(template, transform);
            star.name = "Star " + spawned;
            star.transform.localPosition = new Vector3(spawned, 2f, 0f);
        }
    }

    // A falling star: reaching the ground it tells the keeper its points and goes.
    public class Star : ScriptBehaviour
    {
        public int points;
        public float speed;
        float height = 2f;

        protected override void Start()
        {
            Log.Print(sceneObject.name + " falls, worth " + points);
        }

        protected override void Update()
        {
            float step = speed * Time.deltaTime;
            height -= step;
            transform.localPosition = transform.localPosition + new Vector3(0f, -step, 0f);
            if (height > 0f) return;
            SceneObject.Find("Game").SendMessage("OnStarCaught", points, SendOptions.ReceiverOptional);
            Destroy(sceneObject);
        }
    }

    // Keeps the protected score and ends the game.
    public class ScoreKeeper : ScriptBehaviour
    {
        public int targetScore;
        public float timeLimit;
        QnInt score;
        bool over;

        protected override void Awake()
        {
            score = 0;
            Log.Print("ScoreKeeper: reach " + targetScore + " within " + timeLimit + "s");
        }

        void OnStarCaught(int points)
        {
            if (over) return;
            score = score + points;
            Score.Value.Value = (int)score;
            Log.Print("caught a star: score " + (int)score);
            if ((int)score >= targetScore) End("target reached");
        }

        protected override void Update()
        {
            if (!over && Time.time > timeLimit) End("time is up");
        }

        void End(string why)
        {
            over = true;
            Log.Print("game over: " + why + ", final score " + (int)score);
            Invoke("Quit", 0.5f);
        }

        void Quit()
        {
            Log.Print("bye");
            Updater.Quit();
        }
    }
}
