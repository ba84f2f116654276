// The plug-in property list that a module carries as its resource "PLRS"
// 16000: the host reads it before it loads the module as code, to learn what
// kind of plug-in it is, its name and version, and the name of its entry
// point. Header-only so that zvhost.exe and the checker share one reader.
//
// Layout, little-endian: a 16-bit list version, a 32-bit reserved value, the
// 32-bit number of properties, then each property: vendor code, key, 32-bit
// ID, 32-bit data length, and the data padded to a multiple of 4 (the length
// counts the padding).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "byte_reader.h"

namespace pecheck {

constexpr uint32_t FourCC(const char (&code)[5]) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(code[3]));
}

inline std::string FourCCText(uint32_t code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char ch = static_cast<char>((code >> shift) & 0xFF);
        text.push_back(ch >= 0x20 && ch < 0x7F ? ch : '?');
    }
    return text;
}

constexpr uint16_t kPlrsResourceId = 16000;
constexpr uint16_t kPlrsLanguage = 1033;
constexpr uint32_t kPlrsVendor = FourCC("K4TN");

struct PluginProperty {
    uint32_t vendor = 0;
    uint32_t key = 0;
    uint32_t id = 0;
    std::vector<uint8_t> data;
};

struct PluginProperties {
    uint16_t list_version = 0;
    uint32_t reserved = 0;
    std::vector<PluginProperty> properties;

    const PluginProperty* Find(uint32_t key) const {
        for (const PluginProperty& property : properties) {
            if (property.vendor == kPlrsVendor && property.key == key) return &property;
        }
        return nullptr;
    }

    // The property's data as a 32-bit value (a number or a four-character code).
    bool Value(uint32_t key, uint32_t& out) const {
        const PluginProperty* property = Find(key);
        if (property == nullptr) return false;
        return ByteReader(property->data).U32(0, out);
    }

    // The property's data as a text with a leading length byte.
    bool LengthPrefixedText(uint32_t key, std::string& out) const {
        const PluginProperty* property = Find(key);
        if (property == nullptr || property->data.empty()) return false;
        const size_t length = property->data[0];
        if (length + 1 > property->data.size()) return false;
        out.assign(property->data.begin() + 1,
                   property->data.begin() + 1 + static_cast<std::ptrdiff_t>(length));
        return true;
    }

    // The property's data as a zero-terminated text.
    bool ZeroTerminatedText(uint32_t key, std::string& out) const {
        const PluginProperty* property = Find(key);
        if (property == nullptr) return false;
        return ByteReader(property->data).CString(0, out, property->data.size());
    }
};

// Reads a property list; on failure says why in `error`. Counts and lengths
// are checked against the bytes that are there before anything is kept.
inline bool ParsePluginProperties(const uint8_t* bytes, size_t size, PluginProperties& out,
                                  std::string& error) {
    out = PluginProperties{};
    const ByteReader reader(bytes, size);
    uint32_t count = 0;
    if (!reader.U16(0, out.list_version) || !reader.U32(2, out.reserved) || !reader.U32(6, count)) {
        error = "the property list is shorter than its header";
        return false;
    }
    constexpr size_t kPropertyHeader = 16;
    size_t offset = 10;
    if (count > (size - offset) / kPropertyHeader) {
        error = "the property list claims " + std::to_string(count) +
                " properties, more than its bytes hold";
        return false;
    }
    out.properties.reserve(count);
    for (uint32_t index = 0; index < count; ++index) {
        PluginProperty property;
        uint32_t length = 0;
        if (!reader.U32(offset, property.vendor) || !reader.U32(offset + 4, property.key) ||
            !reader.U32(offset + 8, property.id) || !reader.U32(offset + 12, length)) {
            error = "property " + std::to_string(index) + " is cut off";
            return false;
        }
        offset += kPropertyHeader;
        if (!reader.Has(offset, length)) {
            error = "property " + std::to_string(index) + " ('" + FourCCText(property.key) +
                    "') claims " + std::to_string(length) + " bytes of data, more than remain";
            return false;
        }
        property.data.assign(bytes + offset, bytes + offset + length);
        offset += length;
        out.properties.push_back(std::move(property));
    }
    return true;
}

}  // namespace pecheck
