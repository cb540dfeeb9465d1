// The image's outer layers: PE/COFF headers and sections, the metadata root and its heaps, and
// the reader's entry points.
#include <algorithm>
#include <cstring>

#include "platform/interp/metadata/metadata_internal.h"
#include "platform/runtime/exception.h"

namespace interp::metadata {

namespace detail {

void Bad(const std::string& what) {
    runtime::Throw("System.BadImageFormatException", "Invalid CIL image: " + what);
}

Reader::Reader(std::vector<uint8_t> image) {
    module_.image = std::move(image);
    img_ = module_.image.data();
    size_ = module_.image.size();
}

ModuleInfo Reader::Read() {
    ReadPe();
    ReadMetadataRoot(metadataOffset_, metadataSize_);
    ReadTables();
    Build();
    return std::move(module_);
}

std::vector<std::string> Reader::StreamNames(size_t offset, size_t size) {
    ReadMetadataRoot(offset, size);
    std::vector<std::string> names;
    for (auto& [name, range] : streams_) names.push_back(name);
    return names;
}

void Reader::ReadPe() {
    Cursor c(img_, size_);
    if (size_ < 0x40) Bad("too short for a DOS header");
    if (c.U16() != 0x5A4D) Bad("missing the MZ signature");
    c.Seek(0x3C);
    uint32_t peOffset = c.U32();
    c.Seek(peOffset);
    if (c.U32() != 0x00004550) Bad("missing the PE signature");
    c.U16();  // machine
    uint16_t sectionCount = c.U16();
    c.Skip(12);
    uint16_t optionalSize = c.U16();
    c.U16();  // characteristics
    size_t optionalStart = c.Position();
    uint16_t magic = c.U16();
    size_t dirCountOffset = 0;
    if (magic == 0x10b) {
        dirCountOffset = 92;
    } else if (magic == 0x20b) {
        dirCountOffset = 108;
    } else {
        Bad("unknown optional header magic");
    }
    if (optionalSize < dirCountOffset + 4) Bad("optional header too short");
    c.Seek(optionalStart + dirCountOffset);
    uint32_t dirCount = c.U32();
    if (dirCount < 15) Bad("no CLI header directory");
    if (optionalSize < dirCountOffset + 4 + 15 * 8) Bad("optional header too short");
    c.Seek(optionalStart + dirCountOffset + 4 + 14 * 8);
    uint32_t cliRva = c.U32();
    uint32_t cliSize = c.U32();
    if (cliRva == 0 || cliSize < 72) Bad("not a CLI image (no CLI header)");

    c.Seek(optionalStart + optionalSize);
    if (sectionCount == 0 || sectionCount > 96) Bad("bad section count");
    for (uint16_t i = 0; i < sectionCount; ++i) {
        Section s;
        c.Skip(8);
        s.virtualSize = c.U32();
        s.virtualAddress = c.U32();
        s.rawSize = c.U32();
        s.rawPointer = c.U32();
        c.Skip(16);
        sections_.push_back(s);
    }

    Cursor cli = AtRva(cliRva, 72);
    cli.U32();  // cb
    cli.U16();
    cli.U16();
    uint32_t mdRva = cli.U32();
    uint32_t mdSize = cli.U32();
    cli.U32();  // flags
    module_.entryPointToken = cli.U32();
    if (mdRva == 0 || mdSize == 0) Bad("no metadata");
    metadataOffset_ = RvaToOffset(mdRva, mdSize);
    metadataSize_ = mdSize;
}

size_t Reader::RvaToOffset(uint32_t rva, size_t length) const {
    for (const auto& s : sections_) {
        uint64_t span = std::max(s.virtualSize, s.rawSize);
        if (rva >= s.virtualAddress && rva - s.virtualAddress < span) {
            uint64_t within = rva - s.virtualAddress;
            if (within + length > s.rawSize) Bad("data runs past its section");
            uint64_t off = static_cast<uint64_t>(s.rawPointer) + within;
            if (off + length > size_) Bad("section data runs past the end of the file");
            return static_cast<size_t>(off);
        }
    }
    Bad("address outside every section");
}

Cursor Reader::AtRva(uint32_t rva, size_t length) const {
    size_t off = RvaToOffset(rva, length);
    return Cursor(img_ + off, length);
}

void Reader::ReadMetadataRoot(size_t offset, size_t size) {
    if (offset > size_ || size > size_ - offset) Bad("metadata runs past the end of the file");
    Cursor c(img_ + offset, size);
    if (c.U32() != 0x424A5342) Bad("missing the metadata signature");
    c.U16();
    c.U16();
    c.U32();
    uint32_t versionLength = c.U32();
    if (versionLength > 256 || versionLength > c.Remaining()) Bad("bad version length");
    const char* v = reinterpret_cast<const char*>(c.Here());
    module_.runtimeVersion.assign(v, strnlen(v, versionLength));
    c.Skip((versionLength + 3) & ~3u);
    c.U16();  // flags
    uint16_t streamCount = c.U16();
    for (uint16_t i = 0; i < streamCount; ++i) {
        uint32_t so = c.U32();
        uint32_t ss = c.U32();
        std::string name;
        for (int k = 0; k < 32; ++k) {
            char ch = static_cast<char>(c.U8());
            if (ch == 0) break;
            name.push_back(ch);
        }
        while (c.Position() % 4 != 0) c.U8();
        if (so > size || ss > size - so) Bad("stream " + name + " runs past the metadata");
        streams_[name] = Range{offset + so, ss};
    }
    if (auto it = streams_.find("#Strings"); it != streams_.end()) strings_ = it->second;
    if (auto it = streams_.find("#Blob"); it != streams_.end()) blobs_ = it->second;
    if (auto it = streams_.find("#GUID"); it != streams_.end()) guids_ = it->second;
    if (auto it = streams_.find("#US"); it != streams_.end()) {
        module_.userStrings.assign(img_ + it->second.offset,
                                   img_ + it->second.offset + it->second.size);
    }
}

std::string Reader::String(uint32_t index) const {
    if (index == 0) return {};
    if (index >= strings_.size) Bad("string index out of range");
    const char* p = reinterpret_cast<const char*>(img_ + strings_.offset + index);
    size_t max = strings_.size - index;
    size_t n = strnlen(p, max);
    if (n == max) Bad("unterminated string");
    return std::string(p, n);
}

Cursor Reader::Blob(uint32_t index) const {
    if (index == 0) return Cursor(img_, 0);
    if (index >= blobs_.size) Bad("blob index out of range");
    Cursor c(img_ + blobs_.offset + index, blobs_.size - index);
    uint32_t len = c.Compressed();
    if (len > c.Remaining()) Bad("blob runs past its heap");
    return Cursor(c.Here(), len);
}

std::array<uint8_t, 16> Reader::Guid(uint32_t index) const {
    std::array<uint8_t, 16> g{};
    if (index == 0) return g;
    uint64_t off = (static_cast<uint64_t>(index) - 1) * 16;
    if (off + 16 > guids_.size) Bad("guid index out of range");
    std::memcpy(g.data(), img_ + guids_.offset + off, 16);
    return g;
}

}  // namespace detail

ModuleInfo ReadModule(std::vector<uint8_t> image) {
    return detail::Reader(std::move(image)).Read();
}

std::vector<std::string> ReadMetadataStreamNames(const std::vector<uint8_t>& blob) {
    return detail::Reader(blob).StreamNames(0, blob.size());
}

}  // namespace interp::metadata
