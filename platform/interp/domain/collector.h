// The cycle collector of interpreted objects. Objects are reference counted (runtime::Object is a
// shared_ptr), which frees everything except groups of objects that only reference each other:
// an object subscribing its own method to its own event, parent/child links, an instance and its
// adaptor. The collector finds those groups by trial deletion and breaks them.
//
// Containers (Instance, ManagedArray, Delegate) register themselves for their lifetime
// (gc::TrackedAs; struct values do not) and report their strong references (ITraversable). A
// collection counts, for every tracked object, the strong references held by other containers; an
// object with more strong references than that is held from outside (a frame or value stack, a
// static field, a host holder such as a component or queued work) and is live with everything it
// reaches through containers. The rest is garbage: its references are cleared and reference
// counting frees it. Holders need no registration: an uncounted shared_ptr is a root by
// construction. A traversable object that is not registered (an adaptor, a struct value) takes part
// when a tracked object references it.
//
// Threads: registration is thread-safe. A collection runs on one thread while no other thread
// runs interpreted code (entries into interpreted code wait for a running collection, and a
// collection does not start while another thread is inside interpreted code); callers must also
// ensure that no other thread changes references held by containers (fields, elements, host
// collections) or takes strong references from weak ones to objects only containers hold.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/object.h"

namespace interp {

class AppDomain;

// Called once per strong reference a container holds (null references may be skipped).
using ReferenceVisitor = std::function<void(const runtime::Object&)>;

// What the collector needs of a container.
class ITraversable {
public:
    // Reports the references the object owns through a shared_ptr, once per reference held (two
    // fields holding one object: two reports). A reference left out only makes the object an
    // outside holder of its target; one reported but held otherwise (weak, raw, or reported
    // twice) makes a live object look unreachable. Runs on the collecting thread while other
    // threads may wait to enter interpreted code: it takes no lock such a thread may hold.
    virtual void Traverse(const ReferenceVisitor& visit) const = 0;
    // Drops every reference Traverse reports. Called on unreachable objects only, on the
    // collecting thread, under the same rule.
    virtual void ClearReferences() = 0;

protected:
    ~ITraversable() = default;
};

namespace gc {

// The registration of a container. Derive from TrackedAs<T> (T has
// std::enable_shared_from_this<T> and implements ITraversable); objects not owned by a
// shared_ptr stay registered but are never visited.
class Tracked {
public:
    Tracked(const Tracked& other);
    Tracked& operator=(const Tracked&) { return *this; }

protected:
    // A strong reference to the object and its traversal; empty once it is no longer owned.
    struct Ref {
        runtime::Object object;
        ITraversable* traversable = nullptr;
    };
    using LockFn = Ref (*)(const Tracked*);
    // Unregistered objects are visited only when a registered one references them.
    Tracked(LockFn lock, bool registered);
    ~Tracked();

private:
    friend struct Registry;
    friend class Collection;
    LockFn lock_;
    bool registered_;
    Tracked* prev_ = nullptr;
    Tracked* next_ = nullptr;
    // Set by a collection for the objects it visits.
    mutable uint32_t epoch_ = 0;
    mutable uint32_t index_ = 0;
};

// Put TrackedAs<T> after std::enable_shared_from_this<T> among T's bases: it leaves the registry
// before the weak self reference is destroyed.
template <typename T>
class TrackedAs : public Tracked {
protected:
    explicit TrackedAs(bool registered = true) : Tracked(&LockSelf, registered) {}

private:
    static Ref LockSelf(const Tracked* t) {
        auto* self = static_cast<const T*>(static_cast<const TrackedAs*>(t));
        try {
            // Not weak_from_this().lock(): that copies the weak reference first.
            return Ref{self->shared_from_this(), const_cast<T*>(self)};
        } catch (const std::bad_weak_ptr&) {
            return {};
        }
    }
};

struct CollectStats {
    bool ran = false;         // false: skipped (another thread was in interpreted code)
    size_t visited = 0;       // tracked objects and the traversable ones they reach
    size_t reclaimed = 0;     // unreachable objects whose references were cleared
    size_t trackedAfter = 0;  // tracked objects left once the garbage is freed
};

// A full collection on the calling thread (see the thread rules above).
CollectStats Collect();

inline constexpr size_t kMinimumThreshold = 10000;

namespace detail {
extern std::atomic<size_t> g_tracked;
extern std::atomic<size_t> g_threshold;
}  // namespace detail

// Whether the tracked objects have reached the threshold: twice as many as the last collection
// left, at least kMinimumThreshold. Two loads, for the executor's allocation sites.
inline bool AtThreshold() {
    return detail::g_tracked.load(std::memory_order_relaxed) >=
           detail::g_threshold.load(std::memory_order_relaxed);
}
// Collects when AtThreshold() and the calling thread is the domain's main thread. Meant for the
// executor's safe points, where every object the running code uses is held by its frames.
bool MaybeCollect(const AppDomain& domain);
// Tracked objects alive now (constructed and not yet destroyed).
size_t TrackedCount();

// Frees what a dying container held without recursing into it: a long chain (a linked list of a
// million nodes) would otherwise overflow the stack. A container's destructor opens one and hands
// it every reference it holds; the outermost one on the thread frees them one by one, and the
// containers freed meanwhile hand theirs to it. Host containers of objects should do the same.
class DeferredRelease {
public:
    DeferredRelease();
    ~DeferredRelease();
    DeferredRelease(const DeferredRelease&) = delete;
    DeferredRelease& operator=(const DeferredRelease&) = delete;
    void Add(runtime::Object&& ref);

private:
    std::vector<runtime::Object> pending_;
    bool outermost_;
};

// Marks the calling thread as running interpreted code for its lifetime (nests). The domain
// wraps every entry into interpreted code in one.
class InterpretedScope {
public:
    InterpretedScope();
    ~InterpretedScope();
    InterpretedScope(const InterpretedScope&) = delete;
    InterpretedScope& operator=(const InterpretedScope&) = delete;
};

}  // namespace gc
}  // namespace interp
