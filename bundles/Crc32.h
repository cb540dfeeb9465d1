// CRC-32/MPEG-2 (polynomial 0x04C11DB7, most significant bit first, initial 0xFFFFFFFF, no final
// XOR) and the package XOR scrambling. Pure functions over memory; callable from any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace Tarqo {

// The 256-entry table of the byte-at-a-time form; entry i is i shifted through the register.
const std::array<uint32_t, 256>& CRCTable();

// Continues a CRC over more bytes: Crc32Update(Crc32Update(0xFFFFFFFF, a), b) is the CRC of a+b.
uint32_t Crc32Update(uint32_t crc, const uint8_t* data, size_t size);

// The table form without carry-less multiplication, 16 bytes per step.
uint32_t Crc32Sliced(uint32_t crc, const uint8_t* data, size_t size);

// The reference byte-at-a-time loop over CRCTable (kept for tests and the bench).
uint32_t Crc32Bytewise(uint32_t crc, const uint8_t* data, size_t size);

// The forms Crc32Update chooses from by the CPU: the sliced table, carry-less multiplication
// folding 64 bytes a step, and the wide carry-less multiplication folding 256 bytes a step.
enum class Crc32Path { Table, Clmul, WideClmul };
bool Crc32PathAvailable(Crc32Path path);
// The CRC through that path wherever the length lets it apply (for tests and the bench).
uint32_t Crc32With(Crc32Path path, uint32_t crc, const uint8_t* data, size_t size);

// XORs each byte i of data with the low 8 bits of key[(offset + i) % key.size()], in place. An
// empty key leaves the data unchanged (a package with an empty key is not scrambled).
void XorScramble(std::span<uint8_t> data, std::u16string_view key, size_t offset = 0);

}  // namespace Tarqo
