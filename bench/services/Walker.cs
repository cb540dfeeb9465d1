// The behaviour whose empty Update the life-cycle bench calls through the executor.
namespace Game {
    public class Walker {
        public void Update() {}
    }
}
