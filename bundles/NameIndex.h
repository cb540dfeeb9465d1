// Lookup by name into a table the caller keeps in order (the files of a version file, the entries
// of a CRC map, the items of an ordered map): the index holds only positions into that table, 4
// bytes a slot, so a listing of millions of names costs no node and no second copy of each name.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace Tarqo {

class NameIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // The position whose name (nameOf(position)) equals `name`, or kNone.
    template <class NameOf>
    uint32_t Find(std::string_view name, const NameOf& nameOf) const {
        if (slots_.empty()) return kNone;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = Hash(name) & mask;; i = (i + 1) & mask) {
            const uint32_t at = slots_[i];
            if (at == kNone) return kNone;
            if (std::string_view(nameOf(at)) == name) return at;
        }
    }

    // Adds `position` unless a position of the same name is there; answers the position that now
    // stands for the name (the earlier one when there was one).
    template <class NameOf>
    uint32_t Insert(uint32_t position, const NameOf& nameOf) {
        if (position == kNone) throw std::length_error("too many names for one index");
        if ((count_ + 1) * 4 > slots_.size() * 3) Grow(nameOf);
        const std::string_view name(nameOf(position));
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = Hash(name) & mask;; i = (i + 1) & mask) {
            const uint32_t at = slots_[i];
            if (at == kNone) {
                slots_[i] = position;
                ++count_;
                return position;
            }
            if (std::string_view(nameOf(at)) == name) return at;
        }
    }

    void clear() {
        slots_.clear();
        count_ = 0;
    }

private:
    static std::size_t Hash(std::string_view name) { return std::hash<std::string_view>{}(name); }

    template <class NameOf>
    void Grow(const NameOf& nameOf) {
        std::vector<uint32_t> old(slots_.empty() ? 8 : slots_.size() * 2, kNone);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (uint32_t at : old) {
            if (at == kNone) continue;
            std::size_t i = Hash(std::string_view(nameOf(at))) & mask;
            while (slots_[i] != kNone) i = (i + 1) & mask;
            slots_[i] = at;
        }
    }

    std::vector<uint32_t> slots_;  // power-of-two size, at most three quarters used
    std::size_t count_ = 0;
};

}  // namespace Tarqo
