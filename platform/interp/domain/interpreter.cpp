#include "platform/interp/domain/interpreter.h"

#include <algorithm>

#include "platform/interp/domain/app_domain.h"
#include "platform/runtime/exception.h"

namespace interp {

namespace {
[[noreturn]] void BadStack(const std::string& what) {
    runtime::Throw("System.InvalidProgramException", "interpreter stack: " + what);
}
constexpr int kMaxReferenceHops = 64;
}  // namespace

Interpreter::Interpreter(AppDomain& domain, size_t slotCount)
    : domain_(&domain), stack_(slotCount), valueTop_(slotCount) {}

void Interpreter::SetEsp(Slot* esp) {
    int32_t i = IndexOf(esp);
    if (static_cast<size_t>(i) > valueTop_) BadStack("stack pointer inside the value area");
    esp_ = static_cast<size_t>(i);
}

void Interpreter::Restore(const Mark& mark) {
    if (mark.esp > stack_.size() || mark.valueTop > stack_.size() || mark.esp > mark.valueTop) {
        BadStack("bad stack mark");
    }
    esp_ = mark.esp;
    valueTop_ = mark.valueTop;
    if (objects_.size() > mark.objects) objects_.resize(mark.objects);
}

void Interpreter::BadSlotIndex() {
    BadStack("slot index out of range");
}

void Interpreter::BadSlotPointer() {
    BadStack("slot outside the stack");
}

void Interpreter::ValueAreaOverflow() {
    runtime::Throw("System.StackOverflowException", "interpreter value-type area overflow");
}

Slot* Interpreter::FollowReferences(Slot* slot) {
    for (int hops = 0; slot->kind == SlotKind::StackObjectReference; ++hops) {
        if (hops >= kMaxReferenceHops) BadStack("stack-object references form a cycle");
        slot = SlotAt(slot->value);
    }
    return slot;
}

namespace {
void CheckPushTarget(Interpreter& intp, Slot* esp, size_t valueTop) {
    int32_t i = intp.IndexOf(esp);
    if (static_cast<size_t>(i) >= valueTop)
        runtime::Throw("System.StackOverflowException", "interpreter stack overflow");
}
}  // namespace

Slot* Interpreter::PushNull(Slot* esp) {
    CheckPushTarget(*this, esp, valueTop_);
    *esp = Slot{};
    return esp + 1;
}

Slot* Interpreter::PushInt(Slot* esp, int32_t v) {
    CheckPushTarget(*this, esp, valueTop_);
    *esp = Slot::Int(v);
    return esp + 1;
}

Slot* Interpreter::PushLong(Slot* esp, int64_t v) {
    CheckPushTarget(*this, esp, valueTop_);
    *esp = Slot::Long(v);
    return esp + 1;
}

Slot* Interpreter::PushFloat(Slot* esp, float v) {
    CheckPushTarget(*this, esp, valueTop_);
    *esp = Slot::Float(v);
    return esp + 1;
}

Slot* Interpreter::PushDouble(Slot* esp, double v) {
    CheckPushTarget(*this, esp, valueTop_);
    *esp = Slot::Double(v);
    return esp + 1;
}

Slot* Interpreter::PushObject(Slot* esp, const runtime::Object& obj, bool isBox) {
    CheckPushTarget(*this, esp, valueTop_);
    if (!obj) {
        *esp = Slot{};
        return esp + 1;
    }
    if (!isBox) {
        if (auto b = runtime::Unbox<bool>(obj)) {
            *esp = Slot::Int(*b ? 1 : 0);
            return esp + 1;
        }
        if (auto i = runtime::Unbox<int32_t>(obj)) {
            *esp = Slot::Int(*i);
            return esp + 1;
        }
        if (auto l = runtime::Unbox<int64_t>(obj)) {
            *esp = Slot::Long(*l);
            return esp + 1;
        }
        if (auto u = runtime::Unbox<uint64_t>(obj)) {
            *esp = Slot::Long(static_cast<int64_t>(*u));
            return esp + 1;
        }
        if (auto f = runtime::Unbox<float>(obj)) {
            *esp = Slot::Float(*f);
            return esp + 1;
        }
        if (auto d = runtime::Unbox<double>(obj)) {
            *esp = Slot::Double(*d);
            return esp + 1;
        }
        if (ValueTypeBinder* binder = domain_->FindValueTypeBinderFor(obj)) {
            AllocValueType(esp, *binder->CLRType());
            binder->CopyBoxedToSlots(obj, SlotAt(esp->value), objects_);
            return esp + 1;
        }
        if (auto inst = AsInstance(obj); inst && inst->Type()->IsValueType()) {
            AllocValueType(esp, *inst->Type());
            Slot* header = SlotAt(esp->value);
            for (int i = 0; i < inst->FieldCount() && i < header->value2; ++i) {
                Slot* field = header - (i + 1);
                const FieldValue& v = inst->RawField(i);
                if (v.slot.kind == SlotKind::Object || v.slot.kind == SlotKind::Null) {
                    if (v.obj) {
                        *field = Slot{SlotKind::Object, static_cast<int32_t>(objects_.size()), 0};
                        objects_.push_back(v.obj);
                    } else {
                        *field = Slot{};
                    }
                } else {
                    *field = v.slot;
                }
            }
            return esp + 1;
        }
    }
    *esp = Slot{SlotKind::Object, static_cast<int32_t>(objects_.size()), 0};
    objects_.push_back(obj);
    return esp + 1;
}

runtime::Object Interpreter::ToObject(Slot* slot) {
    return ToObject(slot, ValueKind::Object);
}

runtime::Object Interpreter::ToObject(Slot* slot, const IType& type) {
    return ToObject(slot, type.Kind());
}

namespace {
const runtime::Object& ObjectAt(ManagedObjects& objects, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= objects.size()) {
        BadStack("managed-object index out of range");
    }
    return objects[static_cast<size_t>(index)];
}

const ManagedArray* ArrayOf(const runtime::Object& o) {
    auto* a = dynamic_cast<const ManagedArray*>(o.get());
    if (!a) runtime::Throw("System.InvalidCastException", "not an array");
    return a;
}
}  // namespace

runtime::Object Interpreter::ToObject(Slot* slot, ValueKind kind) {
    switch (slot->kind) {
        case SlotKind::Null:
            return nullptr;
        case SlotKind::Integer:
        case SlotKind::Long:
        case SlotKind::Float:
        case SlotKind::Double:
            return BoxSlot(kind, *slot);
        case SlotKind::Object:
            return ObjectAt(objects_, slot->value);
        case SlotKind::ValueTypeObjectReference:
            return BoxUnboxed(slot);
        case SlotKind::ValueTypeDescriptor: {
            Slot ref{SlotKind::ValueTypeObjectReference, IndexOf(slot), 0};
            return BoxUnboxed(&ref);
        }
        case SlotKind::StackObjectReference:
            return ToObject(Follow(slot), kind);
        case SlotKind::StaticFieldReference: {
            ITypePtr t = domain_->GetTypeByIndex(slot->value);
            if (!t) BadStack("static-field reference to an unknown type");
            if (t->IsInterpreted())
                return static_cast<const ILType&>(*t).StaticInstance()->GetField(slot->value2);
            const Field* f = t->StaticField(slot->value2);
            return f && f->get ? f->get(nullptr) : nullptr;
        }
        case SlotKind::FieldReference: {
            const runtime::Object& owner = ObjectAt(objects_, slot->value);
            if (auto inst = AsInstance(owner)) return inst->GetField(slot->value2);
            if (!owner) runtime::Throw("System.NullReferenceException", "field of a null object");
            ITypePtr t = domain_->GetType(owner->TypeName());
            const Field* f = t ? t->InstanceField(slot->value2) : nullptr;
            return f && f->get ? f->get(owner) : nullptr;
        }
        case SlotKind::ArrayReference: {
            const runtime::Object& arr = ObjectAt(objects_, slot->value);
            if (slot->value2 < 0)
                runtime::Throw("System.IndexOutOfRangeException", "negative array index");
            return ArrayOf(arr)->Get(static_cast<size_t>(slot->value2));
        }
    }
    return nullptr;
}

runtime::Object Interpreter::BoxUnboxed(Slot* ref) {
    Slot* header = SlotAt(ref->value);
    if (header->kind != SlotKind::ValueTypeDescriptor)
        BadStack("value-type reference without header");
    if (header->value2 < 0 || header->value2 > ref->value) BadStack("bad value-type header");
    ITypePtr t = domain_->GetTypeByIndex(header->value);
    if (!t) BadStack("value of an unknown type");
    if (ValueTypeBinder* binder = domain_->FindValueTypeBinder(*t)) {
        return binder->BoxFromSlots(header, objects_);
    }
    if (!t->IsInterpreted()) return nullptr;
    const auto& il = static_cast<const ILType&>(*t);
    InstancePtr inst = il.Instantiate();
    for (int i = 0; i < inst->FieldCount() && i < header->value2; ++i) {
        Slot* field = header - (i + 1);
        FieldValue v;
        switch (field->kind) {
            case SlotKind::Integer:
            case SlotKind::Long:
            case SlotKind::Float:
            case SlotKind::Double:
                v.slot = *field;
                break;
            default:
                v.slot.kind = SlotKind::Object;
                v.obj = ToObject(field);
                break;
        }
        inst->SetRawField(i, std::move(v));
    }
    return inst;
}

runtime::Object Interpreter::CoerceToHostType(const runtime::Object& obj, const IType& hostType) {
    if (!obj) return nullptr;
    if (auto inst = AsInstance(obj)) {
        if (hostType.IsInterpreted()) return obj;
        return inst->CLRInstance();
    }
    if (hostType.IsPrimitive()) {
        Slot s;
        if (UnboxToSlot(hostType.Kind(), obj, s)) return BoxSlot(hostType.Kind(), s);
    }
    return obj;
}

void Interpreter::FreeObject(Slot* slot) {
    if (!objects_.empty() && slot->value == static_cast<int32_t>(objects_.size()) - 1) {
        objects_.pop_back();
    }
    *slot = Slot{};
}

void Interpreter::AllocValueType(Slot* slot, const IType& type) {
    CheckPushTarget(*this, slot, valueTop_);
    ValueTypeBinder* binder = domain_->FindValueTypeBinder(type);
    int n = binder ? binder->FieldCount() : type.InstanceFieldCount();
    if (n < 0) n = 0;
    size_t need = static_cast<size_t>(n) + 1;
    if (valueTop_ < need || valueTop_ - need <= esp_ ||
        valueTop_ - need <= static_cast<size_t>(IndexOf(slot))) {
        runtime::Throw("System.StackOverflowException", "interpreter value-type area overflow");
    }
    size_t header = valueTop_ - 1;
    valueTop_ -= need;
    stack_[header] = Slot{SlotKind::ValueTypeDescriptor, domain_->TypeIndexOf(type), n};
    for (int i = 0; i < n; ++i) {
        Slot& f = stack_[header - static_cast<size_t>(i) - 1];
        const Field* fd = type.InstanceField(i);
        ValueKind k = fd ? fd->kind : ValueKind::Int32;
        f = k == ValueKind::Object ? Slot{} : Slot{SlotKindOf(k), 0, 0};
    }
    *slot = Slot{SlotKind::ValueTypeObjectReference, static_cast<int32_t>(header), 0};
}

void Interpreter::RemoveLastObject() {
    if (!objects_.empty()) objects_.pop_back();
}

void Interpreter::WriteBack(Slot* slot, const runtime::Object& value) {
    Slot* s = Follow(slot);
    switch (s->kind) {
        case SlotKind::StaticFieldReference: {
            ITypePtr t = domain_->GetTypeByIndex(s->value);
            if (!t) BadStack("static-field reference to an unknown type");
            if (t->IsInterpreted()) {
                static_cast<const ILType&>(*t).StaticInstance()->SetField(s->value2, value);
            } else if (const Field* f = t->StaticField(s->value2); f && f->set) {
                f->set(nullptr, value);
            }
            return;
        }
        case SlotKind::Object: {
            ObjectAt(objects_, s->value);
            objects_[static_cast<size_t>(s->value)] = value;
            return;
        }
        case SlotKind::Null: {
            // A place that held null (an out or ref argument): it now holds the object.
            if (!value) return;
            *s = Slot{SlotKind::Object, static_cast<int32_t>(objects_.size()), 0};
            objects_.push_back(value);
            return;
        }
        case SlotKind::FieldReference: {
            const runtime::Object& owner = ObjectAt(objects_, s->value);
            if (auto inst = AsInstance(owner)) {
                inst->SetField(s->value2, value);
                return;
            }
            if (!owner) runtime::Throw("System.NullReferenceException", "field of a null object");
            ITypePtr t = domain_->GetType(owner->TypeName());
            if (const Field* f = t ? t->InstanceField(s->value2) : nullptr; f && f->set)
                f->set(owner, value);
            return;
        }
        case SlotKind::ArrayReference: {
            if (s->value2 < 0)
                runtime::Throw("System.IndexOutOfRangeException", "negative array index");
            ArrayOf(ObjectAt(objects_, s->value))->Set(static_cast<size_t>(s->value2), value);
            return;
        }
        default:
            return;
    }
}

Slot* Interpreter::Call(const IMethod& method, Slot* esp, bool isNewObj) {
    const size_t at = static_cast<size_t>(IndexOf(esp));
    if (!method.IsInterpreted()) {
        RedirectionHit& hit =
            redirectionHits_[(reinterpret_cast<uintptr_t>(&method) >> 4) % kRedirectionWays];
        const AppDomain::Redirection* r;
        if (hit.method == &method &&
            (hit.entry || (hit.registered == domain_->redirections_.size() &&
                           !method.GenericDefinition()))) {
            r = static_cast<const AppDomain::Redirection*>(hit.entry);
        } else {
            r = domain_->FindRedirectionEntry(method);
            if (!method.GenericDefinition()) {
                if (r && r->method.get() == &method) {
                    hit = RedirectionHit{&method, r, 0};
                } else if (!r) {
                    hit = RedirectionHit{&method, nullptr, domain_->redirections_.size()};
                }
            }
        }
        const RedirectionHandler* handler = r ? &r->handler : nullptr;
        if (!handler) {
            const auto& impl = static_cast<const HostMethod&>(method).Implementation();
            if (!impl) {
                runtime::Throw("System.NotSupportedException",
                               "no implementation of " + method.ToString());
            }
            handler = &impl;
        }
        // Work that the handler starts (nested calls) goes above its operands.
        size_t saved = esp_;
        esp_ = std::max(esp_, at);
        struct Restore {
            size_t& esp;
            size_t value;
            ~Restore() { esp = value; }
        } restore{esp_, saved};
        if (r) {
            if (r->direct) return r->direct(*this, esp, objects_, method, isNewObj);
        } else if (const DirectHandler& d =
                       static_cast<const HostMethod&>(method).DirectImplementation()) {
            return d(*this, esp, objects_, method, isNewObj);
        }
        return (*handler)(*this, esp, objects_, method, isNewObj);
    }
    bool receiverOnStack = method.HasThis() && !isNewObj;
    int count = method.ParameterCount() + (receiverOnStack ? 1 : 0);
    Slot* base = esp - count;
    if (IndexOf(esp) < count) BadStack("fewer operands than the call takes");
    std::vector<runtime::Object> args(static_cast<size_t>(method.ParameterCount()));
    for (int i = method.ParameterCount() - 1; i >= 0; --i) {
        Slot* s = base + (receiverOnStack ? 1 : 0) + i;
        args[static_cast<size_t>(i)] =
            ToObject(s, ValueKindOf(method.Parameters()[static_cast<size_t>(i)].typeName));
        Free(s);
    }
    runtime::Object self;
    if (receiverOnStack) {
        self = ToObject(base);
        Free(base);
    }
    if (isNewObj && method.IsConstructor() && method.DeclaringType() &&
        method.DeclaringType()->IsInterpreted()) {
        InstancePtr inst =
            domain_->NewInstance(static_cast<const ILType&>(*method.DeclaringType()));
        domain_->InvokeInterpreted(*this, method, inst, args);
        return PushObject(base, inst);
    }
    runtime::Object result = domain_->InvokeInterpreted(*this, method, self, args);
    if (method.HasReturn()) return PushObject(base, result);
    return base;
}

std::string Interpreter::StackTraceText() const {
    std::string s;
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
        if (!s.empty()) s += "\n";
        s += "at " + (*it)->ToString();
    }
    return s;
}

}  // namespace interp
