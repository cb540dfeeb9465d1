// What a loaded module reads on demand: user strings, method bodies with their exception
// clauses and local signatures, and the initial data of mapped fields.
#include <algorithm>
#include <string>

#include "platform/interp/metadata/metadata_internal.h"

namespace interp::metadata {

namespace {

using detail::Bad;
using detail::Cursor;

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Where an RVA lies in the image: the file offset and the bytes of the section's file data from
// there, as the section declares them and as the file holds them.
struct ImageSpan {
    size_t offset = 0;
    uint64_t rawBytes = 0;
    size_t fileBytes = 0;
};

ImageSpan LocateRva(const std::vector<uint8_t>& image, uint32_t rva) {
    // The section table is read again: the image is kept whole, and this is not a hot path.
    Cursor c(image.data(), image.size());
    c.Seek(0x3C);
    c.Seek(c.U32() + 6);
    uint16_t sectionCount = c.U16();
    c.Skip(12);
    uint16_t optionalSize = c.U16();
    c.U16();
    c.Skip(optionalSize);
    for (uint16_t i = 0; i < sectionCount; ++i) {
        c.Skip(8);
        uint32_t vsize = c.U32();
        uint32_t va = c.U32();
        uint32_t rawSize = c.U32();
        uint32_t rawPtr = c.U32();
        c.Skip(16);
        uint64_t span = std::max(vsize, rawSize);
        if (rva < va || rva - va >= span) continue;
        uint64_t within = rva - va;
        ImageSpan s;
        if (within < rawSize) {
            s.rawBytes = rawSize - within;
            uint64_t off = static_cast<uint64_t>(rawPtr) + within;
            if (off < image.size()) {
                s.offset = static_cast<size_t>(off);
                s.fileBytes =
                    static_cast<size_t>(std::min<uint64_t>(image.size() - off, rawSize - within));
            }
        }
        return s;
    }
    Bad("address outside every section");
}

// Four-byte alignment of the extra sections after the code is relative to the image's addresses.
size_t AlignedAfter(size_t pos, uint32_t rva) {
    while ((rva + pos) % 4 != 0) ++pos;
    return pos;
}

void CheckClause(const ExceptionClause& e, uint32_t codeSize, const ModuleInfo& m) {
    auto inside = [codeSize](uint32_t offset, uint32_t length) {
        return static_cast<uint64_t>(offset) + length <= codeSize && length > 0;
    };
    if (!inside(e.tryOffset, e.tryLength)) Bad("exception clause's try block outside the code");
    if (!inside(e.handlerOffset, e.handlerLength)) {
        Bad("exception clause's handler outside the code");
    }
    switch (e.kind) {
        case ExceptionClause::Catch: {
            uint32_t row = e.classToken & 0x00FFFFFF;
            size_t rows = 0;
            switch (e.classToken >> 24) {
                case 0x01:
                    rows = m.typeReferences.size();
                    break;
                case 0x02:
                    rows = m.types.size();
                    break;
                case 0x1B:
                    rows = m.typeSpecs.size();
                    break;
                default:
                    Bad("exception clause catches a token that is not a type");
            }
            if (row == 0 || row > rows) Bad("exception clause catches a type out of range");
            break;
        }
        case ExceptionClause::Filter:
            if (e.filterOffset >= e.handlerOffset) Bad("exception filter not before its handler");
            break;
        case ExceptionClause::Finally:
        case ExceptionClause::Fault:
            break;
        default:
            Bad("unknown exception clause kind");
    }
}

// The extra sections that follow the code; only exception tables are kept.
void ReadExtraSections(Cursor& b, uint32_t rva, MethodBodyInfo& body, const ModuleInfo& m) {
    const auto codeSize = static_cast<uint32_t>(body.code.size());
    for (bool more = true; more;) {
        size_t start = AlignedAfter(b.Position(), rva);
        if (start > b.Size()) Bad("method data section past the end of its section");
        b.Seek(start);
        if (b.Remaining() < 4) Bad("method data section header past the end of its section");
        uint8_t kind = b.U8();
        bool fat = kind & 0x40;
        more = kind & 0x80;
        uint32_t size = 0;
        if (fat) {
            size = b.U8();
            size |= static_cast<uint32_t>(b.U8()) << 8;
            size |= static_cast<uint32_t>(b.U8()) << 16;
        } else {
            size = b.U8();
            b.U16();
        }
        if (size < 4) Bad("method data section too short");
        if (size - 4 > b.Remaining()) Bad("method data section runs past the end of its section");
        if ((kind & 0x3F) != 0x01) {  // not an exception table
            b.Skip(size - 4);
            continue;
        }
        const uint32_t clauseSize = fat ? 24 : 12;
        if ((size - 4) % clauseSize != 0) Bad("exception section of a bad size");
        for (uint32_t n = (size - 4) / clauseSize; n > 0; --n) {
            ExceptionClause e;
            if (fat) {
                e.kind = b.U32();
                e.tryOffset = b.U32();
                e.tryLength = b.U32();
                e.handlerOffset = b.U32();
                e.handlerLength = b.U32();
            } else {
                e.kind = b.U16();
                e.tryOffset = b.U16();
                e.tryLength = b.U8();
                e.handlerOffset = b.U16();
                e.handlerLength = b.U8();
            }
            uint32_t last = b.U32();
            if (e.kind == ExceptionClause::Filter) {
                e.filterOffset = last;
            } else if (e.kind == ExceptionClause::Catch) {
                e.classToken = last;
            }
            CheckClause(e, codeSize, m);
            body.clauses.push_back(e);
        }
    }
}

}  // namespace

std::u16string ModuleInfo::UserString16(uint32_t offset) const {
    if (offset == 0 || offset >= userStrings.size()) Bad("user string out of range");
    Cursor c(userStrings.data() + offset, userStrings.size() - offset);
    uint32_t len = c.Compressed();
    if (len > c.Remaining()) Bad("user string runs past its heap");
    const uint8_t* p = c.Here();
    std::u16string out(len / 2, u'\0');  // the last odd byte is a flag
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    }
    return out;
}

std::string ModuleInfo::UserString(uint32_t offset) const {
    std::u16string units = UserString16(offset);
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t u = units[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size()) {
            uint32_t lo = units[i + 1];
            if (lo >= 0xDC00 && lo < 0xE000) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, u);
    }
    return out;
}

std::vector<uint8_t> ModuleInfo::MethodBody(uint32_t rva) const {
    return ReadMethodBody(rva).code;
}

MethodBodyInfo ModuleInfo::ReadMethodBody(uint32_t rva) const {
    MethodBodyInfo body;
    if (rva == 0) return body;
    ImageSpan at = LocateRva(image, rva);
    if (at.fileBytes == 0) Bad("method body outside its section's data");
    Cursor b(image.data() + at.offset, at.fileBytes);
    uint8_t head = b.U8();
    uint32_t codeSize = 0;
    bool moreSections = false;
    if ((head & 0x3) == 0x2) {
        codeSize = head >> 2;
    } else if ((head & 0x3) == 0x3) {
        if (b.Size() < 12) Bad("fat method header runs past the end of its section");
        uint16_t flags = static_cast<uint16_t>(head | (b.U8() << 8));
        size_t headerSize = static_cast<size_t>(flags >> 12) * 4;
        if (headerSize < 12) Bad("fat method header too short");
        body.maxStack = b.U16();
        codeSize = b.U32();
        body.localVarSigToken = b.U32();
        body.initLocals = flags & 0x10;
        moreSections = flags & 0x08;
        if (headerSize > b.Size()) Bad("fat method header runs past the end of its section");
        b.Seek(headerSize);
    } else {
        Bad("bad method body header");
    }
    if (codeSize > b.Remaining()) Bad("method code runs past the end of its section");
    body.code.assign(b.Here(), b.Here() + codeSize);
    b.Skip(codeSize);
    if (moreSections) ReadExtraSections(b, rva, body, *this);
    if (body.localVarSigToken != 0) {
        uint32_t row = body.localVarSigToken & 0x00FFFFFF;
        if (body.localVarSigToken >> 24 != 0x11 || row == 0 || row > standAloneLocals.size()) {
            Bad("local variable signature token out of range");
        }
        if (row > standAloneKinds.size() || standAloneKinds[row - 1] != 0x07) {
            Bad("local variable signature token names a signature that is not of locals");
        }
        body.locals = standAloneLocals[row - 1];
    }
    return body;
}

std::vector<uint8_t> ModuleInfo::FieldData(uint32_t rva, size_t size) const {
    // Compilers only map initialised data, so the bytes must be in the file (this also bounds
    // what a hostile size can allocate).
    ImageSpan at = LocateRva(image, rva);
    if (size > at.rawBytes) Bad("field data runs past the end of its section");
    if (size > at.fileBytes) Bad("field data runs past the end of the file");
    return std::vector<uint8_t>(image.data() + at.offset, image.data() + at.offset + size);
}

}  // namespace interp::metadata
