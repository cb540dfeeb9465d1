// Copies of an assembly compiled by mcs with one method's body rewritten in place: the way the
// executor's tests and fuzz target feed it bodies that no compiler writes.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/interp/metadata/metadata.h"

namespace interp::exectest {

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// A body to write: a fat header (max stack, init-locals, locals signature token), the code and
// fat exception clauses.
struct Body {
    std::vector<uint8_t> code;
    uint16_t maxStack = 8;
    uint32_t localsToken = 0;
    bool initLocals = true;
    std::vector<metadata::ExceptionClause> clauses;
};

class PatchableImage {
public:
    explicit PatchableImage(std::vector<uint8_t> image)
        : image_(std::move(image)), module_(metadata::ReadModule(image_)) {}

    const std::vector<uint8_t>& Bytes() const { return image_; }
    const metadata::ModuleInfo& Module() const { return module_; }

    const metadata::MethodInfo& Method(std::string_view type, std::string_view name) const {
        for (const auto& t : module_.types) {
            if (t.fullName != type) continue;
            for (const auto& m : t.methods) {
                if (m.name == name) return m;
            }
        }
        throw std::runtime_error("no method " + std::string(type) + "." + std::string(name));
    }

    // The bytes the method's body takes in the file (header, code and its data sections).
    size_t Room(const metadata::MethodInfo& m) const {
        const size_t at = FileOffset(m.rva);
        const uint8_t head = image_.at(at);
        if ((head & 3) == 2) return 1 + (head >> 2);
        const metadata::MethodBodyInfo body = module_.ReadMethodBody(m.rva);
        size_t end = 12 + body.code.size();
        if (body.clauses.empty()) return end;
        end = Align4(m.rva, end);
        return end + 4 + 24 * body.clauses.size();  // mcs writes its clauses in the fat form
    }

    // The original body's locals signature token.
    uint32_t LocalsToken(const metadata::MethodInfo& m) const {
        return module_.ReadMethodBody(m.rva).localVarSigToken;
    }

    // What a body takes written in the fat form.
    static size_t Size(uint32_t rva, const Body& b) {
        size_t end = 12 + b.code.size();
        if (!b.clauses.empty()) end = Align4(rva, end) + 4 + 24 * b.clauses.size();
        return end;
    }

    // A copy of the image with the method's body replaced; std::length_error when the body does
    // not fit the room the original takes (the method needs a fat header of its own too).
    std::vector<uint8_t> WithBody(const metadata::MethodInfo& m, const Body& b) const {
        if (Size(m.rva, b) > Room(m) || (image_.at(FileOffset(m.rva)) & 3) != 3)
            throw std::length_error("the body does not fit " + m.name);
        std::vector<uint8_t> out = image_;
        size_t at = FileOffset(m.rva);
        uint16_t flags = 0x3003 | (b.initLocals ? 0x10 : 0) | (b.clauses.empty() ? 0 : 0x08);
        Put16(out, at, flags);
        Put16(out, at + 2, b.maxStack);
        Put32(out, at + 4, static_cast<uint32_t>(b.code.size()));
        Put32(out, at + 8, b.localsToken);
        if (!b.code.empty()) std::memcpy(out.data() + at + 12, b.code.data(), b.code.size());
        if (!b.clauses.empty()) {
            size_t s = at + Align4(m.rva, 12 + b.code.size());
            for (size_t p = at + 12 + b.code.size(); p < s; ++p) out[p] = 0;
            Put32(out, s, 0x41 | static_cast<uint32_t>(4 + 24 * b.clauses.size()) << 8);
            s += 4;
            for (const auto& c : b.clauses) {
                const uint32_t last =
                    c.kind == metadata::ExceptionClause::Filter ? c.filterOffset : c.classToken;
                for (uint32_t v :
                     {c.kind, c.tryOffset, c.tryLength, c.handlerOffset, c.handlerLength, last}) {
                    Put32(out, s, v);
                    s += 4;
                }
            }
        }
        return out;
    }

private:
    static size_t Align4(uint32_t rva, size_t off) {
        return static_cast<size_t>(((rva + off + 3) & ~size_t{3}) - rva);
    }
    static void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
        b.at(at) = static_cast<uint8_t>(v);
        b.at(at + 1) = static_cast<uint8_t>(v >> 8);
    }
    static void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
        Put16(b, at, v & 0xFFFF);
        Put16(b, at + 2, v >> 16);
    }
    uint32_t U32(size_t at) const {
        uint32_t v;
        std::memcpy(&v, &image_.at(at + 3) - 3, 4);
        return v;
    }
    uint16_t U16(size_t at) const {
        return static_cast<uint16_t>(image_.at(at) | image_.at(at + 1) << 8);
    }
    // The file offset of an RVA, through the PE section table.
    size_t FileOffset(uint32_t rva) const {
        const size_t pe = U32(0x3C);
        const size_t sections = U16(pe + 6);
        const size_t table = pe + 24 + U16(pe + 20);
        for (size_t i = 0; i < sections; ++i) {
            const size_t s = table + 40 * i;
            const uint32_t va = U32(s + 12), raw = U32(s + 16), ptr = U32(s + 20);
            if (rva >= va && rva < va + raw) return ptr + (rva - va);
        }
        throw std::runtime_error("RVA outside every section");
    }

    std::vector<uint8_t> image_;
    metadata::ModuleInfo module_;
};

}  // namespace interp::exectest
