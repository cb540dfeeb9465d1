/*
 * Converts between a list of entries and the container's bytes. Write appends the header and then
 * the fields of each entry through PutLE; Read takes the same fields in the same order through a
 * bounds-checked Cursor, so a change to one needs the matching change in the other. Read hands
 * back its list only after the last byte is accounted for; at the first problem it drops what it
 * has built and returns the reason.
 */
#include "platform/engine/asset_bundle_format.h"

#include <cstring>
#include <set>
#include <string_view>

namespace engine {
namespace {

constexpr uint8_t kMagic[4] = {'Q', 'N', 'A', 'B'};

// Low byte first: PutLE(out, 0x0102, 2) appends 02, then 01. Bits above the given byte count are
// dropped.
void PutLE(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

class Cursor {
public:
    explicit Cursor(std::span<const uint8_t> b) : b_(b) {}
    [[nodiscard]] bool Get(uint64_t& v, int bytes) {
        // pos_ never passes the end, so Left() cannot wrap; comparing with it avoids the overflow
        // that pos_ + bytes could have.
        if (Left() < static_cast<size_t>(bytes)) return false;
        v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint64_t{b_[pos_ + i]} << (8 * i);
        pos_ += bytes;
        return true;
    }
    // Gives a view into the caller's buffer, not a copy, so it is valid only as long as that
    // buffer.
    [[nodiscard]] bool Take(size_t n, std::span<const uint8_t>& out) {
        if (Left() < n) return false;
        out = b_.subspan(pos_, n);
        pos_ += n;
        return true;
    }
    size_t Left() const { return b_.size() - pos_; }

private:
    std::span<const uint8_t> b_;
    size_t pos_ = 0;
};

// Must cover exactly the values of BundleAssetKind, since Read casts to the enum after this test.
bool KnownKind(uint64_t k) {
    return k >= 1 && k <= 6;
}

}  // namespace

std::vector<uint8_t> BundleFormat::Write(const std::vector<BundleAssetEntry>& entries) {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    PutLE(out, kVersion, 2);
    PutLE(out, 0, 2);
    PutLE(out, entries.size(), 4);
    for (const auto& e : entries) {
        PutLE(out, static_cast<uint8_t>(e.kind), 1);
        PutLE(out, e.name.size(), 4);
        out.insert(out.end(), e.name.begin(), e.name.end());
        PutLE(out, e.data.size(), 8);
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    return out;
}

std::optional<std::vector<BundleAssetEntry>> BundleFormat::Read(std::span<const uint8_t> bytes,
                                                                std::string* error) {
    auto fail = [&](const char* why) -> std::optional<std::vector<BundleAssetEntry>> {
        if (error) *error = why;
        return std::nullopt;
    };
    Cursor c(bytes);
    std::span<const uint8_t> magic;
    if (!c.Take(4, magic) || std::memcmp(magic.data(), kMagic, 4) != 0) return fail("not a bundle");
    uint64_t version = 0, reserved = 0, count = 0;
    if (!c.Get(version, 2) || !c.Get(reserved, 2) || !c.Get(count, 4))
        return fail("truncated header");
    if (version != kVersion) return fail("unsupported bundle version");
    if (reserved != 0) return fail("unsupported bundle flags");
    // Each entry takes at least 13 bytes, which bounds what a forged count can reserve.
    if (count > c.Left() / 13) return fail("entry count exceeds the data");
    std::vector<BundleAssetEntry> entries;
    // The count check above keeps this bounded: with 25 bytes left, 25 / 13 is 1, so a count of 2
    // has already been refused.
    entries.reserve(count);
    std::set<std::string_view> names;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t kind = 0, nameLen = 0, dataLen = 0;
        std::span<const uint8_t> name, data;
        if (!c.Get(kind, 1)) return fail("truncated entry");
        if (!KnownKind(kind)) return fail("unknown asset kind");
        if (!c.Get(nameLen, 4) || !c.Take(nameLen, name)) return fail("truncated entry name");
        if (nameLen == 0) return fail("empty asset name");
        // The 64-bit length is compared before Take narrows it to size_t, so a huge length cannot
        // shrink into a valid one where size_t is 32 bits.
        if (!c.Get(dataLen, 8) || dataLen > c.Left() || !c.Take(dataLen, data))
            return fail("truncated entry data");
        BundleAssetEntry e;
        e.kind = static_cast<BundleAssetKind>(kind);
        e.name.assign(reinterpret_cast<const char*>(name.data()), name.size());
        e.data.assign(data.begin(), data.end());
        // The set's views point into the input bytes and not into e.name, because e is moved away
        // below and a moved short string leaves its characters behind.
        if (!names.insert(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()))
                 .second)
            return fail("duplicate asset name");
        entries.push_back(std::move(e));
    }
    if (c.Left() != 0) return fail("trailing bytes after the last entry");
    return entries;
}

}  // namespace engine
