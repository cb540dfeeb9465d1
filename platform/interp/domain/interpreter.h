// The interpreter: one evaluation stack of slots, its managed-object list and the interpreted call
// frames of one thread. Handlers in the redirection calling shape receive it and use the stack
// operations below. Value types kept unboxed live in a region that grows down from the end of the
// stack. Slot pointers stay valid for the interpreter's life (the stack never moves). One thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/interp/domain/slot.h"
#include "platform/interp/domain/types.h"

namespace interp {

class AppDomain;

class Interpreter {
public:
    static constexpr size_t kDefaultSlotCount = 16384;

    explicit Interpreter(AppDomain& domain, size_t slotCount = kDefaultSlotCount);
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    AppDomain& Domain() const { return *domain_; }

    // --- the stack -------------------------------------------------------------------------------
    Slot* StackBase() { return stack_.data(); }
    // The first free slot of the evaluation stack (where the next operand goes).
    Slot* Esp() { return stack_.data() + esp_; }
    void SetEsp(Slot* esp);
    ManagedObjects& Objects() { return objects_; }
    // Checked conversions between slots and the indices stored in slot words.
    Slot* SlotAt(int32_t index) {
        if (index < 0 || static_cast<size_t>(index) >= stack_.size()) BadSlotIndex();
        return stack_.data() + index;
    }
    int32_t IndexOf(const Slot* slot) const {
        if (slot < stack_.data() || slot > stack_.data() + stack_.size()) BadSlotPointer();
        return static_cast<int32_t>(slot - stack_.data());
    }
    // Follows stack-object references to the slot finally referred to.
    Slot* Follow(Slot* slot) {
        return slot->kind == SlotKind::StackObjectReference ? FollowReferences(slot) : slot;
    }

    // Writes obj into *esp and returns esp + 1. Unboxed (isBox false): null becomes a null slot,
    // numbers, bools and chars primitive slots, host values with a value-type binder and
    // interpreted structs an unboxed value; everything else (and everything when isBox) an
    // object slot whose index is the list's new last entry.
    Slot* PushObject(Slot* esp, const runtime::Object& obj, bool isBox = false);
    Slot* PushNull(Slot* esp);
    Slot* PushInt(Slot* esp, int32_t v);
    Slot* PushBool(Slot* esp, bool v) { return PushInt(esp, v ? 1 : 0); }
    Slot* PushLong(Slot* esp, int64_t v);
    Slot* PushFloat(Slot* esp, float v);
    Slot* PushDouble(Slot* esp, double v);

    // The slot-to-object conversion: primitives boxed (an Integer as System.Int32), object slots
    // from the list, references followed, unboxed values boxed. With a type, primitives box as
    // that type (an Integer 1 of System.Boolean gives true).
    runtime::Object ToObject(Slot* slot);
    runtime::Object ToObject(Slot* slot, const IType& type);
    runtime::Object ToObject(Slot* slot, ValueKind kind);
    // Coercion to a declared host type: an interpreted instance becomes the host object that
    // stands for it; numbers convert to the primitive kind; everything else passes unchanged.
    runtime::Object CoerceToHostType(const runtime::Object& obj, const IType& hostType);

    // The release rule: an unboxed value goes back through FreeValueType; an object,
    // field-reference or array-reference slot removes the list's last entry when its index is
    // that entry's. The slot becomes a null slot. Primitive slots are untouched.
    void Free(Slot* slot) {
        if (slot->kind == SlotKind::ValueTypeObjectReference) {
            FreeValueType(slot);
            *slot = Slot{};
        } else if (slot->kind == SlotKind::Object || slot->kind == SlotKind::FieldReference ||
                   slot->kind == SlotKind::ArrayReference) {
            FreeObject(slot);
        }
    }
    // Turns *slot into a reference to fresh, zeroed field slots of the value type (one per
    // field; field i at header - (i + 1)).
    void AllocValueType(Slot* slot, const IType& type);
    // The same for a type whose index and field count the caller knows (a binder's): the field
    // slots are left for the caller to write. Returns the header.
    Slot* AllocValueSlots(Slot* slot, int32_t typeIndex, int fieldCount) {
        const size_t at = static_cast<size_t>(IndexOf(slot));
        const size_t need = static_cast<size_t>(fieldCount) + 1;
        if (at >= valueTop_ || valueTop_ < need || valueTop_ - need <= (esp_ > at ? esp_ : at))
            ValueAreaOverflow();
        const size_t header = valueTop_ - 1;
        valueTop_ -= need;
        stack_[header] = Slot{SlotKind::ValueTypeDescriptor, typeIndex, fieldCount};
        *slot = Slot{SlotKind::ValueTypeObjectReference, static_cast<int32_t>(header), 0};
        return stack_.data() + header;
    }
    // Gives back the storage of an unboxed value when it is the most recent one.
    void FreeValueType(Slot* slot) {
        if (slot->kind != SlotKind::ValueTypeObjectReference) return;
        const Slot* header = SlotAt(slot->value);
        if (header->kind != SlotKind::ValueTypeDescriptor) return;
        const size_t h = static_cast<size_t>(slot->value);
        const size_t n = static_cast<size_t>(header->value2 > 0 ? header->value2 : 0);
        if (h >= n && h - n == valueTop_) valueTop_ = h + 1;
    }
    // Removes the managed-object list's last entry.
    void RemoveLastObject();

    // Writes an object into the place a reference slot designates (a stack-object reference is
    // followed): a static field, an object slot's list entry, an instance or host field, an
    // array element. Other kinds: nothing.
    void WriteBack(Slot* slot, const runtime::Object& value);

    // The stack's extent (evaluation top, value area, managed objects); Restore gives back what
    // was used since, which a call from host code does when it returns.
    struct Mark {
        size_t esp;
        size_t valueTop;
        size_t objects;
    };
    Mark Save() const { return Mark{esp_, valueTop_, objects_.size()}; }
    void Restore(const Mark& mark);
    // Slots left between the evaluation stack and the value area.
    size_t FreeSlots() const { return valueTop_ - esp_; }

    // --- calls -----------------------------------------------------------------------------------
    // Calls a method whose operands lie below esp, by the handler convention: a host method runs
    // the redirection registered for it (a constructed generic method its definition's first),
    // else its own implementation; an interpreted method runs its body with the operands
    // converted to objects. Returns the new stack pointer.
    Slot* Call(const IMethod& method, Slot* esp, bool isNewObj = false);

    // Interpreted frames, outermost first.
    const std::vector<const IMethod*>& Frames() const { return frames_; }
    // One line per frame, innermost first: "at NS.Type.Method(System.Int32)".
    std::string StackTraceText() const;

private:
    friend class AppDomain;
    friend class FrameScope;
    friend struct exec::ExecAccess;

    Slot* ValueAreaEnd() { return stack_.data() + valueTop_; }
    [[noreturn]] static void BadSlotIndex();
    [[noreturn]] static void BadSlotPointer();
    [[noreturn]] static void ValueAreaOverflow();
    Slot* FollowReferences(Slot* slot);
    void FreeObject(Slot* slot);
    runtime::Object BoxUnboxed(Slot* ref);

    AppDomain* domain_;
    std::vector<Slot> stack_;
    size_t esp_ = 0;
    size_t valueTop_;  // first used slot of the value-type area (grows down)
    ManagedObjects objects_;
    std::vector<const IMethod*> frames_;
    int hostNesting_ = 0;  // calls from host code into interpreted bodies, nested
    // Redirections found for methods that are no generic instance, by method address. Such a
    // method's entry is its answer for good: the first registration wins, entries stay (and
    // keep the method alive, so the address means the same method) and no definition's entry
    // takes precedence. Finding none holds until the next registration (the table's size then)
    // and only for a method that is no generic instance (another may have come to the address).
    struct RedirectionHit {
        const IMethod* method = nullptr;
        const void* entry = nullptr;
        size_t registered = 0;  // no entry: the table's size when there was none
    };
    static constexpr size_t kRedirectionWays = 64;
    RedirectionHit redirectionHits_[kRedirectionWays];
    std::shared_ptr<void> execThread_;  // the executor's value stack and frames
};

}  // namespace interp
