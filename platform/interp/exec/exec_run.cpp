// The run loop: frames on the thread's value stack, calls (interpreted, host, delegates),
// exceptions with their clause tables, and the executor as the domain's default body.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <typeinfo>

#include "platform/interp/domain/collector.h"
#include "platform/interp/exec/exec_internal.h"
#include "platform/interp/exec/exec_ops.h"

namespace interp {

namespace exec {

namespace {

// Holds 262,144 values. ThreadOf gives the vector this size once, and it must not be resized while
// in use: frames keep raw pointers into it, and OP_LDA puts the address of a slot into a managed
// pointer, so a reallocation would leave them all dangling.
constexpr size_t kValueStackSize = 1 << 18;
// Sets both the size of the frame table and the depth at which Enter raises StackOverflowException
// and RunFilter gives up. The two uses must agree, since a frame is taken as frames[depth++] with
// no other bounds check.
constexpr size_t kMaxFrames = 12000;
// Limits how many Run calls may be live at once on one thread state. A call from interpreted to
// interpreted code usually stays inside one Loop and costs no native stack, but a host call that
// calls back, a type initialiser or a multicast member starts another Run on top of the native
// stack.
constexpr int kMaxNesting = 160;

// The value an unbox of a primitive hands out a reference to. The reference holds it in its
// object part, so it lives as long as any copy of the reference.
struct UnboxedValue final : runtime::IObject {
    // OP_UNBOX puts the address of this member into the reference's i with tag 0, so LoadRef and
    // StoreRef treat it like any other value slot. A store through the reference changes this cell
    // and not the box that was unboxed.
    Value value;
    std::string ToString() const override { return "interp.UnboxedValue"; }
    std::string TypeName() const override { return "interp.UnboxedValue"; }
};

// Where an exception will be handled: a frame and a clause (none: not in this run).
struct Target {
    // SIZE_MAX means that no frame of the run catches the exception. The unwinder compares this
    // with the current frame's index, which it can't equal, so each frame then runs just its
    // finally and fault handlers and is left.
    size_t depth = SIZE_MAX;
    int32_t clause = -1;
};

// What a frame has to do once a running finally handler reaches endfinally: carry on with a leave,
// or carry on unwinding an exception. They form a stack in each frame because a finally block may
// contain a try with a finally of its own. OP_LEAVE and the unwinder push them, and OP_ENDFINALLY
// pops them.
struct Cont {
    enum Kind : uint8_t { Leave, Unwind } kind = Leave;
    Target target;  // Unwind: where the exception goes
    const LeaveInfo* leave = nullptr;
    // Index into leave->finallys of the handler to run after the current one. With finallys {3,
    // 1}, OP_LEAVE starts clause 3 and sets this to 1; the first endfinally starts clause 1 and
    // sets it to 2; the second finds the list used up and jumps to the leave's target.
    size_t next = 0;
    runtime::Object exc;
    // Index of the instruction that raised. It is kept through the handler because the unwinder
    // tests it against the remaining clauses' try ranges when endfinally resumes the search.
    int32_t from = 0;
    int32_t clause = 0;   // Unwind: next clause to search; Filter: the filter's clause
    int32_t running = 0;  // the clause whose handler (or filter) runs
};

// One activation on the value stack. With 2 arguments, 3 locals and a maxStack of 4, the locals
// start at base + 2, eval is base + 5 and top is base + 10, as Enter adds one spare slot. Entries
// of the table are reused without being cleared, so whoever takes one must set each field that a
// former call may have left behind.
struct Frame {
    Compiled* code = nullptr;
    Value* base = nullptr;  // arguments, then locals, then the evaluation stack
    Value* eval = nullptr;  // the evaluation stack's bottom
    Value* top = nullptr;   // past the evaluation stack's capacity
    // Written only when the frame starts or is about to run something else; while it executes, the
    // live counter is a local variable of Loop. It points past the instruction in progress, so for
    // a frame waiting on a call the call itself is at pc - 1, which is what the trace and the
    // handler search use.
    int32_t pc = 0;
    // True for the first frame of a Run and for a filter's frame. Returning from such a frame ends
    // the C++ call of Loop instead of going on in a calling frame, and an exception that leaves it
    // becomes a Leaving.
    bool entry = false;
    // What the caller gets at the return: the result, the constructed object in the base slot,
    // or the struct value below the base slot.
    enum Ret : uint8_t { Result, Constructed, ConstructedStruct, Filter } ret = Result;
    const IMethod* method = nullptr;
    std::vector<Cont> conts;
    // One entry per clause of the body: the exception its handler is dealing with, or null.
    // OP_RETHROW finds its exception here, and OP_LEAVE clears the entry when control goes out of
    // the handler.
    std::vector<runtime::Object> caught;
};

// Everything the run loop keeps between calls for one Interpreter. Nested Machine objects for the
// same interpreter all work on this state, so each one has to put free, depth and nesting back as
// it found them, also when an exception passes through.
struct ThreadState {
    std::vector<Value> stack;
    std::vector<Frame> frames;
    // The number of live frames; the current one is frames[depth - 1]. Frames above it may still
    // hold old contents.
    size_t depth = 0;
    Value* free = nullptr;  // the first value no frame uses
    int nesting = 0;
    // The interpreted exception a host exception carrier stands for.
    std::unordered_map<const runtime::Exception*, std::weak_ptr<const runtime::IObject>> carriers;
};

// The value stacks and frame tables of interpreters gone, cleared, for the next ones: each is a
// large allocation, and domains come and go (reloads, tests, fuzzing).
struct SpareStacks {
    std::mutex mutex;
    // The two vectors travel as a pair, since ThreadOf takes an empty stack as the sign that
    // neither has been allocated. KeepStacks holds on to at most two pairs.
    std::vector<std::pair<std::vector<Value>, std::vector<Frame>>> kept;
};
// The object is allocated once and not deleted, so a thread state that is destroyed while static
// objects are being torn down can still lock the mutex and hand its vectors back.
SpareStacks& Spares() {
    static auto* s = new SpareStacks;
    return *s;
}

// Takes the vectors only at their full sizes, because ThreadOf hands them out again without
// checking. A thread state that was destroyed before its vectors were allocated has empty ones and
// is turned away here.
void KeepStacks(std::vector<Value>&& stack, std::vector<Frame>&& frames) {
    if (stack.size() != kValueStackSize || frames.size() != kMaxFrames) return;
    // Each object reference has to go before the stack is parked. Otherwise a stack waiting for
    // its next user would keep objects of a domain that is gone alive, and the next user would
    // find references in slots that the loop expects to be empty.
    for (Value& v : stack) {
        v.i = 0;
        if (v.o) v.o.reset();
    }
    // Old frames own pending continuations and caught exceptions besides their raw pointers, so
    // they are replaced as a whole. Clearing comes before the lock is taken, which keeps
    // destructors of managed objects from running under the mutex.
    for (Frame& f : frames) f = Frame{};
    SpareStacks& s = Spares();
    std::lock_guard lock(s.mutex);
    // With two pairs parked already nothing is moved out of the arguments, and the vectors are
    // freed with the thread state that owned them.
    if (s.kept.size() < 2) s.kept.emplace_back(std::move(stack), std::move(frames));
}

// Answers the interpreter's thread state and creates it on first use. The state is stored as a
// shared_ptr<void>, which keeps the typed deleter, so when the last reference goes its vectors
// pass through KeepStacks before the object is deleted.
ThreadState& ThreadOf(Interpreter& intp) {
    auto& p = ExecAccess::ThreadState(intp);
    if (!p) {
        auto ts = std::shared_ptr<ThreadState>(new ThreadState, [](ThreadState* t) {
            KeepStacks(std::move(t->stack), std::move(t->frames));
            delete t;
        });
        {
            SpareStacks& s = Spares();
            std::lock_guard lock(s.mutex);
            // A parked pair was cleared when it came in, so it can be used as it is. The lock
            // covers only the exchange; the large allocation further down happens outside it.
            if (!s.kept.empty()) {
                ts->stack = std::move(s.kept.back().first);
                ts->frames = std::move(s.kept.back().second);
                s.kept.pop_back();
            }
        }
        if (ts->stack.empty()) {
            ts->stack.resize(kValueStackSize);
            ts->frames.resize(kMaxFrames);
        }
        // Set last, when the stack has its final storage. The first frame of the first run starts
        // at this value.
        ts->free = ts->stack.data();
        p = ts;
    }
    return *static_cast<ThreadState*>(p.get());
}

// A managed exception raised by the run loop itself.
struct Thrown {
    runtime::Object exc;
};
// An exception that no frame of this run handles, on its way out.
struct Leaving {
    // Run reports an unhandled exception this way, and its callers have to translate it:
    // InvokeEach and the executor's body turn it into a ManagedError, and RunFilter takes it as a
    // refusal. The loop passes it on untouched, so one that isn't translated would skip the
    // calling frames' handlers.
    runtime::ExceptionPtr e;
    runtime::Object thrown;  // the interpreted exception object, kept while the error travels
};

[[noreturn]] void Raise(const char* type, const std::string& message) {
    throw Thrown{runtime::MakeException(type, message)};
}

// The test-only step limit (SetStepLimitForTesting): calls, backward jumps and handler entries
// count down; at zero each of them raises and no handler runs, so even hostile code ends.
thread_local int64_t t_stepsLeft = -1;
// A negative count means no limit, so ordinary running costs one comparison. With a limit of 2,
// two calls pass and leave 0, and the third raises. The count then stays at 0, so whatever ticks
// next raises as well.
inline void Tick() {
    if (t_stepsLeft >= 0) [[unlikely]] {
        if (t_stepsLeft == 0) Raise("System.OperationCanceledException", "interpreted code reached its step limit");
        --t_stepsLeft;
    }
}
// Only backward jumps are counted, because code that neither calls nor jumps back must come to an
// end. By now pc is past the branch, so an instruction at 7 that branches to itself has pc 8 and
// target 7, and is counted.
inline void Jump(int32_t& pc, int32_t target) {
    if (target < pc) Tick();
    pc = target;
}
// New array elements count too, a step per 1024, so that limited code cannot take unbounded
// memory either.
inline void TickElements(uint64_t n) {
    if (t_stepsLeft >= 0) [[unlikely]] {
        // 1,023 elements cost nothing and 4,096 cost 4 steps. When the cost reaches or exceeds
        // what is left, the count is set to 0 before raising, so that MayHandle refuses handlers
        // for this exception too.
        const uint64_t cost = n >> 10;
        if (cost && cost >= static_cast<uint64_t>(t_stepsLeft)) {
            t_stepsLeft = 0;
            Raise("System.OperationCanceledException", "interpreted code reached its step limit");
        }
        t_stepsLeft -= static_cast<int64_t>(cost);
    }
}
// Asked before the handler search and before each finally the unwinder would start; every yes
// under a limit uses up one step. At 0 it answers no, so a catch or finally block can't keep code
// running after the limit is reached.
inline bool MayHandle() {
    if (t_stepsLeft < 0) [[likely]] return true;
    if (t_stepsLeft == 0) return false;
    --t_stepsLeft;
    return true;
}
[[noreturn]] void NullRef() {
    Raise("System.NullReferenceException", "Object reference not set to an instance of an object.");
}
[[noreturn]] void Overflow() { Raise("System.OverflowException", "Arithmetic operation resulted in an overflow."); }
// A constructor of a new object called as a plain method: the new object (or, for a struct,
// a reference to it) goes first.
CallSite ConstructorCall(const CallSite& cs, bool receiverByRef) {
    // For a constructor with two operands the copy has argc 3, an Obj entry in front of the two
    // argument kinds, and the new type in front of the argument types. hasResult is switched off
    // so that DomainCall leaves args[0] alone, which in the class case is the new object. The
    // copied call cache starts empty.
    CallSite plain = cs;
    plain.newobj = false;
    plain.hasResult = false;
    plain.argc = cs.argc + 1;
    plain.argKinds.insert(plain.argKinds.begin(), K::Obj);
    plain.argByRef.insert(plain.argByRef.begin(), receiverByRef);
    plain.argTypes.insert(plain.argTypes.begin(), cs.newType);
    return plain;
}

[[noreturn]] void DivByZero() { Raise("System.DivideByZeroException", "Attempted to divide by zero."); }
[[noreturn]] void OutOfRange() {
    Raise("System.IndexOutOfRangeException", "Index was outside the bounds of the array.");
}
[[noreturn]] void BadCast(const std::string& from, const std::string& to) {
    Raise("System.InvalidCastException",
          "Specified cast is not valid. (" + from + " to " + to + ")");
}

inline bool IsInst(const runtime::Object& o) {
    const runtime::IObject* r = o.get();
    return IsInstanceObject(r);
}
// An unchecked cast: the caller must know that the object is an interpreted instance, through
// IsInst or because of how the value was made. The const is dropped because object references
// point to const while the loop writes fields in place.
inline Instance* AsInst(const runtime::Object& o) {
    return const_cast<Instance*>(static_cast<const Instance*>(o.get()));
}
// Separates the two ways of failing: null raises NullReferenceException, and an object that isn't
// an interpreted instance raises InvalidCastException.
inline Instance* CheckedInst(const runtime::Object& o) {
    if (!o) NullRef();
    if (!IsInst(o)) BadCast(o->TypeName(), "an interpreted object");
    return AsInst(o);
}

// The kind of the number a box holds (an enum's: its underlying kind); Object for anything else.
// Box classes are final, so type identities answer it: unbox runs it on every box it reads.
inline ValueKind BoxedKind(const runtime::IObject* o) {
    // The object must not be null, since typeid of a dereferenced null pointer throws;
    // CheckUnboxing tests that first. A PrimitiveBox records its own kind. Other boxes are
    // recognised by trying one C++ type after another, and an object that matches none of them
    // counts as no number.
    if (&typeid(*o) == &typeid(PrimitiveBox)) return static_cast<const PrimitiveBox*>(o)->Kind();
    if (runtime::Unbox<int32_t>(o)) return ValueKind::Int32;
    if (runtime::Unbox<bool>(o)) return ValueKind::Boolean;
    if (runtime::Unbox<int64_t>(o)) return ValueKind::Int64;
    if (runtime::Unbox<double>(o)) return ValueKind::Double;
    if (runtime::Unbox<float>(o)) return ValueKind::Single;
    if (runtime::Unbox<uint64_t>(o)) return ValueKind::UInt64;
    return ValueKind::Object;
}

// Whether an object's class is an adaptor (remembered per class: the cross cast is slow).
bool MaybeAdaptor(const runtime::IObject* o) {
    if (!o || IsInstanceObject(o)) return false;
    struct Entry {
        const std::type_info* type;
        bool adaptor;
    };
    // Sixteen classes are remembered per thread, so no lock is needed. Unused entries have a null
    // type and match nothing. The index next++ & 15 overwrites the entries in turn, so a
    // seventeenth class replaces the first.
    thread_local Entry cache[16] = {};
    thread_local unsigned next = 0;
    const std::type_info* t = &typeid(*o);
    for (const Entry& e : cache) {
        if (e.type == t) return e.adaptor;
    }
    bool adaptor = dynamic_cast<const IAdaptor*>(o) != nullptr;
    cache[next++ & 15] = Entry{t, adaptor};
    return adaptor;
}

// The copy that keeps two places from sharing one mutable struct; without it, a field store
// through one variable would show in the other. Null and objects that aren't interpreted instances
// are returned as they are, so a caller needn't know which it has.
runtime::Object CloneStruct(const runtime::Object& o) {
    if (!o) return o;
    if (!IsInst(o)) return o;
    return AsInst(o)->Clone();
}

// Null for a null type and for any type that isn't an interpreted one. Callers rely on that and
// either accept the null or let CheckedInst turn it into a NullReferenceException.
runtime::Object DefaultStruct(const IType* t) {
    if (auto* it = dynamic_cast<const ILType*>(t)) return it->Instantiate();
    return nullptr;
}

// What a place of a value type holds before anything is stored: a fresh interpreted struct, a
// host value's zero; null for reference types and Nullable`1 (whose null is its empty value).
runtime::Object ZeroOfValueType(const IType* t) {
    // Enums and primitives are kept as numbers in a value's i, so there is no object to provide
    // for them.
    if (!t || !t->IsValueType() || t->IsEnum() || t->IsPrimitive()) return nullptr;
    if (t->IsInterpreted()) return DefaultStruct(t);
    return ZeroHostValue(*t);
}

// Cuts a number to its declared width and widens it again to 64 bits. 300 as U1 becomes 44, and
// 200 as I1 becomes -56. U4 is sign-extended just as I4 is, so 4294967295 is kept as -1; code that
// needs the unsigned reading has to cast to uint32_t itself, as Compare32 and Convert do.
inline int64_t Normalize(K k, int64_t v) {
    switch (k) {
        case K::I1: return static_cast<int8_t>(v);
        case K::U1: return static_cast<uint8_t>(v);
        case K::I2: return static_cast<int16_t>(v);
        case K::U2: return static_cast<uint16_t>(v);
        case K::I4:
        case K::U4: return static_cast<int32_t>(v);
        default: return v;
    }
}

inline ValueKind VK(K k) {
    switch (k) {
        case K::I1: return ValueKind::SByte;
        case K::U1: return ValueKind::Byte;
        case K::I2: return ValueKind::Int16;
        case K::U2: return ValueKind::UInt16;
        case K::I4: return ValueKind::Int32;
        case K::U4: return ValueKind::UInt32;
        case K::I8: return ValueKind::Int64;
        case K::U8: return ValueKind::UInt64;
        case K::R4: return ValueKind::Single;
        case K::R8: return ValueKind::Double;
        default: return ValueKind::Object;
    }
}

// Turns a slot of the interpreter's other stack, of a field or of an array into a value. Floats
// are widened because values hold every floating number as a double. Null and object slots leave i
// at zero.
inline Value FromSlot(const Slot& s, K k) {
    Value v;
    switch (s.kind) {
        case SlotKind::Integer: v.i = Normalize(k, s.value); break;
        case SlotKind::Long: v.i = s.AsLong(); break;
        case SlotKind::Float: v.SetD(static_cast<double>(s.AsFloat())); break;
        case SlotKind::Double: v.SetD(s.AsDouble()); break;
        default: break;
    }
    // An integer slot read as R4 is converted by value. A slot holding 3 gives 3.0, whereas the
    // bits left by the switch above, read as a double, would be a tiny number close to zero.
    if (k == K::R4 && s.kind != SlotKind::Float && s.kind != SlotKind::Double)
        v.SetD(static_cast<double>(s.kind == SlotKind::Long ? static_cast<double>(s.AsLong()) : s.value));
    return v;
}

// The reverse of FromSlot. Numeric kinds of 32 bits and fewer share one integer slot and are
// normalised again on the way, so 300 stored as U1 is written as 44. R4 is rounded to float here.
inline Slot ToSlot(const Value& v, K k) {
    switch (k) {
        case K::I8:
        case K::U8: return Slot::Long(v.i);
        case K::R4: return Slot::Float(static_cast<float>(v.D()));
        case K::R8: return Slot::Double(v.D());
        default: return Slot::Int(static_cast<int32_t>(Normalize(k, v.i)));
    }
}

inline bool IsPrim(K k) { return k != K::Obj && k != K::Struct; }

// What unbox and unbox.any of a number or a struct take: a number reads only from a box of its
// own kind, an enum's of its underlying kind (either way round, as casts go), a struct only
// from a box of its type. The number check is a compare of kinds, as these run on every read.
inline void CheckUnboxing(AppDomain& d, const runtime::Object& o, const IType& t, K k) {
    if (!o) NullRef();
    // Nothing is widened or narrowed: a boxed Int32 read as Int64 raises InvalidCastException even
    // though the number would fit. For a struct the test is on the type, not on the kind.
    if (IsPrim(k) ? BoxedKind(o.get()) != t.Kind() : !IsInstanceOf(d, o, t))
        BadCast(RuntimeTypeOf(d, o)->FullName(), t.FullName());
}

// Whether an interpreted method takes a call's operands (after the receiver) as they lie, the
// first `shift` of them dropped: numbers where it keeps numbers, objects where it keeps objects.
// Else they must go through the domain, which converts them.
bool Takes(const Compiled& cc, const CallSite& cs, int shift) {
    // With shift 1 the receiver is dropped. Calling a delegate with two operands has argc 3, a
    // static method with two parameters has argCount 2, and operand 1 is compared with argument 0.
    // With shift 0 each operand keeps its position. The loop starts at 1, so the receiver's class
    // isn't compared and stays the caller's concern.
    if (cc.argCount != cs.argc - shift) return false;
    for (int k = 1; k < cs.argc; ++k) {
        const auto ku = static_cast<size_t>(k);
        const ArgClass site = cs.argByRef[ku]    ? ArgClassOf(true, cs.argTypes[ku].get())
                              : IsPrim(cs.argKinds[ku]) ? ArgClass::Num
                                                       : ArgClass::Obj;
        if (cc.argClasses[static_cast<size_t>(k - shift)] != static_cast<uint8_t>(site)) return false;
    }
    return true;
}

// Field storage <-> values.
inline Value LoadField(const FieldValue& fv, K k, const IType* structType) {
    // Numbers are read from the field's slot. A struct field is copied out, and one that nothing
    // was stored in gives a fresh default of structType, or null when the caller passes no type.
    // Other objects are shared.
    if (IsPrim(k)) return FromSlot(fv.slot, k);
    Value v;
    if (k == K::Struct) {
        v.o = fv.obj ? CloneStruct(fv.obj) : DefaultStruct(structType);
    } else {
        v.o = fv.obj;
    }
    return v;
}

// Takes the value by move. A struct on the evaluation stack already belongs to that stack slot
// alone, so its ownership can pass to the field without another clone. The slot's kind is set to
// Object because StoreRef later reads it to learn how the field is kept.
inline void StoreField(FieldValue& fv, Value&& v, K k) {
    if (IsPrim(k)) {
        fv.slot = ToSlot(v, k);
        fv.obj.reset();
    } else {
        fv.slot.kind = SlotKind::Object;
        fv.obj = std::move(v.o);
    }
}

// The value an object becomes in a slot of kind k (host results, arguments from host code).
Value FromObject(const runtime::Object& o, K k) {
    // Null, or a box that can't be read as kind k, gives zero rather than an error. Structs are
    // cloned because the object may still be held by the host code it came from.
    Value v;
    if (IsPrim(k)) {
        Slot s;
        if (o && UnboxToSlot(VK(k), o, s)) v = FromSlot(s, k);
        return v;
    }
    if (k == K::Struct) {
        v.o = CloneStruct(o);
        return v;
    }
    v.o = o;
    return v;
}

runtime::Object ToObject(const Value& v, K k, const IType* type) {
    if (IsPrim(k)) {
        // An enum keeps its type in the box (its text is a member name).
        if (type && type->IsEnum())
            return BoxPrimitive(type->Kind(), ToSlot(v, k),
                                std::const_pointer_cast<IType>(type->shared_from_this()));
        // K has no boolean of its own, so VK(k) alone would box a bool as a plain number. A
        // primitive type therefore supplies its own kind, and VK(k) is the answer only when the
        // type is unknown or isn't primitive.
        ValueKind vk = type && type->IsPrimitive() ? type->Kind() : VK(k);
        return BoxSlot(vk, ToSlot(v, k));
    }
    if (k == K::Struct) return CloneStruct(v.o);
    return v.o;
}

// --- managed pointers ------------------------------------------------------------------------------

inline FieldValue& FieldOf(const Value& r) {
    // The index lies above the two tag bits. A reference to field 5 has i = (5 << 2) | 1 = 21, and
    // 21 >> 2 gives 5 back. The owner isn't checked here, so r must be a field reference with an
    // instance in o, as OP_LDFLDA and OP_LDSFLDA make it. The index is checked against the
    // instance's field count.
    Instance* inst = AsInst(r.o);
    size_t idx = static_cast<size_t>(r.i >> 2);
    if (idx >= static_cast<size_t>(inst->FieldCount())) OutOfRange();
    return inst->FieldData()[idx];
}

// isinst and castclass. A cast of an array to a collection interface over an interpreted type
// compares that type (in.b): the host interface's name does not tell it.
inline bool CastsTo(AppDomain& d, const runtime::Object& o, const Insn& in) {
    const auto* type = static_cast<const IType*>(in.p);
    if (in.b && dynamic_cast<const ManagedArray*>(o.get()))
        return ArrayIsCollectionOf(d, static_cast<const ManagedArray&>(*o),
                                   *reinterpret_cast<const IType*>(in.b));
    return IsInstanceOf(d, o, *type);
}

// A number array's element read as a value of kind k: boxed as an object, refused as a struct
// (hostile code may name another element type than the array has; its bits are no reference).
Value NumberElement(const ManagedArray& a, size_t idx, K k) {
    // The caller has already checked idx against the array's length. An object read boxes the
    // element, and a number read goes through the array's own slot form before it is normalised to
    // k.
    if (k == K::Obj) return Value{0, a.Get(idx)};
    if (k == K::Struct)
        Raise("System.ArrayTypeMismatchException",
              "Attempted to access an element as a type incompatible with the array.");
    return FromSlot(a.GetSlot(idx), k);
}

// Reads what a managed pointer designates. Structs are cloned on each path, so the result can be
// changed without touching the place it came from, and other objects are shared. StoreRef is the
// counterpart, and OP_LDOBJ and OP_CPOBJ are built on the two.
Value LoadRef(const Value& r, K k, const IType* type) {
    // The tag can share a word with a slot's address because a Value is aligned well beyond four
    // bytes, which leaves the low two bits of its address zero. Tag 0 therefore needs no masking,
    // and a null pointer also arrives in the slot case, where it raises.
    switch (r.i & 3) {
        case kRefSlot: {
            auto* p = reinterpret_cast<Value*>(r.i);
            if (!p) NullRef();
            Value v;
            v.i = IsPrim(k) ? p->i : 0;  // an object's value never carries a pointer
            v.o = k == K::Struct ? CloneStruct(p->o) : p->o;
            return v;
        }
        case kRefField: return LoadField(FieldOf(r), k, type);
        case kRefElem: {
            auto* a = static_cast<const ManagedArray*>(r.o.get());
            size_t idx = static_cast<size_t>(r.i >> 2);
            // Checked on each access, because the array cast above trusts the tag and the index is
            // what was packed into i when the reference was made.
            if (idx >= a->Length()) OutOfRange();
            if (a->IsPrimitive()) return NumberElement(*a, idx, k);
            Value v;
            v.o = k == K::Struct ? CloneStruct(a->ObjectAt(idx)) : a->ObjectAt(idx);
            return v;
        }
        default: {
            Value v;
            v.o = k == K::Struct ? CloneStruct(r.o) : r.o;
            return v;
        }
    }
}

void StoreRef(const Value& r, Value&& v, K k) {
    switch (r.i & 3) {
        case kRefSlot: {
            auto* p = reinterpret_cast<Value*>(r.i);
            if (!p) NullRef();
            // A number is narrowed to the width of the place: 300 through a reference to U1 stores
            // 44. R4 is rounded through float, so 0.1 is kept as 0.10000000149011612. Resetting o
            // drops any object the slot held before.
            if (IsPrim(k)) {
                p->i = Normalize(k, v.i);
                if (k == K::R4) p->SetD(static_cast<double>(static_cast<float>(v.D())));
                p->o.reset();
            } else {
                p->i = 0;
                p->o = std::move(v.o);
            }
            return;
        }
        case kRefField: {
            FieldValue& fv = FieldOf(r);
            // The field's own storage kind decides for primitives.
            if (fv.slot.kind == SlotKind::Object || fv.slot.kind == SlotKind::Null) {
                // The field holds an object or nothing yet. A number store turns it into a numeric
                // field, and any other store marks it as Object so that later stores through
                // references come back to this branch.
                if (IsPrim(k)) {
                    fv.slot = ToSlot(v, k);
                    fv.obj.reset();
                } else {
                    fv.slot.kind = SlotKind::Object;
                    fv.obj = std::move(v.o);
                }
            } else {
                fv.slot = ToSlot(v, k);
            }
            return;
        }
        case kRefElem: {
            auto* a = static_cast<const ManagedArray*>(r.o.get());
            size_t idx = static_cast<size_t>(r.i >> 2);
            if (idx >= a->Length()) OutOfRange();
            if (a->IsPrimitive()) {
                a->SetSlot(idx, ToSlot(v, k));
            } else {
                a->ObjectAt(idx) = std::move(v.o);
            }
            return;
        }
        default: {
            // The whole struct a self reference designates: copy its fields in place.
            Instance* dst = CheckedInst(r.o);
            if (!IsInst(v.o)) NullRef();
            Instance* src = AsInst(v.o);
            // Fields are assigned one by one so that the instance keeps its identity and whoever
            // holds it, for example as a boxed struct, sees the new contents. The loop stops at
            // the smaller of the two field counts.
            for (int f = 0; f < dst->FieldCount() && f < src->FieldCount(); ++f)
                dst->FieldData()[f] = src->FieldData()[f];
            return;
        }
    }
}

// The struct instance a reference (or struct value) designates, made when the place is empty.
Instance* StructAt(const Value& r, const IType* type) {
    // With i at 0 the value is no reference but the object or struct itself, so it must be an
    // instance already.
    if (r.i == 0) return CheckedInst(r.o);
    switch (r.i & 3) {
        case kRefSlot: {
            auto* p = reinterpret_cast<Value*>(r.i);
            if (!p) NullRef();
            // The new default is stored into the slot and not only returned; a field written
            // through the result would otherwise be lost. The field and array cases below do the
            // same.
            if (!p->o) p->o = DefaultStruct(type);
            if (!IsInst(p->o)) return CheckedInst(p->o);  // an object held by reference
            return AsInst(p->o);
        }
        case kRefField: {
            FieldValue& fv = FieldOf(r);
            if (!fv.obj) {
                fv.obj = DefaultStruct(type);
                fv.slot.kind = SlotKind::Object;
            }
            return CheckedInst(fv.obj);
        }
        case kRefElem: {
            auto* a = static_cast<const ManagedArray*>(r.o.get());
            size_t idx = static_cast<size_t>(r.i >> 2);
            // An array of numbers has no object slots that could hold a struct, so it is refused
            // together with an index past the end.
            if (idx >= a->Length() || a->IsPrimitive()) OutOfRange();
            runtime::Object& o = a->ObjectAt(idx);
            if (!o) o = DefaultStruct(type);
            return CheckedInst(o);
        }
        default: return CheckedInst(r.o);
    }
}

// The object owning a field: an object, a struct value, or what a reference designates.
Instance* OwnerOf(const Value& v, const IType* type) {
    // Finds the instance whose fields OP_LDFLD, OP_STFLD and OP_LDFLDA work on. The stack may hold
    // the object itself, a struct value, or a reference to the place where a struct lives; no
    // struct is copied, so a store reaches the original.
    if (v.i == 0) return CheckedInst(v.o);
    if ((v.i & 3) == kRefSlot) {
        auto* p = reinterpret_cast<Value*>(v.i);
        if (!p) NullRef();
        if (p->o && IsInst(p->o)) return AsInst(p->o);
        // The field instructions pass no type, so for them an empty slot goes on to CheckedInst
        // and raises NullReferenceException instead of being filled.
        if (!p->o && type) {
            p->o = DefaultStruct(type);
            return AsInst(p->o);
        }
        return CheckedInst(p->o);
    }
    return StructAt(v, type);
}

// The object a host-field access or a host call's receiver stands for.
runtime::Object ObjectOf(const Value& v) {
    // Unlike LoadRef, this doesn't clone a struct and doesn't raise on a null slot pointer: it
    // answers null and leaves the decision to the caller. An element of a number array is boxed,
    // while a slot that holds a number has no object and also gives null.
    if (v.i == 0) return v.o;
    switch (v.i & 3) {
        case kRefSlot: {
            auto* p = reinterpret_cast<Value*>(v.i);
            return p ? p->o : nullptr;
        }
        case kRefField: return FieldOf(v).obj;
        case kRefElem: {
            auto* a = static_cast<const ManagedArray*>(v.o.get());
            size_t idx = static_cast<size_t>(v.i >> 2);
            if (idx >= a->Length()) OutOfRange();
            return a->IsPrimitive() ? a->Get(idx) : a->ObjectAt(idx);
        }
        default: return v.o;
    }
}

// --- conversions -----------------------------------------------------------------------------------

bool FitsSigned(double d, double lo, double hi) { return !std::isnan(d) && d > lo - 1 && d < hi + 1; }

int64_t ConvInt(int64_t v, K k, bool checked, bool unsignedSrc) {
    // An unchecked conversion just wraps: 300 to U1 gives 44.
    if (!checked) return Normalize(k, v);
    // An unsigned source is compared as uint64_t with the upper bound alone, since it can't be
    // below zero. A signed source needs both bounds: -1 to U1 fails at the lower one and 300 at
    // the upper one.
    auto range = [&](int64_t lo, int64_t hi) {
        if (unsignedSrc) {
            if (static_cast<uint64_t>(v) > static_cast<uint64_t>(hi)) Overflow();
        } else if (v < lo || v > hi) {
            Overflow();
        }
    };
    switch (k) {
        case K::I1: range(INT8_MIN, INT8_MAX); break;
        case K::U1: range(0, UINT8_MAX); break;
        case K::I2: range(INT16_MIN, INT16_MAX); break;
        case K::U2: range(0, UINT16_MAX); break;
        case K::I4: range(INT32_MIN, INT32_MAX); break;
        // A U4 value that passes the check is still kept sign-extended: 3000000000 is accepted and
        // comes out of Normalize as -1294967296, which has the same low 32 bits.
        case K::U4: range(0, UINT32_MAX); break;
        case K::I8:
            // A source read as unsigned with its top bit set is at least 2^63 and doesn't fit I8.
            // The U8 case is the mirror image: there a signed negative source is what doesn't fit.
            if (unsignedSrc && v < 0) Overflow();
            break;
        case K::U8:
            if (!unsignedSrc && v < 0) Overflow();
            break;
        default: break;
    }
    return Normalize(k, v);
}

// Converts one number. Bit 0 of flags asks for overflow checks and bit 1 says that the source is
// unsigned. Floating sources are dealt with first, and everything after that block works on
// integers. The result is a new Value, so no object reference of the operand is carried over.
Value Convert(const Value& in, ST from, K k, uint8_t flags) {
    const bool checked = flags & 1, unsignedSrc = flags & 2;
    Value out;
    if (from == ST::F) {
        double d = in.D();
        if (k == K::R4) {
            out.SetD(static_cast<double>(static_cast<float>(d)));
            return out;
        }
        if (k == K::R8) {
            out.SetD(d);
            return out;
        }
        if (checked) {
            // The range is tested on the truncated number, as the conversion rounds toward zero.
            // To U1, -0.9 fits and gives 0, 255.9 gives 255, and 256.0 overflows. NaN fails every
            // one of the integer tests.
            double t = std::trunc(d);
            bool ok = false;
            switch (k) {
                case K::I1: ok = FitsSigned(t, INT8_MIN, INT8_MAX); break;
                case K::U1: ok = FitsSigned(t, 0, UINT8_MAX); break;
                case K::I2: ok = FitsSigned(t, INT16_MIN, INT16_MAX); break;
                case K::U2: ok = FitsSigned(t, 0, UINT16_MAX); break;
                case K::I4: ok = FitsSigned(t, INT32_MIN, INT32_MAX); break;
                case K::U4: ok = FitsSigned(t, 0, UINT32_MAX); break;
                // The bounds are powers of two, which a double holds exactly. INT64_MAX has no
                // exact double, so the upper test is a strict comparison with 2^63.
                case K::I8: ok = !std::isnan(t) && t >= -9223372036854775808.0 && t < 9223372036854775808.0; break;
                case K::U8: ok = !std::isnan(t) && t > -1.0 && t < 18446744073709551616.0; break;
                default: ok = true;
            }
            if (!ok) Overflow();
        }
        // Out-of-range and NaN values give what x64 code gives: the truncating conversion's
        // "indefinite" minimum, narrowed to the target.
        auto i32 = [](double x) -> int64_t {
            return x > -2147483649.0 && x < 2147483648.0 ? static_cast<int64_t>(x) : INT32_MIN;
        };
        auto i64 = [](double x) -> int64_t {
            return x >= -9223372036854775808.0 && x < 9223372036854775808.0
                       ? static_cast<int64_t>(x)
                       : INT64_MIN;
        };
        int64_t v;
        switch (k) {
            case K::I8:
                v = i64(d);
                break;
            case K::U4:
                // Goes through 64 bits so that values above INT32_MAX survive. 3000000000.0
                // becomes the integer 3000000000, and Normalize then keeps its low 32 bits in
                // sign-extended form. Going through i32 would have turned it into INT32_MIN.
                v = i64(d);
                break;
            case K::U8:
                // A double from 2^63 upward doesn't fit int64_t, so 2^63 is subtracted first and
                // the top bit is put back with the XOR. For exactly 2^63 that is 0 ^ INT64_MIN,
                // the bit pattern of 2^63 as an unsigned number. NaN gives 0 here.
                if (std::isnan(d))
                    v = 0;
                else if (d >= 9223372036854775808.0)
                    v = i64(d - 9223372036854775808.0) ^ INT64_MIN;
                else
                    v = i64(d);
                break;
            default:
                // Narrow targets go through 32 bits first. 300.0 to U1 gives 44. NaN gives
                // INT32_MIN, which I4 keeps and U1 reduces to 0, because its low byte is zero.
                v = i32(d);
                break;
        }
        out.i = Normalize(k, v);
        return out;
    }
    // Stack integers arrive sign-extended. A 32-bit -1 converted unchecked to U8 is therefore cut
    // to 4294967295 below, while the checked form keeps the sign so that ConvInt can refuse it.
    int64_t v = in.i;
    // Unsigned targets and unsigned sources read a 32-bit operand as unsigned.
    if (from == ST::I4 && (unsignedSrc || (k == K::U8 && !checked))) v = static_cast<uint32_t>(v);
    if (k == K::R4 || k == K::R8) {
        double d = unsignedSrc ? static_cast<double>(static_cast<uint64_t>(v)) : static_cast<double>(v);
        if (k == K::R4) d = static_cast<double>(static_cast<float>(d));
        out.SetD(d);
        return out;
    }
    out.i = ConvInt(v, k, checked, unsignedSrc);
    return out;
}

[[gnu::always_inline]] inline bool Compare(Cond c, int64_t a, int64_t b) {
    switch (c) {
        case C_EQ: return a == b;
        case C_NE: return a != b;
        case C_GE: return a >= b;
        case C_GT: return a > b;
        case C_LE: return a <= b;
        case C_LT: return a < b;
        case C_GE_UN: return static_cast<uint64_t>(a) >= static_cast<uint64_t>(b);
        case C_GT_UN: return static_cast<uint64_t>(a) > static_cast<uint64_t>(b);
        case C_LE_UN: return static_cast<uint64_t>(a) <= static_cast<uint64_t>(b);
        case C_LT_UN: return static_cast<uint64_t>(a) < static_cast<uint64_t>(b);
    }
    return false;
}

[[gnu::always_inline]] inline bool Compare32(Cond c, int64_t a, int64_t b) {
    // The test relies on Cond listing its unsigned members last, from C_GE_UN on; a new condition
    // has to respect that order. Unsigned comparison reads only the low 32 bits, so -1 counts as
    // 4294967295 and is above 1. Signed comparison can use the sign-extended words directly.
    if (c >= C_GE_UN) return Compare(c, static_cast<uint32_t>(a), static_cast<uint32_t>(b));
    return Compare(c, a, b);
}

[[gnu::always_inline]] inline bool CompareF(Cond c, double a, double b) {
    // With a NaN operand the plain conditions are false except C_NE, while the _UN conditions are
    // all true. So C_LT and C_GE_UN stay exact opposites of each other, which matters when a
    // branch is expressed by its inverse.
    bool un = std::isnan(a) || std::isnan(b);
    switch (c) {
        case C_EQ: return a == b;
        case C_NE: return a != b || un;
        case C_GE: return a >= b;
        case C_GT: return a > b;
        case C_LE: return a <= b;
        case C_LT: return a < b;
        case C_GE_UN: return un || a >= b;
        case C_GT_UN: return un || a > b;
        case C_LE_UN: return un || a <= b;
        case C_LT_UN: return un || a < b;
    }
    return false;
}

bool CompareO(Cond c, const Value& a, const Value& b) {
    // An object has i at 0, so its key is just its address. A managed pointer mixes its index and
    // tag into the owner's address: elements 1 and 2 of one array have i values 6 and 10 and so
    // compare as different. Null has key 0, which makes C_GT_UN against null the usual test for a
    // non-null reference.
    auto pa = reinterpret_cast<uintptr_t>(a.o.get()) ^ static_cast<uintptr_t>(a.i);
    auto pb = reinterpret_cast<uintptr_t>(b.o.get()) ^ static_cast<uintptr_t>(b.i);
    switch (c) {
        case C_EQ: return pa == pb;
        case C_NE: return pa != pb;
        case C_GT_UN: return pa > pb;
        case C_LT_UN: return pa < pb;
        case C_GE_UN: return pa >= pb;
        case C_LE_UN: return pa <= pb;
        default: return false;
    }
}

// --- exceptions between the executor and host code ---------------------------------------------------

runtime::ExceptionPtr ExceptionOf(ThreadState& ts, const runtime::Object& exc) {
    // Throwing null raises NullReferenceException in its place, as in .NET.
    if (!exc) return runtime::MakeException("System.NullReferenceException", "Object reference not set to an instance of an object.");
    if (auto* e = dynamic_cast<const runtime::Exception*>(exc.get())) {
        return std::const_pointer_cast<runtime::Exception>(
            std::static_pointer_cast<const runtime::Exception>(exc));
        (void)e;
    }
    if (IsInst(exc)) {
        Instance* inst = AsInst(exc);
        // An interpreted exception needs a host exception to travel in. One that the instance
        // already has is used first, and otherwise a carrier is made. Storing it with SetHostBase
        // makes later throws of the same object find the same carrier, and with it the stack trace
        // collected so far.
        runtime::Object carrier = inst->CLRInstance();
        if (!dynamic_cast<const runtime::Exception*>(carrier.get())) carrier = inst->HostBase();
        if (!dynamic_cast<const runtime::Exception*>(carrier.get())) {
            carrier = std::make_shared<InterpretedExceptionCarrier>(
                inst->Type()->FullName(),
                "Exception of type '" + inst->Type()->FullName() + "' was thrown.", nullptr,
                std::static_pointer_cast<const Instance>(inst->shared_from_this()));
            inst->SetHostBase(carrier);
        }
        auto e = std::const_pointer_cast<runtime::Exception>(
            std::static_pointer_cast<const runtime::Exception>(carrier));
        // The map is keyed by raw address and holds only weak references, so entries of dead
        // exceptions pile up. They are swept once there are more than 256, just before the current
        // one is recorded for ManagedOf.
        if (ts.carriers.size() > 256) std::erase_if(ts.carriers, [](const auto& c) { return c.second.expired(); });
        ts.carriers[e.get()] = exc;
        return e;
    }
    // CIL can throw an object that is no exception at all; host code gets a System.Exception that
    // names the object's type.
    return runtime::MakeException("System.Exception", exc->TypeName() + " was thrown");
}

// The way back from ExceptionOf: gives interpreted handlers the object that interpreted code
// threw. It asks for an interpreted instance behind the exception, then looks in the carrier map,
// and otherwise answers the host exception itself. An entry whose object is gone is removed on the
// way.
runtime::Object ManagedOf(ThreadState& ts, const runtime::ExceptionPtr& e) {
    if (!e) return nullptr;
    runtime::Object obj = e;
    if (InstancePtr hot = HotInstanceOf(obj)) return hot;
    if (auto it = ts.carriers.find(e.get()); it != ts.carriers.end()) {
        if (auto o = it->second.lock()) return o;
        ts.carriers.erase(it);
    }
    return obj;
}

// One trace line as C# runtimes print it: "  at Ns.Outer+Inner.M (System.Int32 x) [0x0000b] in
// <mvid>:0".
// A method of a constructed generic type or a generic method instance prints as its definition.
const IMethod& DefinitionOf(const IMethod& m) {
    // The definition's type is searched for the method with the same metadata token in the same
    // module, since a constructed type has method objects of its own. When nothing matches, the
    // method given is used as it is.
    const IMethod* d = m.GenericDefinition() ? m.GenericDefinition() : &m;
    auto* im = dynamic_cast<const ILMethod*>(d);
    auto* owner = dynamic_cast<const ILType*>(d->DeclaringType());
    if (!im || !owner || !owner->GenericTypeDefinition()) return *d;
    for (const IMethodPtr& c : owner->GenericTypeDefinition()->Methods()) {
        auto* cm = dynamic_cast<const ILMethod*>(c.get());
        if (cm && cm->Token() == im->Token() && cm->Module() == im->Module()) return *cm;
    }
    return *d;
}

std::string TraceLine(const Frame& fr, int32_t at) {
    static const char* kHex = "0123456789abcdef";
    const IMethod& m = DefinitionOf(*fr.method);
    std::string s = "  at ";
    if (const IType* t = m.DeclaringType()) {
        std::string name = t->FullName();
        std::replace(name.begin(), name.end(), '/', '+');
        // Type parameters are appended as [T,U], unless the name already carries brackets of
        // either sort.
        const auto& generic = t->GenericParameters();
        if (!generic.empty() && name.find('[') == std::string::npos &&
            name.find('<') == std::string::npos) {
            name += "[";
            for (size_t k = 0; k < generic.size(); ++k) name += (k ? "," : "") + generic[k];
            name += "]";
        }
        s += name + ".";
    }
    s += m.Name();
    if (auto* im = dynamic_cast<const ILMethod*>(&m); im && !im->GenericParameterNames().empty()) {
        const auto& names = im->GenericParameterNames();
        s += "[";
        for (size_t k = 0; k < names.size(); ++k) s += (k ? "," : "") + names[k];
        s += "]";
    }
    s += " (";
    for (size_t k = 0; k < m.Parameters().size(); ++k) {
        const Parameter& p = m.Parameters()[k];
        if (k) s += ", ";
        s += p.typeName + (p.byRef && (p.typeName.empty() || p.typeName.back() != '&') ? "&" : "");
        if (!p.name.empty()) s += " " + p.name;
    }
    uint32_t offset = 0;
    if (fr.code && at >= 0 && static_cast<size_t>(at) < fr.code->ilOffsets.size())
        offset = fr.code->ilOffsets[static_cast<size_t>(at)];
    // Five hex digits, filled from the right: offset 0x1b gives 0001b. The offset is shifted out
    // four bits at a time, and anything above 20 bits is dropped.
    char off[8];
    for (int k = 4; k >= 0; --k, offset >>= 4) off[k] = kHex[offset & 15];
    off[5] = 0;
    s += ") [0x" + std::string(off) + "] in <";
    if (m.IsInterpreted()) {
        if (const auto& mod = static_cast<const ILMethod&>(m).Module()) {
            // The GUID's text form: its first three fields are little-endian.
            static constexpr int kOrder[16] = {3, 2, 1,  0,  5,  4,  7,  6,
                                               8, 9, 10, 11, 12, 13, 14, 15};
            // The first four bytes are printed in reverse, so 01 02 03 04 comes out as 04030201;
            // the next two pairs are swapped, and the last eight bytes keep their order.
            for (int k : kOrder) {
                s += kHex[mod->mvid[static_cast<size_t>(k)] >> 4];
                s += kHex[mod->mvid[static_cast<size_t>(k)] & 15];
            }
        }
    }
    return s + ">:0 ";
}

// The trace of an exception raised at from in the top frame and caught at depth lo (0: not
// caught in this run): the frames it leaves, innermost first. A rethrow keeps the trace it
// had and adds the frames it leaves now, below the rethrowing one.
void RecordTrace(ThreadState& ts, const runtime::Object& exc, size_t lo, int32_t from,
                 bool rethrow) {
    runtime::ExceptionPtr e = ExceptionOf(ts, exc);
    std::string text;
    size_t hi = ts.depth;
    if (rethrow) {
        text = e->StackTrace();
        // The frame that rethrows is already named in the kept text, so it is left out of the new
        // lines.
        --hi;
    }
    for (size_t fi = hi; fi-- > lo;) {
        const Frame& fr = ts.frames[fi];
        if (!fr.method) continue;
        if (!text.empty()) text += "\n";
        // The top frame's position comes from the caller, because its saved pc may be out of date.
        // Each outer frame is stopped after a call, so its call instruction is at pc - 1.
        text += TraceLine(fr, fi + 1 == ts.depth ? from : fr.pc - 1);
    }
    e->Data().erase("StackTrace");
    e->SetStackTrace(std::move(text));
}

bool Catches(AppDomain& d, const runtime::Object& exc, const IType& type) {
    // The type test covers interpreted and host types. The second try goes by full name, for a
    // host exception whose own class chain knows the name.
    if (IsInstanceOf(d, exc, type)) return true;
    if (auto* e = dynamic_cast<const runtime::Exception*>(exc.get())) return e->IsA(type.FullName());
    return false;
}

}  // namespace


// --- the machine ---------------------------------------------------------------------------------

class Machine {
public:
    // Holds nothing but references, so making one is cheap. A call that comes back in through the
    // domain builds another Machine on the same thread state and continues above the frames
    // already there.
    Machine(AppDomain& d, Interpreter& intp) : d_(d), intp_(intp), ts_(ThreadOf(intp)) {}

    // Runs an interpreted method whose operands (receiver first) are at args; answers its result.
    Value Run(Compiled* c, Value* args);

private:
    Value Loop(Value* sp);
    Target Search(const runtime::Object& exc, int32_t from, size_t runBase);
    bool RunFilter(size_t fi, const Clause& cl, const runtime::Object& exc);
    void Enter(Compiled* c, Value* args, bool entry);
    void HostCall(CallSite& cs, const IMethodPtr& target, Value* args);
    void DomainCall(CallSite& cs, const IMethodPtr& target, Value* args);
    void RunCctor(TypeInfoX* ti);
    // A multicast delegate's members called in order with the call's operands; false when one
    // cannot take them as they are. The last result goes to args[0].
    bool InvokeEach(const Delegate& dl, const CallSite& cs, Value* args);
    void Special(CallSite& cs, Value* args, Value*& sp);
    Value BoundField(const runtime::Object& owner, const Field& field, K k, const Value* store);

    AppDomain& d_;
    Interpreter& intp_;
    ThreadState& ts_;
};

// Makes sure that a type's initialiser has run before its statics or methods are used. The first
// tests read the atomic state without a lock, which is enough once it is Done. The rest takes the
// domain state's lock and looks again, as another thread may have finished meanwhile.
void Machine::RunCctor(TypeInfoX* ti) {
    if (ti->cctorState == TypeInfoX::Done) return;
    // An initialiser that touches its own type, directly or through another type, carries on and
    // sees the statics as they are so far. Without this test it would start itself again or wait
    // for itself.
    if (ti->cctorState == TypeInfoX::Running && ti->runner == std::this_thread::get_id()) return;
    if (ti->cctorState == TypeInfoX::Failed) {
        throw Thrown{runtime::MakeException("System.TypeInitializationException",
                                            "The type initializer for '" + ti->type->FullName() + "' threw an exception.",
                                            ti->cctorError)};
    }
    DomainState& st = StateOf(d_);
    // The lock stays held while the initialiser runs, so other threads that need the type wait
    // here until it has finished. The mutex is recursive, so this thread can enter again for the
    // other types that the initialiser uses.
    std::lock_guard lock(st.mutex);
    if (ti->cctorState == TypeInfoX::Failed) {
        // It failed on another thread while this one waited.
        throw Thrown{runtime::MakeException("System.TypeInitializationException",
                                            "The type initializer for '" + ti->type->FullName() + "' threw an exception.",
                                            ti->cctorError)};
    }
    if (ti->cctorState != TypeInfoX::NotRun) return;
    // The runner is stored before the state becomes Running, because a reader that sees Running
    // goes on to compare the runner with itself.
    ti->runner = std::this_thread::get_id();
    ti->cctorState = TypeInfoX::Running;
    try {
        d_.Invoke(*ti->cctor, nullptr, {});
        ti->cctorState = TypeInfoX::Done;
    } catch (const runtime::ManagedError& e) {
        // The error is stored before the state turns to Failed, for the same reason as the runner
        // above: a reader that sees Failed uses the error at once. The initialiser isn't tried
        // again; each later use raises a new TypeInitializationException around this error.
        ti->cctorError = e.exception();
        ti->cctorState = TypeInfoX::Failed;
        throw Thrown{runtime::MakeException("System.TypeInitializationException",
                                            "The type initializer for '" + ti->type->FullName() + "' threw an exception.",
                                            e.exception())};
    }
}

// Pushes a frame whose arguments are the operands already lying on the caller's evaluation stack,
// so nothing is copied. All checks come before depth is raised, so a failed call leaves no
// half-made frame. The caller must have saved its own pc, and afterwards has to call reload and
// set sp and pc itself.
void Machine::Enter(Compiled* c, Value* args, bool entry) {
    Tick();
    if (ts_.depth >= kMaxFrames) Raise("System.StackOverflowException", "The interpreted call stack overflowed.");
    Value* locals = args + c->argCount;
    Value* top = locals + c->localCount + c->maxStack + 1;
    // One more past the top: a struct's newobj at full depth moves its operands up by two.
    if (top >= ts_.stack.data() + ts_.stack.size()) Raise("System.StackOverflowException", "The interpreted call stack overflowed.");
    // Slots above the caller's operands hold no objects; locals only need their numbers zeroed.
    for (Value* v = locals; v < locals + c->localCount; ++v) v->i = 0;
    if (!c->structLocals.empty()) {
        // The slot numbers count from the first argument, not from the first local. Other locals
        // need no object, as the slots above the operands are empty.
        for (const auto& [slot, type] : c->structLocals) args[slot].o = DefaultStruct(type.get());
    }
    Frame& f = ts_.frames[ts_.depth++];
    f.code = c;
    f.base = args;
    f.eval = locals + c->localCount;
    f.top = top;
    f.pc = 0;
    f.entry = entry;
    // A constructor call changes this after Enter returns, so the default has to be set here for
    // the others.
    f.ret = Frame::Result;
    f.method = c->method;
    if (!f.conts.empty()) f.conts.clear();
    // The entry's last user may have had another number of clauses and left exceptions behind, so
    // the list is sized and emptied anew. Bodies without clauses don't read it.
    if (!c->clauses.empty()) f.caught.assign(c->clauses.size(), nullptr);
    // The interpreter's own list of methods runs in step with the frames. Each way out of a frame,
    // by return, by unwinding or through a Nest destructor, has to shorten it again.
    ExecAccess::Frames(intp_).push_back(c->method);
    // Runs nested inside this call, and filters, place their values from here on, so they can't
    // overwrite the evaluation stack of this frame.
    ts_.free = top;
}

void Machine::DomainCall(CallSite& cs, const IMethodPtr& target, Value* args) {
    // A bound body or a method without CIL: through the domain, with objects.
    runtime::Object self;
    int first = 0;
    if (target->HasThis() && !cs.newobj) {
        self = ObjectOf(args[0]);
        if (!self && args[0].i != 0) self = LoadRef(args[0], K::Struct, nullptr).o;
        first = 1;
    }
    std::vector<runtime::Object> objs;
    for (int k = first; k < cs.argc; ++k) {
        K kind = cs.argKinds[static_cast<size_t>(k)];
        const IType* t = cs.argTypes[static_cast<size_t>(k)].get();
        objs.push_back(cs.argByRef[static_cast<size_t>(k)] ? ObjectOf(args[k]) : ToObject(args[k], kind, t));
    }
    // Nested runs move the free pointer, so it is put back after the call. If the call throws
    // instead, the loop does the same through reload before it looks for a handler.
    Value* saved = ts_.free;
    runtime::Object result;
    if (cs.newobj) {
        auto* t = dynamic_cast<const ILType*>(cs.newType.get());
        result = d_.Instantiate(*t, objs);
    } else {
        result = d_.Invoke(*target, self, objs);
    }
    ts_.free = saved;
    // The result replaces the first operand, which has been converted to an object by now.
    // Clearing the other operands and moving sp are left to the caller.
    if (cs.hasResult) args[0] = FromObject(result, cs.resultKind);
}

namespace {

// Whether a host method called on an interpreted instance runs on the instance's host base: its
// base class's members do; System.Object's do only for an exception (a collection's instance
// keeps its own type name and identity).
bool RunsOnHostBase(const Instance& inst, const IMethod& target) {
    if (!inst.HostBase()) return false;
    const IMethod::HostKinds& kinds = target.Kinds();
    // GetType has to report the interpreted type, so it stays with the instance.
    if (kinds.isGetType) return false;
    return !kinds.declaredByObject ||
           dynamic_cast<const runtime::Exception*>(inst.HostBase().get());
}

// Whether an interpreted instance passed to a host parameter of that type goes as its host
// collection base (the host reads the collection; an object parameter keeps the instance).
bool PassesHostBase(const Instance& inst, const IType* param) {
    return inst.HostBase() && param && !param->IsInterpreted() && !param->IsValueType() &&
           param->FullName() != "System.Object" && param->FullName() != kInstanceTypeName &&
           !dynamic_cast<const runtime::Exception*>(inst.HostBase().get());
}

}  // namespace

// Calls a host method through the interpreter's slot stack. It works in four steps: temporaries
// for operands that refer to value slots, then the operands in order, then the call, then copying
// the temporaries back and fetching the result into args[0]. The references can't be passed
// directly, because the host side reads slots and knows nothing of Value.
void Machine::HostCall(CallSite& cs, const IMethodPtr& target, Value* args) {
    Interpreter::Mark mark = intp_.Save();
    struct Restore {
        Interpreter& intp;
        Interpreter::Mark mark;
        ~Restore() { intp.Restore(mark); }
    } restore{intp_, mark};
    // From here the slot stack may be changed freely. The mark is restored when the function is
    // left, normally or by an exception, so the result has to be turned into a Value before that.
    Slot* esp = intp_.Esp();
    // Places for the values that by-reference operands refer to.
    std::vector<std::pair<int, int32_t>> temps;  // operand, temp slot index
    std::vector<Slot> pushed;                    // what each temp held before the call
    for (int k = 0; k < cs.argc; ++k) {
        if (!cs.argByRef[static_cast<size_t>(k)]) continue;
        const Value& r = args[k];
        // Only references to value slots need a temporary. Fields and array elements have a form
        // of their own on the slot stack and are passed by owner and index further down.
        if (r.i != 0 && (r.i & 3) == kRefSlot) {
            auto* p = reinterpret_cast<Value*>(r.i);
            K pk = KindOf(cs.argTypes[static_cast<size_t>(k)].get());
            int32_t idx = intp_.IndexOf(esp);
            if (IsPrim(pk)) {
                // The push makes room for one slot, whose contents are then replaced by the number
                // in its proper kind.
                esp = intp_.PushInt(esp, 0);
                esp[-1] = ToSlot(*p, pk);
            } else {
                esp = intp_.PushObject(esp, p->o, pk != K::Struct && !(cs.argTypes[static_cast<size_t>(k)] && cs.argTypes[static_cast<size_t>(k)]->IsValueType()));
            }
            temps.emplace_back(k, idx);
            pushed.push_back(esp[-1]);
        }
    }
    // The temporaries lie below this point and the operands above it. After the call the return
    // value, if there is one, is read from here.
    Slot* base = esp;
    // Walks the temporaries in the order in which they were made. Both loops visit the operands
    // from 0 up and apply the same test, so the two stay in step.
    size_t t = 0;
    for (int k = 0; k < cs.argc; ++k) {
        const Value& v = args[k];
        K kind = cs.argKinds[static_cast<size_t>(k)];
        const IType* type = cs.argTypes[static_cast<size_t>(k)].get();
        if (cs.argByRef[static_cast<size_t>(k)]) {
            if (v.i == 0) {
                // An object receiver (a boxed value or a reference type).
                runtime::Object o = v.o;
                if (k == 0 && IsInst(o) && RunsOnHostBase(*AsInst(o), *target))
                    o = AsInst(o)->HostBase();
                esp = intp_.PushObject(esp, o, !(type && type->IsValueType() && !type->IsInterpreted()));
            } else if ((v.i & 3) == kRefSlot) {
                esp = intp_.PushNull(esp);
                esp[-1] = Slot{SlotKind::StackObjectReference, temps[t++].second, 0};
            } else if ((v.i & 3) == kRefField) {
                // The index is taken before the push, so it names the entry that is about to be
                // added. The object list keeps the owner alive during the call, and the slot holds
                // the pair of owner and field index.
                int32_t owner = static_cast<int32_t>(intp_.Objects().size());
                intp_.Objects().push_back(v.o);
                esp = intp_.PushNull(esp);
                esp[-1] = Slot{SlotKind::FieldReference, owner, static_cast<int32_t>(v.i >> 2)};
            } else if ((v.i & 3) == kRefElem) {
                int32_t owner = static_cast<int32_t>(intp_.Objects().size());
                intp_.Objects().push_back(v.o);
                esp = intp_.PushNull(esp);
                esp[-1] = Slot{SlotKind::ArrayReference, owner, static_cast<int32_t>(v.i >> 2)};
            } else {
                esp = intp_.PushObject(esp, v.o, true);
            }
            continue;
        }
        if (IsPrim(kind)) {
            // An enum passed where the host takes an object (a type argument: List<Color>.Add)
            // goes as its own box, so the host keeps its type and prints its names.
            if (type && type->IsEnum()) {
                const auto& params = target->Kinds().parameters;
                // Translates an operand number into a parameter number: for an instance method
                // operand 0 is the receiver, so operand 1 is parameter 0. For newobj and static
                // methods the two are equal.
                size_t p = static_cast<size_t>(k - (target->HasThis() && !cs.newobj ? 1 : 0));
                if (p < params.size() && params[p] == ValueKind::Object) {
                    esp = intp_.PushObject(
                        esp, BoxPrimitive(type->Kind(), ToSlot(v, kind), cs.argTypes[static_cast<size_t>(k)]),
                        true);
                    continue;
                }
            }
            esp = intp_.PushInt(esp, 0);
            esp[-1] = ToSlot(v, kind);
        } else if (kind == K::Struct) {
            esp = intp_.PushObject(esp, v.o, false);
        } else {
            // A receiver declared as a value type but kept as an object comes by reference.
            runtime::Object o = v.i != 0 ? ObjectOf(v) : v.o;
            // A receiver goes as its host base only if the method belongs there; an ordinary
            // argument goes that way only when the parameter's type asks for the host collection.
            if (k == 0 && target->HasThis() && !cs.newobj && IsInst(o) &&
                RunsOnHostBase(*AsInst(o), *target))
                o = AsInst(o)->HostBase();
            else if (IsInst(o) && PassesHostBase(*AsInst(o), type))
                o = AsInst(o)->HostBase();
            bool valueParam = type && type->IsValueType() && !type->IsInterpreted();
            // An interpreted delegate passed where the host expects a delegate type of its own
            // goes through that type's registered converter.
            if (type && o && &typeid(*o) == &typeid(Delegate) &&
                type->FullName() != o->TypeName()) {
                if (const DelegateConverter* conv = d_.GetDelegateManager().FindConvertor(type->FullName()))
                    o = (*conv)(o);
            }
            esp = intp_.PushObject(esp, o, !valueParam);
        }
    }
    // The new top is published before the call, and the free pointer of the value stack is kept
    // across it, since the host method may run interpreted code that moves it.
    intp_.SetEsp(esp);
    Value* saved = ts_.free;
    Slot* ret = intp_.Call(*target, esp, cs.newobj);
    ts_.free = saved;
    // Write back what by-reference operands now hold.
    for (size_t n = 0; n < temps.size(); ++n) {
        const auto& [k, idx] = temps[n];
        auto* p = reinterpret_cast<Value*>(args[k].i);
        K pk = KindOf(cs.argTypes[static_cast<size_t>(k)].get());
        Slot* s = intp_.SlotAt(idx);
        if (IsPrim(pk)) {
            Slot* f = intp_.Follow(s);
            *p = FromSlot(*f, pk);
        } else {
            // A host value kept as a box (a nullable's value) went in as bare bits: unchanged
            // bits keep the box, changed ones take its kind.
            const Slot& before = pushed[n];
            Slot* f = intp_.Follow(s);
            // Tells whether the slot came back as plain number bits. If the bits equal what was
            // pushed, the host didn't change the value and the variable keeps its existing box,
            // with its type. Changed bits are boxed again in the kind the old box had.
            const bool bits = f->kind == SlotKind::Integer || f->kind == SlotKind::Long ||
                              f->kind == SlotKind::Float || f->kind == SlotKind::Double;
            if (bits && p->o && f->kind == before.kind && f->value == before.value &&
                f->value2 == before.value2)
                continue;
            runtime::Object o =
                bits && p->o ? intp_.ToObject(s, ValueKindOf(p->o->TypeName())) : intp_.ToObject(s);
            if (!o) o = ZeroOfValueType(cs.argTypes[static_cast<size_t>(k)].get());
            p->i = 0;
            p->o = o;
        }
    }
    if (!cs.hasResult) return;
    Value result;
    // Nothing lies above the base, so the host pushed no result, and the value is zero or null.
    if (ret <= base) {
        result = Value{};
    } else if (IsPrim(cs.resultKind)) {
        Slot* s = intp_.Follow(base);
        // A member may answer with a boxed number where the call site expects a bare one; it is
        // unboxed to the kind the site wants.
        if (s->kind == SlotKind::Object || s->kind == SlotKind::ValueTypeObjectReference) {
            result = FromObject(intp_.ToObject(base), cs.resultKind);
        } else {
            result = FromSlot(*s, cs.resultKind);
        }
    } else {
        runtime::Object o = intp_.ToObject(base);
        // An adaptor is a host object that stands in front of an interpreted instance. Interpreted
        // code gets the instance itself, so that its fields and identity are there.
        if (MaybeAdaptor(o.get())) {
            if (InstancePtr hot = HotInstanceOf(o)) o = hot;
        }
        // The host object of an interpreted exception (an inner exception) stands for it.
        if (!ts_.carriers.empty()) {
            if (auto* e = dynamic_cast<const runtime::Exception*>(o.get());
                e && ts_.carriers.count(e))
                o = ManagedOf(ts_, std::const_pointer_cast<runtime::Exception>(
                                       std::static_pointer_cast<const runtime::Exception>(o)));
        }
        // A value type is never null: a host member answering "none" gives its zero.
        if (!o) o = ZeroOfValueType(cs.resultType.get());
        result.o = cs.resultKind == K::Struct ? CloneStruct(o) : o;
    }
    args[0] = std::move(result);
}

// A field of a host value whose type has a value-type binder, read through the binder's slots;
// with a value to store, the value with that field changed.
Value Machine::BoundField(const runtime::Object& owner, const Field& field, K k, const Value* store) {
    // Without a store the field's value is returned. With one, the result is a newly boxed copy of
    // the whole value, and the original box stays as it was; OP_STFLD_HOST then puts the new box
    // where the old one was.
    ValueTypeBinder* binder = d_.FindValueTypeBinderFor(owner);
    if (!binder) Raise("System.MissingFieldException", "no host field " + field.name);
    Interpreter::Mark mark = intp_.Save();
    struct Restore {
        Interpreter& intp;
        Interpreter::Mark mark;
        ~Restore() { intp.Restore(mark); }
    } restore{intp_, mark};
    Slot* esp = intp_.PushObject(intp_.Esp(), owner, false);
    Slot* ref = esp - 1;
    if (ref->kind != SlotKind::ValueTypeObjectReference) Raise("System.MissingFieldException", "no host field " + field.name);
    // The fields of an unpacked value lie below its header slot, field 0 at header - 1 and field 2
    // at header - 3. The header's value2 bounds the index, so a field outside the layout raises
    // instead of reading a neighbouring slot.
    Slot* header = intp_.SlotAt(ref->value);
    if (field.index < 0 || field.index >= header->value2) Raise("System.MissingFieldException", "no host field " + field.name);
    Slot* slot = header - (field.index + 1);
    if (!store) return FromSlot(*slot, k);
    *slot = ToSlot(*store, k);
    return Value{0, binder->BoxFromSlots(header, intp_.Objects())};
}

// Carries out the calls that need more than entering a method. The operands start at args, and sp
// is passed by reference because each case decides what stays on the stack: those that return have
// left a result or set sp themselves, and those that break fall through to the end, where all
// operands are cleared and popped.
void Machine::Special(CallSite& cs, Value* args, Value*& sp) {
    switch (cs.special) {
        case CallSite::Special::ObjectCtor:
            break;
        case CallSite::Special::HostBaseCtor: {
            // The receiver counts in argc, so a message is looked for from argc 2 on and an inner
            // exception from argc 3 on. A first argument that isn't a string is ignored, and the
            // default text is used.
            Instance* inst = CheckedInst(args[0].o);
            std::string message = "Exception of type '" + inst->Type()->FullName() + "' was thrown.";
            runtime::ExceptionPtr inner;
            if (cs.argc >= 2 && cs.argTypes[1] && cs.argTypes[1]->FullName() == "System.String" && args[1].o)
                message = runtime::TextOf(args[1].o);
            if (cs.argc >= 3 && args[2].o)
                inner = ExceptionOf(ts_, args[2].o);
            auto e = std::make_shared<InterpretedExceptionCarrier>(
                inst->Type()->FullName(), message, inner,
                std::static_pointer_cast<const Instance>(inst->shared_from_this()));
            if (inner) KeepInnerObject(*e, args[2].o);
            inst->SetHostBase(e);
            // Recorded so that ManagedOf can give the interpreted object back when this carrier
            // returns from host code.
            ts_.carriers[e.get()] = args[0].o;
            break;
        }
        case CallSite::Special::DelegateCtor: {
            // The operands are the target object in args[0] and the method handle that ldftn or
            // ldvirtftn pushed in args[1].
            auto* fn = dynamic_cast<const MethodHandleObject*>(args[1].o.get());
            if (!fn) Raise("System.ArgumentException", "not a method pointer");
            DelegateSignature sig;
            // The signature comes from the delegate type's own Invoke when it has one, because the
            // bound method may have different parameters, for instance one more when it is closed
            // over its first argument. The method's signature is the fallback.
            if (IMethodPtr inv = cs.newType->GetMethod("Invoke", -1, true)) {
                for (const auto& p : inv->Parameters()) sig.parameterTypes.push_back(p.typeName);
                sig.isFunction = inv->HasReturn();
                if (sig.isFunction) sig.resultType = inv->ReturnTypeName();
            } else {
                for (const auto& p : fn->method->Parameters()) sig.parameterTypes.push_back(p.typeName);
                sig.isFunction = fn->method->HasReturn();
                if (sig.isFunction) sig.resultType = fn->method->ReturnTypeName();
            }
            runtime::Object target = args[0].o;
            args[0].o = std::make_shared<Delegate>(std::move(sig), d_.weak_from_this(), fn->method, target,
                                                   cs.newType->FullName());
            args[0].i = 0;
            args[1] = Value{};
            sp = args + 1;
            return;
        }
        case CallSite::Special::DelegateCombine:
        case CallSite::Special::DelegateRemove: {
            runtime::Object r = cs.special == CallSite::Special::DelegateCombine
                                    ? Delegate::Combine(args[0].o, args[1].o)
                                    : Delegate::Remove(args[0].o, args[1].o);
            args[0] = Value{0, r};
            args[1] = Value{};
            sp = args + 1;
            return;
        }
        case CallSite::Special::InitializeArray: {
            auto* a = dynamic_cast<const ManagedArray*>(args[0].o.get());
            auto* f = dynamic_cast<const FieldHandleObject*>(args[1].o.get());
            if (!a || !f) NullRef();
            // Copies the raw bytes stored for the field straight into the array's storage. The
            // copy length is the smaller of the two sizes, so a data block shorter than the array
            // fills only its beginning.
            if (a->IsPrimitive() && f->field && f->module && a->Length()) {
                std::vector<uint8_t> data = f->module->FieldData(f->field->rva, a->Length() * a->ElementSize());
                std::memcpy(a->Bytes(), data.data(), std::min(data.size(), a->Length() * a->ElementSize()));
            }
            args[0] = Value{};
            args[1] = Value{};
            sp = args;
            return;
        }
        case CallSite::Special::GetTypeFromHandle:
            sp = args + 1;
            return;
        case CallSite::Special::Missing:
            Raise("System.MissingMethodException", "Method not found: " + *cs.message);
        case CallSite::Special::HostValueCtor: {
            // The address is in args[0] and the constructor's operands follow it. The value is
            // built as newobj would build it, with its result landing in args[1], and is then
            // stored through the address.
            CallSite& n = *cs.asNewobj;
            HostCall(n, n.method, args + 1);
            StoreRef(args[0], std::move(args[1]), n.resultKind);
            for (Value* v = args; v < args + cs.argc; ++v) *v = Value{};
            sp = args;
            return;
        }
        case CallSite::Special::HostBaseObject: {
            CallSite& n = *cs.asNewobj;
            Instance* inst = CheckedInst(args[0].o);
            // As for a host value, the object is made by the newobj form of the same constructor
            // one slot up. It then becomes the host base of the instance in args[0].
            HostCall(n, n.method, args + 1);
            inst->SetHostBase(std::move(args[1].o));
            for (Value* v = args; v < args + cs.argc; ++v) *v = Value{};
            sp = args;
            return;
        }
        case CallSite::Special::Interlocked: {
            static std::mutex lock;
            // One lock for all of these calls in the process makes reading, comparing and writing
            // a single step as far as other calls of this kind are concerned.
            std::lock_guard guard(lock);
            const std::string& n = cs.missingName;
            K k = KindOf(cs.argTypes.empty() ? nullptr : cs.argTypes[0].get());
            const IType* t0 = cs.argTypes.empty() ? nullptr : cs.argTypes[0].get();
            Value old = LoadRef(args[0], k, t0);
            // Numbers are compared by their bits and objects by identity, not by Equals.
            auto same = [&](const Value& a, const Value& b) {
                return IsPrim(k) ? a.i == b.i : a.o.get() == b.o.get();
            };
            Value result;
            if (n == "CompareExchange" && cs.argc == 3) {
                // The old value is the result whether or not the store happens. With 5 in the
                // place, a new value of 9 and a comparand of 5, the place becomes 9 and the call
                // answers 5; with a comparand of 4 it stays 5 and the answer is again 5.
                if (same(old, args[2])) StoreRef(args[0], Value{args[1].i, args[1].o}, k);
                result = old;
            } else if (n == "Exchange" && cs.argc == 2) {
                StoreRef(args[0], Value{args[1].i, args[1].o}, k);
                result = old;
            } else if ((n == "Increment" || n == "Decrement") && cs.argc == 1) {
                // Increment, Decrement and Add answer the new value, unlike the exchanges. The sum
                // is cut to the place's width, so an Int32 at 2147483647 goes to -2147483648.
                Value v{Normalize(k, old.i + (n == "Increment" ? 1 : -1)), nullptr};
                StoreRef(args[0], Value{v.i, nullptr}, k);
                result = v;
            } else if (n == "Add" && cs.argc == 2) {
                Value v{Normalize(k, old.i + args[1].i), nullptr};
                StoreRef(args[0], Value{v.i, nullptr}, k);
                result = v;
            } else {
                Raise("System.MissingMethodException", "Method not found: " + *cs.message);
            }
            for (Value* v = args; v < args + cs.argc; ++v) *v = Value{};
            args[0] = std::move(result);
            sp = args + 1;
            return;
        }
        case CallSite::Special::CreateInstance: {
            const IType* t = cs.newType.get();
            Value v;
            // A struct is just its zeroed default, an interpreted class is made by the domain
            // without arguments, and a host value type gives its default. Only a host class needs
            // a constructor call.
            if (IsStructType(t)) {
                v.o = DefaultStruct(t);
            } else if (t->IsInterpreted()) {
                v.o = d_.Instantiate(static_cast<const ILType&>(*t), {});
            } else if (t->IsValueType()) {
                v = FromObject(d_.CreateDefaultInstance(*t), cs.resultKind);
            } else if (IMethodPtr ctor = t->GetConstructor(0)) {
                // A throwaway call site with no operands is enough for HostCall, which leaves the
                // new object in args[0].
                CallSite plain;
                plain.method = ctor;
                plain.newobj = true;
                plain.hasResult = true;
                plain.resultKind = K::Obj;
                plain.newType = cs.newType;
                HostCall(plain, ctor, args);
                v = std::move(args[0]);
            } else {
                Raise("System.MissingMethodException", "No parameterless constructor defined for " + t->FullName());
            }
            args[0] = std::move(v);
            sp = args + 1;
            return;
        }
        default:
            break;
    }
    for (Value* v = args; v < args + cs.argc; ++v) *v = Value{};
    sp = args;
}

// Runs the members of a multicast delegate in order as nested runs. The first loop only checks
// them. It has to finish before any member runs, because after a false answer the caller invokes
// the whole delegate another way, and members that had already run would run twice.
bool Machine::InvokeEach(const Delegate& dl, const CallSite& cs, Value* args) {
    // Each member gets the operands as they are (by-ref ones still point at the caller's
    // variables); only when every member is interpreted code that takes them so.
    struct Member {
        Compiled* code;
        bool self;  // the target goes first
        bool structSelf;
    };
    std::vector<Member> members;
    for (const auto& one : dl.Multicast()) {
        const IMethodPtr& dm = one->Method();
        if (!dm || !dm->IsInterpreted() || !one->Multicast().empty()) return false;
        Compiled* cc = static_cast<const ILMethod&>(*dm).Body() ? nullptr : CompiledOf(d_, *dm);
        // The target goes first for an instance method, and also for a static method closed over
        // its first argument. The latter shows in the counts: a call with one argument has argc 2,
        // the delegate included, and a closed static method has 2 parameters.
        const bool self = dm->HasThis() || (one->Target() && dm->ParameterCount() == cs.argc);
        if (!cc || !Takes(*cc, cs, self ? 0 : 1)) return false;
        members.push_back({cc, self, dm->HasThis() && IsInst(one->Target()) && dm->DeclaringType()->IsValueType()});
    }
    Value last;
    for (size_t m = 0; m < members.size(); ++m) {
        const Member& mb = members[m];
        // The operands for each member are laid out above everything in use, since the originals
        // in the calling frame are needed again for the next one. For the same reason they are
        // copied and not moved.
        Value* area = ts_.free;
        const int n = mb.self ? cs.argc : cs.argc - 1;
        if (area + n >= ts_.stack.data() + ts_.stack.size()) Raise("System.StackOverflowException", "The interpreted call stack overflowed.");
        Value* out = area;
        if (mb.self) {
            *out = Value{mb.structSelf ? static_cast<int64_t>(kRefSelf) : 0, dl.Multicast()[m]->Target()};
            ++out;
        }
        for (int k = 1; k < cs.argc; ++k) *out++ = args[k];
        Value* saved = ts_.free;
        try {
            last = Run(mb.code, area);
        } catch (Leaving& l) {
            // Unhandled in that run: the caller's handlers get it.
            ts_.free = saved;
            // Rethrown as a ManagedError, which the calling loop catches and offers to the
            // caller's handlers. A Leaving would pass straight through that loop.
            throw runtime::ManagedError(l.e);
        } catch (...) {
            ts_.free = saved;
            throw;
        }
        ts_.free = saved;
    }
    // The results of the earlier members are overwritten one after the other, so the delegate
    // answers what its last member answered.
    args[0] = std::move(last);
    return true;
}

// Runs one method to its end on the value stack and answers its result. An exception that none of
// its frames handles comes out as a Leaving, with all frames above the starting depth already
// removed.
Value Machine::Run(Compiled* entryCode, Value* entryArgs) {
    if (++ts_.nesting > kMaxNesting) {
        // Undone by hand, because the guard object that would lower the count hasn't been made
        // yet. The error is thrown in its host form, since no loop of this run exists to take a
        // Thrown.
        --ts_.nesting;
        runtime::Throw("System.StackOverflowException", "Interpreted and host calls nest too deep.");
    }
    struct Nest {
        ThreadState& ts;
        size_t depth;
        size_t frames;
        std::vector<const IMethod*>& trace;
        ~Nest() {
            // Frames left by an exception that leaves the loop.
            while (ts.depth > depth) {
                Frame& f = ts.frames[--ts.depth];
                // Clears the object references of the abandoned frames. The loop expects slots
                // above the stack pointer to hold no objects, and leftovers would also keep
                // objects alive.
                for (Value* v = f.base; v < f.top && v < ts.stack.data() + ts.stack.size(); ++v) v->o.reset();
            }
            if (trace.size() > frames) trace.resize(frames);
            --ts.nesting;
        }
    } nest{ts_, ts_.depth, ExecAccess::Frames(intp_).size(), ExecAccess::Frames(intp_)};
    try {
        Enter(entryCode, entryArgs, true);
    } catch (Thrown& t) {
        // Outside the loop's handlers: the caller gets it as a managed error.
        throw runtime::ManagedError(ExceptionOf(ts_, t.exc), t.exc);
    }
    // The frame starts with an empty evaluation stack, so sp begins at its bottom.
    return Loop(ts_.frames[ts_.depth - 1].eval);
}

// The interpreter itself. Interpreted calls only push a frame and go on in the same C++ loop, and
// OP_RET pops back to the caller; the function returns when the frame it began with does. Between
// instructions, slots from sp up to the frame's top must hold no object, which is why popping an
// object also resets it.
Value Machine::Loop(Value* startSp) {
    struct Nest {
        ThreadState& ts;
        size_t depth;
        size_t frames;
        std::vector<const IMethod*>& trace;
        ~Nest() {
            while (ts.depth > depth) {
                Frame& f = ts.frames[--ts.depth];
                // A filter's frame borrows the arguments and locals of the frame it belongs to.
                // Only its own evaluation stack may be cleared, or the owner would lose its
                // variables.
                Value* from = f.ret == Frame::Filter ? f.eval : f.base;
                for (Value* v = from; v < f.top && v < ts.stack.data() + ts.stack.size(); ++v) v->o.reset();
            }
            if (trace.size() > frames) trace.resize(frames);
        }
    } nest{ts_, ts_.depth - 1, ExecAccess::Frames(intp_).size() - 1, ExecAccess::Frames(intp_)};
    // The lowest frame of this run. The handler search goes no further down, as the frames below
    // belong to other calls of Loop, which have to unwind for themselves.
    const size_t runBase = ts_.depth - 1;
    Frame* f = &ts_.frames[ts_.depth - 1];
    const Insn* code = f->code->code.data();
    Value* L = f->base;
    Value* sp = startSp;
    int32_t pc = f->pc;
    // These variables describe the exception being handled: the object, the instruction that
    // raised it, the clause to look at next and the place that will catch it. They are declared
    // outside the try because the catch blocks, the unwinder and OP_ENDFINALLY all pass them on to
    // one another.
    runtime::Object exc;
    int32_t from = 0;
    int32_t startClause = 0;
    Target handler;
    bool raised = false;
    // Says how the stack trace is to be recorded. OP_THROW asks for a new one and OP_RETHROW for
    // an extended one, both just before they throw. Kept is the normal state, in which a trace is
    // recorded only if the exception has none yet.
    enum class Trace : uint8_t { Kept, Fresh, Rethrow } trace = Trace::Kept;

    // Nested runs (type initialisers, host calls that call back) start above the frame.
    auto reload = [&]() {
        // Takes the cached pointers from the frame that is now on top. It must follow every change
        // of depth. It doesn't touch sp or pc, because entering and returning need different
        // values there.
        f = &ts_.frames[ts_.depth - 1];
        code = f->code->code.data();
        L = f->base;
        ts_.free = f->top;
    };

    for (;;) {
        try {
            for (;;) {
                // pc is advanced before the instruction runs, so inside each case pc - 1 is the
                // instruction itself and jumps are made by overwriting pc.
                const Insn& in = code[pc++];
                switch (in.op) {
                    case OP_NOP: break;
                    case OP_INVALID:
                        InvalidProgram(*f->method, *static_cast<std::string*>(in.p));
                    case OP_MISSING:
                        if (in.k)
                            Raise("System.MissingFieldException",
                                  "Field not found: " + *static_cast<std::string*>(in.p));
                        Raise("System.MissingMethodException",
                              "Method not found: " + *static_cast<std::string*>(in.p));
                    case OP_LD: {
                        const Value& s = L[in.a];
                        sp->i = s.i;
                        sp->o = s.o;
                        ++sp;
                        break;
                    }
                    case OP_LD_P:
                        // Only the number is written. The slot at sp holds no object by the loop's
                        // invariant, so there is nothing to reset; the same holds for OP_LDC.
                        sp->i = L[in.a].i;
                        ++sp;
                        break;
                    case OP_ST_P:
                        --sp;
                        L[in.a].i = sp->i;
                        break;
                    case OP_BCMP_LC_I4:
                        // This instruction stands for three: load, load and branch. As pc is
                        // already one past it, falling through skips the two that remain, and a
                        // taken branch goes to the target stored in p as an integer.
                        pc = Compare32(static_cast<Cond>(in.k2), L[in.a].i, in.b)
                                 ? static_cast<int32_t>(reinterpret_cast<intptr_t>(in.p))
                                 : pc + 2;
                        break;
                    case OP_BCMP_LL_I4:
                        pc = Compare32(static_cast<Cond>(in.k2), L[in.a].i, L[in.b].i)
                                 ? static_cast<int32_t>(reinterpret_cast<intptr_t>(in.p))
                                 : pc + 2;
                        break;
                    case OP_ADDC_L_I4:
                        // The sum is formed in uint32_t so that it wraps without undefined
                        // behaviour, then sign-extended: 2147483647 + 1 gives -2147483648. Two
                        // covered instructions are skipped.
                        sp->i = static_cast<int32_t>(static_cast<uint32_t>(L[in.a].i) + static_cast<uint32_t>(in.b));
                        ++sp;
                        pc += 2;
                        break;
                    case OP_ADD_LL_I4:
                        sp->i = static_cast<int32_t>(static_cast<uint32_t>(L[in.a].i) + static_cast<uint32_t>(L[in.b].i));
                        ++sp;
                        pc += 2;
                        break;
                    case OP_INC_L_I4:
                        L[in.a].i = static_cast<int32_t>(static_cast<uint32_t>(L[in.a].i) + static_cast<uint32_t>(in.b));
                        // The fused increment covers four instructions, the store included, so
                        // three are skipped.
                        pc += 3;
                        break;
                    case OP_LD_S:
                        sp->i = 0;
                        // A struct load copies, so changing the value on the stack leaves the
                        // variable alone.
                        sp->o = CloneStruct(L[in.a].o);
                        ++sp;
                        break;
                    case OP_ST: {
                        Value& dst = L[in.a];
                        --sp;
                        K k = static_cast<K>(in.k);
                        // Locals and arguments narrow on store, as the stack holds small integers
                        // in wider form: 300 stored to a U1 local becomes 44. R4 is rounded
                        // through float for the same reason.
                        if (IsPrim(k)) {
                            dst.i = k == K::R4 ? std::bit_cast<int64_t>(static_cast<double>(static_cast<float>(sp->D()))) : Normalize(k, sp->i);
                            dst.o.reset();
                        } else {
                            // Both halves are moved, because the value may be a managed pointer,
                            // which needs its index or address in i as well as its owner in o.
                            dst.i = sp->i;
                            dst.o = std::move(sp->o);
                        }
                        break;
                    }
                    case OP_LDA:
                        // Slot addresses have their low two bits clear, which is just what tag 0
                        // requires. The owner stays empty, since the frame keeps the slot; the
                        // pointer is good only while that frame lives, which OP_RET enforces for
                        // returned references.
                        sp->i = reinterpret_cast<int64_t>(&L[in.a]);
                        sp->o.reset();
                        ++sp;
                        break;
                    case OP_LDNULL:
                        sp->i = 0;
                        sp->o.reset();
                        ++sp;
                        break;
                    case OP_LDC:
                        sp->i = in.b;
                        ++sp;
                        break;
                    case OP_LDSTR:
                        sp->i = 0;
                        sp->o = *static_cast<const runtime::Object*>(in.p);
                        ++sp;
                        break;
                    case OP_DUP:
                        sp->i = sp[-1].i;
                        sp->o = sp[-1].o;
                        ++sp;
                        break;
                    case OP_DUP_S:
                        sp->i = 0;
                        sp->o = CloneStruct(sp[-1].o);
                        ++sp;
                        break;
                    case OP_POP:
                        --sp;
                        sp->o.reset();
                        break;
// Both operands are read as 32 bits, a being the lower one on the stack, and the result is
// sign-extended back into the 64-bit word. The break leaves the switch case itself, so the body
// must stay a plain block; wrapped in a do-while, the break would end only that.
#define BIN32(expr)                                               \
    {                                                             \
        int32_t b = static_cast<int32_t>(sp[-1].i);               \
        int32_t a = static_cast<int32_t>(sp[-2].i);               \
        (void)a;                                                  \
        (void)b;                                                  \
        --sp;                                                     \
        sp[-1].i = static_cast<int32_t>(expr);                    \
        break;                                                    \
    }
#define BIN64(expr)                                               \
    {                                                             \
        int64_t b = sp[-1].i;                                     \
        int64_t a = sp[-2].i;                                     \
        (void)a;                                                  \
        (void)b;                                                  \
        --sp;                                                     \
        sp[-1].i = (expr);                                        \
        break;                                                    \
    }
#define BINF(expr)                                                \
    {                                                             \
        double b = sp[-1].D();                                    \
        double a = sp[-2].D();                                    \
        --sp;                                                     \
        sp[-1].SetD(expr);                                        \
        break;                                                    \
    }
// Integer division and remainder: a zero divisor throws, and so does the one signed quotient
// that does not fit (the minimum over -1).
#define SDIVREM(T, MIN, op)                                       \
    {                                                             \
        T b = static_cast<T>(sp[-1].i), a = static_cast<T>(sp[-2].i); \
        if (b == 0) DivByZero();                                  \
        if (b == -1 && a == MIN) Overflow();                      \
        --sp;                                                     \
        sp[-1].i = a op b;                                        \
        break;                                                    \
    }
// The quotient or remainder is cast back to the signed type, so 32-bit results stay in
// sign-extended form: 4294967294 / 1 is kept as -2. No overflow test is needed, since an unsigned
// quotient can't exceed its dividend.
#define UDIVREM(U, S, op)                                         \
    {                                                             \
        auto b = static_cast<U>(sp[-1].i), a = static_cast<U>(sp[-2].i); \
        if (b == 0) DivByZero();                                  \
        --sp;                                                     \
        sp[-1].i = static_cast<S>(a op b);                        \
        break;                                                    \
    }
                    // Sums, differences and products are formed in unsigned types, because signed
                    // overflow is undefined in C++ while these instructions have to wrap.
                    case OP_ADD_I4: BIN32(static_cast<uint32_t>(a) + static_cast<uint32_t>(b))
                    case OP_SUB_I4: BIN32(static_cast<uint32_t>(a) - static_cast<uint32_t>(b))
                    case OP_MUL_I4: BIN32(static_cast<uint32_t>(a) * static_cast<uint32_t>(b))
                    case OP_DIV_I4: SDIVREM(int32_t, INT32_MIN, /)
                    case OP_DIV_UN_I4: UDIVREM(uint32_t, int32_t, /)
                    case OP_REM_I4: SDIVREM(int32_t, INT32_MIN, %)
                    case OP_REM_UN_I4: UDIVREM(uint32_t, int32_t, %)
                    case OP_ADD_I8: BIN64(static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)))
                    case OP_SUB_I8: BIN64(static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)))
                    case OP_MUL_I8: BIN64(static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)))
                    case OP_DIV_I8: SDIVREM(int64_t, INT64_MIN, /)
                    case OP_DIV_UN_I8: UDIVREM(uint64_t, int64_t, /)
                    case OP_REM_I8: SDIVREM(int64_t, INT64_MIN, %)
                    case OP_REM_UN_I8: UDIVREM(uint64_t, int64_t, %)
#undef SDIVREM
#undef UDIVREM
                    case OP_ADD_F: BINF(a + b)
                    case OP_SUB_F: BINF(a - b)
                    case OP_MUL_F: BINF(a * b)
                    case OP_DIV_F: BINF(a / b)
                    case OP_REM_F: BINF(std::fmod(a, b))
                    case OP_NEG_F: sp[-1].SetD(-sp[-1].D()); break;
                    // The bitwise operations serve both widths: on two sign-extended 32-bit
                    // operands the 64-bit result is again properly sign-extended.
                    case OP_AND: BIN64(a & b)
                    case OP_OR: BIN64(a | b)
                    case OP_XOR: BIN64(a ^ b)
                    case OP_NOT: sp[-1].i = ~sp[-1].i; break;
                    // Subtracting from an unsigned zero lets the minimum value negate to itself
                    // instead of overflowing.
                    case OP_NEG_I4: sp[-1].i = static_cast<int32_t>(0u - static_cast<uint32_t>(sp[-1].i)); break;
                    case OP_NEG_I8: sp[-1].i = static_cast<int64_t>(0ull - static_cast<uint64_t>(sp[-1].i)); break;
                    // The count is masked to the operand width, so a 32-bit shift by 33 shifts by
                    // 1. C++ leaves shifts by the full width or more undefined.
                    case OP_SHL_I4: BIN32(static_cast<uint32_t>(a) << (b & 31))
                    case OP_SHR_I4: BIN32(a >> (b & 31))
                    case OP_SHR_UN_I4: BIN32(static_cast<uint32_t>(a) >> (b & 31))
                    case OP_SHL_I8: BIN64(static_cast<int64_t>(static_cast<uint64_t>(a) << (b & 63)))
                    case OP_SHR_I8: BIN64(a >> (b & 63))
                    case OP_SHR_UN_I8: BIN64(static_cast<int64_t>(static_cast<uint64_t>(a) >> (b & 63)))
// Checked arithmetic: the builtin reports overflow; the result is kept in the operand width.
#define CHECKED(op, T, builtin)                                                                  \
    case op: {                                                                                   \
        T r;                                                                                     \
        if (builtin(static_cast<T>(sp[-2].i), static_cast<T>(sp[-1].i), &r)) Overflow();        \
        --sp;                                                                                    \
        sp[-1].i = sizeof(T) == 4 ? static_cast<int64_t>(static_cast<int32_t>(r))               \
                                  : static_cast<int64_t>(r);                                     \
        break;                                                                                   \
    }
                    CHECKED(OP_ADD_OVF_I4, int32_t, __builtin_add_overflow)
                    CHECKED(OP_ADD_OVF_UN_I4, uint32_t, __builtin_add_overflow)
                    CHECKED(OP_SUB_OVF_I4, int32_t, __builtin_sub_overflow)
                    CHECKED(OP_SUB_OVF_UN_I4, uint32_t, __builtin_sub_overflow)
                    CHECKED(OP_MUL_OVF_I4, int32_t, __builtin_mul_overflow)
                    CHECKED(OP_MUL_OVF_UN_I4, uint32_t, __builtin_mul_overflow)
                    CHECKED(OP_ADD_OVF_I8, int64_t, __builtin_add_overflow)
                    CHECKED(OP_ADD_OVF_UN_I8, uint64_t, __builtin_add_overflow)
                    CHECKED(OP_SUB_OVF_I8, int64_t, __builtin_sub_overflow)
                    CHECKED(OP_SUB_OVF_UN_I8, uint64_t, __builtin_sub_overflow)
                    CHECKED(OP_MUL_OVF_I8, int64_t, __builtin_mul_overflow)
                    CHECKED(OP_MUL_OVF_UN_I8, uint64_t, __builtin_mul_overflow)
#undef CHECKED
                    case OP_CMP_I4: {
                        bool r = Compare32(static_cast<Cond>(in.k2), sp[-2].i, sp[-1].i);
                        --sp;
                        sp[-1].i = r;
                        break;
                    }
                    case OP_CMP_I8: {
                        bool r = Compare(static_cast<Cond>(in.k2), sp[-2].i, sp[-1].i);
                        --sp;
                        sp[-1].i = r;
                        sp[-1].o.reset();
                        break;
                    }
                    case OP_CMP_F: {
                        bool r = CompareF(static_cast<Cond>(in.k2), sp[-2].D(), sp[-1].D());
                        --sp;
                        sp[-1].i = r;
                        break;
                    }
                    case OP_CMP_O: {
                        // The comparison is finished before either operand is released, and both
                        // references are then cleared because the result is a plain number.
                        bool r = CompareO(static_cast<Cond>(in.k2), sp[-2], sp[-1]);
                        --sp;
                        sp->o.reset();
                        sp[-1].o.reset();
                        sp[-1].i = r;
                        break;
                    }
                    case OP_BR: Jump(pc, in.a); break;
                    case OP_BRTRUE: {
                        --sp;
                        // A reference to a local has only i set and an object has only o set, so
                        // both halves are tested. The operand is cleared before the jump, which
                        // may raise at the step limit.
                        bool t = sp->i != 0 || sp->o;
                        sp->o.reset();
                        if (t) Jump(pc, in.a);
                        break;
                    }
                    case OP_BRFALSE: {
                        --sp;
                        bool t = sp->i != 0 || sp->o;
                        sp->o.reset();
                        if (!t) Jump(pc, in.a);
                        break;
                    }
                    case OP_BCMP_I4:
                        sp -= 2;
                        if (Compare32(static_cast<Cond>(in.k2), sp[0].i, sp[1].i)) Jump(pc, in.a);
                        break;
                    case OP_BCMP_I8:
                        sp -= 2;
                        if (Compare(static_cast<Cond>(in.k2), sp[0].i, sp[1].i)) Jump(pc, in.a);
                        break;
                    case OP_BCMP_F:
                        sp -= 2;
                        if (CompareF(static_cast<Cond>(in.k2), sp[0].D(), sp[1].D())) Jump(pc, in.a);
                        break;
                    case OP_BCMP_O: {
                        sp -= 2;
                        bool t = CompareO(static_cast<Cond>(in.k2), sp[0], sp[1]);
                        sp[0].o.reset();
                        sp[1].o.reset();
                        if (t) Jump(pc, in.a);
                        break;
                    }
                    case OP_SWITCH: {
                        --sp;
                        auto* targets = static_cast<const std::vector<int32_t>*>(in.p);
                        // Reading the operand as unsigned folds two checks into one: -1 becomes
                        // 4294967295, is past the end of the table and falls through to the next
                        // instruction.
                        auto v = static_cast<uint32_t>(sp->i);
                        if (v < targets->size()) Jump(pc, (*targets)[v]);
                        break;
                    }
                    case OP_CONV_I4: sp[-1] = Convert(sp[-1], ST::I4, static_cast<K>(in.k), in.k2); break;
                    case OP_CONV_I8: sp[-1] = Convert(sp[-1], ST::I8, static_cast<K>(in.k), in.k2); break;
                    case OP_CONV_F: sp[-1] = Convert(sp[-1], ST::F, static_cast<K>(in.k), in.k2); break;
                    case OP_CKFINITE:
                        if (!std::isfinite(sp[-1].D())) Raise("System.ArithmeticException", "Number is not a finite value.");
                        break;
                    case OP_LDFLD: {
                        Instance* owner = OwnerOf(sp[-1], nullptr);
                        if (in.a >= owner->FieldCount()) OutOfRange();
                        // The value is taken out before the stack slot is overwritten, because
                        // that slot may hold the last reference to the owner.
                        Value v = LoadField(owner->FieldData()[in.a], static_cast<K>(in.k), nullptr);
                        sp[-1] = std::move(v);
                        break;
                    }
                    case OP_LDFLD_S: {
                        Instance* owner = OwnerOf(sp[-1], nullptr);
                        if (in.a >= owner->FieldCount()) OutOfRange();
                        // The field's type comes along in p, so that a struct field nothing was
                        // stored in still loads as a fresh default.
                        Value v = LoadField(owner->FieldData()[in.a], K::Struct, static_cast<const IType*>(in.p));
                        sp[-1] = std::move(v);
                        break;
                    }
                    case OP_STFLD: {
                        Instance* owner = OwnerOf(sp[-2], nullptr);
                        if (in.a >= owner->FieldCount()) OutOfRange();
                        StoreField(owner->FieldData()[in.a], std::move(sp[-1]), static_cast<K>(in.k));
                        sp -= 2;
                        sp[0].o.reset();
                        sp[1].o.reset();
                        break;
                    }
                    case OP_LDFLDA: {
                        Instance* owner = OwnerOf(sp[-1], nullptr);
                        if (in.a >= owner->FieldCount()) OutOfRange();
                        // The new owner reference is made before the old stack value is replaced.
                        // The value may have been a reference to a struct's slot; the result
                        // points at the instance itself and keeps it alive. For field 5 the word
                        // becomes (5 << 2) | 1 = 21.
                        runtime::Object keep = owner->shared_from_this();
                        sp[-1].o = std::move(keep);
                        sp[-1].i = (static_cast<int64_t>(in.a) << 2) | kRefField;
                        break;
                    }
                    case OP_LDSFLD:
                    case OP_LDSFLD_S:
                    case OP_STSFLD:
                    case OP_LDSFLDA: {
                        auto* ti = reinterpret_cast<TypeInfoX*>(in.b);
                        if (ti->cctorState != TypeInfoX::Done) {
                            // The position is saved because the initialiser runs in a nested loop,
                            // and a stack trace recorded there reads this frame's saved pc.
                            f->pc = pc;
                            RunCctor(ti);
                        }
                        const InstancePtr& statics = static_cast<const ILType*>(in.p)->StaticInstance();
                        if (in.a >= statics->FieldCount()) OutOfRange();
                        FieldValue& fv = statics->FieldData()[in.a];
                        if (in.op == OP_LDSFLD) {
                            *sp++ = LoadField(fv, static_cast<K>(in.k), nullptr);
                        } else if (in.op == OP_LDSFLD_S) {
                            // An empty static struct field is filled in place before it is read.
                            // The load below then copies from the stored instance, so the stack
                            // still gets a value of its own.
                            if (!fv.obj) {
                                auto t = static_cast<const ILType*>(in.p)->StaticField(in.a);
                                fv.obj = t ? DefaultStruct(t->type.lock().get()) : nullptr;
                                fv.slot.kind = SlotKind::Object;
                            }
                            *sp++ = LoadField(fv, K::Struct, nullptr);
                        } else if (in.op == OP_STSFLD) {
                            --sp;
                            StoreField(fv, std::move(*sp), static_cast<K>(in.k));
                            sp->o.reset();
                        } else {
                            // Static fields are fields of a per-type instance, so their address is
                            // an ordinary field reference with that instance as owner.
                            sp->o = statics;
                            sp->i = (static_cast<int64_t>(in.a) << 2) | kRefField;
                            ++sp;
                        }
                        break;
                    }
                    case OP_LDFLD_HOST: {
                        auto* fld = static_cast<const Field*>(in.p);
                        runtime::Object owner = ObjectOf(sp[-1]);
                        if (!owner) NullRef();
                        // A field without a getter belongs to a host value whose layout only a
                        // binder knows, so it is read through the binder's slots.
                        if (!fld->get) {
                            sp[-1] = BoundField(owner, *fld, static_cast<K>(in.k), nullptr);
                            break;
                        }
                        sp[-1] = FromObject(fld->get(owner), static_cast<K>(in.k));
                        break;
                    }
                    case OP_STFLD_HOST: {
                        auto* fld = static_cast<const Field*>(in.p);
                        runtime::Object owner = ObjectOf(sp[-2]);
                        if (!owner) NullRef();
                        if (!fld->set) {
                            // A field of a host value kept by a binder: the changed value replaces
                            // the one the reference designates.
                            if (sp[-2].i == 0) Raise("System.MissingFieldException", "no host field " + fld->name);
                            Value changed = BoundField(owner, *fld, static_cast<K>(in.k), &sp[-1]);
                            StoreRef(sp[-2], std::move(changed), K::Obj);
                        } else {
                            fld->set(owner, ToObject(sp[-1], static_cast<K>(in.k), nullptr));
                        }
                        sp -= 2;
                        sp[0].o.reset();
                        sp[1].o.reset();
                        break;
                    }
                    case OP_LDSFLD_HOST: {
                        auto* fld = static_cast<const Field*>(in.p);
                        if (!fld->get) Raise("System.MissingFieldException", "no host field " + fld->name);
                        *sp++ = FromObject(fld->get(nullptr), static_cast<K>(in.k));
                        break;
                    }
                    case OP_STSFLD_HOST: {
                        auto* fld = static_cast<const Field*>(in.p);
                        if (!fld->set) Raise("System.MissingFieldException", "no host field " + fld->name);
                        --sp;
                        fld->set(nullptr, ToObject(*sp, static_cast<K>(in.k), nullptr));
                        sp->o.reset();
                        break;
                    }
                    case OP_CALL:
                    case OP_CALLVIRT:
                    case OP_NEWOBJ: {
                        CallSite& cs = *static_cast<CallSite*>(in.p);
                        // The operands lie in order just below sp, the receiver first. On every
                        // path the call ends with them gone and the result, if any, in the place
                        // of the first.
                        Value* args = sp - cs.argc;
                        // Saved before anything that can run other code: the return resumes here,
                        // and stack traces and the handler search take the call to be at this pc -
                        // 1.
                        f->pc = pc;
                        if (cs.fast) {
                            // The cached target: the same method for a plain call, the same
                            // receiver type for a virtual one.
                            const void* key = nullptr;
                            if (in.op == OP_CALLVIRT) {
                                const Value& self = args[0];
                                // Only a plain reference to an interpreted instance gives a key.
                                // For any other receiver of a virtual call the key stays null and
                                // the cache isn't asked, since null is the key of plain calls.
                                key = self.i == 0 && IsInst(self.o) ? static_cast<const void*>(AsInst(self.o)->Type().get()) : nullptr;
                            }
                            Compiled* cached = in.op == OP_CALL || key ? cs.cache.Find(key, BodyGeneration()) : nullptr;
                            if (cached) {
                                // The cache remembers only the target. The type initialiser is
                                // looked at on every entry, as another thread or an earlier path
                                // may not have completed it yet.
                                if (cs.cctor && cs.cctor->cctorState != TypeInfoX::Done) RunCctor(cs.cctor);
                                Enter(cached, args, false);
                                reload();
                                sp = f->eval;
                                pc = 0;
                                break;
                            }
                        }
                        if (cs.cctor && cs.cctor->cctorState != TypeInfoX::Done) RunCctor(cs.cctor);
                        IMethodPtr target = cs.method;
                        const bool missing = cs.special == CallSite::Special::Missing;
                        // Allocation sites are safe points: every live value is held by a frame.
                        if (in.op == OP_NEWOBJ && gc::AtThreshold()) gc::MaybeCollect(d_);
                        if (cs.special == CallSite::Special::Interlocked || cs.special == CallSite::Special::CreateInstance) {
                            Special(cs, args, sp);
                            break;
                        }
                        if (cs.special == CallSite::Special::Missing) {
                            IMethodPtr byName;
                            // An interface member that no host type describes can still exist on
                            // an interpreted receiver, so it is looked up by name and parameter
                            // count; argc - 1 leaves the receiver out. If that finds nothing,
                            // Special raises MissingMethodException.
                            if (in.op == OP_CALLVIRT && cs.hasThis && args[0].i == 0)
                                byName = DispatchByName(d_, args[0].o, cs.missingName, cs.argc - 1);
                            if (!byName) {
                                Special(cs, args, sp);
                                break;
                            }
                            target = byName;
                        }
                        if (in.op == OP_NEWOBJ) {
                            if (cs.special == CallSite::Special::DelegateCtor) {
                                Special(cs, args, sp);
                                break;
                            }
                            const IType* nt = cs.newType.get();
                            if (nt && nt->IsInterpreted()) {
                                // Make the object, then run the constructor with it as receiver.
                                for (Value* v = sp; v > args; --v) *v = std::move(v[-1]);
                                // The loop above moved the operands up by one, from the top down
                                // so that none was overwritten: a, b became a gap followed by a,
                                // b. The gap is for the new object.
                                ++sp;
                                runtime::Object obj = ExecAccess::NewInstance(d_, static_cast<const ILType&>(*nt));
                                auto* im = static_cast<const ILMethod*>(target.get());
                                // The constructor's decoded body, cached while no body is bound.
                                const uint64_t gen = BodyGeneration();
                                // The key is null because a constructor isn't chosen by receiver
                                // type. The generation was read before the body is decoded and
                                // tested, so if a body gets bound in between, the entry is filed
                                // under the old generation and no later call finds it.
                                Compiled* cc = cs.cache.Find(nullptr, gen);
                                bool bound = false;
                                if (!cc) {
                                    cc = CompiledOf(d_, *target);
                                    bound = im->Body() != nullptr;
                                    if (cc && !bound) cs.cache.Put(nullptr, cc, gen);
                                }
                                if (cs.resultKind == K::Struct) {
                                    // The struct's receiver is a reference to the new value, kept
                                    // below the constructor's operands.
                                    for (Value* v = sp; v > args; --v) *v = std::move(v[-1]);
                                    ++sp;
                                    // A struct constructor needs two extra slots: the value
                                    // itself, which will be the result, and above it the reference
                                    // that the constructor takes as its receiver. Both name the
                                    // same instance, so what the constructor writes shows in the
                                    // value.
                                    args[0] = Value{0, obj};
                                    args[1] = Value{kRefSelf, obj};
                                    if (cc && !bound) {
                                        Enter(cc, args + 1, false);
                                        reload();
                                        sp = f->eval;
                                        pc = 0;
                                        // Set after Enter, which resets it. The frame's base is
                                        // the reference at args + 1, so at the return the value
                                        // just below it is left on top of the caller's stack.
                                        f->ret = Frame::ConstructedStruct;
                                        break;
                                    }
                                    CallSite plain = ConstructorCall(cs, true);
                                    DomainCall(plain, target, args + 1);
                                    // Removes the receiver reference and the operands and leaves
                                    // just the finished value at args[0].
                                    for (Value* v = args + 1; v < sp; ++v) *v = Value{};
                                    sp = args + 1;
                                    break;
                                }
                                args[0] = Value{0, obj};
                                if (cc && !bound) {
                                    // The constructor's frame; the object stays in its first slot,
                                    // which is where the caller finds the result.
                                    Enter(cc, args, false);
                                    reload();
                                    sp = f->eval;
                                    pc = 0;
                                    f->ret = Frame::Constructed;
                                    break;
                                }
                                CallSite plain = ConstructorCall(cs, false);
                                // A constructor with a bound body, or without CIL, is run by the
                                // domain. The rewritten call site has no result, so the object in
                                // args[0] stays as the result of newobj.
                                if (bound || !cc) DomainCall(plain, target, args);
                                for (Value* v = args + 1; v < sp; ++v) *v = Value{};
                                sp = args + 1;
                                break;
                            }
                            HostCall(cs, target, args);
                            for (Value* v = args + 1; v < sp; ++v) *v = Value{};
                            sp = args + 1;
                            break;
                        }
                        if (cs.special != CallSite::Special::None && cs.special != CallSite::Special::DelegateInvoke && !missing) {
                            Special(cs, args, sp);
                            break;
                        }
                        if (cs.hasThis) {
                            Value& self = args[0];
                            // A constrained call has a reference to a value of some type as its
                            // receiver and must turn it into what the method expects. Interpreted
                            // structs, reference types and the remaining value types are handled
                            // one after the other, and each finds its own target.
                            if (cs.constrained) {
                                const IType* ct = cs.constrained.get();
                                if (IsStructType(ct)) {
                                    Instance* inst = StructAt(self, ct);
                                    IMethodPtr t2 = Dispatch(d_, inst->shared_from_this(), target);
                                    // The struct itself declares the method, so it runs on the
                                    // struct in place, without a copy, and changes it makes to its
                                    // fields stay visible to the caller.
                                    if (t2 && t2->DeclaringType() == ct) {
                                        target = t2;
                                    } else {
                                        // The method is inherited and expects an object. It gets a
                                        // clone, as boxing would give it, so it can't change the
                                        // caller's variable.
                                        self = Value{0, inst->Clone()};
                                        target = t2 ? t2 : target;
                                    }
                                } else if (!ct->IsValueType()) {
                                    // For a reference type the receiver is a reference to a
                                    // variable that holds an object. The object is fetched, tested
                                    // for null and dispatched on as in an ordinary virtual call.
                                    self = LoadRef(self, K::Obj, nullptr);
                                    if (!self.o) NullRef();
                                    target = Dispatch(d_, self.o, target);
                                } else {
                                    // Enums, primitives and host value types are boxed first, with
                                    // an enum keeping its type in the box, and the method is then
                                    // looked up on that box.
                                    K ck = KindOf(ct);
                                    Value v = LoadRef(self, ck, ct);
                                    runtime::Object boxed = IsPrim(ck) ? BoxPrimitive(ct->Kind() == ValueKind::Object ? VK(ck) : ct->Kind(), ToSlot(v, ck), ct->IsEnum() ? std::const_pointer_cast<IType>(ct->shared_from_this()) : nullptr) : v.o;
                                    self = Value{0, boxed};
                                    if (!boxed && IsNullableType(*ct)) {
                                        // A null Nullable<T> answers Equals, GetHashCode and
                                        // ToString itself; there is no box to dispatch on.
                                        if (IMethodPtr own = OwnMethod(*ct, *target)) target = own;
                                    } else {
                                        target = Dispatch(d_, self.o, target);
                                    }
                                }
                            } else if (self.i == 0 && !self.o) {
                                NullRef();
                            } else if (in.op == OP_CALLVIRT && self.i == 0 && !missing) {
                                // Only a plain reference called with callvirt is dispatched.
                                // OP_CALL goes to exactly the method named, which is how a base
                                // implementation is reached.
                                target = Dispatch(d_, self.o, target);
                            }
                            if (cs.special == CallSite::Special::DelegateInvoke) {
                                runtime::Object keepDelegate = self.o;  // self is overwritten below
                                auto* dl = dynamic_cast<const Delegate*>(keepDelegate.get());
                                // The quick path is for a delegate with one interpreted method. It
                                // becomes a normal frame in this loop, so it costs no nested run
                                // and its exceptions unwind through the caller like those of any
                                // call.
                                if (dl && dl->Multicast().empty() && dl->Method() && dl->Method()->IsInterpreted()) {
                                    IMethodPtr dm = dl->Method();
                                    Compiled* cc = static_cast<const ILMethod&>(*dm).Body() ? nullptr : CompiledOf(d_, *dm);
                                    // The values go to the method as they are only when it takes
                                    // them as the call passes them; else the slow path converts.
                                    const int shift = dm->HasThis() || (dl->Target() && dm->ParameterCount() == cs.argc) ? 0 : 1;
                                    if (cc && Takes(*cc, cs, shift)) {
                                        if (dm->HasThis()) {
                                            self = Value{0, dl->Target()};
                                        } else if (dl->Target() && dm->ParameterCount() == cs.argc) {
                                            self = Value{0, dl->Target()};  // closed over its first argument
                                        } else {
                                            // An open static method has no use for the delegate,
                                            // so the operands slide down over it: delegate, x, y
                                            // becomes x, y. The slot freed at the end is reset.
                                            for (Value* v = args; v + 1 < sp; ++v) *v = std::move(v[1]);
                                            --sp;
                                            sp->o.reset();
                                        }
                                        // A struct method takes a reference to its value, so the
                                        // boxed target is marked as a reference to itself.
                                        if (dm->HasThis() && IsInst(self.o) && dm->DeclaringType()->IsValueType()) self.i = kRefSelf;
                                        Enter(cc, args, false);
                                        reload();
                                        sp = f->eval;
                                        pc = 0;
                                        break;
                                    }
                                }
                                if (dl && !dl->Multicast().empty() && InvokeEach(*dl, cs, args)) {
                                    // The result sits where the delegate was, so it is set aside
                                    // before the operand area is cleared and then pushed again.
                                    Value r = std::move(args[0]);
                                    for (Value* v = args; v < sp; ++v) *v = Value{};
                                    sp = args;
                                    if (cs.hasResult) *sp++ = std::move(r);
                                    break;
                                }
                                if (dl) {
                                    // The general path boxes the operands and lets the delegate
                                    // call its methods itself. It also serves host methods, bound
                                    // bodies and methods whose operands need converting.
                                    std::vector<runtime::Object> objs;
                                    for (int k = 1; k < cs.argc; ++k)
                                        objs.push_back(ToObject(args[k], cs.argKinds[static_cast<size_t>(k)], cs.argTypes[static_cast<size_t>(k)].get()));
                                    Value* saved = ts_.free;
                                    runtime::Object r;
                                    try {
                                        r = dl->Invoke(objs);
                                    } catch (...) {
                                        ts_.free = saved;
                                        throw;
                                    }
                                    ts_.free = saved;
                                    for (Value* v = args; v < sp; ++v) *v = Value{};
                                    sp = args;
                                    if (cs.hasResult) *sp++ = FromObject(r, cs.resultKind);
                                    break;
                                }
                            }
                        }
                        if (!target) Raise("System.MissingMethodException", "Method not found: " + cs.missingName);
                        if (target->IsInterpreted()) {
                            auto* im = static_cast<const ILMethod*>(target.get());
                            uint64_t gen = BodyGeneration();
                            Compiled* cc = im->Body() ? nullptr : CompiledOf(d_, *target);
                            // A method dispatched to may take other operands than the one called.
                            if (cc && target != cs.method && !Takes(*cc, cs, 0)) cc = nullptr;
                            if (cc) {
                                const bool structThis = target->HasThis() && target->DeclaringType()->IsValueType();
                                // Struct receivers are kept out of the cache, because the fast
                                // path enters the target at once and would skip the receiver
                                // tagging that follows here.
                                if (cs.fast && !structThis) {
                                    const void* key = nullptr;
                                    if (in.op == OP_CALLVIRT)
                                        key = args[0].i == 0 && IsInst(args[0].o) ? static_cast<const void*>(AsInst(args[0].o)->Type().get()) : nullptr;
                                    if (in.op == OP_CALL || key) cs.cache.Put(key, cc, gen);
                                }
                                if (structThis && args[0].i == 0 && args[0].o)
                                    args[0].i = kRefSelf;
                                Enter(cc, args, false);
                                reload();
                                sp = f->eval;
                                pc = 0;
                                break;
                            }
                            DomainCall(cs, target, args);
                        } else {
                            HostCall(cs, target, args);
                        }
                        // Drops every operand but the slot where the result was put, so that
                        // nothing above sp keeps an object.
                        for (Value* v = args + (cs.hasResult ? 1 : 0); v < sp; ++v) *v = Value{};
                        sp = args + (cs.hasResult ? 1 : 0);
                        break;
                    }
                    case OP_RET: {
                        Value result;
                        // Taken out first, since the slot it sits in is cleared along with the
                        // rest of the frame.
                        if (in.a) result = std::move(sp[-1]);
                        Frame& done = ts_.frames[ts_.depth - 1];
                        bool entry = done.entry;
                        // Set when the method returns a reference. A reference into the value
                        // stack is accepted only if it lies below this frame, since the frame's
                        // own slots are about to be reused.
                        if (in.k2) {
                            // A returned reference must outlive the frame: a slot only of a
                            // caller (the frame's own are reused), and nothing the host could read.
                            const auto* at = reinterpret_cast<const Value*>(result.i);
                            if ((result.i & 3) == kRefSlot && result.i != 0 &&
                                (at < ts_.stack.data() || at >= done.base))
                                InvalidProgram(
                                    *f->method,
                                    "a returned reference to the method's own argument or local");
                            if (entry)
                                Raise("System.NotSupportedException",
                                      "a reference returned to the host");
                        }
                        Frame::Ret mark = done.ret;
                        Value* base = done.base;
                        // Starts one past the base, because for a constructor the base slot holds
                        // the finished object, which the caller still needs. The other cases reset
                        // the base slot themselves.
                        for (Value* v = base + 1; v < done.top; ++v) {
                            if (v->o) v->o.reset();
                        }
                        --ts_.depth;
                        ExecAccess::Frames(intp_).pop_back();
                        if (entry) {
                            // The first frame of the run is done, so the result is handed back to
                            // the C++ caller instead of to a frame.
                            base->o.reset();
                            return result;
                        }
                        reload();
                        pc = f->pc;
                        if (mark == Frame::Constructed) {
                            // A constructor frame: the receiver in the base slot is the result.
                            sp = base + 1;
                        } else if (mark == Frame::ConstructedStruct) {
                            // A struct constructor: its value sits below the receiver reference.
                            base->o.reset();
                            base->i = 0;
                            sp = base;
                        } else {
                            base->o.reset();
                            base->i = 0;
                            sp = base;
                            // The base slot of the finished frame is where the caller had placed
                            // the first operand. Setting sp there pops all operands, and the
                            // result then takes their place.
                            if (in.a) *sp++ = std::move(result);
                        }
                        break;
                    }
                    case OP_CASTCLASS:
                        if (sp[-1].o && !CastsTo(d_, sp[-1].o, in))
                            BadCast(RuntimeTypeOf(d_, sp[-1].o)->FullName(), static_cast<const IType*>(in.p)->FullName());
                        break;
                    case OP_ISINST:
                        // A failed test gives null, where castclass raises. Null itself passes
                        // both unchanged.
                        if (sp[-1].o && !CastsTo(d_, sp[-1].o, in)) sp[-1].o.reset();
                        break;
                    case OP_BOX: {
                        K k = static_cast<K>(in.k);
                        auto* t = static_cast<const IType*>(in.p);
                        // Structs and objects need nothing done: the instance on the stack already
                        // belongs to that slot alone and can serve as the box.
                        if (IsPrim(k)) {
                            ITypePtr et = t->IsEnum() ? std::const_pointer_cast<IType>(t->shared_from_this()) : nullptr;
                            ValueKind vk = t->IsPrimitive() && !t->IsEnum() ? t->Kind() : VK(k);
                            sp[-1].o = BoxPrimitive(vk, ToSlot(sp[-1], k), et);
                            sp[-1].i = 0;
                        }
                        break;
                    }
                    case OP_BOX_NULLABLE: {
                        auto* et = static_cast<const IType*>(in.p);
                        Slot bits;
                        // A host box that holds the number without its enum type is replaced by
                        // one that carries the type. Null stays null, and a PrimitiveBox is left
                        // as it is.
                        if (sp[-1].o && !dynamic_cast<const PrimitiveBox*>(sp[-1].o.get()) &&
                            UnboxToSlot(et->Kind() == ValueKind::Object ? ValueKind::Int32 : et->Kind(), sp[-1].o, bits)) {
                            sp[-1].o = BoxPrimitive(et->Kind() == ValueKind::Object ? ValueKind::Int32 : et->Kind(), bits,
                                                    std::const_pointer_cast<IType>(et->shared_from_this()));
                        }
                        break;
                    }
                    case OP_UNBOX_ANY: {
                        K k = static_cast<K>(in.k);
                        auto* t = static_cast<const IType*>(in.p);
                        const runtime::Object& o = sp[-1].o;
                        if (in.k2) {  // to a nullable of t: null, or a box of exactly t
                            if (!o) break;
                            CheckUnboxing(d_, o, *t, k);
                            if (k == K::Struct) sp[-1].o = CloneStruct(o);
                            break;
                        }
                        // For a reference type this is simply a cast, where null is fine. Host
                        // value types are left as the object they already are.
                        if (!IsPrim(k) && k != K::Struct) {
                            if (!t->IsValueType() && o && !IsInstanceOf(d_, o, *t)) BadCast(o->TypeName(), t->FullName());
                            break;
                        }
                        CheckUnboxing(d_, o, *t, k);
                        if (k == K::Struct) {
                            sp[-1].o = CloneStruct(o);
                            break;
                        }
                        Slot s;
                        // The check above lets only a box of the kind (or its enum) through.
                        static_cast<void>(UnboxToSlot(VK(k), o, s));
                        // Converted into a separate value first, because o refers to the very
                        // stack slot that the next line overwrites.
                        Value v = FromSlot(s, k);
                        sp[-1] = v;
                        break;
                    }
                    case OP_UNBOX: {
                        auto* t = static_cast<const IType*>(in.p);
                        K k = static_cast<K>(in.k);
                        const runtime::Object& o = sp[-1].o;
                        CheckUnboxing(d_, o, *t, k);
                        if (k == K::Struct) {
                            // The reference designates the boxed instance itself, so a change made
                            // through it is a change to the box, with no copy in between.
                            sp[-1].i = kRefSelf;
                        } else {
                            auto cell = std::make_shared<UnboxedValue>();
                            Slot s;
                            // A number box of the kind (checked above), or an object kept as is.
                            static_cast<void>(UnboxToSlot(VK(k), o, s));
                            cell->value = IsPrim(k) ? FromSlot(s, k) : Value{0, o};
                            // The address is taken before the cell moves into o. The two together
                            // form a slot reference that keeps its own target alive.
                            sp[-1].i = reinterpret_cast<int64_t>(&cell->value);
                            sp[-1].o = std::move(cell);
                        }
                        break;
                    }
                    case OP_NEWARR: {
                        if (gc::AtThreshold()) gc::MaybeCollect(d_);
                        int64_t n = sp[-1].i;
                        if (n < 0) Overflow();
                        // The longest array C# can make; a native-int length may ask for more.
                        if (n > 0x7FFFFFC7) Raise("System.OutOfMemoryException", "Array dimensions exceeded supported range.");
                        // Counted before the array is allocated, so that a step limit stops a
                        // large request before it takes memory.
                        TickElements(static_cast<uint64_t>(n));
                        auto* t = static_cast<const IType*>(in.p);
                        sp[-1].o = std::make_shared<ManagedArray>(std::const_pointer_cast<IType>(t->shared_from_this()), static_cast<size_t>(n));
                        sp[-1].i = 0;
                        break;
                    }
                    case OP_LDLEN: {
                        auto* a = dynamic_cast<const ManagedArray*>(sp[-1].o.get());
                        if (!a) NullRef();
                        // Read before the reference is released, which may free the array.
                        int64_t n = static_cast<int64_t>(a->Length());
                        sp[-1].o.reset();
                        sp[-1].i = n;
                        break;
                    }
                    case OP_LDELEM:
                    case OP_LDELEM_S: {
                        auto* a = dynamic_cast<const ManagedArray*>(sp[-2].o.get());
                        if (!a) NullRef();
                        // As an unsigned number a negative index is larger than any length, so one
                        // comparison covers both ends: -1 becomes 18446744073709551615.
                        auto idx = static_cast<uint64_t>(sp[-1].i);
                        if (idx >= a->Length()) OutOfRange();
                        Value v;
                        if (a->IsPrimitive()) {
                            v = NumberElement(*a, idx, static_cast<K>(in.k));
                        } else if (in.op == OP_LDELEM_S) {
                            // Arrays of structs may have empty elements until one is touched. The
                            // default is stored in the array first and then cloned, so the array
                            // and the stack don't share an instance.
                            runtime::Object& o = a->ObjectAt(idx);
                            if (!o) o = DefaultStruct(a->ElementType().get());
                            v.o = CloneStruct(o);
                        } else {
                            v.o = a->ObjectAt(idx);
                        }
                        --sp;
                        sp[-1] = std::move(v);
                        break;
                    }
                    case OP_STELEM: {
                        auto* a = dynamic_cast<const ManagedArray*>(sp[-3].o.get());
                        if (!a) NullRef();
                        auto idx = static_cast<uint64_t>(sp[-2].i);
                        if (idx >= a->Length()) OutOfRange();
                        K k = static_cast<K>(in.k);
                        if (a->IsPrimitive()) {
                            // When the array holds numbers, its own element kind decides how the
                            // value is narrowed, not the kind named by the instruction.
                            K ak = KindOf(a->ElementType() ? a->ElementType().get() : d_.GetType(a->ElementTypeName()).get());
                            if (k == K::Obj) {
                                a->Set(idx, sp[-1].o);
                            } else {
                                a->SetSlot(idx, ToSlot(sp[-1], IsPrim(ak) ? ak : k));
                            }
                        } else {
                            // Arrays of reference types are covariant, so a string[] may be seen
                            // as object[] by the code that stores. The element type of the array
                            // itself is therefore checked on the store, and null is always
                            // accepted.
                            if (k == K::Obj && sp[-1].o && a->ElementType() && !a->ElementType()->IsValueType() &&
                                !IsInstanceOf(d_, sp[-1].o, *a->ElementType()))
                                Raise("System.ArrayTypeMismatchException", "Attempted to access an element as a type incompatible with the array.");
                            a->ObjectAt(idx) = std::move(sp[-1].o);
                        }
                        sp -= 3;
                        sp[0].o.reset();
                        sp[1].o.reset();
                        sp[2].o.reset();
                        break;
                    }
                    case OP_LDELEMA: {
                        auto* a = dynamic_cast<const ManagedArray*>(sp[-2].o.get());
                        if (!a) NullRef();
                        auto idx = static_cast<uint64_t>(sp[-1].i);
                        if (idx >= a->Length()) OutOfRange();
                        --sp;
                        // The array stays in o as the owner, and the index goes above the tag:
                        // element 3 gives (3 << 2) | 2 = 14.
                        sp[-1].i = static_cast<int64_t>(idx << 2) | kRefElem;
                        break;
                    }
                    case OP_MDNEW: {
                        if (gc::AtThreshold()) gc::MaybeCollect(d_);
                        const auto rank = static_cast<size_t>(in.a);
                        const bool bounded = in.k2 != 0;
                        // With lower bounds the operands come in pairs, so a two-dimensional array
                        // has four of them: bound 0, length 0, bound 1, length 1. Without bounds
                        // there is just one length per dimension.
                        Value* args = sp - (bounded ? 2 * rank : rank);
                        std::vector<int32_t> lengths(rank), lowers(rank, 0);
                        for (size_t d = 0; d < rank; ++d) {
                            const int64_t lo = bounded ? args[2 * d].i : 0;
                            const int64_t n = bounded ? args[2 * d + 1].i : args[d].i;
                            if (n < 0 || n > INT32_MAX) Overflow();
                            lowers[d] = static_cast<int32_t>(lo);
                            lengths[d] = static_cast<int32_t>(n);
                        }
                        auto* t = static_cast<const IType*>(in.p);
                        auto a = std::make_shared<ManagedArray>(
                            std::const_pointer_cast<IType>(t->shared_from_this()),
                            std::move(lengths), std::move(lowers));
                        TickElements(a->Length());
                        for (Value* v = args; v < sp; ++v) *v = Value{};
                        sp = args + 1;
                        args[0].o = std::move(a);
                        break;
                    }
                    case OP_MDGET:
                    case OP_MDSET:
                    case OP_MDADDR: {
                        const auto rank = static_cast<size_t>(in.a);
                        // Finds the array below the operands. For a store to a two-dimensional
                        // array the stack holds array, i, j, value, so the array is at sp - 4; a
                        // load has no value and finds it at sp - 3.
                        Value* self = sp - rank - (in.op == OP_MDSET ? 2 : 1);
                        auto* a = dynamic_cast<const ManagedArray*>(self->o.get());
                        if (!a) NullRef();
                        int64_t indices[32];
                        for (size_t d = 0; d < rank && d < 32; ++d)
                            indices[d] = static_cast<int32_t>(self[1 + d].i);
                        // Tested before FlatIndex, which gets only a pointer and so can't tell how
                        // many indices were filled in.
                        if (static_cast<size_t>(a->Rank()) != rank) OutOfRange();
                        const size_t idx = a->FlatIndex(indices);
                        const K k = static_cast<K>(in.k);
                        if (in.op == OP_MDADDR) {
                            for (Value* v = self + 1; v < sp; ++v) *v = Value{};
                            sp = self + 1;
                            // Once flattened, the position is an ordinary element reference, so
                            // loads and stores through it need not know about dimensions.
                            self->i = static_cast<int64_t>(idx << 2) | kRefElem;
                            break;
                        }
                        if (in.op == OP_MDGET) {
                            Value v;
                            if (a->IsPrimitive()) {
                                v = NumberElement(*a, idx, k);
                            } else if (k == K::Struct) {
                                runtime::Object& o = a->ObjectAt(idx);
                                if (!o) o = DefaultStruct(a->ElementType().get());
                                v.o = CloneStruct(o);
                            } else {
                                v.o = a->ObjectAt(idx);
                            }
                            for (Value* p = self + 1; p < sp; ++p) *p = Value{};
                            sp = self + 1;
                            *self = std::move(v);
                            break;
                        }
                        Value& value = sp[-1];
                        if (a->IsPrimitive()) {
                            if (k == K::Obj)
                                a->Set(idx, value.o);
                            else
                                a->SetSlot(idx, ToSlot(value, k));
                        } else {
                            if (k == K::Obj && value.o && a->ElementType() &&
                                !a->ElementType()->IsValueType() &&
                                !IsInstanceOf(d_, value.o, *a->ElementType()))
                                Raise("System.ArrayTypeMismatchException",
                                      "Attempted to access an element as a type incompatible with "
                                      "the array.");
                            a->ObjectAt(idx) = std::move(value.o);
                        }
                        for (Value* p = self; p < sp; ++p) *p = Value{};
                        sp = self;
                        break;
                    }
                    case OP_INITOBJ: {
                        K k = static_cast<K>(in.k);
                        Value v;
                        if (k == K::Struct) v.o = DefaultStruct(static_cast<const IType*>(in.p));
                        if (k == K::Obj) {
                            auto* t = static_cast<const IType*>(in.p);
                            // A host value type is held as an object, so its default has to be
                            // made; a reference type keeps the null of the new Value, and numbers
                            // keep its zero.
                            if (t->IsValueType()) v.o = d_.CreateDefaultInstance(*t);
                        }
                        --sp;
                        StoreRef(*sp, std::move(v), k);
                        sp->o.reset();
                        break;
                    }
                    case OP_LDOBJ: {
                        K k = static_cast<K>(in.k);
                        Value v = LoadRef(sp[-1], k, static_cast<const IType*>(in.p));
                        if (k == K::Struct && !v.o) v.o = DefaultStruct(static_cast<const IType*>(in.p));
                        sp[-1] = std::move(v);
                        break;
                    }
                    case OP_STOBJ: {
                        K k = static_cast<K>(in.k);
                        StoreRef(sp[-2], std::move(sp[-1]), k);
                        sp -= 2;
                        sp[0].o.reset();
                        sp[1].o.reset();
                        break;
                    }
                    case OP_CPOBJ: {
                        K k = static_cast<K>(in.k);
                        // The load clones a struct, so the copy and the original are separate
                        // instances after the store.
                        Value v = LoadRef(sp[-1], k, static_cast<const IType*>(in.p));
                        StoreRef(sp[-2], std::move(v), k);
                        sp -= 2;
                        sp[0].o.reset();
                        sp[1].o.reset();
                        break;
                    }
                    case OP_LDTOKEN:
                        sp->i = 0;
                        sp->o = *static_cast<const runtime::Object*>(in.p);
                        ++sp;
                        break;
                    case OP_LDFTN:
                        sp->i = 0;
                        // The handle is an ordinary object on the stack. DelegateCtor looks for
                        // this class when the delegate is created.
                        sp->o = std::make_shared<MethodHandleObject>(static_cast<CallSite*>(in.p)->method);
                        ++sp;
                        break;
                    case OP_LDVIRTFTN: {
                        if (!sp[-1].o) NullRef();
                        // The override is chosen now, by the object on the stack, so a delegate
                        // made from the handle is bound to that method.
                        IMethodPtr t = Dispatch(d_, sp[-1].o, static_cast<CallSite*>(in.p)->method);
                        sp[-1].o = std::make_shared<MethodHandleObject>(t);
                        sp[-1].i = 0;
                        break;
                    }
                    case OP_THROW: {
                        --sp;
                        exc = std::move(sp->o);
                        if (!exc) exc = runtime::MakeException("System.NullReferenceException", "Object reference not set to an instance of an object.");
                        trace = Trace::Fresh;
                        throw Thrown{exc};
                    }
                    case OP_RETHROW: {
                        int32_t at = pc - 1;
                        runtime::Object again;
                        // Finds the exception of the handler that this instruction lies in.
                        // Clauses are listed with inner ones first, as CIL requires, so the first
                        // handler that contains the position and has a caught exception is the
                        // innermost.
                        for (size_t c = 0; c < f->code->clauses.size(); ++c) {
                            const Clause& cl = f->code->clauses[c];
                            if (at >= cl.handlerStart && at < cl.handlerEnd && f->caught[c]) {
                                again = f->caught[c];
                                break;
                            }
                        }
                        if (!again) InvalidProgram(*f->method, "rethrow outside a catch handler");
                        trace = Trace::Rethrow;
                        throw Thrown{again};
                    }
                    case OP_LEAVE: {
                        auto* li = static_cast<const LeaveInfo*>(in.p);
                        Value* evalBase = f->eval;
                        // A leave empties the evaluation stack, whatever it holds.
                        while (sp > evalBase) {
                            --sp;
                            sp->o.reset();
                        }
                        // Leaving a catch handler ends its exception; leaving a try nested
                        // inside it, for a place still in the handler, does not.
                        for (size_t c = 0; c < f->code->clauses.size(); ++c) {
                            const Clause& cl = f->code->clauses[c];
                            if (pc - 1 >= cl.handlerStart && pc - 1 < cl.handlerEnd &&
                                (li->target < cl.handlerStart || li->target >= cl.handlerEnd))
                                f->caught[c].reset();
                        }
                        if (li->finallys.empty()) {
                            Jump(pc, li->target);
                            break;
                        }
                        Cont ct;
                        ct.kind = Cont::Leave;
                        ct.leave = li;
                        // The first finally is started right here, so the continuation begins with
                        // the second entry.
                        ct.next = 1;
                        ct.running = li->finallys[0];
                        f->conts.push_back(ct);
                        pc = f->code->clauses[static_cast<size_t>(li->finallys[0])].handlerStart;
                        break;
                    }
                    case OP_ENDFINALLY: {
                        Value* evalBase = f->eval;
                        while (sp > evalBase) {
                            --sp;
                            sp->o.reset();
                        }
                        if (f->conts.empty()) InvalidProgram(*f->method, "endfinally outside a finally handler");
                        // The innermost pending continuation belongs to the handler that just
                        // ended. It is popped first and pushed back only if another finally of the
                        // same leave has to run.
                        Cont ct = std::move(f->conts.back());
                        f->conts.pop_back();
                        if (ct.kind == Cont::Leave) {
                            if (ct.next < ct.leave->finallys.size()) {
                                int32_t c = ct.leave->finallys[ct.next];
                                ct.running = c;
                                ++ct.next;
                                f->conts.push_back(ct);
                                pc = f->code->clauses[static_cast<size_t>(c)].handlerStart;
                            } else {
                                Jump(pc, ct.leave->target);
                            }
                            break;
                        }
                        // Go on unwinding the exception that ran this handler.
                        exc = std::move(ct.exc);
                        from = ct.from;
                        // Points past the clause whose handler has just run, so the unwinder
                        // doesn't run the same finally a second time.
                        startClause = ct.clause;
                        handler = ct.target;
                        goto unwind;
                    }
                    case OP_ENDFILTER: {
                        if (f->ret != Frame::Filter) InvalidProgram(*f->method, "endfilter outside a filter");
                        // Ends the Loop that RunFilter started and gives it the filter's answer.
                        // The frame's evaluation stack is cleared from its own bottom, as the
                        // variables below belong to the frame the filter is part of.
                        Value result{sp[-1].i, nullptr};
                        for (Value* v = f->eval; v < f->top; ++v) {
                            if (v->o) v->o.reset();
                        }
                        --ts_.depth;
                        ExecAccess::Frames(intp_).pop_back();
                        return result;
                    }
                    case OP_SIZEOF:
                        sp->i = in.a;
                        sp->o.reset();
                        ++sp;
                        break;
                    default:
                        InvalidProgram(*f->method, "bad instruction");
                }
                continue;
            }
        } catch (Leaving&) {
            throw;
        } catch (Thrown& t) {
            // The catch blocks only note the exception. The search and the handlers run after the
            // C++ catch is over, so interpreted handlers don't execute inside one and can throw
            // again freely.
            exc = std::move(t.exc);
            raised = true;
        } catch (const runtime::ManagedError& e) {
            // Host code throws host exceptions. If this one stands for an interpreted object,
            // handlers get that object, so type tests and field reads work.
            exc = ManagedOf(ts_, e.exception());
            raised = true;
        } catch (const std::exception&) {
            runtime::ExceptionPtr e = runtime::FromCurrentException();
            exc = e;
            raised = true;
        }
        if (raised) {
            // An exception raised by the instruction at pc - 1 of the current frame: first find
            // the handler (running filters), then unwind to it.
            raised = false;
            // Comes before the search because it resets the free pointer: a nested run that failed
            // may have left it elsewhere, and RunFilter places its stack there.
            reload();
            from = pc - 1;
            startClause = 0;
            // First of two passes. Nothing has been unwound yet, so filters see the stack as it
            // was at the throw, and the trace can still name each frame that will be left.
            handler = Search(exc, from, runBase);
            // One from a host call that ran interpreted code has its trace already.
            const bool has = !ExceptionOf(ts_, exc)->StackTrace().empty();
            if (trace != Trace::Kept || !has)
                RecordTrace(ts_, exc, handler.depth == SIZE_MAX ? 0 : handler.depth, from,
                            trace == Trace::Rethrow && has);
            trace = Trace::Kept;
        }
    unwind:
        // Second pass: each round deals with the current frame. Either a handler is started and
        // normal execution resumes, or the frame is dropped and the next round looks at its
        // caller.
        for (;;) {
            const auto& clauses = f->code->clauses;
            const bool here = handler.depth == ts_.depth - 1;
            // The clause of this frame the exception reaches next: its catch, or a finally on
            // the way out.
            size_t next = clauses.size();
            for (size_t c = static_cast<size_t>(startClause); c < clauses.size(); ++c) {
                const Clause& cl = clauses[c];
                if (from < cl.tryStart || from >= cl.tryEnd) continue;
                const bool isTarget = here && handler.clause == static_cast<int32_t>(c);
                // Catch clauses other than the one chosen by the search are passed over, even if
                // the position lies in their try block. Finally and fault handlers run on the way,
                // as long as the step limit allows.
                if (cl.kind == metadata::ExceptionClause::Catch || cl.kind == metadata::ExceptionClause::Filter) {
                    if (!isTarget) continue;
                } else if (!MayHandle()) {
                    continue;
                }
                next = c;
                break;
            }
            // Running handlers the exception leaves: all but those around that clause (a
            // try/catch inside a finally keeps the finally running).
            while (!f->conts.empty()) {
                // The pending continuations belong to handlers that were running when the
                // exception came. One is kept only if the next clause's whole try block lies
                // inside its handler; otherwise the exception abandons it, and its leave or
                // unwinding is given up.
                const Clause& run = clauses[static_cast<size_t>(f->conts.back().running)];
                if (next < clauses.size() && clauses[next].tryStart >= run.handlerStart &&
                    clauses[next].tryEnd <= run.handlerEnd)
                    break;
                f->conts.pop_back();
            }
            bool handled = false;
            for (size_t c = next; c < clauses.size(); ++c) {
                const Clause& cl = clauses[c];
                if (cl.kind == metadata::ExceptionClause::Catch ||
                    cl.kind == metadata::ExceptionClause::Filter) {
                    // The evaluation stack is emptied before a handler starts, both for a catch
                    // and for a finally. A catch then finds the exception as its only operand.
                    for (Value* v = f->eval; v < f->top; ++v) {
                        if (v->o) v->o.reset();
                    }
                    sp = f->eval;
                    sp->i = 0;
                    sp->o = exc;
                    ++sp;
                    // Remembered so that a rethrow inside the handler can find it after the
                    // handler has popped its operand.
                    f->caught[c] = exc;
                    pc = cl.handlerStart;
                } else {
                    for (Value* v = f->eval; v < f->top; ++v) {
                        if (v->o) v->o.reset();
                    }
                    sp = f->eval;
                    // Stores where the unwinding stands, so that endfinally can go on: same
                    // exception, same position and same target, but starting at the clause after
                    // this one.
                    Cont ct;
                    ct.kind = Cont::Unwind;
                    ct.exc = exc;
                    ct.from = from;
                    ct.running = static_cast<int32_t>(c);
                    ct.clause = static_cast<int32_t>(c + 1);
                    ct.target = handler;
                    f->conts.push_back(std::move(ct));
                    pc = cl.handlerStart;
                }
                handled = true;
                break;
            }
            if (handled) break;
            // Not handled here: leave the frame.
            Frame& done = ts_.frames[ts_.depth - 1];
            bool entry = done.entry;
            // The same care as in the guard above: a filter's frame must not clear the variables
            // it shares with its owner.
            Value* clearFrom = done.ret == Frame::Filter ? done.eval : done.base;
            for (Value* v = clearFrom; v < done.top; ++v) {
                if (v->o) v->o.reset();
            }
            --ts_.depth;
            ExecAccess::Frames(intp_).pop_back();
            // The run ends here. The exception goes out in both forms, the host one for the C++
            // side and the managed object to keep it alive.
            if (entry) throw Leaving{ExceptionOf(ts_, exc), exc};
            reload();
            pc = f->pc;
            // In the caller the exception counts as raised by the call instruction, which lies
            // just before its saved pc, and its clauses are looked at from the first one.
            from = f->pc - 1;
            startClause = 0;
        }
    }
}

// The first pass of exception handling: the frame and clause that will handle exc raised at
// from in the top frame, running the filters on the way; none when no frame of this run does.
Target Machine::Search(const runtime::Object& exc, int32_t from, size_t runBase) {
    // At the end of the step limit no handler is looked for, so neither a catch nor a filter gets
    // to run.
    if (!MayHandle()) return Target{};
    for (size_t fi = ts_.depth; fi-- > runBase;) {
        Frame& fr = ts_.frames[fi];
        if (fr.ret == Frame::Filter) break;  // a filter's own exceptions end at its frame
        int32_t at = fi + 1 == ts_.depth ? from : fr.pc - 1;
        const auto& clauses = fr.code->clauses;
        for (size_t c = 0; c < clauses.size(); ++c) {
            const Clause& cl = clauses[c];
            if (at < cl.tryStart || at >= cl.tryEnd) continue;
            if (cl.kind == metadata::ExceptionClause::Catch) {
                // The first matching clause wins, from the innermost frame outwards. Filters are
                // run at this point, before any finally block between the throw and the handler
                // has run.
                if (Catches(d_, exc, *cl.type)) return Target{fi, static_cast<int32_t>(c)};
            } else if (cl.kind == metadata::ExceptionClause::Filter) {
                if (RunFilter(fi, cl, exc)) return Target{fi, static_cast<int32_t>(c)};
            }
        }
    }
    return Target{};
}

// Runs a filter block of frame fi on its own evaluation stack, with the frame's arguments and
// locals; an exception inside the filter means "no".
bool Machine::RunFilter(size_t fi, const Clause& cl, const runtime::Object& exc) {
    Frame& owner = ts_.frames[fi];
    // With no room for another frame, or for the filter's stack, the answer is no and the search
    // continues. Raising here would replace the exception that is being handled.
    if (ts_.depth >= kMaxFrames) return false;
    Value* eval = ts_.free;
    Value* top = eval + owner.code->maxStack + 1;
    if (top >= ts_.stack.data() + ts_.stack.size()) return false;  // one free past it, as for frames
    Frame& f = ts_.frames[ts_.depth++];
    f.code = owner.code;
    // Arguments and locals are the owner's own, so the filter reads the current values and its
    // changes stay. Only the evaluation stack is separate, placed above all live frames, because
    // the owner's may still hold operands.
    f.base = owner.base;
    f.eval = eval;
    f.top = top;
    f.pc = cl.filterStart;
    // An exception that leaves this frame becomes a Leaving, which the catch below turns into a
    // refusal.
    f.entry = true;
    f.ret = Frame::Filter;
    f.method = owner.method;
    if (!f.conts.empty()) f.conts.clear();
    if (!owner.code->clauses.empty()) f.caught.assign(owner.code->clauses.size(), nullptr);
    ExecAccess::Frames(intp_).push_back(owner.method);
    eval->i = 0;
    // The exception is the filter's one operand on entry, so the loop starts with the stack
    // pointer one above the bottom.
    eval->o = exc;
    Value* savedFree = ts_.free;
    ts_.free = top;
    bool accepted = false;
    try {
        accepted = Loop(eval + 1).i != 0;
    } catch (const Leaving&) {
        accepted = false;
    }
    // Back to what it was before the filter, whichever way the filter ended, as the search may run
    // another one from the same place.
    ts_.free = savedFree;
    return accepted;
}

}  // namespace exec

// --- the body ------------------------------------------------------------------------------------

namespace {

// The calling thread's last entries, by method and domain state: a call from host code finds its
// method's entry without a lock once it ran on this thread.
struct CachedEntry {
    const IMethod* method = nullptr;
    // Tells domain states apart. A method's address may be reused after its domain is gone, and
    // the serial then differs, so an old entry can't match.
    uint64_t serial = 0;
    exec::HostEntry* entry = nullptr;
};
// A direct-mapped table: each method has one possible place, and a method that maps to an occupied
// place simply replaces what was there.
thread_local CachedEntry t_entries[64];

std::unique_ptr<exec::HostEntry> ResolveEntry(AppDomain& d, const IMethod& m) {
    auto e = std::make_unique<exec::HostEntry>();
    e->code = exec::CompiledOf(d, m);
    // A method of a value type expects a reference as its receiver. An interpreted struct is
    // passed as a reference to its own instance, and any other value type through a cell that
    // holds it.
    if (m.HasThis() && m.DeclaringType()->IsValueType()) {
        e->structSelf = exec::IsStructType(m.DeclaringType());
        e->valueSelf = !e->structSelf;
        e->selfKind = exec::KindOf(m.DeclaringType());
    }
    // The decoder's resolved types first: in a method of a generic instance a parameter named
    // by a type parameter is only known through them.
    const exec::Compiled* c = e->code;
    const auto& params = m.Parameters();
    for (size_t i = 0; i < params.size(); ++i) {
        const Parameter& p = params[i];
        ITypePtr pt = c && i < c->parameterTypes.size() && c->parameterTypes[i]
                          ? c->parameterTypes[i]
                          : d.GetType(p.typeName);
        // By-reference parameters are taken as objects whatever their type, because a call from
        // the host brings objects and has no variable to point at.
        e->params.push_back(p.byRef ? exec::K::Obj : exec::KindOf(pt.get()));
    }
    e->hasReturn = m.HasReturn();
    if (e->hasReturn) {
        e->retType = c && c->returnType ? c->returnType : d.GetType(m.ReturnTypeName());
        e->ret = exec::KindOf(e->retType.get());
    }
    // Decides whether a call can be skipped altogether. The body must return nothing, have no
    // clauses and no struct locals, and consist of nothing but no-ops up to a return without a
    // value.
    if (c && !e->hasReturn && c->clauses.empty() && c->structLocals.empty()) {
        size_t i = 0;
        while (i < c->code.size() && c->code[i].op == exec::OP_NOP) ++i;
        e->returnsAtOnce =
            i < c->code.size() && c->code[i].op == exec::OP_RET && c->code[i].a == 0;
    }
    return e;
}

exec::HostEntry& EntryOf(AppDomain& d, const IMethod& m) {
    exec::DomainState& st = exec::StateOf(d);
    auto key = reinterpret_cast<uintptr_t>(&m);
    // The low four bits of an address say little because of alignment, so they are shifted out;
    // mixing in higher bits spreads methods that were allocated close together. The mask picks one
    // of 64 places.
    CachedEntry& cached = t_entries[((key >> 4) ^ (key >> 10)) & 63];
    if (cached.method == &m && cached.serial == st.serial) return *cached.entry;
    exec::HostEntry* e;
    {
        // The first call on a thread resolves the entry under the domain state's lock. The map
        // owns the entry through a unique_ptr, so the pointer cached by the thread stays good when
        // the map grows.
        std::lock_guard lock(st.mutex);
        auto& slot = st.entries[&m];
        if (!slot) slot = ResolveEntry(d, m);
        e = slot.get();
    }
    cached = CachedEntry{&m, st.serial, e};
    return *e;
}

class ExecutorBody final : public IMethodBody {
public:
    // The way in from the domain: lays the receiver and arguments out on the value stack, runs the
    // method, and turns its result or failure into the host's form. Nested calls find ts.free
    // above the frames in use and so build on top of them.
    runtime::Object Invoke(Invocation& call) const override {
        AppDomain& d = call.Domain();
        const IMethod& m = call.Method();
        const exec::HostEntry& e = EntryOf(d, m);
        exec::Compiled* c = e.code;
        if (!c) {
            // A constructor with neither CIL nor a bound body only has field defaults to set.
            if (m.IsConstructor()) return nullptr;
            runtime::Throw("System.NotImplementedException", "no body is bound to " + m.ToString());
        }
        Interpreter& intp = call.Intp();
        exec::ThreadState& ts = exec::ThreadOf(intp);
        // A primitive receiver is passed by reference to a cell below the arguments, which lives
        // as long as the call.
        exec::Value* cell = ts.free;
        // For a primitive receiver the first free slot is the cell and the arguments start one
        // above it. Otherwise both names stand for the same slot.
        exec::Value* args = e.valueSelf ? cell + 1 : cell;
        // Checked before anything is written. The 2 covers the cell and the spare slot at the top
        // of a frame; Enter checks its own limits again.
        if (args + c->argCount + c->localCount + c->maxStack + 2 > ts.stack.data() + ts.stack.size())
            runtime::Throw("System.StackOverflowException", "The interpreted call stack overflowed.");
        // Where the call could not fail (no step limit, room for a frame and a nested run), a
        // body that only returns is done.
        if (e.returnsAtOnce && exec::t_stepsLeft < 0 && ts.depth < exec::kMaxFrames &&
            ts.nesting < exec::kMaxNesting)
            return nullptr;
        // The frames the domain pushed for this call are the executor's now.
        auto& frames = exec::ExecAccess::Frames(intp);
        // Enter adds the method to this list itself, so leaving the domain's entry there would
        // list the call twice. The guard puts it back at the end, also after an exception, so the
        // domain finds the list as it left it.
        bool popped = !frames.empty() && frames.back() == &m;
        if (popped) frames.pop_back();
        struct Repush {
            std::vector<const IMethod*>& frames;
            const IMethod* m;
            bool on;
            ~Repush() {
                if (on) frames.push_back(m);
            }
        } repush{frames, &m, popped};
        int k = 0;
        if (m.HasThis()) {
            const runtime::Object& self = call.This();
            // The object isn't cloned. A struct method that changes its fields thus changes the
            // box the host passed in.
            args[k].o = self;
            args[k].i = 0;
            if (self && e.structSelf) {
                // The receiver of a struct method is a reference to its value.
                args[k].i = exec::kRefSelf;
            } else if (self && e.valueSelf) {
                *cell = exec::FromObject(self, e.selfKind);
                args[k].o.reset();
                args[k].i = reinterpret_cast<int64_t>(cell);
            }
            ++k;
        }
        const std::vector<runtime::Object>& given = call.Args();
        for (size_t i = 0; i < given.size(); ++i, ++k)
            args[k] = exec::FromObject(given[i], e.params[i]);
        exec::Value* savedFree = ts.free;
        // Raised above the arguments before the run starts, and put back by the guard below in
        // every case.
        ts.free = args + c->argCount;
        struct RestoreFree {
            exec::ThreadState& ts;
            exec::Value* v;
            exec::Value* args;
            ~RestoreFree() {
                ts.free = v;
                // The first argument and the cell are released here. The remaining slots of the
                // frame are cleared when the frame itself is left.
                args[0].o.reset();
                if (v != args) v->o.reset();
            }
        } restore{ts, savedFree, args};
        exec::Machine machine(d, intp);
        exec::Value r;
        try {
            r = machine.Run(c, args);
        } catch (exec::Leaving& l) {
            // Gives the host an exception of its own kind, together with the interpreted object,
            // so that interpreted code further out can get that object back.
            throw runtime::ManagedError(l.e, l.thrown);
        }
        if (!e.hasReturn) return nullptr;
        // The host gets an enum result as its number (a delegate's caller re-boxes it).
        const IType* rt = e.retType && e.retType->IsEnum() ? nullptr : e.retType.get();
        return exec::ToObject(r, e.ret, rt);
    }
};

}  // namespace

// Applies to the calling thread only. Any negative number turns the limit off and is stored as -1;
// 0 makes the very first call raise.
void SetStepLimitForTesting(int64_t steps) { exec::t_stepsLeft = steps < 0 ? -1 : steps; }

std::shared_ptr<IMethodBody> MakeExecutorBody() {
    // The body has no state of its own, so a single object serves every caller. It is made on the
    // first call, which C++ guarantees to happen once even with several threads.
    static const auto body = std::make_shared<ExecutorBody>();
    return body;
}

}  // namespace interp
