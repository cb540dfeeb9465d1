/*
 * Drives an interpreted enumerator through the host's enumerator interface. Each operation takes
 * the instance through Hot, finds the interpreted method once, keeps the handle and invokes it
 * through Call. MoveNext also decides ownership: an answer of true holds the instance strongly,
 * while any other outcome goes through Ended and leaves just the weak reference. Current and Reset
 * leave that hold as it is.
 */
#include "host/adaptors/CoroutineAdapter.h"

#include "host/adaptors/AdaptorSupport.h"
#include "platform/runtime/exception.h"

using Quarn::Core::detail::LookupOnce;

namespace {
constexpr const char* kEnumerator = "System.Collections.IEnumerator";
constexpr const char* kDisposable = "System.IDisposable";
}  // namespace

CoroutineAdapter::CoroutineAdapter()
    : AdaptorRegistration("CoroutineAdapter/Adaptor",
                          &Quarn::Core::detail::MakeHostObject<Adaptor>) {}

interp::ITypePtr CoroutineAdapter::BaseHostType() const {
    return nullptr;
}

std::vector<interp::ITypePtr> CoroutineAdapter::BaseHostTypes() const {
    using Quarn::Core::detail::RuntimeHostType;
    return {RuntimeHostType("System.Collections.Generic.IEnumerator`1<System.Object>",
                            {.isInterface = true}),
            RuntimeHostType(kEnumerator, {.isInterface = true}),
            RuntimeHostType(kDisposable, {.isInterface = true})};
}

// weakInstance_ is built from the member instance, since the parameter has been moved from by
// then. This relies on instance being declared before weakInstance_.
CoroutineAdapter::Adaptor::Adaptor(interp::AppDomain& appdomain_, interp::InstancePtr instance_)
    : instance(std::move(instance_)),
      appdomain(appdomain_.weak_from_this()),
      weakInstance_(instance) {}

runtime::Object CoroutineAdapter::Adaptor::Call(const interp::IMethodPtr& method) const {
    // The local pointer keeps the domain alive for the whole call, even if the interpreted code
    // releases its last other owner.
    auto domain = Quarn::Core::detail::LiveDomain(appdomain);
    return domain->Invoke(*method, Hot(), {});
}

runtime::Object CoroutineAdapter::Adaptor::Current() const {
    auto hot = Hot();
    if (!mCurrentMethodGot) {
        // An explicit implementation carries the interface's name.
        if (hot) {
            mCurrentMethod = hot->Type()->GetMethod("get_Current", 0);
            if (!mCurrentMethod) {
                mCurrentMethod =
                    hot->Type()->GetMethod(std::string(kEnumerator) + ".get_Current", 0);
            }
        }
        mCurrentMethodGot = true;
    }
    return mCurrentMethod && hot ? Call(mCurrentMethod) : nullptr;
}

void CoroutineAdapter::Adaptor::Dispose() {
    auto hot = Hot();
    if (!mDisposeMethodGot) {
        if (hot) {
            mDisposeMethod = hot->Type()->GetMethod("Dispose", 0);
            if (!mDisposeMethod) {
                // The fallback name is "System.IDisposable.Dispose", which an explicit
                // implementation carries.
                mDisposeMethod = hot->Type()->GetMethod(std::string(kDisposable) + ".Dispose", 0);
            }
        }
        mDisposeMethodGot = true;
    }
    // The strong hold goes first, so it is released even when the interpreted "Dispose" throws;
    // hot keeps the object alive until this method returns.
    Ended();
    if (mDisposeMethod && hot) Call(mDisposeMethod);
}

bool CoroutineAdapter::Adaptor::MoveNext() {
    auto hot = Hot();
    const auto& method = LookupOnce(mMoveNextMethodGot, mMoveNextMethod, hot, "MoveNext", 0);
    // Covers both a class without "MoveNext" and an instance that has already been destroyed after
    // the strong hold was given up.
    if (!method || !hot) {
        Ended();
        return false;
    }
    runtime::Object answer;
    try {
        answer = Call(method);
    } catch (...) {
        Ended();  // a routine whose step threw is over
        throw;
    }
    // Only a boxed bool is accepted: a boxed integer 1 is not read as true but ends the routine
    // and throws.
    auto more = runtime::Unbox<bool>(answer);
    if (!more) {
        Ended();
        runtime::Throw("System.InvalidCastException",
                       "MoveNext of " + hot->Type()->FullName() + " gave " +
                           (answer ? answer->TypeName() : std::string("null")) +
                           ", not System.Boolean");
    }
    if (*more) {
        // After an earlier end hot came from the weak reference, so a routine that was reset and
        // advances again regains its strong hold here.
        instance = hot;  // running (again): keep the interpreted object alive
    } else {
        Ended();
    }
    return *more;
}

void CoroutineAdapter::Adaptor::Reset() {
    auto hot = Hot();
    const auto& method = LookupOnce(mResetMethodGot, mResetMethod, hot, "Reset", 0);
    // Resetting an ended routine does not restore the strong hold; the next MoveNext that answers
    // true does.
    if (method && hot) Call(method);
}

std::string CoroutineAdapter::Adaptor::ToString() const {
    auto hot = Hot();
    return hot ? Quarn::Core::detail::InterpretedObjectText(hot) : TypeName();
}
