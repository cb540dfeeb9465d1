// Decoding and verification: a method's CIL is read once, checked (branch targets, stack depth
// and types at every instruction, tokens) and translated into the executor's instructions.
#include <cstring>
#include <iomanip>
#include <optional>
#include <sstream>

#include "platform/interp/exec/exec_internal.h"
#include "platform/interp/exec/exec_ops.h"

namespace interp::exec {

using metadata::ElementType;

// Compiles a method the first time it is asked for: CompiledOf looks in the domain's cache and
// otherwise lets a Decoder run its passes over the body. Parse splits the bytes into raw
// instructions, Layout types the frame, Clauses turns handler ranges into instruction indices, and
// Verify follows control flow from a worklist. On that walk Step simulates the stack of types,
// writes the output instruction of the same index and hands the stack to its successors through
// Join; Fuse then shortens the finished code. A broken rule ends in InvalidProgramException with
// nothing cached, while a host member that cannot be found can become an instruction that fails
// when it runs. Instructions carry raw pointers, so what they point at is kept by the Compiled
// object or the domain.
[[noreturn]] void InvalidProgram(const IMethod& m, const std::string& what) {
    runtime::Throw("System.InvalidProgramException",
                   "Invalid IL code in " + m.ToString() + ": " + what);
}

// Objects the instructions point at: method handles for ldftn, field handles for ldtoken.

TypeInfoX* TypeInfoOf(AppDomain& d, const IType& t) {
    DomainState& st = StateOf(d);
    // CompiledOf holds this same mutex while the decoder runs, and the decoder calls TypeInfoOf
    // for field accesses and calls, so the mutex has to allow the same thread to lock it again.
    std::lock_guard lock(st.mutex);
    auto& slot = st.typeInfo[&t];
    // One record exists per type in a domain. It is filled on the first request and found again
    // afterwards, so the initialiser state in it is shared by the instructions that refer to the
    // type.
    if (!slot) {
        slot = std::make_unique<TypeInfoX>();
        // A type that is not an ILType leaves this null, and its methods are then not searched for
        // an initialiser.
        slot->type = dynamic_cast<const ILType*>(&t);
        if (slot->type) {
            for (const auto& m : t.Methods()) {
                if (m->Name() == ".cctor" && m->IsStatic()) slot->cctor = m;
            }
        }
        // With no initialiser to run, the state starts as finished. This also covers types that
        // are not ILType, whose cctor stays null because the search was skipped.
        if (!slot->cctor) slot->cctorState = TypeInfoX::Done;
    }
    // The map's entry owns the record, so the raw pointer handed out here lasts as long as the
    // entry does. EmitField stores it in an instruction as a plain integer.
    return slot.get();
}

namespace {

// The verifier's view of one stack slot or one frame variable: a coarse category plus, where it is
// known, a static type. Numbers are pushed with a null type, and so are objects whose class does
// not matter, such as the result of ldnull.
struct SType {
    ST st = ST::O;
    ITypePtr type;  // struct type of S; pointee of Ref when known
    bool operator==(const SType& o) const {
        return st == o.st && (st != ST::S || type.get() == o.type.get());
    }
};

using Stack = std::vector<SType>;

// One CIL instruction as Parse leaves it, with its prefixes folded in. Its position in raw_ is its
// identity from then on: out_->code, ilOffsets and state_ use the same index.
struct RawInsn {
    uint32_t offset = 0;
    uint16_t opcode = 0;
    // An immediate, a variable number or a metadata token, depending on the opcode. Tokens and
    // 32-bit immediates are stored zero-extended, so a signed constant has to be cast back to 32
    // bits when it is used.
    int64_t operand = 0;
    std::vector<int32_t> targets;  // raw offsets of branch targets
    // The type token of a constrained. prefix, or 0 when the instruction had none.
    uint32_t constrained = 0;
};

bool IsDelegateType(const IType* t) {
    // The limit of 64 steps ends the walk even if damaged metadata makes a type its own ancestor.
    // A null type gives false.
    for (int depth = 0; t && depth < 64; ++depth, t = t->BaseType().get()) {
        const std::string& n = t->FullName();
        // The two root classes are not delegate types themselves, so the answer is true only when
        // they are reached through a base. A class deriving directly from MulticastDelegate meets
        // it at depth 1.
        if (n == "System.MulticastDelegate" || n == "System.Delegate") return depth > 0;
        // A host type may be recognised by its name alone, without relying on its base chain.
        // Prefixes are compared, so System.Action also covers System.Action`2. An interpreted type
        // with such a name gets no such shortcut and must reach one of the roots.
        if (depth == 0 && !t->IsInterpreted() &&
            (n.rfind("System.Action", 0) == 0 || n.rfind("System.Func`", 0) == 0 ||
             n.rfind("System.Predicate`", 0) == 0 || n.rfind("System.Comparison`", 0) == 0 ||
             n.rfind("System.EventHandler", 0) == 0))
            return true;
    }
    return false;
}

// Runtime members the executor itself implements.
CallSite::Special RuntimeSpecial(const std::string& type, const std::string& name, int params, bool isStatic) {
    // The parameter count tells overloads apart: the two-operand Combine is handled here, while
    // the one that takes an array of delegates has one parameter and falls through to None.
    if ((type == "System.Delegate" || type == "System.MulticastDelegate") && isStatic && params == 2) {
        if (name == "Combine") return CallSite::Special::DelegateCombine;
        if (name == "Remove") return CallSite::Special::DelegateRemove;
    }
    if (type == "System.Runtime.CompilerServices.RuntimeHelpers" && name == "InitializeArray")
        return CallSite::Special::InitializeArray;
    if (type == "System.Type" && name == "GetTypeFromHandle") return CallSite::Special::GetTypeFromHandle;
    return CallSite::Special::None;
}

bool DerivesFromHostException(const IType* t) {
    for (int depth = 0; t && depth < 64; ++depth, t = t->BaseType().get()) {
        // The walk starts at t itself, so System.Exception counts as well as its descendants. The
        // test for a host type keeps an interpreted class that happens to bear the same full name
        // from matching.
        if (!t->IsInterpreted() && t->FullName() == "System.Exception") return true;
    }
    return false;
}

// Whether a host method has code to run (its own or a registered redirection).
bool HasHostBody(AppDomain& d, const IMethod& m) {
    auto* h = dynamic_cast<const HostMethod*>(&m);
    // A method that is not a HostMethod fails the cast and gives false. ClassifyCall asks this
    // before it decides that a collection's constructor can be run to make a host base object.
    return h && (h->Implementation() || d.FindRedirection(m));
}

// A host collection class (an interpreted class deriving one keeps one as its host base).
bool IsHostCollection(const IType& t) {
    return !t.IsInterpreted() && !t.IsValueType() && !t.IsInterface() &&
           (t.Namespace() == "System.Collections.Generic" || t.Namespace() == "System.Collections");
}

// Holds the state for decoding a single method. The lists only grow and Run moves the result out,
// so an instance serves for one call of Run.
class Decoder {
public:
    // The module pointer is dereferenced here, so the method must have one. CompiledOf tests for
    // that, and for a nonzero RVA, before it builds a decoder. The resolver gets the method's own
    // generic context, so type parameters in the body resolve to this method's arguments.
    Decoder(AppDomain& d, const ILMethod& m)
        : d_(d), m_(m), module_(*m.Module()), r_(d, *m.Module(), ContextOf(m)) {}

    // The order of the passes matters. Clauses needs the offset table and code size left by Parse;
    // Verify needs the variable types from Layout and the instruction ranges from Clauses, because
    // handler entries are starting points of its walk.
    std::unique_ptr<Compiled> Run() {
        metadata::MethodBodyInfo body = module_.ReadMethodBody(m_.Rva());
        out_ = std::make_unique<Compiled>();
        out_->method = &m_;
        maxStack_ = static_cast<int>(body.maxStack);
        Parse(body.code);
        Layout(body);
        Clauses(body);
        Verify();
        return std::move(out_);
    }

private:
    [[noreturn]] void Bad(const std::string& what) { InvalidProgram(m_, what); }
    // Names an instruction by its byte offset, as disassemblers do: offset 42 gives IL_002a. It
    // reads raw_[i], so i must be the index of an existing instruction.
    std::string At(size_t i) {
        std::ostringstream s;
        s << "IL_" << std::hex << std::setw(4) << std::setfill('0') << raw_[i].offset;
        return s.str();
    }

    // --- parse ----------------------------------------------------------------------------------
    void Parse(const std::vector<uint8_t>& code) {
        // Reads the bytes front to back. Each operand is fetched through need(), so a truncated
        // instruction ends in InvalidProgramException instead of a read beyond the vector.
        size_t pc = 0;
        uint32_t constrained = 0;
        auto need = [&](size_t n) {
            if (pc + n > code.size()) Bad("an instruction runs past the end of the body");
        };
        auto u8 = [&]() { need(1); return code[pc++]; };
        auto i32 = [&]() {
            need(4);
            int32_t v;
            // Operands lie at arbitrary byte positions, so they are copied out instead of being
            // read through a cast pointer. CIL stores them little-endian, and the copy takes the
            // host to be little-endian too.
            std::memcpy(&v, &code[pc], 4);
            pc += 4;
            return v;
        };
        auto i64 = [&]() {
            need(8);
            int64_t v;
            std::memcpy(&v, &code[pc], 8);
            pc += 8;
            return v;
        };
        bool prefixed = false;
        // A branch target from the end of its instruction; offsets far out give -1 (outside).
        auto target = [&](int64_t rel) {
            // The sum is formed in 64 bits so that a large displacement cannot wrap round to a
            // valid offset. This must be called after the whole operand has been read, since pc
            // then stands at the end of the instruction, which is where CIL measures from.
            const int64_t t = static_cast<int64_t>(pc) + rel;
            return t < 0 || t > INT32_MAX ? int32_t{-1} : static_cast<int32_t>(t);
        };
        uint32_t start = 0;  // a prefixed instruction starts at its first prefix
        while (pc < code.size()) {
            RawInsn ins;
            // With constrained. at offset 4, which takes six bytes, and callvirt at 10, the pair
            // is recorded at offset 4. No entry is made for 10, so a branch there is later refused
            // as one into the middle of an instruction.
            if (!prefixed) start = static_cast<uint32_t>(pc);
            ins.offset = start;
            uint16_t op = u8();
            // A two-byte opcode is kept as one number with 0xFE in its high byte: the bytes FE 01
            // become 0xFE01. The switches here and in Step rely on that form.
            if (op == 0xFE) op = static_cast<uint16_t>(0xFE00 | u8());
            ins.opcode = op;
            // Set before the opcode is looked at. The prefix cases leave through continue and so
            // keep it set, while an ordinary instruction clears it after the switch.
            prefixed = true;
            switch (op) {
                // Prefixes apply to the next instruction.
                case 0xFE16: constrained = static_cast<uint32_t>(i32()); continue;  // constrained.
                // The one-byte operand must be consumed even though its value is dropped, or the
                // next read would take it for an opcode. Of the prefixes, constrained. alone is
                // carried on to the instruction.
                case 0xFE12: u8(); continue;                                       // unaligned.
                case 0xFE13:                                                       // volatile.
                case 0xFE14:                                                       // tail.
                case 0xFE1E: continue;                                             // readonly.
                case 0xFE19: u8(); continue;                                       // no.
                default: break;
            }
            prefixed = false;
            // The pending token is handed over and cleared at once, so that it applies to this
            // instruction and not to the one after it.
            ins.constrained = constrained;
            constrained = 0;
            if ((op >= 0x0E && op <= 0x13) || op == 0x1F || op == 0xDE) {
                uint8_t v = u8();
                // The short integer constant is signed, so a byte of 0xFF becomes -1. The short
                // variable forms are unsigned, so there the same byte means variable 255.
                ins.operand = op == 0x1F ? static_cast<int8_t>(v) : v;
                if (op == 0xDE) ins.targets.push_back(target(static_cast<int8_t>(v)));
            } else if (op >= 0x2B && op <= 0x37) {
                auto v = static_cast<int8_t>(u8());
                ins.targets.push_back(target(v));
            } else if ((op >= 0x38 && op <= 0x44) || op == 0xDD) {
                int32_t v = i32();
                ins.targets.push_back(target(v));
            } else if (op == 0x45) {
                int32_t n = i32();
                // The count is compared with the bytes that are left before anything is collected.
                // A huge count in a short body is therefore refused at once, and dividing the
                // remainder avoids multiplying n by 4, which could overflow.
                if (n < 0 || static_cast<size_t>(n) > (code.size() - pc) / 4) Bad("bad switch");
                std::vector<int32_t> rel;
                // The displacements are read first and converted afterwards, because they count
                // from the end of the whole table. A switch at offset 10 with two targets takes 1
                // + 4 + 8 bytes and ends at 23, so a displacement of 5 leads to 28.
                for (int32_t k = 0; k < n; ++k) rel.push_back(i32());
                for (int32_t r : rel) ins.targets.push_back(target(r));
            } else if (op == 0x20 || op == 0x22 || op == 0x28 || op == 0x29 || op == 0x6F ||
                       op == 0x73 || op == 0x74 || op == 0x75 || op == 0x79 || op == 0x7B ||
                       op == 0x7C || op == 0x7D || op == 0x7E || op == 0x7F || op == 0x80 ||
                       op == 0x81 || op == 0x8C || op == 0x8D || op == 0x8F || op == 0xA3 ||
                       op == 0xA4 || op == 0xA5 || op == 0xC6 || op == 0xC2 || op == 0xD0 ||
                       op == 0x70 || op == 0x71 || op == 0x27 || op == 0x72 || op == 0xFE06 ||
                       op == 0xFE07 || op == 0xFE15 || op == 0xFE1C) {
                // Zero extension keeps a token's top byte, its table number, usable after a plain
                // shift. The constant -1 is held here as 4294967295 and becomes -1 again through
                // the 32-bit cast in Step.
                ins.operand = static_cast<uint32_t>(i32());
                if (op == 0x22) ins.operand = static_cast<int64_t>(static_cast<uint32_t>(ins.operand));
            } else if (op == 0x21 || op == 0x23) {
                ins.operand = i64();
            } else if (op == 0xFE09 || op == 0xFE0A || op == 0xFE0B || op == 0xFE0C ||
                       op == 0xFE0D || op == 0xFE0E) {
                need(2);
                uint16_t v;
                std::memcpy(&v, &code[pc], 2);
                pc += 2;
                ins.operand = v;
            }
            index_[ins.offset] = static_cast<int32_t>(raw_.size());
            raw_.push_back(std::move(ins));
        }
        if (prefixed) Bad("a prefix ends the body");
        codeSize_ = static_cast<uint32_t>(code.size());
        // Branches can lead forward, so their targets can be tested only once every instruction
        // start is known. The -1 that stands for an offset far out of range is caught by the same
        // test. After this loop, looking up a target in index_ cannot fail.
        for (size_t i = 0; i < raw_.size(); ++i) {
            for (int32_t t : raw_[i].targets) {
                if (t < 0 || static_cast<uint32_t>(t) >= codeSize_)
                    Bad("branch outside the body at " + At(i));
                if (!index_.count(static_cast<uint32_t>(t)))
                    Bad("branch into the middle of an instruction at " + At(i));
            }
        }
    }

    int32_t IndexOfOffset(uint32_t off, bool allowEnd) {
        // A range may end exactly at the end of the code, where no instruction starts. That end is
        // given the index one past the last instruction, which fits the half-open ranges used for
        // clauses.
        if (allowEnd && off == codeSize_) return static_cast<int32_t>(raw_.size());
        auto it = index_.find(off);
        if (it == index_.end()) Bad("an exception clause does not start on an instruction");
        return it->second;
    }

    // --- frame layout ---------------------------------------------------------------------------
    SType TypeS(const ITypePtr& t, bool byRef) {
        // For a reference the type is that of the place it points at, not of the reference.
        // Otherwise the kind of t decides the stack category and t is kept as the static type.
        if (byRef) return SType{ST::Ref, t};
        return SType{StackTypeOf(KindOf(t.get())), t};
    }

    // Numbers must never reach a place that holds an object or a reference: the run loop reads
    // those words as pointers. A reference keeps the kind of what it points at, so that a number
    // cannot be written through it over an object either.
    enum class Cls : uint8_t { Num, Obj, RefNum, RefObj };
    // Reduces a stack type to what matters for pointers. A struct value counts as an object, and a
    // reference is split by its pointee: one to a struct or an object is RefObj. Method pointers
    // (Fn) take the default and count as numbers.
    static Cls ClassOf(const SType& t) {
        switch (t.st) {
            case ST::O:
            case ST::S: return Cls::Obj;
            case ST::Ref: {
                K k = KindOf(t.type.get());
                return k == K::Obj || k == K::Struct ? Cls::RefObj : Cls::RefNum;
            }
            default: return Cls::Num;
        }
    }
    // Whether a value of type v may go where a declared type d is expected.
    static bool Fits(const SType& v, const SType& d) {
        const Cls cv = ClassOf(v), cd = ClassOf(d);
        // The rule is one-sided. A place for numbers accepts a value of whatever class, while a
        // number is refused by places for objects and references. So an int32 cannot go into a
        // string local, and a reference to an int32 cannot go where a reference to a string is
        // wanted.
        if (cd == Cls::Num) return true;
        if (cv == Cls::Num) return false;
        if (cd == Cls::Obj) return cv == Cls::Obj;
        return cv == cd || cv == Cls::Obj;  // a null object is a null reference
    }
    // Applies Fits to a value about to be stored or returned; what is the start of the error
    // message and names the kind of place.
    void Store(size_t i, const SType& v, const SType& d, const char* what) {
        if (!Fits(v, d)) Bad(std::string(what) + " of the wrong type at " + At(i));
    }
    // The pointer operand of an indirect access of kind k.
    void Pointer(size_t i, const SType& p, K k) {
        // The operand must be a reference whose class matches the access exactly. Loading an
        // object through a reference to an int32 fails here, because the number found there would
        // then be used as a pointer.
        const bool object = k == K::Obj || k == K::Struct;
        if (p.st != ST::Ref || ClassOf(p) != (object ? Cls::RefObj : Cls::RefNum))
            Bad("indirect access through a reference of another kind at " + At(i));
    }
    // An operand of a call against its parameter. A host method gets numbers where it takes
    // objects boxed (the call site's kinds say so); an interpreted one gets its frame as is.
    void CheckArgument(size_t i, const SType& v, const CallSite& cs, size_t k, bool interpreted) {
        bool ok;
        if (cs.argByRef[k]) {
            ok = Fits(v, SType{ST::Ref, cs.argTypes[k]});
        } else if (k == 0 && cs.hasThis && !cs.newobj) {
            // The receiver may be an object, a struct value or a reference, but not a number. Its
            // exact class is not compared with the declaring type here.
            ok = ClassOf(v) != Cls::Num;
            // With a constrained. prefix the reference must also suit the constrained type. If
            // that type does not resolve, this test is passed over, and EmitCall rejects the
            // instruction when it resolves the token itself.
            if (ok && v.st == ST::Ref && raw_[i].constrained) {
                if (ITypePtr c = r_.TypeToken(raw_[i].constrained)) ok = Fits(v, SType{ST::Ref, c});
            }
        } else {
            // By-value operands of a host method are let through, since PopArguments records in
            // the call site what actually arrived. Operands of an interpreted method must fit the
            // declared types.
            ok = !interpreted || Fits(v, TypeS(cs.argTypes[k], false));
        }
        if (!ok) Bad("argument " + std::to_string(k) + " of the wrong type at a call at " + At(i));
    }

    // Fixes the numbering of the frame: arguments from slot 0, then the locals. An instance method
    // with two parameters has argCount 3, so its first local lies in slot 3.
    void Layout(const metadata::MethodBodyInfo& body) {
        const metadata::MethodInfo* mi = MetadataOf(m_);
        if (m_.HasThis()) {
            ITypePtr self = std::const_pointer_cast<IType>(m_.DeclaringType()->shared_from_this());
            // In a method of a value type the receiver is a reference to the value and not a copy
            // of it. Its kind is Obj in both cases, as for by-ref parameters.
            argTypes_.push_back(self->IsValueType() ? SType{ST::Ref, self} : SType{ST::O, self});
            argKinds_.push_back(K::Obj);
            out_->argClasses.push_back(static_cast<uint8_t>(ArgClassOf(self->IsValueType(), self.get())));
        }
        for (int p = 0; p < m_.ParameterCount(); ++p) {
            ITypePtr t;
            bool byRef = m_.Parameters()[static_cast<size_t>(p)].byRef;
            // The type stays null when the method has no metadata or its signature lists fewer
            // parameters than the method reports. The entry is still added, so the parallel lists
            // keep the same length.
            if (mi && static_cast<size_t>(p) < mi->signature.parameters.size())
                t = r_.Type(mi->signature.parameters[static_cast<size_t>(p)].type);
            argTypes_.push_back(TypeS(t, byRef));
            out_->parameterTypes.push_back(t);
            argKinds_.push_back(byRef ? K::Obj : KindOf(t.get()));
            out_->argClasses.push_back(static_cast<uint8_t>(ArgClassOf(byRef, t.get())));
        }
        if (mi) {
            ITypePtr rt = mi->signature.returnType.element == ElementType::Void
                              ? nullptr
                              : r_.Type(mi->signature.returnType);
            hasReturn_ = mi->signature.returnType.element != ElementType::Void;
            returnsRef_ = mi->signature.returnByRef;
            // For a method that returns a reference, the public return type is left unset. The
            // pointee is still kept in returnType_, against which ret checks its operand.
            if (!returnsRef_) out_->returnType = rt;
            returnKind_ = returnsRef_ ? K::Obj : KindOf(rt.get());
            returnType_ = TypeS(rt, returnsRef_);
        }
        // Must be set before the locals are walked, since the slots of struct locals are computed
        // from it.
        out_->argCount = static_cast<int>(argTypes_.size());
        for (size_t l = 0; l < body.locals.size(); ++l) {
            ITypePtr t = r_.Type(body.locals[l].type);
            // A null type is accepted for a local declared as object and for nothing else. Other
            // unresolved types reject the method here, before code that uses the local is looked
            // at.
            if (!t && body.locals[l].type.element != ElementType::Object)
                Bad("a local's type cannot be resolved");
            SType s = TypeS(t, body.locals[l].byRef);
            localTypes_.push_back(s);
            localKinds_.push_back(body.locals[l].byRef ? K::Obj : KindOf(t.get()));
            if (s.st == ST::S)
                out_->structLocals.emplace_back(out_->argCount + static_cast<int>(l), t);
        }
        out_->localCount = static_cast<int>(localTypes_.size());
        out_->maxStack = maxStack_;
    }

    // Turns the byte ranges of the exception table into half-open ranges of instruction indices.
    // With instructions at offsets 0, 2, 7 and 8, a try block at 0 of length 8 becomes 0 to 3, so
    // the instruction at 8 lies outside it.
    void Clauses(const metadata::MethodBodyInfo& body) {
        for (const auto& c : body.clauses) {
            Clause cl;
            cl.kind = c.kind;
            if (c.tryOffset + c.tryLength > codeSize_ || c.handlerOffset + c.handlerLength > codeSize_)
                Bad("an exception clause lies outside the body");
            cl.tryStart = IndexOfOffset(c.tryOffset, false);
            cl.tryEnd = IndexOfOffset(c.tryOffset + c.tryLength, true);
            cl.handlerStart = IndexOfOffset(c.handlerOffset, false);
            cl.handlerEnd = IndexOfOffset(c.handlerOffset + c.handlerLength, true);
            // The filter offset has a meaning for filter clauses alone, so it is not looked up for
            // the other kinds.
            if (c.kind == metadata::ExceptionClause::Filter)
                cl.filterStart = IndexOfOffset(c.filterOffset, false);
            if (c.kind == metadata::ExceptionClause::Catch) {
                // The caught type is resolved now, since Verify uses it as the static type of the
                // exception object that is on the stack when the handler starts.
                cl.type = r_.TypeToken(c.classToken);
                if (!cl.type) Bad("an exception clause names an unknown type");
            }
            out_->clauses.push_back(std::move(cl));
        }
    }

    // --- verification and emission --------------------------------------------------------------
    void Push(Stack& s, SType t, size_t i) {
        // The limit is the one the method body declares. It is tested before the push, so with a
        // maximum of 2 the third push fails.
        if (static_cast<int>(s.size()) >= maxStack_) Bad("stack depth over max stack at " + At(i));
        s.push_back(std::move(t));
    }
    SType Pop(Stack& s, size_t i) {
        if (s.empty()) Bad("stack underflow at " + At(i));
        SType t = std::move(s.back());
        s.pop_back();
        return t;
    }

    // Brings a stack to the entry of an instruction. The first arrival is recorded and queued;
    // later ones are compared with that record and never change it. An instruction is therefore
    // queued once, which is why the walk ends even when the code loops.
    void Join(int32_t target, const Stack& s, size_t from) {
        if (target < 0 || static_cast<size_t>(target) > raw_.size()) Bad("bad branch target");
        // The index one past the last instruction is a valid end for a clause but not a place to
        // run, so control that would reach it rejects the method.
        if (static_cast<size_t>(target) == raw_.size()) Bad("control falls off the end of the body at " + At(from));
        auto& st = state_[static_cast<size_t>(target)];
        if (!st) {
            st = s;
            work_.push_back(target);
            return;
        }
        // Both paths must arrive with the same depth, since the instruction was checked, or will
        // be, for the recorded stack alone.
        if (st->size() != s.size()) Bad("inconsistent stack depth at a join at " + At(static_cast<size_t>(target)));
        for (size_t k = 0; k < s.size(); ++k) {
            const SType& a = (*st)[k];
            const SType& b = s[k];
            // A method pointer and a 64-bit integer may meet in the same slot, but I4 and I8 may
            // not, because the opcode chosen after the join depends on the width.
            bool same = a.st == b.st || ((a.st == ST::I8 || a.st == ST::Fn) && (b.st == ST::I8 || b.st == ST::Fn));
            // Two references need the same pointee class as well. If one path brought a reference
            // to a number and the other a reference to an object, the code after the join would
            // suit one of them at most.
            if (a.st == ST::Ref && b.st == ST::Ref) same = ClassOf(a) == ClassOf(b);
            if (!same) Bad("inconsistent stack types at a join at " + At(static_cast<size_t>(target)));
        }
    }

    // Gives the index of the k-th branch target. The lookup with at() relies on the check at the
    // end of Parse, which refused targets that are not instruction starts.
    int32_t Target(size_t i, size_t k = 0) { return index_.at(static_cast<uint32_t>(raw_[i].targets[k])); }

    Insn& Emit(size_t i, uint16_t op) {
        Insn& in = out_->code[i];
        in.op = op;
        return in;
    }

    // An instruction on a type operand: the type and the kind its values have.
    static void Typed(Insn& in, uint16_t op, const ITypePtr& t) {
        // Stores the type as a raw pointer and does not keep it alive. Callers get t from
        // TypeOperand, which has already put it into out_->types.
        in.op = op;
        in.p = t.get();
        in.k = static_cast<uint8_t>(KindOf(t.get()));
    }

    void Verify() {
        // The output is given its full size before the walk, so that references to its elements
        // stay valid while other methods fill them in, whatever order the worklist takes.
        // OP_INVALID marks what has not been reached yet.
        out_->code.assign(raw_.size(), Insn{OP_INVALID, 0, 0, 0, 0, nullptr});
        out_->ilOffsets.clear();
        for (const auto& r : raw_) out_->ilOffsets.push_back(r.offset);
        state_.assign(raw_.size(), std::nullopt);
        // Has to come before the first Join, which would take index 0 for the end of the code and
        // then ask for the offset of an instruction that does not exist.
        if (raw_.empty()) Bad("the body is empty");
        Join(0, Stack{}, 0);
        for (const auto& c : out_->clauses) {
            // Handlers are entered by the runtime and not by a branch, so they are seeded here
            // with the stack they start with. A catch handler begins with the exception object
            // alone, typed as its clause says.
            if (c.kind == metadata::ExceptionClause::Catch)
                Join(c.handlerStart, Stack{SType{ST::O, c.type}}, 0);
            else if (c.kind == metadata::ExceptionClause::Filter) {
                // A filter expression and the handler it guards are two entry points, and both
                // start with the exception object. A filter names no class, so its type is
                // unknown.
                Join(c.filterStart, Stack{SType{ST::O, nullptr}}, 0);
                Join(c.handlerStart, Stack{SType{ST::O, nullptr}}, 0);
            } else {
                // The remaining kinds of handler receive no exception object and start with an
                // empty stack.
                Join(c.handlerStart, Stack{}, 0);
            }
        }
        while (!work_.empty()) {
            int32_t i = work_.back();
            work_.pop_back();
            // A copy is taken because Step changes the stack as it goes, while the recorded entry
            // state must stay as it was for later joins.
            Stack s = *state_[static_cast<size_t>(i)];
            Step(static_cast<size_t>(i), s);
        }
        static const std::string unreachable = "unreachable code was reached";
        for (auto& in : out_->code) {
            // Instructions the walk did not reach stay invalid and are given a message. The string
            // is static, so the pointer remains good for as long as compiled code exists.
            if (in.op == OP_INVALID) in.p = const_cast<std::string*>(&unreachable);
        }
        // Runs last because it matches finished opcodes, including the I4 forms that were chosen
        // from the operand types during the walk.
        Fuse();
    }

    // Replaces common short sequences by one instruction where nothing branches into them and
    // no exception clause starts or ends inside them.
    void Fuse() {
        // There is one element more than there are instructions, because a clause may end one past
        // the last of them.
        std::vector<bool> entered(raw_.size() + 1, false);
        for (size_t i = 0; i < raw_.size(); ++i) {
            for (int32_t t : raw_[i].targets) entered[static_cast<size_t>(index_.at(static_cast<uint32_t>(t)))] = true;
        }
        for (const auto& c : out_->clauses) {
            for (int32_t b : {c.tryStart, c.tryEnd, c.handlerStart, c.handlerEnd, c.filterStart}) {
                if (b >= 0 && static_cast<size_t>(b) <= raw_.size()) entered[static_cast<size_t>(b)] = true;
            }
        }
        auto& code = out_->code;
        // Tests the second to last instruction of a sequence of n starting at i. A branch to the
        // first is harmless, since the combined instruction is put there. The others keep their
        // own contents, so indices and IL offsets do not shift.
        auto free = [&](size_t i, size_t n) {
            if (i + n > code.size()) return false;
            for (size_t k = 1; k < n; ++k) {
                if (entered[i + k]) return false;
            }
            return true;
        };
        auto int32 = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
        for (size_t i = 0; i < code.size(); ++i) {
            Insn& a = code[i];
            if (a.op != OP_LD_P) continue;
            // The four-instruction form is tried first, since its first three instructions would
            // also match the shorter ADDC form. For slot 3, the sequence load 3, constant 1, add,
            // store 3 becomes INC_L_I4 with a = 3 and b = 1.
            if (free(i, 4) && code[i + 1].op == OP_LDC && code[i + 2].op == OP_ADD_I4 &&
                code[i + 3].op == OP_ST_P && code[i + 3].a == a.a && int32(code[i + 1].b)) {
                a.op = OP_INC_L_I4;
                a.b = code[i + 1].b;
                continue;
            }
            if (!free(i, 3)) continue;
            const Insn& b = code[i + 1];
            const Insn& c = code[i + 2];
            // An I4 compare is emitted only for two I4 operands, so a constant that holds the bits
            // of a floating-point number cannot match. For a branch on slot 2 less than 10, a
            // stays 2, b becomes 10 and k2 takes the condition.
            if (b.op == OP_LDC && c.op == OP_BCMP_I4 && int32(b.b)) {
                a.op = OP_BCMP_LC_I4;
                a.b = b.b;
                a.k2 = c.k2;
                // Field a already holds the slot and b the constant, so the branch target, an
                // instruction index, travels in the pointer field as an integer. It must be cast
                // back and not dereferenced.
                a.p = reinterpret_cast<void*>(static_cast<intptr_t>(c.a));
            } else if (b.op == OP_LD_P && c.op == OP_BCMP_I4) {
                a.op = OP_BCMP_LL_I4;
                a.b = b.a;
                a.k2 = c.k2;
                a.p = reinterpret_cast<void*>(static_cast<intptr_t>(c.a));
            } else if (b.op == OP_LDC && (c.op == OP_ADD_I4 || c.op == OP_SUB_I4) && int32(b.b)) {
                a.op = OP_ADDC_L_I4;
                // Subtracting a constant is folded into adding its negative: x - 5 is stored with
                // b = -5.
                a.b = c.op == OP_ADD_I4 ? b.b : -b.b;
                // Negating -2147483648 gives 2147483648, which does not fit in 32 bits. In that
                // case the plain load is restored, and the constant and the subtraction after it
                // run as they are.
                if (!int32(a.b)) a.op = OP_LD_P;
            } else if (b.op == OP_LD_P && c.op == OP_ADD_I4) {
                a.op = OP_ADD_LL_I4;
                a.b = b.a;
            }
        }
    }

    // Long and short forms of a branch share a condition; 0x3B and 0x2E both give C_EQ. The
    // default stands for 0x44 and 0x37, so this may be called with the two-operand branch opcodes
    // only.
    static Cond CondOf(uint16_t op) {
        switch (op) {
            case 0x3B: case 0x2E: return C_EQ;
            case 0x3C: case 0x2F: return C_GE;
            case 0x3D: case 0x30: return C_GT;
            case 0x3E: case 0x31: return C_LE;
            case 0x3F: case 0x32: return C_LT;
            case 0x40: case 0x33: return C_NE;
            case 0x41: case 0x34: return C_GE_UN;
            case 0x42: case 0x35: return C_GT_UN;
            case 0x43: case 0x36: return C_LE_UN;
            default: return C_LT_UN;
        }
    }

    // Checks a two-operand operation and chooses among its opcodes by operand type. The right
    // operand lies on top and is popped first. Mixed I4 and I8 give an I8 result and the 64-bit
    // opcode; two floating-point operands use f.
    uint16_t Binary(size_t i, Stack& s, uint16_t i4, uint16_t i8, uint16_t f) {
        SType b = Pop(s, i), a = Pop(s, i);
        ST t;
        if (a.st == ST::F && b.st == ST::F) {
            // Operations without a floating-point form pass 0 for f, and that is what is tested
            // here.
            if (f == 0) Bad("floating-point operands of an integer operation at " + At(i));
            t = ST::F;
        } else if ((a.st == ST::I4 || a.st == ST::I8) && (b.st == ST::I4 || b.st == ST::I8)) {
            t = (a.st == ST::I8 || b.st == ST::I8) ? ST::I8 : ST::I4;
        } else if ((a.st == ST::Ref && (b.st == ST::I4 || b.st == ST::I8)) && (i4 == OP_ADD_I4 || i4 == OP_SUB_I4)) {
            Bad("pointer arithmetic is not supported at " + At(i));
        } else {
            Bad("operands of mismatched types at " + At(i));
        }
        Push(s, SType{t, nullptr}, i);
        return t == ST::F ? f : t == ST::I8 ? i8 : i4;
    }

    uint16_t Shift(size_t i, Stack& s, uint16_t i4, uint16_t i8) {
        SType n = Pop(s, i), v = Pop(s, i);
        if ((n.st != ST::I4 && n.st != ST::I8) || (v.st != ST::I4 && v.st != ST::I8))
            Bad("shift of a non-integer at " + At(i));
        // The type of the shifted value decides the result and the opcode. The count may be I4 or
        // I8 without changing them: an I4 value shifted by an I8 count stays I4.
        Push(s, v, i);
        return v.st == ST::I8 ? i8 : i4;
    }

    uint16_t CompareOp(size_t i, const SType& a, const SType& b, uint16_t i4, uint16_t i8, uint16_t f, uint16_t o) {
        auto isInt = [](ST t) { return t == ST::I4 || t == ST::I8 || t == ST::Fn; };
        if (a.st == ST::I4 && b.st == ST::I4) return i4;
        // Reached when at least one side is not I4, so mixed widths and method pointers use the
        // 64-bit compare.
        if (isInt(a.st) && isInt(b.st)) return i8;
        if (a.st == ST::F && b.st == ST::F) return f;
        // Objects and references may be compared with one another, which lets a reference be
        // tested against null. A number against an object is refused below.
        if ((a.st == ST::O || a.st == ST::Ref) && (b.st == ST::O || b.st == ST::Ref)) return o;
        Bad("compare of mismatched types at " + At(i));
    }

    int Slot(int index) { return index; }

    // Guards the indexing of argTypes_ and argKinds_ that follows in Step. The opcode can ask for
    // an argument the method does not have, so this must be called first.
    void CheckArg(size_t i, int64_t n) {
        if (n < 0 || n >= static_cast<int64_t>(argTypes_.size())) Bad("argument index out of range at " + At(i));
    }
    void CheckLoc(size_t i, int64_t n) {
        if (n < 0 || n >= static_cast<int64_t>(localTypes_.size())) Bad("local index out of range at " + At(i));
    }

    ITypePtr TypeOperand(size_t i) {
        ITypePtr t = r_.TypeToken(static_cast<uint32_t>(raw_[i].operand));
        if (!t) Bad("bad type token at " + At(i));
        // The instruction will hold only a raw pointer, so the shared pointer is stored in the
        // result to keep the type alive as long as the compiled code.
        out_->types.push_back(t);
        return t;
    }

    // The T of a Nullable<T> type token, else null.
    ITypePtr NullableArgument(uint32_t token) {
        // The top byte 0x1B marks a type specification, the one table in which a generic instance
        // can be written. Rows count from 1: token 0x1B000002 reads typeSpecs[1], and row 0 is no
        // type. Any other token gives null.
        if ((token >> 24) != 0x1B || (token & 0xffffff) == 0 ||
            (token & 0xffffff) > module_.typeSpecs.size())
            return nullptr;
        const metadata::SigType& sig = module_.typeSpecs[(token & 0xffffff) - 1];
        if (sig.element != ElementType::GenericInst || sig.definitionName != "System.Nullable`1" ||
            sig.genericArguments.size() != 1)
            return nullptr;
        return r_.Type(sig.genericArguments[0]);
    }

    // The interpreted T of an IList<T>, ICollection<T>, IEnumerable<T>, IReadOnlyList<T> or
    // IReadOnlyCollection<T> type token (host generic names lose it; casts of arrays need it).
    ITypePtr CollectionElementArgument(uint32_t token) {
        if ((token >> 24) != 0x1B || (token & 0xffffff) == 0 ||
            (token & 0xffffff) > module_.typeSpecs.size())
            return nullptr;
        const metadata::SigType& sig = module_.typeSpecs[(token & 0xffffff) - 1];
        if (sig.element != ElementType::GenericInst || sig.genericArguments.size() != 1)
            return nullptr;
        static const char* const defs[] = {"System.Collections.Generic.IList`1",
                                           "System.Collections.Generic.ICollection`1",
                                           "System.Collections.Generic.IEnumerable`1",
                                           "System.Collections.Generic.IReadOnlyList`1",
                                           "System.Collections.Generic.IReadOnlyCollection`1"};
        bool collection = false;
        for (const char* d : defs) collection = collection || sig.definitionName == d;
        if (!collection) return nullptr;
        ITypePtr a = r_.Type(sig.genericArguments[0]);
        // A host element type gives null, and the cast then goes by the collection type alone.
        return a && a->IsInterpreted() ? a : nullptr;
    }

    // The interpreted enum T of a Nullable<T> type token (host generic names lose it).
    ITypePtr NullableEnumArgument(uint32_t token) {
        if ((token >> 24) != 0x1B || (token & 0xffffff) == 0 || (token & 0xffffff) > module_.typeSpecs.size())
            return nullptr;
        const metadata::SigType& sig = module_.typeSpecs[(token & 0xffffff) - 1];
        if (sig.element != ElementType::GenericInst || sig.definitionName != "System.Nullable`1" ||
            sig.genericArguments.size() != 1)
            return nullptr;
        ITypePtr a = r_.Type(sig.genericArguments[0]);
        // Host enums, and arguments that are not enums, give null, so box falls back to its
        // ordinary form for them.
        return a && a->IsInterpreted() && a->IsEnum() ? a : nullptr;
    }

    // Maps the typed forms of ldelem, ldind, stind and stelem to the kind of their element: 0x94,
    // 0x4A, 0x54 and 0x9E all mean I4. Opcodes not listed give Obj, so callers single out object
    // and native-integer forms themselves.
    K ElemKind(uint16_t op) {
        switch (op) {
            case 0x90: case 0x46: case 0x52: case 0x9C: return K::I1;
            case 0x91: case 0x47: return K::U1;
            case 0x92: case 0x48: case 0x53: case 0x9D: return K::I2;
            case 0x93: case 0x49: return K::U2;
            case 0x94: case 0x4A: case 0x54: case 0x9E: return K::I4;
            case 0x95: case 0x4B: return K::U4;
            case 0x96: case 0x4C: case 0x55: case 0x9F: return K::I8;
            // Three results share this line: 0x98, 0x56 and 0xA0 give R4, 0x99, 0x57 and 0xA1 give
            // R8, and the rest give I8. Native integers are thus handled as 64-bit values.
            case 0x97: case 0x4D: case 0x98: case 0x99: case 0x56: case 0x57: case 0x5A: case 0x5B: case 0xA0: case 0xA1: return op == 0x98 || op == 0x56 || op == 0xA0 ? K::R4 : op == 0x99 || op == 0x57 || op == 0xA1 ? K::R8 : K::I8;
            case 0x4E: return K::R4;
            case 0x4F: return K::R8;
            default: return K::Obj;
        }
    }

    void Step(size_t i, Stack& s);
    void EmitCall(size_t i, Stack& s, uint16_t opcode);
    bool EmitArrayMethod(size_t i, Stack& s, uint16_t opcode, uint32_t token);
    void EmitUnknownCall(size_t i, Stack& s, std::unique_ptr<CallSite>& cs, uint32_t token);
    const metadata::MemberRefInfo* HostMemberRef(uint32_t token);
    void EmitMissingMember(size_t i, const metadata::MemberRefInfo& mr);
    const metadata::MethodSig* CallSignature(uint32_t token, const IMethod& m, GenericContext& ctx);
    void ClassifyCall(CallSite& cs, const IMethod& m, const IType* declaring, const ITypePtr& declaringPtr);
    void EmitField(size_t i, Stack& s, uint16_t opcode);
    // A call's parameters, after its receiver: by-ref ones travel as references.
    static void AddParameters(CallSite& cs, Resolver& callee, const metadata::MethodSig& sig) {
        // The types are resolved in the callee's generic context, so a parameter declared as T
        // gets the argument given at this call. For a by-ref parameter the kind is Obj, while
        // argTypes keeps the pointee, which CheckArgument needs.
        for (const auto& p : sig.parameters) {
            ITypePtr pt = callee.Type(p.type);
            cs.argKinds.push_back(p.byRef ? K::Obj : KindOf(pt.get()));
            cs.argByRef.push_back(p.byRef);
            cs.argTypes.push_back(pt);
        }
    }
    void PopArguments(size_t i, Stack& s, CallSite& cs, bool interpreted);
    void EmitMissing(size_t i, Stack& s, std::unique_ptr<CallSite>& cs, const ITypePtr& owner,
                     const metadata::MemberRefInfo& mr);

    AppDomain& d_;
    const ILMethod& m_;
    const metadata::ModuleInfo& module_;
    Resolver r_;
    std::unique_ptr<Compiled> out_;
    std::vector<RawInsn> raw_;
    // Maps the byte offset at which an instruction starts, its first prefix included, to its index
    // in raw_.
    std::unordered_map<uint32_t, int32_t> index_;
    uint32_t codeSize_ = 0;
    int maxStack_ = 0;
    std::vector<SType> argTypes_, localTypes_;
    std::vector<K> argKinds_, localKinds_;
    bool hasReturn_ = false;
    bool returnsRef_ = false;
    K returnKind_ = K::Obj;
    SType returnType_;
    // The stack at the entry of each instruction, as the first path to reach it left it. An empty
    // optional means that no path has arrived yet.
    std::vector<std::optional<Stack>> state_;
    // Indices whose entry state is recorded but whose instruction has not been stepped yet. It is
    // used as a stack, so the latest join is handled first.
    std::vector<int32_t> work_;
};

// The member reference a token names when it is one of a host type (a MethodSpec's generic
// method counts), else null.
const metadata::MemberRefInfo* Decoder::HostMemberRef(uint32_t token) {
    // A token with top byte 0x2B stands for a generic method with its arguments, and its row names
    // the underlying method. That token is then examined like one given directly.
    if ((token >> 24) == 0x2B && (token & 0xffffff) > 0 &&
        (token & 0xffffff) <= module_.methodSpecs.size())
        token = module_.methodSpecs[(token & 0xffffff) - 1].method;
    if ((token >> 24) != 0x0A || (token & 0xffffff) == 0 ||
        (token & 0xffffff) > module_.memberReferences.size())
        return nullptr;
    const auto& mr = module_.memberReferences[(token & 0xffffff) - 1];
    ITypePtr owner = r_.Type(mr.parent);
    // The result points into the module's table and is not owned. An interpreted owner gives null,
    // which callers treat as a bad token: code for interpreted types must resolve now, while a
    // host member may fail later.
    return owner && !owner->IsInterpreted() ? &mr : nullptr;
}

// An instruction that raises MissingFieldException or MissingMethodException naming mr.
void Decoder::EmitMissingMember(size_t i, const metadata::MemberRefInfo& mr) {
    // Writes the instruction but leaves the simulated stack alone, so the caller must pop and push
    // what the real access would have. For a method the text has the form Ns.T.M(System.Int32,
    // System.String).
    std::string name = mr.parent.fullName + "." + mr.name;
    if (!mr.isField) {
        name += "(";
        for (size_t k = 0; k < mr.methodSignature.parameters.size(); ++k)
            name += (k ? ", " : "") + mr.methodSignature.parameters[k].type.fullName;
        name += ")";
    }
    // Each string has its own allocation, so the pointer in the instruction stays good when the
    // list of messages grows.
    out_->messages.push_back(std::make_unique<std::string>(std::move(name)));
    Insn& in = Emit(i, OP_MISSING);
    in.p = out_->messages.back().get();
    in.k = mr.isField ? 1 : 0;
}

// Handles the six field opcodes. The owner decides the opcode family: an interpreted field is
// reached by its index, a host field through its Field object.
void Decoder::EmitField(size_t i, Stack& s, uint16_t op) {
    ITypePtr owner;
    const Field* f = r_.FieldToken(static_cast<uint32_t>(raw_[i].operand), &owner);
    if (!f) {
        const metadata::MemberRefInfo* mr = HostMemberRef(static_cast<uint32_t>(raw_[i].operand));
        if (!mr || !mr->isField) Bad("bad field token at " + At(i));
        // A host field nobody bound: the access fails when it runs; what follows it is
        // checked with the field's declared type.
        const bool isStatic = op == 0x7E || op == 0x7F || op == 0x80;
        if (op == 0x7D || op == 0x80) Pop(s, i);  // the value stored
        if (!isStatic) {
            SType o = Pop(s, i);
            if (o.st != ST::O && o.st != ST::Ref && o.st != ST::S)
                Bad("field access of a non-object at " + At(i));
        }
        ITypePtr ft = r_.Type(mr->fieldType);
        // The two address forms push a reference to the field, the two loads push its value, and
        // the stores push nothing. The stack after a failing access thus has the shape that the
        // following code was written for.
        if (op == 0x7C || op == 0x7F)
            Push(s, SType{ST::Ref, ft}, i);
        else if (op != 0x7D && op != 0x80)
            Push(s, TypeS(ft, false), i);
        EmitMissingMember(i, *mr);
        return;
    }
    // With an owner, the field's type is worked out for that owner, as a field declared as T
    // requires. Otherwise the weak pointer is tried, and if it yields nothing the type is looked
    // up by name.
    ITypePtr ft = owner ? FieldTypeOf(d_, *owner, *f) : f->type.lock();
    if (!ft && !f->typeName.empty()) ft = d_.GetType(f->typeName);
    K k = KindOf(ft.get());
    // The field's own record says that it holds no object, yet the type resolved so far says that
    // it does. The kind is then taken from the type found by name.
    if (f->kind != ValueKind::Object && k == K::Obj) k = KindOf(d_.GetType(f->typeName).get());
    const bool interpreted = owner && owner->IsInterpreted();
    const bool isStatic = op == 0x7E || op == 0x7F || op == 0x80;
    if (isStatic != f->isStatic) Bad("static and instance field access mixed at " + At(i));
    // The instruction keeps raw pointers to the owner or to the field's type, so both are stored
    // in the result first.
    out_->types.push_back(owner);
    out_->types.push_back(ft);
    Insn& in = out_->code[i];
    in.a = f->index;
    in.k = static_cast<uint8_t>(k);
    // What p holds depends on the case: the owner type for an interpreted static field, with its
    // initialiser record in b as an integer; the field's type for an interpreted instance field;
    // the Field itself for a host one.
    if (isStatic) {
        if (interpreted) {
            TypeInfoX* ti = TypeInfoOf(d_, *owner);
            if (ti->cctor && owner.get() != m_.DeclaringType()) {
                // Checked before the access; the type's own methods run after it anyway.
            }
            in.p = const_cast<IType*>(owner.get());
            in.b = reinterpret_cast<int64_t>(ti);
        } else {
            in.p = const_cast<Field*>(f);
        }
    } else if (interpreted) {
        in.p = ft.get();
    } else {
        in.p = const_cast<Field*>(f);
    }
    switch (op) {
        case 0x7B: {  // ldfld
            SType o = Pop(s, i);
            if (o.st != ST::O && o.st != ST::Ref && o.st != ST::S) Bad("ldfld of a non-object at " + At(i));
            in.op = interpreted ? (k == K::Struct ? OP_LDFLD_S : OP_LDFLD) : OP_LDFLD_HOST;
            // A struct value can lie on the stack itself instead of behind a reference. The flag
            // tells the two apart, since the opcode is the same.
            if (o.st == ST::S) in.k2 = 1;  // owner is a struct value on the stack
            Push(s, TypeS(ft, false), i);
            break;
        }
        case 0x7C: {  // ldflda
            SType o = Pop(s, i);
            // Unlike ldfld, this does not accept a struct value: a temporary on the stack is no
            // place that a reference could go on pointing at.
            if (o.st != ST::O && o.st != ST::Ref) Bad("ldflda of a non-object at " + At(i));
            if (!interpreted) Bad("the address of a host field is not supported at " + At(i));
            in.op = OP_LDFLDA;
            Push(s, SType{ST::Ref, ft}, i);
            break;
        }
        case 0x7D: {  // stfld
            Pop(s, i);
            SType o = Pop(s, i);
            if (o.st != ST::O && o.st != ST::Ref) Bad("stfld of a non-object at " + At(i));
            in.op = interpreted ? OP_STFLD : OP_STFLD_HOST;
            break;
        }
        case 0x7E:
            in.op = interpreted ? (k == K::Struct ? OP_LDSFLD_S : OP_LDSFLD) : OP_LDSFLD_HOST;
            Push(s, TypeS(ft, false), i);
            break;
        case 0x7F:
            if (!interpreted) Bad("the address of a host field is not supported at " + At(i));
            in.op = OP_LDSFLDA;
            Push(s, SType{ST::Ref, ft}, i);
            break;
        default:  // stsfld
            Pop(s, i);
            in.op = interpreted ? OP_STSFLD : OP_STSFLD_HOST;
            break;
    }
}

// The members the runtime gives every multi-dimensional array type: its constructors, Get, Set
// and Address.
bool Decoder::EmitArrayMethod(size_t i, Stack& s, uint16_t op, uint32_t token) {
    // Returning false leaves the token to the ordinary call path and changes nothing. Once the
    // parent proves to be an array type, the call is either emitted here or rejected.
    if ((token >> 24) != 0x0A || (token & 0xffffff) == 0 ||
        (token & 0xffffff) > module_.memberReferences.size())
        return false;
    const metadata::MemberRefInfo& mr = module_.memberReferences[(token & 0xffffff) - 1];
    if (mr.isField || mr.parent.element != ElementType::Array || mr.parent.genericArguments.empty())
        return false;
    const int rank = static_cast<int>(mr.parent.arrayRank);
    ITypePtr element = r_.Type(mr.parent.genericArguments[0]);
    if (!element) Bad("bad array element type at " + At(i));
    ITypePtr arrayType = ArrayTypeOf(d_, element, rank);
    out_->types.push_back(element);
    const size_t params = mr.methodSignature.parameters.size();
    const K k = KindOf(element.get());
    auto index = [&](const SType& t) {
        if (t.st != ST::I4 && t.st != ST::I8) Bad("an array index that is no integer at " + At(i));
    };
    auto array = [&]() {
        // The array lies below the indices, so this is called after they have been popped.
        if (Pop(s, i).st != ST::O) Bad("an array method on a non-object at " + At(i));
    };
    Insn& in = out_->code[i];
    in.a = rank;
    in.k = static_cast<uint8_t>(k);
    in.p = element.get();
    if (mr.name == ".ctor" && op == 0x73) {
        // Rank 2 may be built from two lengths or from two pairs of lower bound and length. Two
        // parameters therefore give k2 = 0 and four give k2 = 1.
        if (params != static_cast<size_t>(rank) && params != 2 * static_cast<size_t>(rank))
            Bad("an array constructor of another rank at " + At(i));
        for (size_t n = 0; n < params; ++n) index(Pop(s, i));
        in.op = OP_MDNEW;
        in.k2 = params == static_cast<size_t>(rank) ? 0 : 1;
        Push(s, SType{ST::O, arrayType}, i);
    } else if (mr.name == "Get" && op != 0x73 && params == static_cast<size_t>(rank)) {
        for (size_t n = 0; n < params; ++n) index(Pop(s, i));
        array();
        in.op = OP_MDGET;
        Push(s, TypeS(element, false), i);
    } else if (mr.name == "Set" && op != 0x73 && params == static_cast<size_t>(rank) + 1) {
        // Set takes the value as its last operand, so it is popped first. For rank 2 there are
        // three parameters: the value, then two indices, then the array beneath them.
        Store(i, Pop(s, i), TypeS(element, false), "an array element");
        for (size_t n = 0; n < params - 1; ++n) index(Pop(s, i));
        array();
        in.op = OP_MDSET;
    } else if (mr.name == "Address" && op != 0x73 && params == static_cast<size_t>(rank)) {
        for (size_t n = 0; n < params; ++n) index(Pop(s, i));
        array();
        in.op = OP_MDADDR;
        Push(s, SType{ST::Ref, element}, i);
    } else {
        Bad("an unknown array method " + mr.name + " at " + At(i));
    }
    return true;
}

// Builds the call site for call, callvirt and newobj. Array members are tried first, then the
// method is resolved; one that does not resolve goes to EmitUnknownCall, which rejects it or lets
// it fail at run time.
void Decoder::EmitCall(size_t i, Stack& s, uint16_t op) {
    uint32_t token = static_cast<uint32_t>(raw_[i].operand);
    if (EmitArrayMethod(i, s, op, token)) return;
    IMethodPtr m = r_.MethodToken(token);
    auto cs = std::make_unique<CallSite>();
    cs->newobj = op == 0x73;
    cs->virt = op == 0x6F;
    if (!m) {
        EmitUnknownCall(i, s, cs, token);
        return;
    }
    cs->method = m;
    cs->hasThis = m->HasThis();
    if (cs->newobj && (!m->IsConstructor() || m->IsStatic())) Bad("newobj of a non-constructor at " + At(i));
    GenericContext ctx;
    const metadata::MethodSig* sig = CallSignature(token, *m, ctx);
    if (!sig) Bad("a call without a signature at " + At(i));
    // The signature is read in the callee's generic context and not in that of the current method.
    // The two can use the same parameter numbers for different types.
    Resolver callee(d_, module_, ctx);
    const IType* declaring = m->DeclaringType();
    ITypePtr declaringPtr = declaring ? std::const_pointer_cast<IType>(declaring->shared_from_this()) : nullptr;
    // The receiver becomes argument 0. For newobj there is none on the stack, because the object
    // is made by the instruction, so the constructor's own parameters start at index 0.
    if (cs->hasThis && !cs->newobj) {
        cs->argKinds.push_back(K::Obj);
        cs->argByRef.push_back(declaring && declaring->IsValueType());
        cs->argTypes.push_back(declaringPtr);
    }
    AddParameters(*cs, callee, *sig);
    cs->argc = static_cast<int>(cs->argKinds.size());
    if (static_cast<int>(s.size()) < cs->argc) Bad("stack underflow at a call at " + At(i));
    // Must come before ClassifyCall: it corrects the argument kinds, and ClassifyCall may copy
    // them into a second call site.
    PopArguments(i, s, *cs, m->IsInterpreted());
    if (cs->newobj) {
        cs->newType = declaringPtr;
        cs->hasResult = true;
        cs->resultKind = KindOf(declaring);
        cs->resultType = declaringPtr;
        if (IsDelegateType(declaring)) cs->special = CallSite::Special::DelegateCtor;
        // ClassifyCall is not used for newobj, so the initialiser of an interpreted type is noted
        // here, also when a type creates an instance of itself.
        if (declaring && declaring->IsInterpreted()) cs->cctor = TypeInfoOf(d_, *declaring);
        // The result is whatever the declaring type is on the stack, so a struct is pushed as a
        // value and a class as an object.
        Push(s, TypeS(declaringPtr, false), i);
    } else {
        cs->hasResult = sig->returnType.element != ElementType::Void;
        if (cs->hasResult) {
            ITypePtr rt = callee.Type(sig->returnType);
            cs->resultType = rt;
            cs->resultKind = KindOf(rt.get());
            if (sig->returnByRef) {
                // The reference comes back as it is (its owner and place).
                if (!m->IsInterpreted()) Bad("a host method returning a reference at " + At(i));
                // A returned reference is passed on as an object word, whatever it points at. The
                // static type pushed below still carries the pointee.
                cs->resultKind = K::Obj;
            }
            Push(s, TypeS(rt, sig->returnByRef), i);
        }
        ClassifyCall(*cs, *m, declaring, declaringPtr);
    }
    if (raw_[i].constrained) {
        cs->constrained = r_.TypeToken(raw_[i].constrained);
        if (!cs->constrained) Bad("bad constrained type at " + At(i));
    }
    // A site is marked fast when nothing about it needs a decision: no special handling, no
    // constrained receiver and no object to create. It is computed last, because the fields it
    // reads are filled in above.
    cs->fast = cs->special == CallSite::Special::None && !cs->constrained && !cs->newobj;
    Insn& in = Emit(i, cs->newobj ? OP_NEWOBJ : cs->virt ? OP_CALLVIRT : OP_CALL);
    // The raw pointer is taken before ownership moves to the list. Moving a unique_ptr does not
    // move the object, so the pointer stays good.
    in.p = cs.get();
    out_->sites.push_back(std::move(cs));
}

// A host member nobody described: the call fails when it runs, naming the member.
void Decoder::EmitUnknownCall(size_t i, Stack& s, std::unique_ptr<CallSite>& cs, uint32_t token) {
    auto bad = [&] {
        std::ostringstream o;
        o << std::hex << token;
        Bad("bad method token 0x" + o.str() + " at " + At(i));
    };
    uint32_t baseToken = token;
    // If the row is out of range the token is left as it was. It then fails the table test below,
    // so EmitMissing may index methodSpecs by this token without checking again.
    if ((token >> 24) == 0x2B && (token & 0xffffff) > 0 && (token & 0xffffff) <= module_.methodSpecs.size())
        baseToken = module_.methodSpecs[(token & 0xffffff) - 1].method;
    if ((baseToken >> 24) != 0x0A || (baseToken & 0xffffff) > module_.memberReferences.size() || (baseToken & 0xffffff) == 0)
        bad();
    const auto& mr = module_.memberReferences[(baseToken & 0xffffff) - 1];
    ITypePtr owner = r_.Type(mr.parent);
    // Only a host type's method may be left for run time. An interpreted owner, an owner that does
    // not resolve, or a field used as a method makes the body invalid.
    if (!owner || owner->IsInterpreted() || mr.isField) bad();
    EmitMissing(i, s, cs, owner, mr);
}

// The call's own signature, in the callee's generic context (filled in ctx); null when the
// method has none.
const metadata::MethodSig* Decoder::CallSignature(uint32_t token, const IMethod& m, GenericContext& ctx) {
    const metadata::MethodSig* sig = nullptr;
    uint32_t base = token;
    if ((token >> 24) == 0x2B) {
        uint32_t rid = token & 0xffffff;
        // The rows are read without range checks here and below, so the token must already have
        // been resolved, as it has in EmitCall.
        base = module_.methodSpecs[rid - 1].method;
        ctx.methodArgs = m.GenericArguments();
    }
    if ((base >> 24) == 0x0A) {
        const auto& mr = module_.memberReferences[(base & 0xffffff) - 1];
        sig = &mr.methodSignature;
        if (mr.parent.element == ElementType::GenericInst) {
            // The arguments are resolved in the current method's context. If this method's T is
            // int32 and the call is to a member of List<T>, the callee sees int32 as its first
            // type argument.
            for (const auto& a : mr.parent.genericArguments) ctx.typeArgs.push_back(r_.Type(a));
        }
    } else if (auto* im = dynamic_cast<const ILMethod*>(&m)) {
        if (const metadata::MethodInfo* mi = MetadataOf(*im)) sig = &mi->signature;
        // A method named directly, without a member reference, takes its type arguments from the
        // interpreted type that declares it.
        if (auto* dt = dynamic_cast<const ILType*>(m.DeclaringType())) ctx.typeArgs = dt->GenericArguments();
    }
    return sig;
}

// What a plain call (not newobj) runs first and how it runs: the callee type's initialiser, and
// the special handling of constructors of host bases, host values and delegates.
void Decoder::ClassifyCall(CallSite& cs, const IMethod& m, const IType* declaring, const ITypePtr& declaringPtr) {
    const std::string dn = declaring ? declaring->FullName() : std::string();
    // Static members and instance constructors of another type run its initialiser first.
    if ((m.IsStatic() || m.IsConstructor()) && declaring && declaring->IsInterpreted() &&
        declaring != m_.DeclaringType())
        cs.cctor = TypeInfoOf(d_, *declaring);
    if (m.Name() == ".ctor" && dn == "System.Object") {
        cs.special = CallSite::Special::ObjectCtor;
    } else if (m.Name() == ".ctor" && declaring && !declaring->IsInterpreted()) {
        // A base constructor call into a host exception is kept apart from other host bases, which
        // are treated like the constructor of System.Object unless a case below applies.
        cs.special = DerivesFromHostException(declaring) ? CallSite::Special::HostBaseCtor
                                                         : CallSite::Special::ObjectCtor;
        if (m_.DeclaringType() && !m_.DeclaringType()->IsInterpreted()) cs.special = CallSite::Special::None;
        // A host collection needs a real host object behind the interpreted one. That applies when
        // no adaptor is registered for the type and its constructor has code to run.
        const bool collectionBase = cs.special == CallSite::Special::ObjectCtor &&
                                    IsHostCollection(*declaring) && !d_.FindAdaptor(*declaring) &&
                                    HasHostBody(d_, m);
        if (declaring->IsValueType() || collectionBase) {
            // Initialising a host value in place, or the host collection an interpreted class
            // derives from: made as by newobj, then stored.
            cs.special = declaring->IsValueType() ? CallSite::Special::HostValueCtor
                                                  : CallSite::Special::HostBaseObject;
            auto n = std::make_shared<CallSite>();
            n->method = cs.method;
            n->newobj = true;
            n->hasResult = true;
            n->resultKind = KindOf(declaring);
            n->resultType = declaringPtr;
            n->newType = declaringPtr;
            // The second site describes the same constructor as newobj would see it, without
            // argument 0. A call with a receiver and one int32 has argc 2 here and argc 1 in the
            // copy.
            n->argKinds.assign(cs.argKinds.begin() + 1, cs.argKinds.end());
            n->argByRef.assign(cs.argByRef.begin() + 1, cs.argByRef.end());
            n->argTypes.assign(cs.argTypes.begin() + 1, cs.argTypes.end());
            n->argc = cs.argc - 1;
            cs.asNewobj = std::move(n);
        }
    } else if (m.Name() == "Invoke" && IsDelegateType(declaring)) {
        cs.special = CallSite::Special::DelegateInvoke;
    } else {
        cs.special = RuntimeSpecial(dn, m.Name(), m.ParameterCount(), m.IsStatic());
    }
}

// Pops a call's operands; a number passed where the parameter's type is not known as one (a
// host enum nobody described) travels as the number it is.
void Decoder::PopArguments(size_t i, Stack& s, CallSite& cs, bool interpreted) {
    // The last argument lies on top, so the parameters are walked from the end while the operands
    // are popped.
    for (int k = cs.argc - 1; k >= 0; --k) {
        SType t = Pop(s, i);
        auto ku = static_cast<size_t>(k);
        CheckArgument(i, t, cs, ku, interpreted);
        // By-ref parameters and those with a known non-object kind stay as declared. The rest take
        // their kind from the operand: an I4 passed for an undescribed host enum makes the kind
        // I4.
        if (cs.argByRef[ku] || cs.argKinds[ku] != K::Obj) continue;
        if (t.st == ST::I4) cs.argKinds[ku] = K::I4;
        else if (t.st == ST::I8) cs.argKinds[ku] = K::I8;
        else if (t.st == ST::F) cs.argKinds[ku] = K::R8;
        else if (t.st == ST::Ref) cs.argByRef[ku] = true;
    }
}

// Builds a call site from the member reference alone, since there is no method object to ask.
// Members that the executor implements itself still work; for the others the site carries a
// message for the failure.
void Decoder::EmitMissing(size_t i, Stack& s, std::unique_ptr<CallSite>& cs, const ITypePtr& owner,
                          const metadata::MemberRefInfo& mr) {
    const metadata::MethodSig& sig = mr.methodSignature;
    GenericContext ctx;
    if (mr.parent.element == ElementType::GenericInst) {
        for (const auto& a : mr.parent.genericArguments) ctx.typeArgs.push_back(r_.Type(a));
    }
    if ((static_cast<uint32_t>(raw_[i].operand) >> 24) == 0x2B) {
        const auto& ms = module_.methodSpecs[(static_cast<uint32_t>(raw_[i].operand) & 0xffffff) - 1];
        for (const auto& a : ms.instantiation) ctx.methodArgs.push_back(r_.Type(a));
    }
    Resolver callee(d_, module_, ctx);
    cs->hasThis = sig.hasThis;
    if (sig.hasThis && !cs->newobj) {
        cs->argKinds.push_back(K::Obj);
        cs->argByRef.push_back(owner->IsValueType());
        cs->argTypes.push_back(owner);
    }
    AddParameters(*cs, callee, sig);
    cs->argc = static_cast<int>(cs->argKinds.size());
    if (static_cast<int>(s.size()) < cs->argc) Bad("stack underflow at a call at " + At(i));
    // The last argument selects the rules for host methods, under which numbers may stand where
    // objects are declared.
    PopArguments(i, s, *cs, false);
    const std::string& dn = owner->FullName();
    cs->missingName = mr.name;
    // Checked first, so that a built-in member needs no description of its host method. A
    // signature without a receiver counts as static.
    CallSite::Special known = RuntimeSpecial(dn, mr.name, static_cast<int>(sig.parameters.size()), !sig.hasThis);
    if (known != CallSite::Special::None) {
        cs->special = known;
    } else if (dn == "System.Threading.Interlocked") {
        cs->special = CallSite::Special::Interlocked;
    } else if (dn == "System.Activator" && mr.name == "CreateInstance" && sig.genericParameterCount == 1 &&
               sig.parameters.empty()) {
        cs->special = CallSite::Special::CreateInstance;
        // The type to create is the first argument of the generic method, found in its method
        // specification. A token that leads to none cannot say what to make and rejects the body.
        if ((raw_[i].operand >> 24) == 0x2B) {
            const auto& ms = module_.methodSpecs[(static_cast<uint32_t>(raw_[i].operand) & 0xffffff) - 1];
            if (!ms.instantiation.empty()) cs->newType = r_.Type(ms.instantiation[0]);
        }
        if (!cs->newType) Bad("bad type argument of CreateInstance at " + At(i));
        cs->resultKind = KindOf(cs->newType.get());
        cs->resultType = cs->newType;
        cs->hasResult = true;
        // The result is T as the call names it, not the return type as the signature writes it.
        // This case therefore pushes and emits on its own and returns before the common code
        // below.
        Push(s, TypeS(cs->newType, false), i);
        Insn& in = Emit(i, OP_CALL);
        in.p = cs.get();
        out_->sites.push_back(std::move(cs));
        return;
    } else
    if (cs->newobj && IsDelegateType(owner.get())) {
        cs->special = CallSite::Special::DelegateCtor;
        cs->newType = owner;
    } else if (mr.name == "Invoke" && IsDelegateType(owner.get())) {
        cs->special = CallSite::Special::DelegateInvoke;
    } else if (mr.name == ".ctor" && !cs->newobj &&
        (dn == "System.Object" || !DerivesFromHostException(owner.get()))) {
        // A base constructor call that does not lead to a host exception is handled like that of
        // System.Object; the exceptions take the next branch.
        cs->special = CallSite::Special::ObjectCtor;
    } else if (mr.name == ".ctor" && !cs->newobj) {
        cs->special = CallSite::Special::HostBaseCtor;
    } else {
        cs->special = CallSite::Special::Missing;
        std::string text = dn + "." + mr.name + "(";
        for (size_t p = 0; p < sig.parameters.size(); ++p) {
            ITypePtr pt = callee.Type(sig.parameters[p].type);
            if (p) text += ", ";
            // A parameter whose type does not resolve is still named, with the text that the
            // signature holds.
            text += pt ? pt->FullName() : sig.parameters[p].type.fullName;
        }
        out_->messages.push_back(std::make_unique<std::string>(text + ")"));
        cs->message = out_->messages.back().get();
    }
    if (cs->newobj) {
        // Even if the call is bound to fail when it runs, its result is pushed with the declared
        // type, so that the code after it can be checked.
        cs->hasResult = true;
        cs->resultKind = KindOf(owner.get());
        cs->resultType = owner;
        Push(s, TypeS(owner, false), i);
    } else if (sig.returnType.element != ElementType::Void) {
        ITypePtr rt = callee.Type(sig.returnType);
        cs->hasResult = true;
        cs->resultType = rt;
        cs->resultKind = sig.returnByRef ? K::Obj : KindOf(rt.get());
        Push(s, TypeS(rt, sig.returnByRef), i);
    }
    Insn& in = Emit(i, cs->newobj ? OP_NEWOBJ : cs->virt ? OP_CALLVIRT : OP_CALL);
    in.p = cs.get();
    out_->sites.push_back(std::move(cs));
}

// Plays one instruction on the given stack: it pops and checks the operands, pushes the results,
// fills in code[i] and joins the stack to the places control can go next. A return, throw or
// unconditional jump clears fallsThrough; a conditional branch joins its target and then goes on
// to the next instruction.
void Decoder::Step(size_t i, Stack& s) {
    const RawInsn& ri = raw_[i];
    const uint16_t op = ri.opcode;
    bool fallsThrough = true;
    Insn& in = out_->code[i];
    auto primSlot = [](const SType& t) { return t.st == ST::I4 || t.st == ST::I8 || t.st == ST::F; };
    auto ldarg = [&](int64_t n) {
        CheckArg(i, n);
        // Struct values, numbers and the remaining values use different load opcodes. Fuse looks
        // for OP_LD_P, so only loads of numbers can start a combined instruction.
        in.op = argTypes_[static_cast<size_t>(n)].st == ST::S ? OP_LD_S : primSlot(argTypes_[static_cast<size_t>(n)]) ? OP_LD_P : OP_LD;
        in.a = static_cast<int32_t>(n);
        Push(s, argTypes_[static_cast<size_t>(n)], i);
    };
    auto ldloc = [&](int64_t n) {
        CheckLoc(i, n);
        in.op = localTypes_[static_cast<size_t>(n)].st == ST::S ? OP_LD_S : primSlot(localTypes_[static_cast<size_t>(n)]) ? OP_LD_P : OP_LD;
        // Locals follow the arguments in the frame. With argCount 3, local 1 is slot 4.
        in.a = out_->argCount + static_cast<int32_t>(n);
        Push(s, localTypes_[static_cast<size_t>(n)], i);
    };
    auto stloc = [&](int64_t n) {
        CheckLoc(i, n);
        Store(i, Pop(s, i), localTypes_[static_cast<size_t>(n)], "a local's value");
        in.op = OP_ST;
        in.a = out_->argCount + static_cast<int32_t>(n);
        in.k = static_cast<uint8_t>(localKinds_[static_cast<size_t>(n)]);
        K lk = localKinds_[static_cast<size_t>(n)];
        // The short store is for kinds that fill their stack type. The narrower integers and R4
        // keep the general store, which is given the kind in k, and so do objects and references.
        if (localTypes_[static_cast<size_t>(n)].st != ST::Ref && (lk == K::I4 || lk == K::U4 || lk == K::I8 || lk == K::U8 || lk == K::R8))
            in.op = OP_ST_P;
    };
    auto ldc = [&](int64_t v, ST t) {
        in.op = OP_LDC;
        in.b = v;
        Push(s, SType{t, nullptr}, i);
    };
    // Bit 0 of flags asks for an overflow check and bit 1 treats the source as unsigned. So
    // conv.r.un passes 2 and the conv.ovf forms ending in .un pass 3.
    auto conv = [&](K k, uint8_t flags) {
        SType v = Pop(s, i);
        if (v.st == ST::I4) in.op = OP_CONV_I4;
        else if (v.st == ST::I8 || v.st == ST::Fn || v.st == ST::Ref || v.st == ST::O) in.op = OP_CONV_I8;
        else if (v.st == ST::F) in.op = OP_CONV_F;
        else Bad("conversion of a non-number at " + At(i));
        if (v.st == ST::O) Bad("conversion of an object at " + At(i));
        in.k = static_cast<uint8_t>(k);
        in.k2 = flags;
        Push(s, SType{StackTypeOf(k), nullptr}, i);
    };
    switch (op) {
        case 0x00: in.op = OP_NOP; break;
        case 0x01: in.op = OP_NOP; break;  // break
        // The variable number is part of the opcode: 0x04 loads argument 2. The short local loads
        // and stores work the same way from 0x06 and 0x0A.
        case 0x02: case 0x03: case 0x04: case 0x05: ldarg(op - 0x02); break;
        case 0x06: case 0x07: case 0x08: case 0x09: ldloc(op - 0x06); break;
        case 0x0A: case 0x0B: case 0x0C: case 0x0D: stloc(op - 0x0A); break;
        case 0x0E: case 0xFE09: ldarg(ri.operand); break;
        case 0x0F: case 0xFE0A:
            CheckArg(i, ri.operand);
            // A stack type has room for one pointee, so a reference to a reference could not be
            // described. The same rule holds for locals.
            if (argTypes_[static_cast<size_t>(ri.operand)].st == ST::Ref) Bad("the address of a reference at " + At(i));
            in.op = OP_LDA;
            in.a = static_cast<int32_t>(ri.operand);
            Push(s, SType{ST::Ref, argTypes_[static_cast<size_t>(ri.operand)].type}, i);
            break;
        case 0x10: case 0xFE0B:
            CheckArg(i, ri.operand);
            Store(i, Pop(s, i), argTypes_[static_cast<size_t>(ri.operand)], "an argument's value");
            in.op = OP_ST;
            // Arguments are stored with the general opcode even when they are numbers, so the
            // increment pattern in Fuse, which ends in OP_ST_P, applies to locals alone.
            in.a = static_cast<int32_t>(ri.operand);
            in.k = static_cast<uint8_t>(argKinds_[static_cast<size_t>(ri.operand)]);
            break;
        case 0x11: case 0xFE0C: ldloc(ri.operand); break;
        case 0x12: case 0xFE0D:
            CheckLoc(i, ri.operand);
            if (localTypes_[static_cast<size_t>(ri.operand)].st == ST::Ref) Bad("the address of a reference at " + At(i));
            in.op = OP_LDA;
            in.a = out_->argCount + static_cast<int32_t>(ri.operand);
            Push(s, SType{ST::Ref, localTypes_[static_cast<size_t>(ri.operand)].type}, i);
            break;
        case 0x13: case 0xFE0E: stloc(ri.operand); break;
        case 0x14: in.op = OP_LDNULL; Push(s, SType{ST::O, nullptr}, i); break;
        case 0x15: case 0x16: case 0x17: case 0x18: case 0x19: case 0x1A: case 0x1B: case 0x1C: case 0x1D: case 0x1E:
            // Opcode 0x16 is the constant 0, so 0x15 gives -1 and 0x1E gives 8.
            ldc(static_cast<int64_t>(op) - 0x16, ST::I4); break;
        case 0x1F: case 0x20: ldc(static_cast<int32_t>(ri.operand), ST::I4); break;
        case 0x21: ldc(ri.operand, ST::I8); break;
        case 0x22: {
            float f;
            uint32_t bits = static_cast<uint32_t>(ri.operand);
            std::memcpy(&f, &bits, 4);
            // Floating-point values are held on the stack as doubles, so a float constant is
            // widened now. For 1.5f the field b receives 0x3FF8000000000000, the bits of the
            // double 1.5.
            ldc(std::bit_cast<int64_t>(static_cast<double>(f)), ST::F);
            break;
        }
        case 0x23: ldc(ri.operand, ST::F); break;
        case 0x25: {
            SType t = Pop(s, i);
            in.op = t.st == ST::S ? OP_DUP_S : OP_DUP;
            Push(s, t, i);
            // Two pushes after one pop make the depth check apply to the second copy too.
            Push(s, t, i);
            break;
        }
        case 0x26: Pop(s, i); in.op = OP_POP; break;
        case 0x27: Bad("jmp is not supported at " + At(i));
        case 0x28: case 0x6F: case 0x73: EmitCall(i, s, op); break;
        case 0x29: Bad("calli is not supported at " + At(i));
        case 0x2A: {
            in.op = OP_RET;
            if (hasReturn_) {
                Store(i, Pop(s, i), returnType_, "a result");
                // Tells the run loop that there is a result to take; for a void method the field
                // stays 0.
                in.a = 1;
                in.k = static_cast<uint8_t>(returnKind_);
                in.k2 = returnsRef_ ? 1 : 0;  // checked when it runs: not into the frame itself
            }
            // The result has been popped by now, so anything that remains means the body left
            // values behind.
            if (!s.empty()) Bad("the stack is not empty at ret at " + At(i));
            fallsThrough = false;
            break;
        }
        case 0x2B: case 0x38:
            in.op = OP_BR;
            in.a = Target(i);
            Join(in.a, s, i);
            fallsThrough = false;
            break;
        case 0x2C: case 0x39: case 0x2D: case 0x3A: {
            SType v = Pop(s, i);
            // Integers, method pointers, objects and references may be tested against zero or
            // null. Floating-point numbers and structs may not.
            if (v.st == ST::F || v.st == ST::S) Bad("brtrue of a non-integer at " + At(i));
            in.op = (op == 0x2D || op == 0x3A) ? OP_BRTRUE : OP_BRFALSE;
            in.a = Target(i);
            Join(in.a, s, i);
            break;
        }
        case 0x45: {
            SType v = Pop(s, i);
            if (v.st != ST::I4 && v.st != ST::I8) Bad("switch on a non-integer at " + At(i));
            std::vector<int32_t> targets;
            for (size_t k = 0; k < ri.targets.size(); ++k) targets.push_back(Target(i, k));
            // The stack is the same for each target. Control also falls through, since a value
            // outside the table continues with the next instruction.
            for (int32_t t : targets) Join(t, s, i);
            out_->switches.push_back(std::move(targets));
            in.op = OP_SWITCH;
            // The instruction points at an element of the list, so the container must not move its
            // elements when another switch is added.
            in.p = &out_->switches.back();
            break;
        }
        case 0xDD: case 0xDE: {  // leave
            // Leaving a protected block discards whatever is on the stack, so the target is
            // entered with an empty one.
            s.clear();
            auto li = std::make_unique<LeaveInfo>();
            li->target = Target(i);
            for (size_t c = 0; c < out_->clauses.size(); ++c) {
                const Clause& cl = out_->clauses[c];
                bool inTry = static_cast<int32_t>(i) >= cl.tryStart && static_cast<int32_t>(i) < cl.tryEnd;
                bool targetIn = li->target >= cl.tryStart && li->target < cl.tryEnd;
                // Collects the finally blocks that are left on the way, in table order, which puts
                // inner blocks before outer ones. Leaving index 5 for 20 with tries of 2 to 8 and
                // 0 to 12 lists both; leaving for 10 lists the inner one alone.
                if (cl.kind == metadata::ExceptionClause::Finally && inTry && !targetIn)
                    li->finallys.push_back(static_cast<int32_t>(c));
            }
            Join(li->target, s, i);
            in.op = OP_LEAVE;
            in.p = li.get();
            out_->leaves.push_back(std::move(li));
            fallsThrough = false;
            break;
        }
        // Has no successor here, because where control goes depends on what started the handler.
        // The target of a leave was already joined by the leave itself.
        case 0xDC: in.op = OP_ENDFINALLY; s.clear(); fallsThrough = false; break;
        case 0xFE11: {
            // The popped value is the filter's decision. The handler that may follow was seeded in
            // Verify, so nothing is joined here.
            Pop(s, i);
            if (!s.empty()) Bad("the stack is not empty at endfilter at " + At(i));
            in.op = OP_ENDFILTER;
            fallsThrough = false;
            break;
        }
        case 0x7A: Pop(s, i); in.op = OP_THROW; fallsThrough = false; break;
        case 0xFE1A: in.op = OP_RETHROW; fallsThrough = false; break;
        case 0x58: in.op = Binary(i, s, OP_ADD_I4, OP_ADD_I8, OP_ADD_F); break;
        case 0x59: in.op = Binary(i, s, OP_SUB_I4, OP_SUB_I8, OP_SUB_F); break;
        case 0x5A: in.op = Binary(i, s, OP_MUL_I4, OP_MUL_I8, OP_MUL_F); break;
        case 0x5B: in.op = Binary(i, s, OP_DIV_I4, OP_DIV_I8, OP_DIV_F); break;
        case 0x5C: in.op = Binary(i, s, OP_DIV_UN_I4, OP_DIV_UN_I8, 0); break;
        case 0x5D: in.op = Binary(i, s, OP_REM_I4, OP_REM_I8, OP_REM_F); break;
        case 0x5E: in.op = Binary(i, s, OP_REM_UN_I4, OP_REM_UN_I8, 0); break;
        // One opcode serves both widths, while Binary still pushes I4 or I8 according to the
        // operands. The 0 refuses floating-point operands.
        case 0x5F: in.op = Binary(i, s, OP_AND, OP_AND, 0); break;
        case 0x60: in.op = Binary(i, s, OP_OR, OP_OR, 0); break;
        case 0x61: in.op = Binary(i, s, OP_XOR, OP_XOR, 0); break;
        case 0x62: in.op = Shift(i, s, OP_SHL_I4, OP_SHL_I8); break;
        case 0x63: in.op = Shift(i, s, OP_SHR_I4, OP_SHR_I8); break;
        case 0x64: in.op = Shift(i, s, OP_SHR_UN_I4, OP_SHR_UN_I8); break;
        case 0x65: {
            SType v = Pop(s, i);
            if (v.st == ST::I4) in.op = OP_NEG_I4;
            else if (v.st == ST::I8) in.op = OP_NEG_I8;
            else if (v.st == ST::F) in.op = OP_NEG_F;
            else Bad("neg of a non-number at " + At(i));
            Push(s, v, i);
            break;
        }
        case 0x66: {
            SType v = Pop(s, i);
            if (v.st != ST::I4 && v.st != ST::I8) Bad("not of a non-integer at " + At(i));
            in.op = OP_NOT;
            Push(s, v, i);
            break;
        }
        case 0xD6: in.op = Binary(i, s, OP_ADD_OVF_I4, OP_ADD_OVF_I8, 0); break;
        case 0xD7: in.op = Binary(i, s, OP_ADD_OVF_UN_I4, OP_ADD_OVF_UN_I8, 0); break;
        case 0xD8: in.op = Binary(i, s, OP_MUL_OVF_I4, OP_MUL_OVF_I8, 0); break;
        case 0xD9: in.op = Binary(i, s, OP_MUL_OVF_UN_I4, OP_MUL_OVF_UN_I8, 0); break;
        case 0xDA: in.op = Binary(i, s, OP_SUB_OVF_I4, OP_SUB_OVF_I8, 0); break;
        case 0xDB: in.op = Binary(i, s, OP_SUB_OVF_UN_I4, OP_SUB_OVF_UN_I8, 0); break;
        // Conversions.
        case 0x67: conv(K::I1, 0); break;
        case 0x68: conv(K::I2, 0); break;
        case 0x69: conv(K::I4, 0); break;
        case 0x6A: conv(K::I8, 0); break;
        case 0x6B: conv(K::R4, 0); break;
        case 0x6C: conv(K::R8, 0); break;
        case 0x6D: conv(K::U4, 0); break;
        case 0x6E: conv(K::U8, 0); break;
        case 0x76: conv(K::R8, 2); break;  // conv.r.un
        case 0xD1: conv(K::U2, 0); break;
        case 0xD2: conv(K::U1, 0); break;
        case 0xD3: conv(K::I8, 0); break;  // conv.i
        case 0xE0: conv(K::U8, 0); break;  // conv.u
        case 0xB3: conv(K::I1, 1); break;
        case 0xB4: conv(K::U1, 1); break;
        case 0xB5: conv(K::I2, 1); break;
        case 0xB6: conv(K::U2, 1); break;
        case 0xB7: conv(K::I4, 1); break;
        case 0xB8: conv(K::U4, 1); break;
        case 0xB9: conv(K::I8, 1); break;
        case 0xBA: conv(K::U8, 1); break;
        case 0xD4: conv(K::I8, 1); break;
        case 0xD5: conv(K::U8, 1); break;
        case 0x82: conv(K::I1, 3); break;
        case 0x83: conv(K::I2, 3); break;
        case 0x84: conv(K::I4, 3); break;
        case 0x85: conv(K::I8, 3); break;
        case 0x86: conv(K::U1, 3); break;
        case 0x87: conv(K::U2, 3); break;
        case 0x88: conv(K::U4, 3); break;
        case 0x89: conv(K::U8, 3); break;
        case 0x8A: conv(K::I8, 3); break;
        case 0x8B: conv(K::U8, 3); break;
        case 0xC3: {
            SType v = Pop(s, i);
            if (v.st != ST::F) Bad("ckfinite of a non-float at " + At(i));
            in.op = OP_CKFINITE;
            Push(s, v, i);
            break;
        }
        case 0xFE01: case 0xFE02: case 0xFE03: case 0xFE04: case 0xFE05: {
            SType b = Pop(s, i), a = Pop(s, i);
            in.op = CompareOp(i, a, b, OP_CMP_I4, OP_CMP_I8, OP_CMP_F, OP_CMP_O);
            static const Cond conds[] = {C_EQ, C_GT, C_GT_UN, C_LT, C_LT_UN};
            // The table follows the order of the opcodes from 0xFE01 on, so 0xFE02 picks the
            // second entry, C_GT.
            in.k2 = conds[op - 0xFE01];
            // References have no order, but compilers write a test for not null as cgt.un against
            // null. The unsigned forms are therefore accepted beside equality, and the signed ones
            // are not.
            if (in.op == OP_CMP_O && in.k2 != C_EQ && in.k2 != C_GT_UN && in.k2 != C_LT_UN) Bad("ordered compare of references at " + At(i));
            Push(s, SType{ST::I4, nullptr}, i);
            break;
        }
        case 0x2E: case 0x2F: case 0x30: case 0x31: case 0x32: case 0x33: case 0x34: case 0x35: case 0x36: case 0x37:
        case 0x3B: case 0x3C: case 0x3D: case 0x3E: case 0x3F: case 0x40: case 0x41: case 0x42: case 0x43: case 0x44: {
            SType b = Pop(s, i), a = Pop(s, i);
            in.op = CompareOp(i, a, b, OP_BCMP_I4, OP_BCMP_I8, OP_BCMP_F, OP_BCMP_O);
            in.k2 = CondOf(op);
            in.a = Target(i);
            Join(in.a, s, i);
            break;
        }
        // Indirect loads and stores.
        case 0x46: case 0x47: case 0x48: case 0x49: case 0x4A: case 0x4B: case 0x4C: case 0x4D: case 0x4E: case 0x4F: case 0x50: {
            SType p = Pop(s, i);
            if (p.st != ST::Ref) Bad("ldind of a non-reference at " + At(i));
            // The object form and the native-integer form are picked out before ElemKind is asked.
            // Pointer then requires a place of the matching class.
            K k = op == 0x50 ? K::Obj : op == 0x4D ? K::I8 : ElemKind(op);
            Pointer(i, p, k);
            in.op = OP_LDOBJ;
            in.k = static_cast<uint8_t>(k);
            Push(s, SType{StackTypeOf(k), nullptr}, i);
            break;
        }
        case 0x51: case 0x52: case 0x53: case 0x54: case 0x55: case 0x56: case 0x57: case 0xDF: {
            SType v = Pop(s, i);
            SType p = Pop(s, i);
            if (p.st != ST::Ref) Bad("stind of a non-reference at " + At(i));
            K k = op == 0x51 ? K::Obj : op == 0xDF ? K::I8 : ElemKind(op);
            Pointer(i, p, k);
            // Only the object form needs this check of the value. For the other kinds, Pointer has
            // already made sure that the place holds numbers.
            if (k == K::Obj) Store(i, v, SType{ST::O, nullptr}, "a stored value");
            in.op = OP_STOBJ;
            in.k = static_cast<uint8_t>(k);
            break;
        }
        case 0x71: {  // ldobj
            ITypePtr t = TypeOperand(i);
            SType p = Pop(s, i);
            if (p.st != ST::Ref) Bad("ldobj of a non-reference at " + At(i));
            // The type named by the instruction, not the static pointee, decides which class of
            // reference is acceptable and what is pushed.
            Pointer(i, p, KindOf(t.get()));
            in.op = OP_LDOBJ;
            in.k = static_cast<uint8_t>(KindOf(t.get()));
            in.p = t.get();
            Push(s, TypeS(t, false), i);
            break;
        }
        case 0x81: {  // stobj
            ITypePtr t = TypeOperand(i);
            Store(i, Pop(s, i), TypeS(t, false), "a stored value");
            Pointer(i, Pop(s, i), KindOf(t.get()));
            in.op = OP_STOBJ;
            in.k = static_cast<uint8_t>(KindOf(t.get()));
            in.p = t.get();
            break;
        }
        case 0x70: {  // cpobj
            ITypePtr t = TypeOperand(i);
            // The source lies on top and the destination below it. Both must point at places of
            // the class that the operand type calls for.
            Pointer(i, Pop(s, i), KindOf(t.get()));
            Pointer(i, Pop(s, i), KindOf(t.get()));
            in.op = OP_CPOBJ;
            in.k = static_cast<uint8_t>(KindOf(t.get()));
            in.p = t.get();
            break;
        }
        case 0x72: {  // ldstr
            uint32_t token = static_cast<uint32_t>(ri.operand);
            // User strings have the top byte 0x70 in their tokens; the lower three bytes are the
            // offset into the string heap.
            if ((token >> 24) != 0x70) Bad("bad string token at " + At(i));
            std::string text;
            try {
                text = module_.UserString(token & 0xffffff);
            } catch (const runtime::ManagedError&) {
                Bad("bad string token at " + At(i));
            }
            out_->constants.push_back(d_.Intern(text));
            in.op = OP_LDSTR;
            // The instruction points at the list element itself, so adding further constants must
            // not move earlier ones. The same holds for ldtoken.
            in.p = &out_->constants.back();
            Push(s, SType{ST::O, nullptr}, i);
            break;
        }
        case 0x74: case 0x75: {
            ITypePtr t = TypeOperand(i);
            SType v = Pop(s, i);
            if (v.st != ST::O) Bad("cast of a non-object at " + At(i));
            in.op = op == 0x74 ? OP_CASTCLASS : OP_ISINST;
            in.p = t.get();
            // A nullable's value is null or the box of its argument's type.
            if (ITypePtr a = NullableArgument(static_cast<uint32_t>(ri.operand))) {
                out_->types.push_back(a);
                in.p = a.get();
            } else if (ITypePtr e = CollectionElementArgument(static_cast<uint32_t>(ri.operand))) {
                out_->types.push_back(e);
                // The cast keeps the collection type in p and receives the element type in b as an
                // integer. For a cast to IList<Item> with Item interpreted, p is the collection
                // and b points at Item.
                in.b = reinterpret_cast<int64_t>(e.get());
            }
            Push(s, SType{ST::O, t}, i);
            break;
        }
        case 0x8C: {  // box
            ITypePtr t = TypeOperand(i);
            // The operand must fit the type it is boxed as. A number is refused where that type is
            // held as an object or a struct.
            Store(i, Pop(s, i), TypeS(t, false), "a boxed value");
            Typed(in, OP_BOX, t);
            if (ITypePtr e = NullableEnumArgument(static_cast<uint32_t>(ri.operand))) {
                out_->types.push_back(e);
                // The opcode and the type change to the enum's, while k keeps the kind of the
                // nullable type that Typed stored.
                in.op = OP_BOX_NULLABLE;
                in.p = e.get();
            }
            Push(s, SType{ST::O, t}, i);
            break;
        }
        case 0x79: {  // unbox
            ITypePtr t = TypeOperand(i);
            if (Pop(s, i).st != ST::O) Bad("unbox of a non-object at " + At(i));
            Typed(in, OP_UNBOX, t);
            Push(s, SType{ST::Ref, t}, i);
            break;
        }
        case 0xA5: {  // unbox.any
            ITypePtr t = TypeOperand(i);
            if (Pop(s, i).st != ST::O) Bad("unbox.any of a non-object at " + At(i));
            Typed(in, OP_UNBOX_ANY, t);
            // The special form is taken only if the nullable type itself is held as an object. The
            // instruction then names the argument's type and kind, and k2 = 1 marks it as the
            // nullable case.
            if (ITypePtr a = NullableArgument(static_cast<uint32_t>(ri.operand));
                a && in.k == static_cast<uint8_t>(K::Obj)) {
                // Null, or a box of exactly the argument's type, which stays the value.
                out_->types.push_back(a);
                in.p = a.get();
                in.k = static_cast<uint8_t>(KindOf(a.get()));
                in.k2 = 1;
            }
            Push(s, TypeS(t, false), i);
            break;
        }
        case 0x8D: {  // newarr
            ITypePtr t = TypeOperand(i);
            SType n = Pop(s, i);
            if (n.st != ST::I4 && n.st != ST::I8) Bad("newarr with a non-integer length at " + At(i));
            in.op = OP_NEWARR;
            in.p = t.get();
            Push(s, SType{ST::O, ArrayTypeOf(d_, t)}, i);
            break;
        }
        case 0x8E: {
            if (Pop(s, i).st != ST::O) Bad("ldlen of a non-array at " + At(i));
            in.op = OP_LDLEN;
            // CIL gives the length as a native integer, which is I8 here. Code that wants an int32
            // converts it afterwards.
            Push(s, SType{ST::I8, nullptr}, i);
            break;
        }
        case 0x8F: {  // ldelema
            ITypePtr t = TypeOperand(i);
            Pop(s, i);
            Pop(s, i);
            in.op = OP_LDELEMA;
            in.p = t.get();
            Push(s, SType{ST::Ref, t}, i);
            break;
        }
        case 0x90: case 0x91: case 0x92: case 0x93: case 0x94: case 0x95: case 0x96: case 0x97: case 0x98: case 0x99: case 0x9A: case 0xA3: {
            // Stays null for the short forms, which name a kind and no type, so in.p is null for
            // them as well.
            ITypePtr t;
            K k;
            if (op == 0xA3) {
                t = TypeOperand(i);
                k = KindOf(t.get());
            } else {
                k = op == 0x9A ? K::Obj : op == 0x97 ? K::I8 : ElemKind(op);
            }
            SType idx = Pop(s, i), arr = Pop(s, i);
            if (arr.st != ST::O || (idx.st != ST::I4 && idx.st != ST::I8)) Bad("bad ldelem operands at " + At(i));
            in.op = k == K::Struct ? OP_LDELEM_S : OP_LDELEM;
            in.k = static_cast<uint8_t>(k);
            in.p = t.get();
            // A struct element is pushed with its type. For other elements only the stack category
            // is kept, without a static type.
            Push(s, TypeS(t, false).st == ST::S ? TypeS(t, false) : SType{StackTypeOf(k), nullptr}, i);
            break;
        }
        case 0x9B: case 0x9C: case 0x9D: case 0x9E: case 0x9F: case 0xA0: case 0xA1: case 0xA2: case 0xA4: {
            K k;
            if (op == 0xA4) {
                ITypePtr t = TypeOperand(i);
                k = KindOf(t.get());
            } else {
                k = op == 0xA2 ? K::Obj : op == 0x9B ? K::I8 : ElemKind(op);
            }
            Pop(s, i);
            SType idx = Pop(s, i), arr = Pop(s, i);
            if (arr.st != ST::O || (idx.st != ST::I4 && idx.st != ST::I8)) Bad("bad stelem operands at " + At(i));
            in.op = OP_STELEM;
            in.k = static_cast<uint8_t>(k);
            break;
        }
        case 0x7B: case 0x7C: case 0x7D: case 0x7E: case 0x7F: case 0x80: EmitField(i, s, op); break;
        case 0xD0: {  // ldtoken
            uint32_t token = static_cast<uint32_t>(ri.operand);
            uint32_t table = token >> 24;
            runtime::Object obj;
            // These three tables hold types. A member reference can be a field or a method, so its
            // row is consulted before the token is taken for a field; the tokens that are left are
            // resolved as methods.
            if (table == 0x01 || table == 0x02 || table == 0x1B) {
                obj = MakeTypeObject(TypeOperand(i));
            } else if (table == 0x04 || (table == 0x0A && module_.memberReferences.size() >= (token & 0xffffff) &&
                                         module_.memberReferences[(token & 0xffffff) - 1].isField)) {
                ITypePtr owner;
                const Field* f = r_.FieldToken(token, &owner);
                if (!f) Bad("bad field token at " + At(i));
                out_->types.push_back(owner);
                obj = std::make_shared<FieldHandleObject>(f, m_.Module());
            } else {
                IMethodPtr mm = r_.MethodToken(token);
                if (!mm) Bad("bad method token at " + At(i));
                obj = std::make_shared<MethodHandleObject>(mm);
            }
            out_->constants.push_back(obj);
            in.op = OP_LDTOKEN;
            in.p = &out_->constants.back();
            Push(s, SType{ST::O, nullptr}, i);
            break;
        }
        case 0xFE06: case 0xFE07: {  // ldftn, ldvirtftn
            IMethodPtr mm = r_.MethodToken(static_cast<uint32_t>(ri.operand));
            // A host method that cannot be found is not an error yet. The instruction raises when
            // it runs, and a method pointer is pushed so that the delegate constructor behind it
            // still passes its checks.
            const metadata::MemberRefInfo* missing =
                mm ? nullptr : HostMemberRef(static_cast<uint32_t>(ri.operand));
            if (!mm && (!missing || missing->isField)) Bad("bad method token at " + At(i));
            if (op == 0xFE07 && Pop(s, i).st != ST::O) Bad("ldvirtftn of a non-object at " + At(i));
            if (missing) {
                EmitMissingMember(i, *missing);
                Push(s, SType{ST::Fn, nullptr}, i);
                break;
            }
            auto cs = std::make_unique<CallSite>();
            // This site carries nothing but the method. It gives the instruction a pointer that
            // lives as long as the compiled code.
            cs->method = mm;
            in.op = op == 0xFE06 ? OP_LDFTN : OP_LDVIRTFTN;
            in.p = cs.get();
            out_->sites.push_back(std::move(cs));
            Push(s, SType{ST::Fn, nullptr}, i);
            break;
        }
        case 0xFE15: {  // initobj
            ITypePtr t = TypeOperand(i);
            if (Pop(s, i).st != ST::Ref) Bad("initobj of a non-reference at " + At(i));
            Typed(in, OP_INITOBJ, t);
            break;
        }
        case 0xFE1C: {  // sizeof
            ITypePtr t = TypeOperand(i);
            // Indexed by the numeric value of the kind, so the entries must keep the order of that
            // enum.
            static const int sizes[] = {1, 1, 2, 2, 4, 4, 8, 8, 4, 8, 8, 8};
            K k = KindOf(t.get());
            in.op = OP_SIZEOF;
            // A struct counts 8 bytes per instance field: three fields give 24. One without fields
            // counts as 8 and not 0.
            in.a = k == K::Struct ? 8 * std::max(1, t->InstanceFieldCount()) : sizes[static_cast<int>(k)];
            Push(s, SType{ST::I4, nullptr}, i);
            break;
        }
        // These cases need no break, since Bad throws. The instructions exist in CIL but have no
        // counterpart in the executor, so a method that reaches one is rejected as a whole.
        case 0xFE0F: Bad("localloc is not supported at " + At(i));
        case 0xFE00: Bad("arglist is not supported at " + At(i));
        case 0xC6: case 0xC2: case 0xFE1D: Bad("typed references are not supported at " + At(i));
        case 0xFE17: case 0xFE18: Bad("cpblk and initblk are not supported at " + At(i));
        default: {
            std::ostringstream o;
            o << "unknown opcode 0x" << std::hex << op << " at " << At(i);
            Bad(o.str());
        }
    }
    if (fallsThrough) {
        // The last instruction must not be one that runs on. Where there is a successor it is
        // joined after a branch target and hence stepped first, as the worklist takes the newest
        // entry.
        if (i + 1 >= raw_.size()) Bad("control falls off the end of the body at " + At(i));
        Join(static_cast<int32_t>(i + 1), s, i);
    }
}

}  // namespace

// Returns the cached result or decodes the method now. The domain's lock is held throughout, so
// two threads cannot decode the same method at once. The returned object stays owned by the cache.
Compiled* CompiledOf(AppDomain& d, const IMethod& m) {
    DomainState& st = StateOf(d);
    std::lock_guard lock(st.mutex);
    auto it = st.compiled.find(&m);
    if (it != st.compiled.end()) return it->second.get();
    auto* il = dynamic_cast<const ILMethod*>(&m);
    if (!il || !il->Module() || il->Rva() == 0) {
        // A method that is not interpreted, or has no body (an RVA of 0), is remembered as null.
        // Later calls then return from the lookup above, and callers must expect a null result.
        st.compiled[&m] = nullptr;
        return nullptr;
    }
    // If decoding throws, the line that stores the result is not reached. A later call for the
    // method decodes it again and reports the error again.
    std::unique_ptr<Compiled> c = Decoder(d, *il).Run();
    // Taken before the move, since c is empty afterwards.
    Compiled* raw = c.get();
    st.compiled[&m] = std::move(c);
    return raw;
}

}  // namespace interp::exec
