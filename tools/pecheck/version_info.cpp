#include "version_info.h"

#include "byte_reader.h"

namespace pecheck {
namespace {

constexpr uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr size_t kFixedInfoSize = 52;

size_t Align4(size_t offset) { return (offset + 3) & ~size_t{3}; }

// One block of the tree: length, value length, type (1 for text), key, value,
// children; each part aligned to 4 bytes from the start of the resource.
struct Block {
    std::string key;
    uint16_t type = 0;
    size_t value = 0;
    size_t value_bytes = 0;
    size_t children = 0;
    size_t end = 0;
};

class Parser {
public:
    Parser(const std::vector<uint8_t>& bytes, std::string& error) : bytes_(bytes), error_(error) {}

    bool Read(size_t at, size_t limit, Block& block) {
        uint16_t length = 0, value_length = 0;
        if (!bytes_.U16(at, length) || !bytes_.U16(at + 2, value_length) ||
            !bytes_.U16(at + 4, block.type)) {
            return Fail("version block header cut off");
        }
        if (length < 6 || at + length > limit) return Fail("version block length out of range");
        block.end = at + length;
        size_t after_key = 0;
        if (!bytes_.WString(at + 6, block.end, block.key, after_key)) {
            return Fail("version block key not terminated");
        }
        block.value = Align4(after_key);
        // Text values count 16-bit characters, binary values bytes.
        block.value_bytes = block.type == 1 ? size_t{value_length} * 2 : value_length;
        if (block.value > block.end || block.value_bytes > block.end - block.value) {
            return Fail("version value of \"" + block.key + "\" out of range");
        }
        block.children = Align4(block.value + block.value_bytes);
        return true;
    }

    bool ReadStrings(const Block& file_info, VersionInfo& out) {
        for (size_t at = file_info.children; at < file_info.end;) {
            Block table;
            if (!Read(at, file_info.end, table)) return false;
            auto& texts = out.strings[table.key];
            for (size_t entry_at = table.children; entry_at < table.end;) {
                Block entry;
                if (!Read(entry_at, table.end, entry)) return false;
                std::string text;
                size_t after = 0;
                if (!bytes_.WString(entry.value, entry.end, text, after) &&
                    entry.value_bytes != 0) {
                    return Fail("version text \"" + entry.key + "\" not terminated");
                }
                texts[entry.key] = text;
                entry_at = Align4(entry.end);
            }
            at = Align4(table.end);
        }
        return true;
    }

    bool ReadVars(const Block& file_info, VersionInfo& out) {
        for (size_t at = file_info.children; at < file_info.end;) {
            Block var;
            if (!Read(at, file_info.end, var)) return false;
            if (var.key == "Translation") {
                for (size_t i = 0; i + 4 <= var.value_bytes; i += 4) {
                    uint32_t pair = 0;
                    bytes_.U32(var.value + i, pair);
                    out.translations.push_back(pair);
                }
            }
            at = Align4(var.end);
        }
        return true;
    }

    bool Parse(VersionInfo& out) {
        Block root;
        if (!Read(0, bytes_.size(), root)) return false;
        if (root.key != "VS_VERSION_INFO") return Fail("not a version resource");
        uint32_t signature = 0;
        if (root.value_bytes < kFixedInfoSize || !bytes_.U32(root.value, signature) ||
            signature != kFixedInfoSignature) {
            return Fail("fixed version information missing");
        }
        bytes_.U32(root.value + 8, out.file_version_ms);
        bytes_.U32(root.value + 12, out.file_version_ls);
        bytes_.U32(root.value + 16, out.product_version_ms);
        bytes_.U32(root.value + 20, out.product_version_ls);
        bytes_.U32(root.value + 36, out.file_os);
        bytes_.U32(root.value + 40, out.file_type);
        for (size_t at = root.children; at < root.end;) {
            Block child;
            if (!Read(at, root.end, child)) return false;
            if (child.key == "StringFileInfo" && !ReadStrings(child, out)) return false;
            if (child.key == "VarFileInfo" && !ReadVars(child, out)) return false;
            at = Align4(child.end);
        }
        return true;
    }

private:
    bool Fail(const std::string& why) {
        error_ = why;
        return false;
    }

    ByteReader bytes_;
    std::string& error_;
};

}  // namespace

std::string VersionText(uint32_t ms, uint32_t ls) {
    return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." +
           std::to_string(ls >> 16) + "." + std::to_string(ls & 0xFFFF);
}

bool ParseVersionInfo(const std::vector<uint8_t>& bytes, VersionInfo& out, std::string& error) {
    out = VersionInfo{};
    return Parser(bytes, error).Parse(out);
}

}  // namespace pecheck
