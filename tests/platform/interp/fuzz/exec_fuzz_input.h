// The input of the method-body fuzz target and its encoding: max stack, the locals signature
// (0: none, else one of the module's local signatures), flags (bit 0 init-locals, bits 1-2 the
// number of exception clauses, bit 3 generated code), six bytes per clause (kind, try offset and
// length, handler offset and length, the caught type or the filter's offset), then the code.
// Generated code reads the rest as choices of instructions with operands the image resolves,
// keeping the stack depth right but not its types: what gets past the verifier then is what the
// run loop must cope with.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tests/platform/interp/exec_image.h"

namespace interp::exectest {

// Turns a fuzz input into a method body and, for seeds, a compiled body back into an input. The
// constructor gathers the module's tokens into lists, and inputs name locals, types and generated
// operands by position in them, so an input keeps its meaning just for a module that yields the
// same lists. Decode reads the three header bytes and the clauses, then copies the remaining bytes
// as code or hands them to Generate, which treats them as choices. Encode mirrors the copying
// path, so the two must agree on byte order, flag bits and clause numbers.
class FuzzInput {
public:
    explicit FuzzInput(const metadata::ModuleInfo& m) {
        // A token holds its table number in the top byte and a row counted from 1 below it, hence
        // r + 1 for a zero-based index: index 2 here gives 0x11000003.
        for (size_t r = 0; r < m.standAloneKinds.size(); ++r) {
            if (m.standAloneKinds[r] == 0x07)
                locals_.push_back(0x11000000u | static_cast<uint32_t>(r + 1));
        }
        for (size_t r = 1; r <= m.types.size(); ++r)
            types_.push_back(0x02000000u | static_cast<uint32_t>(r));
        for (size_t r = 1; r <= m.typeReferences.size(); ++r)
            types_.push_back(0x01000000u | static_cast<uint32_t>(r));
        // Stack effect of a call, with `this` counted among the pops: an instance method with two
        // parameters that returns void pops 3 and pushes 0. Generate relies on these numbers to
        // keep its depth right.
        auto effect = [](uint32_t token, const metadata::MethodSig& sig, bool ctor) {
            const int params = static_cast<int>(sig.parameters.size()) + (sig.hasThis ? 1 : 0);
            const int result = sig.returnType.element == metadata::ElementType::Void ? 0 : 1;
            return Callee{token, params, result, ctor ? 1 : -1};
        };
        for (size_t r = 0; r < m.methodDefOwners.size(); ++r) {
            const auto [t, k] = m.methodDefOwners[r];
            // A negative type index means the row has no owner to look the method up in; the row
            // number still advances, so later tokens stay correct.
            if (t < 0) continue;
            const auto& md = m.types[static_cast<size_t>(t)].methods[static_cast<size_t>(k)];
            callees_.push_back(effect(0x06000000u | static_cast<uint32_t>(r + 1), md.signature,
                                      md.name == ".ctor"));
        }
        for (size_t r = 0; r < m.memberReferences.size(); ++r) {
            const auto& mr = m.memberReferences[r];
            if (mr.isField) continue;
            callees_.push_back(effect(0x0A000000u | static_cast<uint32_t>(r + 1),
                                      mr.methodSignature, mr.name == ".ctor"));
        }
        for (size_t r = 1; r <= m.fieldOwners.size(); ++r)
            fields_.push_back(0x04000000u | static_cast<uint32_t>(r));
        // Offset 0 of the heap is the empty entry, so the walk starts at 1. A length byte below
        // 0x80 is the whole length prefix; the walk ends at the first longer entry. A length of 7
        // at offset 1 puts the next entry at 9.
        for (size_t at = 1; at < m.userStrings.size() && m.userStrings[at] < 0x80;) {
            strings_.push_back(0x70000000u | static_cast<uint32_t>(at));
            at += 1 + m.userStrings[at];
        }
    }

    std::optional<Body> Decode(const uint8_t* data, size_t size) const {
        if (size < 3) return std::nullopt;
        Body body;
        body.maxStack = data[0];
        // Taking the remainder by size + 1 leaves room for 0, no locals, so any byte is a valid
        // choice. With two signatures a byte of 5 gives pick 2, the second one.
        const size_t pick = data[1] % (locals_.size() + 1);
        body.localsToken = pick == 0 ? 0 : locals_[pick - 1];
        body.initLocals = data[2] & 1;
        size_t at = 3;
        // The position in this table is the kind byte of the input; Encode writes the same
        // numbers, so a change of order here needs one there.
        static const uint32_t kinds[] = {
            metadata::ExceptionClause::Catch, metadata::ExceptionClause::Filter,
            metadata::ExceptionClause::Finally, metadata::ExceptionClause::Fault};
        // Flags of 5 ask for init-locals and two clauses. If the input is 10 bytes long, the first
        // clause takes bytes 3 to 8, the second no longer fits and is dropped, and byte 9 becomes
        // code.
        for (unsigned k = 0; k < ((data[2] >> 1) & 3u) && at + 6 <= size; ++k, at += 6) {
            const uint8_t* c = data + at;
            metadata::ExceptionClause e;
            e.kind = kinds[c[0] & 3];
            e.tryOffset = c[1];
            e.tryLength = c[2];
            e.handlerOffset = c[3];
            e.handlerLength = c[4];
            // The sixth byte fills both the caught type and the filter offset, whatever the kind,
            // so that mutating the kind alone still gives a clause with both set.
            e.classToken = types_[c[5] % types_.size()];
            e.filterOffset = c[5];
            body.clauses.push_back(e);
        }
        if (data[2] & 8) {
            body.code = Generate(data + at, size - at);
            // Replaces the max stack from the input, since Generate follows its own depth and not
            // that byte. The depth left after its 200 choices stays below 255.
            body.maxStack = 255;
        } else {
            body.code.assign(data + at, data + size);
        }
        return body;
    }

    // The input that decodes to a compiled body; none when its clauses do not fit the form.
    std::optional<std::vector<uint8_t>> Encode(const metadata::MethodBodyInfo& b) const {
        std::vector<uint8_t> out{static_cast<uint8_t>(b.maxStack), 0,
                                 static_cast<uint8_t>(b.initLocals ? 1 : 0)};
        // Stores the position plus one, as 0 stands for no locals. A token that isn't found leaves
        // 0 behind, which the test below tells apart from a body without locals.
        for (size_t i = 0; i < locals_.size(); ++i) {
            if (locals_[i] == b.localVarSigToken) out[1] = static_cast<uint8_t>(i + 1);
        }
        // The clause count has two bits, so 3 is the most it can hold; max stack has one byte. The
        // narrowed copy made above is dropped when the full value doesn't fit.
        if (b.maxStack > 255 || b.clauses.size() > 3 || (b.localVarSigToken && !out[1]))
            return std::nullopt;
        // Bit 3 stays clear, so Decode takes the code of a seed as it is. Three clauses with
        // init-locals give flags of 7.
        out[2] |= static_cast<uint8_t>(b.clauses.size() << 1);
        for (const auto& c : b.clauses) {
            uint8_t last = static_cast<uint8_t>(c.filterOffset);
            // A catch clause stores the position of its type in types_, which Decode turns back
            // into the token; the other kinds keep the filter offset.
            if (c.kind == metadata::ExceptionClause::Catch) {
                for (size_t i = 0; i < types_.size(); ++i) {
                    if (types_[i] == c.classToken) last = static_cast<uint8_t>(i);
                }
            }
            // Checks the full values before they are narrowed to bytes below; one large offset
            // rejects the whole body rather than yielding a seed with a different clause.
            for (uint32_t v :
                 {c.tryOffset, c.tryLength, c.handlerOffset, c.handlerLength, c.filterOffset}) {
                if (v > 255) return std::nullopt;
            }
            const uint8_t kind = c.kind == metadata::ExceptionClause::Catch     ? 0
                                 : c.kind == metadata::ExceptionClause::Filter  ? 1
                                 : c.kind == metadata::ExceptionClause::Finally ? 2
                                                                                : 3;
            out.insert(out.end(),
                       {kind, static_cast<uint8_t>(c.tryOffset), static_cast<uint8_t>(c.tryLength),
                        static_cast<uint8_t>(c.handlerOffset),
                        static_cast<uint8_t>(c.handlerLength), last});
        }
        out.insert(out.end(), b.code.begin(), b.code.end());
        return out;
    }

private:
    // What Generate needs to know to emit a call. For a constructor, pops includes the `this` that
    // a plain call takes, and newobj needs one value less.
    struct Callee {
        uint32_t token;
        int pops;
        int pushes;
        int newobjPushes;  // -1: not a constructor
    };

    // Builds code in one pass over the choices, tracking the stack depth and adding operands where
    // an instruction lacks them, then fills in the branch offsets once all instruction starts are
    // known.
    std::vector<uint8_t> Generate(const uint8_t* in, size_t n) const {
        std::vector<uint8_t> out;
        size_t at = 0;
        int depth = 0;
        // Gives 0 once the input is used up, so an instruction begun on the last byte is still
        // completed.
        auto next = [&]() -> uint8_t { return at < n ? in[at++] : 0; };
        // Tokens are written low byte first: 0x06000003 becomes 03 00 00 06.
        auto put4 = [&](uint32_t v) {
            for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
        };
        // Operands of several kinds: the arguments are int, long, double, string, object, Pair,
        // int[]; the locals int, long, double, string, object, Pair, int[], Node.
        auto operand = [&]() {
            // The remainders 7 and 8 below match the seven arguments and eight locals, keeping
            // each index in range. Cases 3 and 4 push the address of a local or an argument, which
            // gives the indirect loads and stores something to work on.
            switch (next() % 8) {
                case 0:
                    out.push_back(0x02);
                    break;  // ldarg.0
                case 1:
                    out.insert(out.end(), {0x0E, static_cast<uint8_t>(next() % 7)});
                    break;
                case 2:
                    out.insert(out.end(), {0x11, static_cast<uint8_t>(next() % 8)});
                    break;
                case 3:
                    out.insert(out.end(), {0x12, static_cast<uint8_t>(next() % 8)});
                    break;
                case 4:
                    out.insert(out.end(), {0x0F, static_cast<uint8_t>(next() % 7)});
                    break;
                case 5:
                    out.push_back(0x14);
                    break;  // ldnull
                case 6:
                    out.insert(out.end(), {0x1F, next()});
                    break;  // ldc.i4.s
                default:
                    // ldc.i4 with its two high bytes zero, so the value lies between 0 and 65535:
                    // bytes 10 27 give 10000.
                    out.insert(out.end(), {0x20, next(), next(), 0x00, 0x00});
                    break;
            }
            ++depth;
        };
        // Pushes operands until at least k values are there; at depth 1, need(3) adds two. It ends
        // even without input left, because a choice of 0 is ldarg.0.
        auto need = [&](int k) {
            while (depth < k) operand();
        };
        struct Branch {
            size_t at;  // the offset byte
            size_t ahead;
            int depth;  // after the branch
        };
        std::vector<Branch> branches;
        std::vector<std::pair<size_t, int>> starts;  // instructions and the depth there
        for (int count = 0; at < n && count < 200; ++count) {
            // Taken before need() adds operands, so a branch to this start also runs the
            // instructions that push them.
            starts.emplace_back(out.size(), depth);
            const uint8_t choice = next();
            switch (choice % 16) {
                case 0:
                case 1:
                    operand();
                    break;
                case 2:
                    need(1);
                    out.insert(out.end(), {0x13, static_cast<uint8_t>(next() % 8)});
                    --depth;
                    break;
                case 3:
                    need(1);
                    out.insert(out.end(), {0x10, static_cast<uint8_t>(next() % 7)});
                    --depth;
                    break;
                case 4: {  // binary arithmetic and compares
                    static const uint8_t ops[] = {0x58, 0x59, 0x5A, 0x5B, 0x5D,
                                                  0x5F, 0x60, 0x62, 0xD6};
                    need(2);
                    out.push_back(ops[next() % sizeof ops]);
                    --depth;
                    break;
                }
                case 5: {  // unary: conversions, neg, dup, pop, ldlen, ldind, box
                    static const uint8_t ops[] = {0x65, 0x69, 0x6A, 0x6C, 0x25,
                                                  0x26, 0x8E, 0x4A, 0x50, 0x47};
                    need(1);
                    const uint8_t op = ops[next() % sizeof ops];
                    out.push_back(op);
                    // The other opcodes in the table take one value and leave one, so just dup and
                    // pop change the depth.
                    if (op == 0x25) ++depth;
                    if (op == 0x26) --depth;
                    break;
                }
                case 6: {  // stores through references and into arrays
                    static const uint8_t ops[] = {0x54, 0x51, 0x9E, 0xA2, 0x55};
                    const uint8_t op = ops[next() % sizeof ops];
                    // Array stores take the array, the index and the value; stores through a
                    // reference take the address and the value.
                    const int pops = op == 0x9E || op == 0xA2 ? 3 : 2;
                    need(pops);
                    out.push_back(op);
                    depth -= pops;
                    break;
                }
                case 7:
                case 8: {  // calls
                    if (callees_.empty()) break;
                    const Callee& c = callees_[(next() | next() << 8) % callees_.size()];
                    const bool asNew = c.newobjPushes >= 0 && (next() & 1);
                    // newobj creates the object itself, so `this` is not on the stack. A
                    // constructor with one parameter pops 2 and pushes nothing when called, but
                    // pops 1 and pushes 1 through newobj.
                    const int pops = asNew ? c.pops - 1 : c.pops;
                    need(pops);
                    out.push_back(asNew ? 0x73 : (next() & 1) ? 0x6F : 0x28);
                    put4(c.token);
                    depth += (asNew ? 1 : c.pushes) - pops;
                    break;
                }
                case 9: {  // fields
                    if (fields_.empty()) break;
                    const auto& f = fields_[(next() | next() << 8) % fields_.size()];
                    static const uint8_t ops[] = {0x7B, 0x7C, 0x7D, 0x7E, 0x7F, 0x80};
                    const uint8_t op = ops[next() % sizeof ops];
                    // stfld takes an object and a value; ldfld and ldflda take an object, stsfld a
                    // value; the static loads take nothing. The field is picked without regard to
                    // whether it is static.
                    const int pops = op == 0x7D                               ? 2
                                     : op == 0x7B || op == 0x7C || op == 0x80 ? 1
                                                                              : 0;
                    need(pops);
                    out.push_back(op);
                    put4(f);
                    depth += (op == 0x7D || op == 0x80 ? 0 : 1) - pops;
                    break;
                }
                case 10: {  // type operands
                    static const uint8_t ops[] = {0x8C, 0x74, 0x75, 0xA5, 0x79, 0x8D, 0x71};
                    // Each of these takes one value and leaves one, so the depth doesn't change.
                    need(1);
                    out.push_back(ops[next() % sizeof ops]);
                    put4(types_[next() % types_.size()]);
                    break;
                }
                case 11: {  // stobj, initobj, ldelema, ldelem, stelem with a type
                    // Chosen ahead of the opcode but written after it, as the token follows the
                    // instruction in the code.
                    const uint32_t t = types_[next() % types_.size()];
                    switch (next() % 5) {
                        case 0:
                            need(2);
                            out.push_back(0x81);
                            depth -= 2;
                            break;
                        case 1:
                            need(1);
                            out.insert(out.end(), {0xFE, 0x15});
                            depth -= 1;
                            break;
                        case 2:
                            need(2);
                            out.push_back(0x8F);
                            depth -= 1;
                            break;
                        case 3:
                            need(2);
                            out.push_back(0xA3);
                            depth -= 1;
                            break;
                        default:
                            need(3);
                            out.push_back(0xA4);
                            depth -= 3;
                            break;
                    }
                    put4(t);
                    break;
                }
                case 12: {  // a forward conditional or unconditional branch, patched below
                    const bool conditional = next() & 1;
                    if (conditional) need(1);
                    out.insert(out.end(), {static_cast<uint8_t>(conditional ? 0x2D : 0x2B), 0});
                    if (conditional) --depth;
                    // Records where the zero placeholder sits and the depth on arrival. The
                    // distance counts from 1, which is the very next instruction, up to 4.
                    branches.push_back(Branch{out.size() - 1, 1u + next() % 4u, depth});
                    break;
                }
                case 13: {  // delegates: ldftn, then a constructor and Invoke through the calls
                    if (callees_.empty()) break;
                    out.insert(out.end(), {0xFE, 0x06});
                    put4(callees_[next() % callees_.size()].token);
                    ++depth;
                    break;
                }
                case 14:
                    need(1);
                    out.push_back(0x7A);
                    // Nothing runs on past a throw, so the code after it starts from an empty
                    // stack.
                    depth = 0;
                    break;  // throw
                default: {  // ldstr of one of the strings
                    out.push_back(0x72);
                    put4(strings_.empty() ? 0x70000001u : strings_[next() % strings_.size()]);
                    ++depth;
                    break;
                }
            }
            if (depth < 0) depth = 0;
        }
        while (depth-- > 0) out.push_back(0x26);
        // The pops above clear what is left, so ret finds exactly one value.
        out.insert(out.end(), {0x02, 0x2A});  // ldarg.0; ret
        // Branch targets: an instruction a few ahead where the depth is the same, else the next.
        for (const Branch& b : branches) {
            // A short branch counts from the byte after its operand. With the operand at 11, from
            // is 12, and a target at 20 is stored as 8.
            const size_t from = b.at + 1;
            size_t to = from;
            for (size_t k = 0, seen = 0; k < starts.size(); ++k) {
                // Counts just the starts with the branch's own depth, so both ways into the target
                // agree on the stack depth. If there are too few, the offset stays 0 and the
                // branch goes to the next instruction.
                if (starts[k].first >= from && starts[k].second == b.depth && ++seen == b.ahead) {
                    to = starts[k].first;
                    break;
                }
            }
            // The offset is a signed byte, so a distance above 127 would turn into a backward
            // jump; it becomes 0 instead.
            out[b.at] = static_cast<uint8_t>(to - from > 127 ? 0 : to - from);
        }
        return out;
    }

    std::vector<uint32_t> locals_;   // StandAloneSig tokens of local signatures
    std::vector<uint32_t> types_;    // TypeDef and TypeRef tokens
    std::vector<Callee> callees_;    // MethodDef and MemberRef methods, with their stack effect
    std::vector<uint32_t> fields_;   // Field tokens
    std::vector<uint32_t> strings_;  // #US tokens
};

}  // namespace interp::exectest
