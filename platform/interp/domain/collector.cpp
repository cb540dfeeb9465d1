#include "platform/interp/domain/collector.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/interp/domain/app_domain.h"
#include "platform/interp/domain/types.h"

namespace interp::gc {

namespace detail {
std::atomic<size_t> g_tracked{0};
std::atomic<size_t> g_threshold{kMinimumThreshold};
}  // namespace detail

// The tracked objects, as an intrusive list (constant-time registration and removal).
struct Registry {
    std::mutex mutex;
    Tracked* head = nullptr;
    std::atomic<size_t>& count = detail::g_tracked;
    // Advanced by each collection (under the collecting flag); never 0, the mark of new objects.
    // Should it come round to an epoch a stale object still has, the owner check of its
    // references tells them apart.
    uint32_t epoch = 0;
    uint32_t NextEpoch() {
        if (++epoch == 0) ++epoch;
        return epoch;
    }

    void Add(Tracked* t) {
        std::lock_guard lock(mutex);
        t->next_ = head;
        if (head) head->prev_ = t;
        head = t;
        count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    void Remove(Tracked* t) {
        std::lock_guard lock(mutex);
        if (t->prev_) {
            t->prev_->next_ = t->next_;
        } else {
            head = t->next_;
        }
        if (t->next_) t->next_->prev_ = t->prev_;
        count.store(count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    }
};

namespace {

// Never destroyed: tracked objects may outlive every other static.
Registry& TheRegistry() {
    static auto* registry = new Registry;
    return *registry;
}

// Threads inside interpreted code, and whether a collection runs. An entering thread announces
// itself before it looks at the flag and a collection raises the flag before it counts the
// threads, so that one of the two always sees the other.
std::atomic<int> g_active{0};
std::atomic<bool> g_collecting{false};
thread_local int t_depth = 0;
thread_local bool t_counted = false;
// The collecting thread does not wait for itself.
thread_local bool t_collector = false;

}  // namespace

Tracked::Tracked(LockFn lock, bool registered) : lock_(lock), registered_(registered) {
    if (registered_) TheRegistry().Add(this);
}

Tracked::Tracked(const Tracked& other) : lock_(other.lock_), registered_(other.registered_) {
    if (registered_) TheRegistry().Add(this);
}

Tracked::~Tracked() {
    if (registered_) TheRegistry().Remove(this);
}

namespace {
thread_local DeferredRelease* t_release = nullptr;

// Objects whose destruction goes on into the objects they hold. (Host containers release what
// they hold through a DeferredRelease of their own, which joins the running one.)
bool IsContainer(const runtime::IObject* p) {
    const std::type_info& type = typeid(*p);
    return type == typeid(Instance) || type == typeid(ManagedArray) || type == typeid(Delegate);
}
}  // namespace

DeferredRelease::DeferredRelease() : outermost_(t_release == nullptr) {
    if (outermost_) t_release = this;
}

DeferredRelease::~DeferredRelease() {
    if (!outermost_) return;
    while (!pending_.empty()) {
        runtime::Object last = std::move(pending_.back());
        pending_.pop_back();
    }
    t_release = nullptr;
}

void DeferredRelease::Add(runtime::Object&& ref) {
    runtime::Object held = std::move(ref);
    // Only the last reference to a container frees something that may go deeper.
    if (held && held.use_count() == 1 && IsContainer(held.get()))
        t_release->pending_.push_back(std::move(held));
}

InterpretedScope::InterpretedScope() {
    if (t_depth++ > 0 || t_collector) return;
    for (;;) {
        g_active.fetch_add(1);
        if (!g_collecting.load()) break;
        g_active.fetch_sub(1);
        g_collecting.wait(true);
    }
    t_counted = true;
}

InterpretedScope::~InterpretedScope() {
    if (--t_depth > 0 || !t_counted) return;
    t_counted = false;
    g_active.fetch_sub(1);
}

// One trial deletion over a snapshot of the tracked objects.
class Collection {
public:
    explicit Collection(uint32_t epoch) : epoch_(epoch) {}

    void Snapshot(Registry& r) {
        std::lock_guard lock(r.mutex);
        nodes_.reserve(r.count.load(std::memory_order_relaxed));
        for (Tracked* t = r.head; t; t = t->next_) {
            Tracked::Ref ref = t->lock_(t);
            if (!ref.object) continue;  // being constructed or destroyed
            t->epoch_ = epoch_;
            t->index_ = static_cast<uint32_t>(nodes_.size());
            // Read while the object is at hand; the collection's own reference does not count.
            auto refs = static_cast<int32_t>(ref.object.use_count() - 1);
            nodes_.push_back(Node{std::move(ref.object), ref.traversable, refs});
        }
    }

    // Edges of every node, adding the traversable objects they reach that are not tracked.
    void Scan() {
        ReferenceVisitor visit = [this](const runtime::Object& ref) {
            if (!ref) return;
            int64_t j = IndexOf(ref);
            if (j >= 0) edges_.push_back(static_cast<uint32_t>(j));
        };
        for (size_t i = 0; i < nodes_.size(); ++i) {
            ITraversable* t = nodes_[i].traversable;
            nodes_[i].edgeBegin = static_cast<uint32_t>(edges_.size());
            t->Traverse(visit);
        }
    }

    // Marks what is reachable from outside; answers the unreachable nodes.
    std::vector<size_t> Unreachable() {
        for (Node& n : nodes_) {
            // Objects reached by a reference were pinned from it; read them now that no visit
            // holds a temporary reference.
            if (n.refs < 0) n.refs = static_cast<int32_t>(n.pin.use_count() - 1);
        }
        for (uint32_t j : edges_) --nodes_[j].refs;
        std::vector<char> live(nodes_.size(), 0);
        std::vector<size_t> pending;
        for (size_t i = 0; i < nodes_.size(); ++i) {
            if (nodes_[i].refs > 0) {
                live[i] = 1;
                pending.push_back(i);
            }
        }
        while (!pending.empty()) {
            size_t i = pending.back();
            pending.pop_back();
            size_t end = i + 1 < nodes_.size() ? nodes_[i + 1].edgeBegin : edges_.size();
            for (size_t e = nodes_[i].edgeBegin; e < end; ++e) {
                uint32_t j = edges_[e];
                if (!live[j]) {
                    live[j] = 1;
                    pending.push_back(j);
                }
            }
        }
        std::vector<size_t> garbage;
        for (size_t i = 0; i < nodes_.size(); ++i) {
            if (!live[i]) garbage.push_back(i);
        }
        return garbage;
    }

    // Breaks the garbage's references. What they led to stays held until Release, so that no
    // destructor runs while other threads wait for the collection.
    void Clear(const std::vector<size_t>& garbage) {
        ReferenceVisitor keep = [this](const runtime::Object& ref) {
            if (ref) kept_.push_back(ref);
        };
        for (size_t i : garbage) {
            ITraversable* t = nodes_[i].traversable;
            t->Traverse(keep);
            t->ClearReferences();
        }
    }

    size_t NodeCount() const { return nodes_.size(); }
    // Drops the collection's own references: the cleared garbage is freed here.
    void Release() {
        std::vector<runtime::Object> kept = std::move(kept_);
        std::vector<Node> nodes = std::move(nodes_);
        kept.clear();
        nodes.clear();
    }

private:
    struct Node {
        runtime::Object pin;
        ITraversable* traversable = nullptr;
        int32_t refs = -1;       // strong references besides the pin; -1 until read
        uint32_t edgeBegin = 0;  // its edges end where the next node's begin
    };

    static const Tracked* KnownTracked(const runtime::IObject* p) {
        const std::type_info& type = typeid(*p);
        if (type == typeid(Instance)) return static_cast<const Instance*>(p);
        if (type == typeid(ManagedArray)) return static_cast<const ManagedArray*>(p);
        if (type == typeid(Delegate)) return static_cast<const Delegate*>(p);
        return nullptr;
    }

    // What objects of a class can be to the collection (the same for every object of it).
    enum class Kind : uint8_t { Leaf, Traversable, Tracked };
    Kind KindOf(const runtime::IObject* p) {
        auto [it, added] = kinds_.try_emplace(&typeid(*p), Kind::Leaf);
        if (added) {
            if (dynamic_cast<const Tracked*>(p)) {
                it->second = Kind::Tracked;
            } else if (dynamic_cast<const ITraversable*>(p)) {
                it->second = Kind::Traversable;
            }
        }
        return it->second;
    }

    // The node a reference leads to; -1 when it leads to no node or is not an owning reference
    // of it (an aliasing pointer, which must not count against the object's own references).
    int64_t IndexOf(const runtime::Object& ref) {
        const runtime::IObject* p = ref.get();
        const Tracked* t = KnownTracked(p);
        if (!t) {
            Kind kind = KindOf(p);
            if (kind == Kind::Leaf) return -1;
            if (kind == Kind::Tracked) t = dynamic_cast<const Tracked*>(p);
        }
        if (t && t->epoch_ == epoch_) return Owned(ref, t->index_);
        // Traversable and not in the snapshot: a node of its own, pinned by this reference.
        auto [it, added] = reached_.try_emplace(p, static_cast<uint32_t>(nodes_.size()));
        if (!added) return Owned(ref, it->second);
        auto* traversable = dynamic_cast<const ITraversable*>(p);
        if (!traversable) {
            reached_.erase(it);
            return -1;
        }
        nodes_.push_back(Node{ref, const_cast<ITraversable*>(traversable)});
        return it->second;
    }

    int64_t Owned(const runtime::Object& ref, uint32_t index) const {
        const runtime::Object& pin = nodes_[index].pin;
        if (ref.owner_before(pin) || pin.owner_before(ref)) return -1;
        return index;
    }

    uint32_t epoch_;
    std::vector<Node> nodes_;
    std::vector<uint32_t> edges_;
    std::vector<runtime::Object> kept_;
    std::unordered_map<const std::type_info*, Kind> kinds_;
    std::unordered_map<const runtime::IObject*, uint32_t> reached_;
};

CollectStats Collect() {
    bool expected = false;
    if (!g_collecting.compare_exchange_strong(expected, true)) return {};
    auto open = [] {
        g_collecting.store(false);
        g_collecting.notify_all();
    };
    if (g_active.load() != (t_counted ? 1 : 0)) {
        open();
        return {};
    }
    Registry& r = TheRegistry();
    CollectStats stats;
    stats.ran = true;
    Collection c(r.NextEpoch());
    t_collector = true;
    try {
        c.Snapshot(r);
        c.Scan();
        std::vector<size_t> garbage = c.Unreachable();
        c.Clear(garbage);
        stats.visited = c.NodeCount();
        stats.reclaimed = garbage.size();
    } catch (...) {
        t_collector = false;
        open();
        throw;
    }
    t_collector = false;
    open();
    c.Release();
    stats.trackedAfter = r.count.load(std::memory_order_relaxed);
    detail::g_threshold.store(std::max(kMinimumThreshold, 2 * stats.trackedAfter),
                              std::memory_order_relaxed);
    return stats;
}

bool MaybeCollect(const AppDomain& domain) {
    if (!AtThreshold() || std::this_thread::get_id() != domain.MainThread()) return false;
    return Collect().ran;
}

size_t TrackedCount() {
    return detail::g_tracked.load(std::memory_order_relaxed);
}

}  // namespace interp::gc
