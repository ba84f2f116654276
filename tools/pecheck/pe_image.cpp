#include "pe_image.h"

#include <fstream>
#include <iterator>

#include "byte_reader.h"

namespace pecheck {
namespace {

struct Section {
    uint32_t virtual_address = 0;
    uint32_t virtual_size = 0;
    uint32_t raw_offset = 0;
    uint32_t raw_size = 0;
};

// Entries of damaged directories may point at each other many times over.
constexpr size_t kMaxResources = 10000;

class Reader {
public:
    Reader(const std::vector<uint8_t>& file, std::string& error) : bytes_(file), error_(error) {}

    bool Parse(PeImage& out) {
        uint16_t dos_magic = 0;
        uint32_t pe_offset = 0;
        if (!bytes_.U16(0, dos_magic) || dos_magic != 0x5A4D || !bytes_.U32(0x3C, pe_offset)) {
            return Fail("not a PE file: no MZ header");
        }
        uint32_t signature = 0;
        if (!bytes_.U32(pe_offset, signature) || signature != 0x00004550) {
            return Fail("not a PE file: no PE signature");
        }
        const size_t coff = size_t{pe_offset} + 4;
        uint16_t section_count = 0;
        uint16_t optional_size = 0;
        if (!bytes_.U16(coff, out.machine) || !bytes_.U16(coff + 2, section_count) ||
            !bytes_.U16(coff + 16, optional_size) || !bytes_.U16(coff + 18, out.characteristics)) {
            return Fail("PE header cut off");
        }
        const size_t optional = coff + 20;
        if (!bytes_.U16(optional, out.optional_magic) || !bytes_.Has(optional, optional_size)) {
            return Fail("optional header cut off");
        }
        const bool pe32 = out.optional_magic == kOptionalMagicPe32;
        const size_t directory_count_at = optional + (pe32 ? 92 : 108);
        const size_t directories = optional + (pe32 ? 96 : 112);
        uint32_t directory_count = 0;
        if (directory_count_at + 4 > optional + optional_size ||
            !bytes_.U32(directory_count_at, directory_count)) {
            return Fail("optional header too short for its data directories");
        }
        const size_t section_table = optional + optional_size;
        if (!bytes_.Has(section_table, size_t{section_count} * 40)) {
            return Fail("section table cut off");
        }
        for (uint16_t index = 0; index < section_count; ++index) {
            const size_t at = section_table + size_t{index} * 40;
            Section section;
            bytes_.U32(at + 8, section.virtual_size);
            bytes_.U32(at + 12, section.virtual_address);
            bytes_.U32(at + 16, section.raw_size);
            bytes_.U32(at + 20, section.raw_offset);
            sections_.push_back(section);
        }
        auto directory = [&](uint32_t index, uint32_t& rva, uint32_t& size) {
            rva = size = 0;
            if (index >= directory_count) return;
            const size_t at = directories + size_t{index} * 8;
            if (at + 8 > optional + optional_size) return;
            bytes_.U32(at, rva);
            bytes_.U32(at + 4, size);
        };
        uint32_t rva = 0;
        uint32_t size = 0;
        directory(0, rva, size);
        if (rva != 0 && !ReadExports(rva, out)) return false;
        directory(1, rva, size);
        if (rva != 0 && !ReadImports(rva, pe32, out)) return false;
        directory(2, rva, size);
        if (rva != 0 && !ReadResources(rva, out)) return false;
        return true;
    }

private:
    bool Fail(const std::string& why) {
        error_ = why;
        return false;
    }

    // File offset of an address of the loaded image, when the file holds it.
    bool Offset(uint32_t rva, size_t& offset) const {
        for (const Section& section : sections_) {
            if (rva >= section.virtual_address &&
                rva - section.virtual_address < section.raw_size) {
                offset = size_t{section.raw_offset} + (rva - section.virtual_address);
                return offset < bytes_.size();
            }
        }
        return false;
    }

    bool U32At(uint32_t rva, uint32_t& out) const {
        size_t offset = 0;
        return Offset(rva, offset) && bytes_.U32(offset, out);
    }

    bool TextAt(uint32_t rva, std::string& out) const {
        size_t offset = 0;
        return Offset(rva, offset) && bytes_.CString(offset, out);
    }

    bool ReadExports(uint32_t rva, PeImage& out) {
        uint32_t name = 0, names = 0, name_table = 0;
        if (!U32At(rva + 12, name) || !U32At(rva + 20, out.export_function_count) ||
            !U32At(rva + 24, names) || !U32At(rva + 32, name_table) ||
            !TextAt(name, out.export_dll_name)) {
            return Fail("export directory damaged");
        }
        if (names > bytes_.size() / 4) return Fail("export name count larger than the file");
        for (uint32_t index = 0; index < names; ++index) {
            uint32_t text_rva = 0;
            std::string text;
            if (!U32At(name_table + index * 4, text_rva) || !TextAt(text_rva, text)) {
                return Fail("export name table damaged");
            }
            out.export_names.push_back(text);
        }
        return true;
    }

    bool ReadImports(uint32_t rva, bool pe32, PeImage& out) {
        const uint32_t thunk_size = pe32 ? 4 : 8;
        for (uint32_t descriptor = rva;; descriptor += 20) {
            uint32_t lookup = 0, name = 0, first_thunk = 0;
            if (!U32At(descriptor, lookup) || !U32At(descriptor + 12, name) ||
                !U32At(descriptor + 16, first_thunk)) {
                return Fail("import directory damaged");
            }
            if (name == 0 && first_thunk == 0) return true;
            if (out.imports.size() > 4096) return Fail("import directory not terminated");
            Import import;
            if (!TextAt(name, import.dll)) return Fail("import DLL name damaged");
            const uint32_t table = lookup != 0 ? lookup : first_thunk;
            for (uint32_t index = 0;; ++index) {
                uint32_t low = 0, high = 0;
                const uint32_t at = table + index * thunk_size;
                if (!U32At(at, low) || (!pe32 && !U32At(at + 4, high))) {
                    return Fail("import lookup table of " + import.dll + " damaged");
                }
                if (low == 0 && high == 0) break;
                if (index > 65536) return Fail("import lookup table not terminated");
                const bool by_ordinal = pe32 ? (low & 0x80000000u) != 0 : (high & 0x80000000u) != 0;
                std::string function;
                if (by_ordinal) {
                    function = "#" + std::to_string(low & 0xFFFF);
                } else if (!TextAt(low + 2, function)) {
                    return Fail("import name of " + import.dll + " damaged");
                }
                import.functions.push_back(function);
            }
            out.imports.push_back(std::move(import));
        }
    }

    // Resource directory: three levels, type, name, language.
    bool ReadResources(uint32_t rva, PeImage& out) {
        size_t base = 0;
        if (!Offset(rva, base)) return Fail("resource directory outside the file");
        resource_base_ = base;
        std::vector<Resource> found;
        if (!ReadResourceLevel(base, 0, Resource{}, found)) return false;
        out.resources = std::move(found);
        return true;
    }

    bool ReadResourceId(uint32_t field, ResourceId& id) {
        if ((field & 0x80000000u) == 0) {
            id.number = field;
            return true;
        }
        const size_t at = resource_base_ + (field & 0x7FFFFFFFu);
        uint16_t length = 0;
        if (!bytes_.U16(at, length) || !bytes_.Has(at + 2, size_t{length} * 2)) {
            return Fail("resource name damaged");
        }
        id.named = true;
        for (uint16_t i = 0; i < length; ++i) {
            uint16_t ch = 0;
            bytes_.U16(at + 2 + size_t{i} * 2, ch);
            id.text.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
        }
        return true;
    }

    bool ReadResourceLevel(size_t directory, int level, const Resource& path,
                           std::vector<Resource>& found) {
        uint16_t named = 0, numbered = 0;
        if (!bytes_.U16(directory + 12, named) || !bytes_.U16(directory + 14, numbered)) {
            return Fail("resource directory damaged");
        }
        const size_t entries = size_t{named} + numbered;
        if (!bytes_.Has(directory + 16, entries * 8)) return Fail("resource directory cut off");
        for (size_t index = 0; index < entries; ++index) {
            const size_t at = directory + 16 + index * 8;
            uint32_t id_field = 0, target = 0;
            bytes_.U32(at, id_field);
            bytes_.U32(at + 4, target);
            Resource resource = path;
            if (level == 0 || level == 1) {
                if (!ReadResourceId(id_field, level == 0 ? resource.type : resource.name)) {
                    return false;
                }
            } else {
                resource.language = id_field;
            }
            const bool subdirectory = (target & 0x80000000u) != 0;
            const size_t next = resource_base_ + (target & 0x7FFFFFFFu);
            if (level < 2) {
                // Three levels exactly: this also rules out loops in the tree.
                if (!subdirectory) return Fail("resource tree too shallow");
                if (!ReadResourceLevel(next, level + 1, resource, found)) return false;
                continue;
            }
            if (subdirectory) return Fail("resource tree too deep");
            uint32_t data_rva = 0, data_size = 0;
            size_t data_offset = 0;
            if (!bytes_.U32(next, data_rva) || !bytes_.U32(next + 4, data_size) ||
                !Offset(data_rva, data_offset) || !bytes_.Has(data_offset, data_size)) {
                return Fail("resource data outside the file");
            }
            if (found.size() >= kMaxResources) return Fail("more resources than a module holds");
            resource.data.assign(bytes_.data() + data_offset,
                                 bytes_.data() + data_offset + data_size);
            found.push_back(std::move(resource));
        }
        return true;
    }

    ByteReader bytes_;
    std::string& error_;
    std::vector<Section> sections_;
    size_t resource_base_ = 0;
};

}  // namespace

const Resource* PeImage::FindResource(const ResourceId& type, uint32_t name,
                                      uint32_t language) const {
    for (const Resource& resource : resources) {
        const bool same_type =
            type.named ? resource.type.Is(type.text) : resource.type.Is(type.number);
        if (same_type && resource.name.Is(name) && resource.language == language) return &resource;
    }
    return nullptr;
}

bool ParsePeImage(const std::vector<uint8_t>& file, PeImage& out, std::string& error) {
    out = PeImage{};
    return Reader(file, error).Parse(out);
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) return false;
    out.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return !stream.bad();
}

}  // namespace pecheck
