// pecheck FILE: prints what a PE module says about itself as JSON: machine,
// exports, imports, resources, the version texts and the plug-in property
// list. Exit 0, or 2 when the file cannot be read or is not a PE image.
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "pe_image.h"
#include "plugin_properties.h"
#include "version_info.h"

namespace {

// Two lower-case digits per byte, high half first, so 0xA5 gives "a5" and the text is always twice
// as long as the data.
std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 15]);
    }
    return text;
}

// Turns a plug-in property resource into JSON. A list that does not parse becomes an object with
// only an "error" key, so one damaged resource does not stop the rest of the summary or change the
// exit status.
nlohmann::json Properties(const std::vector<uint8_t>& bytes) {
    pecheck::PluginProperties list;
    std::string error;
    if (!pecheck::ParsePluginProperties(bytes.data(), bytes.size(), list, error)) {
        return {{"error", error}};
    }
    // Made an array up front so that a list without properties prints as [] and not as null.
    nlohmann::json properties = nlohmann::json::array();
    for (const pecheck::PluginProperty& property : list.properties) {
        properties.push_back({{"vendor", pecheck::FourCCText(property.vendor)},
                              {"key", pecheck::FourCCText(property.key)},
                              {"id", property.id},
                              {"data", Hex(property.data)}});
    }
    return {{"list_version", list.list_version}, {"properties", properties}};
}

// Reports a parse failure inside the entry, the same way as Properties does. The two 32-bit halves
// of each version number are joined into one text by VersionText.
nlohmann::json Version(const std::vector<uint8_t>& bytes) {
    pecheck::VersionInfo info;
    std::string error;
    if (!pecheck::ParseVersionInfo(bytes, info, error)) return {{"error", error}};
    return {
        {"file_version", pecheck::VersionText(info.file_version_ms, info.file_version_ls)},
        {"product_version", pecheck::VersionText(info.product_version_ms, info.product_version_ls)},
        {"strings", info.strings},
        {"translations", info.translations}};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: pecheck FILE\n";
        return 2;
    }
    std::vector<uint8_t> file;
    if (!pecheck::ReadWholeFile(argv[1], file)) {
        std::cerr << "pecheck: cannot read " << argv[1] << "\n";
        return 2;
    }
    pecheck::PeImage image;
    std::string error;
    // Failures up to here go to standard error and return 2 before anything is printed, so
    // standard output holds either a whole JSON document or nothing.
    if (!pecheck::ParsePeImage(file, image, error)) {
        std::cerr << "pecheck: " << argv[1] << ": " << error << "\n";
        return 2;
    }
    // Keyed by DLL name, with the list of imported functions as the value; a module without
    // imports gives {}.
    nlohmann::json imports = nlohmann::json::object();
    for (const pecheck::Import& import : image.imports) imports[import.dll] = import.functions;
    nlohmann::json resources = nlohmann::json::array();
    for (const pecheck::Resource& resource : image.resources) {
        nlohmann::json entry = {{"type", resource.type.Describe()},
                                {"name", resource.name.Describe()},
                                {"language", resource.language},
                                {"size", resource.data.size()}};
        // The raw bytes are printed beside the parsed list, so they can still be inspected when
        // parsing gives only an error.
        if (resource.type.Is("PLRS")) {
            entry["bytes"] = Hex(resource.data);
            entry["properties"] = Properties(resource.data);
        }
        // Tested separately from the type above: this one is compared with a constant from the PE
        // reader, the other with a text name.
        if (resource.type.Is(pecheck::kResourceTypeVersion))
            entry["version"] = Version(resource.data);
        resources.push_back(entry);
    }
    // The header fields are reduced to plain answers here: "pe32" is true only for that one
    // optional-header magic, and "dll" tests a single bit of the characteristics, whatever the
    // other bits are.
    const nlohmann::json summary = {
        {"machine", image.machine},
        {"pe32", image.optional_magic == pecheck::kOptionalMagicPe32},
        {"dll", (image.characteristics & pecheck::kCharacteristicDll) != 0},
        {"export_dll_name", image.export_dll_name},
        {"export_function_count", image.export_function_count},
        {"exports", image.export_names},
        {"imports", imports},
        {"resources", resources}};
    std::cout << summary.dump(2) << "\n";
    return 0;
}
