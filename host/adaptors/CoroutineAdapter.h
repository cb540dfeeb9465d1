// Interpreted enumerators as host enumerators: a routine written in interpreted code reaches the
// engine (StartCoroutine) as a CoroutineAdapter::Adaptor, which advances and reads it by calling
// the interpreted class's "MoveNext", "get_Current", "Reset" and "Dispose".
//
// Ownership: the domain makes one adaptor object per interpreted enumerator and the instance
// keeps it. While the routine runs the adaptor keeps the instance too, so the engine's hold on
// the adaptor keeps the interpreted object alive; once the routine has ended (MoveNext answered
// false or threw, or Dispose ran) it keeps it only weakly, which breaks the pair's cycle.
// Threads: none of its own; the caller's (the main thread for routines). No locks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/adaptors/AdaptorSupport.h"
#include "platform/engine/coroutine.h"
#include "platform/interp/domain/interp.h"
#include "platform/runtime/disposable.h"

class CoroutineAdapter final : public Quarn::Core::detail::AdaptorRegistration {
public:
    class Adaptor;

    CoroutineAdapter();
    // None: the enumerator stands for three interfaces, named by BaseHostTypes.
    interp::ITypePtr BaseHostType() const override;
    // The generic enumerator of objects, the non-generic enumerator, the disposable interface.
    std::vector<interp::ITypePtr> BaseHostTypes() const override;
};

class CoroutineAdapter::Adaptor final : public engine::IEnumerator,
                                        public runtime::IDisposable,
                                        public interp::IAdaptor {
public:
    Adaptor() = default;
    Adaptor(interp::AppDomain& appdomain, interp::InstancePtr instance);

    std::string ToString() const override;
    std::string TypeName() const override { return "CoroutineAdapter/Adaptor"; }
    // The interpreted current value unchanged; null when the class has no getter.
    runtime::Object Current() const override;
    void Dispose() override;
    // The interpreted answer; false when the class has no "MoveNext". An answer that is not a
    // bool is System.InvalidCastException.
    bool MoveNext() override;
    void Reset() override;
    interp::InstancePtr HotInstance() const override { return Hot(); }
    // The instance while it is held strongly: a pair nothing else holds is reclaimed
    // (interp::IAdaptor).
    void Traverse(const interp::ReferenceVisitor& visit) const override { visit(instance); }
    void ClearReferences() override { instance.reset(); }

private:
    interp::InstancePtr Hot() const { return instance ? instance : weakInstance_.lock(); }
    runtime::Object Call(const interp::IMethodPtr& method) const;
    void Ended() { instance.reset(); }

    interp::InstancePtr instance;
    std::weak_ptr<interp::AppDomain> appdomain;
    std::weak_ptr<interp::Instance> weakInstance_;

    mutable interp::IMethodPtr mCurrentMethod;
    mutable bool mCurrentMethodGot = false;
    interp::IMethodPtr mDisposeMethod;
    bool mDisposeMethodGot = false;
    interp::IMethodPtr mMoveNextMethod;
    bool mMoveNextMethodGot = false;
    interp::IMethodPtr mResetMethod;
    bool mResetMethodGot = false;
};
