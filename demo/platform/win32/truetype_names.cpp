/*
 * Reads the family names out of a TrueType file: NameTableOffset finds the name table in the table
 * directory, TrueTypeFamilyNames walks its name records, and Decode turns each chosen record's
 * bytes into a string. Every read goes through Reader, so a cut or damaged file yields fewer names
 * instead of reads past the buffer.
 */
#include "truetype_names.h"

#include <algorithm>

namespace platform {

namespace {

constexpr uint16_t kFamilyNameId = 1;
constexpr uint16_t kPlatformMacintosh = 1;
constexpr uint16_t kPlatformWindows = 3;

// Big-endian reads that give 0 past the end, so a cut file reads as empty.
struct Reader {
    const uint8_t* data;
    uint32_t size;
    // Testing at <= size before size - at keeps the subtraction from wrapping below zero.
    uint32_t U16(uint32_t at) const { return at <= size && size - at >= 2 ? (data[at] << 8 | data[at + 1]) : 0; }
    uint32_t U32(uint32_t at) const { return at <= size && size - at >= 4 ? (U16(at) << 16 | U16(at + 2)) : 0; }
    bool Holds(uint32_t at, uint32_t length) const { return at <= size && size - at >= length; }
};

uint32_t NameTableOffset(const Reader& file) {
    const uint32_t tables = file.U16(4);
    for (uint32_t i = 0; i < tables; ++i) {
        // Table records follow the 12-byte offset table, 16 bytes each, with the table's offset 8
        // bytes in; the record with i = 2 starts at 44.
        const uint32_t record = 12 + 16 * i;
        if (!file.Holds(record, 16)) break;
        if (file.U32(record) == 0x6E616D65) return file.U32(record + 8);  // 'name'
    }
    // The offset table itself lies at offset 0, so 0 can stand for no name table.
    return 0;
}

std::string Decode(const Reader& file, uint32_t at, uint32_t length, uint32_t platformId) {
    std::string text;
    if (platformId == kPlatformWindows) {
        // Windows names are 16-bit big-endian units; a unit of 0x100 or above is dropped, and an
        // odd last byte is ignored.
        for (uint32_t i = 0; i + 1 < length; i += 2)
            if (uint32_t unit = file.U16(at + i); unit < 0x100) text += static_cast<char>(unit);
    } else {
        text.assign(reinterpret_cast<const char*>(file.data + at), length);
    }
    return text;
}

}  // namespace

std::vector<std::string> TrueTypeFamilyNames(const uint8_t* data, uint32_t size) {
    std::vector<std::string> names;
    if (data == nullptr) return names;
    const Reader file{data, size};
    const uint32_t table = NameTableOffset(file);
    if (table == 0 || !file.Holds(table, 6)) return names;
    const uint32_t count = file.U16(table + 2);
    const uint32_t strings = table + file.U16(table + 4);
    for (uint32_t i = 0; i < count; ++i) {
        // Name records follow the 6-byte header, 12 bytes each: platform at +0, name ID at +6,
        // length at +8, offset into the string area at +10.
        const uint32_t record = table + 6 + 12 * i;
        if (!file.Holds(record, 12)) break;
        const uint32_t platformId = file.U16(record);
        if (file.U16(record + 6) != kFamilyNameId) continue;
        if (platformId != kPlatformWindows && platformId != kPlatformMacintosh) continue;
        const uint32_t length = file.U16(record + 8);
        const uint32_t at = strings + file.U16(record + 10);
        if (!file.Holds(at, length)) continue;
        std::string name = Decode(file, at, length, platformId);
        // A family given in both Macintosh and Windows records is kept once, at its first place.
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

}  // namespace platform
