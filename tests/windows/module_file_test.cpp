// The files of the Windows build, read as the host and Windows read them: the
// plug-in's one export, the DLLs it needs, its property list and version
// resource, and the same runtime independence for the core library and
// zvhost.exe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "pe_image.h"
#include "plugin_properties.h"
#include "version_info.h"
#include "windows_env.h"

namespace {

using pecheck::PeImage;

// Folds ASCII letters so that DLL names and version table keys compare without regard to case, as
// Windows treats DLL names.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Reads and parses one file of the Windows build. The checks are EXPECT, since ASSERT cannot
// return from a function with a result; after a failure the test goes on with whatever the image
// then holds, so later failures in the same test may only follow from this one.
PeImage Load(const std::string& name) {
    PeImage image;
    std::vector<uint8_t> bytes;
    const std::string path = vlm_windows::WindowsBin() + "/" + name;
    EXPECT_TRUE(pecheck::ReadWholeFile(path, bytes)) << path;
    std::string error;
    EXPECT_TRUE(pecheck::ParsePeImage(bytes, image, error)) << path << ": " << error;
    return image;
}

// Lower-cased names in a set, so neither the order of the import table nor the spelling of a name
// affects a comparison.
std::set<std::string> ImportedDlls(const PeImage& image) {
    std::set<std::string> dlls;
    for (const pecheck::Import& import : image.imports) dlls.insert(Lower(import.dll));
    return dlls;
}

// Gives the first import entry for the DLL, ignoring case, or null when there is none. The pointer
// leads into the image, so the image must outlive it and its imports must stay unchanged.
const pecheck::Import* Imports(const PeImage& image, const std::string& dll) {
    for (const pecheck::Import& import : image.imports) {
        if (Lower(import.dll) == Lower(dll)) return &import;
    }
    return nullptr;
}

// The property list as the host expects it, built from its fields.
class PropertyListBuilder {
public:
    // Writes the ten-byte header: a 16-bit 1 at offset 0, a 32-bit 0 at offset 2 and the 32-bit
    // property count at offset 6.
    PropertyListBuilder() {
        U16(1);
        U32(0);
        U32(0);  // count, set by Add
    }
    // Appends one property: vendor code, key, a zero, the data size, then the data. The array
    // reference admits only four-character literals plus their terminator. Padding comes before
    // the size is written, so the size includes it: a 15-byte name is recorded and stored as 16
    // bytes.
    void Add(const char (&key)[5], std::vector<uint8_t> data) {
        while (data.size() % 4 != 0) data.push_back(0);
        U32(pecheck::FourCC("K4TN"));
        U32(pecheck::FourCC(key));
        U32(0);
        U32(static_cast<uint32_t>(data.size()));
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        ++count_;
        // Rewrites the count at offset 6, low byte first, after every property, so bytes() is a
        // complete list at any moment.
        for (int i = 0; i < 4; ++i) bytes_[6 + i] = static_cast<uint8_t>(count_ >> (8 * i));
    }
    // Little-endian whatever the machine running the test: 0x00010000 becomes 00 00 01 00.
    static std::vector<uint8_t> Value(uint32_t value) {
        return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    }
    // The length takes a single byte, so the text must not exceed 255 characters. It counts the
    // text alone, not the padding that Add puts after it.
    static std::vector<uint8_t> LengthPrefixed(const std::string& text) {
        std::vector<uint8_t> data{static_cast<uint8_t>(text.size())};
        data.insert(data.end(), text.begin(), text.end());
        return data;
    }
    static std::vector<uint8_t> ZeroTerminated(const std::string& text) {
        std::vector<uint8_t> data(text.begin(), text.end());
        data.push_back(0);
        return data;
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    void U16(uint16_t value) {
        bytes_.push_back(static_cast<uint8_t>(value));
        bytes_.push_back(static_cast<uint8_t>(value >> 8));
    }
    void U32(uint32_t value) {
        const std::vector<uint8_t> data = Value(value);
        bytes_.insert(bytes_.end(), data.begin(), data.end());
    }
    std::vector<uint8_t> bytes_;
    uint32_t count_ = 0;
};

// The function count is checked beside the names because an export by ordinal alone would not show
// up in the list of names.
TEST(PluginModuleFile, IsA32BitDllThatExportsOnlyItsEntryPoint) {
    VLM_REQUIRE_WINDOWS_BIN();
    const PeImage image = Load("VlmImport.ZVX");
    EXPECT_EQ(image.machine, pecheck::kMachineI386);
    EXPECT_EQ(image.optional_magic, pecheck::kOptionalMagicPe32);
    EXPECT_NE(image.characteristics & pecheck::kCharacteristicDll, 0);
    EXPECT_EQ(image.export_dll_name, "VlmImport.ZVX");
    EXPECT_EQ(image.export_function_count, 1u) << "an export without a name, or a stray one";
    EXPECT_EQ(image.export_names, std::vector<std::string>{"GPMain_VelmoraImport"});
}

TEST(PluginModuleFile, ImportsOnlyKernel32MsvcrtAndTheCoreLibrary) {
    VLM_REQUIRE_WINDOWS_BIN();
    const PeImage image = Load("VlmImport.ZVX");
    // Set equality works both ways: an additional DLL fails the test just as a missing one does.
    EXPECT_EQ(ImportedDlls(image),
              (std::set<std::string>{"kernel32.dll", "msvcrt.dll", "zelvcore1.dll"}));

    // The double-byte test is the system's.
    const pecheck::Import* kernel = Imports(image, "KERNEL32.dll");
    ASSERT_NE(kernel, nullptr);
    EXPECT_NE(std::find(kernel->functions.begin(), kernel->functions.end(), "IsDBCSLeadByte"),
              kernel->functions.end());

    // The control interface of the substitute host is for zvhost and the
    // tests, never for the plug-in.
    const pecheck::Import* core = Imports(image, "Zelvcore1.dll");
    ASSERT_NE(core, nullptr);
    for (const std::string& function : core->functions) {
        // rfind with position 0 looks only at the start of the name, so the result is 0 exactly
        // when the name begins with the prefix.
        EXPECT_NE(function.rfind("ZVSUB_", 0), 0u) << function;
        EXPECT_NE(function, "ZV_IsDBCSLeadByte");
    }
}

// Compares the whole resource byte for byte with a list built here, so the order of the Add calls
// matters as much as the values.
TEST(PluginModuleFile, CarriesThePluginPropertyList) {
    VLM_REQUIRE_WINDOWS_BIN();
    const PeImage image = Load("VlmImport.ZVX");
    PropertyListBuilder expected;
    expected.Add("kind", PropertyListBuilder::Value(pecheck::FourCC("ZVgx")));
    expected.Add("name", PropertyListBuilder::LengthPrefixed("Velmora Import"));
    expected.Add("catg", PropertyListBuilder::LengthPrefixed("General Plugin"));
    expected.Add("vers", PropertyListBuilder::Value(0x00010000));
    expected.Add("wx86", PropertyListBuilder::ZeroTerminated("GPMain_VelmoraImport"));
    expected.Add("zvFL", PropertyListBuilder::Value(0));
    // Checks the builder itself before its output serves as the reference: 10 header bytes, 6
    // times 16 for the property headers, and 4 + 16 + 16 + 4 + 24 + 4 of padded data make 174.
    ASSERT_EQ(expected.bytes().size(), 174u);

    pecheck::ResourceId plrs;
    // The resource type is identified by a name here, unlike the version resource, whose type is a
    // number.
    plrs.named = true;
    plrs.text = "PLRS";
    const pecheck::Resource* resource =
        image.FindResource(plrs, pecheck::kPlrsResourceId, pecheck::kPlrsLanguage);
    ASSERT_NE(resource, nullptr) << "no PLRS 16000 in language 1033";
    EXPECT_EQ(resource->data, expected.bytes());
    // The vendor code reads backwards in the file.
    ASSERT_GE(resource->data.size(), 14u);
    // Offset 10 is the first byte after the list header, where the first property's vendor code
    // starts.
    EXPECT_EQ(std::string(resource->data.begin() + 10, resource->data.begin() + 14), "NT4K");

    int property_lists = 0;
    // Counts over all ids and languages, so a second list beside the expected one is caught too.
    for (const pecheck::Resource& any : image.resources) property_lists += any.type.Is("PLRS");
    EXPECT_EQ(property_lists, 1);
}

TEST(PluginModuleFile, CarriesTheVersionResource) {
    VLM_REQUIRE_WINDOWS_BIN();
    const PeImage image = Load("VlmImport.ZVX");
    pecheck::ResourceId version_type;
    version_type.number = pecheck::kResourceTypeVersion;
    const pecheck::Resource* resource = image.FindResource(version_type, 1, 1033);
    ASSERT_NE(resource, nullptr) << "no version resource 1 in language 1033";
    pecheck::VersionInfo info;
    std::string error;
    ASSERT_TRUE(pecheck::ParseVersionInfo(resource->data, info, error)) << error;
    EXPECT_EQ(pecheck::VersionText(info.file_version_ms, info.file_version_ls), "1.0.96.15");
    EXPECT_EQ(pecheck::VersionText(info.product_version_ms, info.product_version_ls), "5.0.96.0");
    // Code page in the high half, language in the low half: 0x04E40409. The string table key names
    // the same pair the other way round, 040904E4.
    EXPECT_EQ(info.translations, std::vector<uint32_t>{(1252u << 16) | 1033u});

    std::map<std::string, std::string> texts;
    for (const auto& table : info.strings) {
        // If no table has this key, texts stays empty and the first required string below reports
        // it.
        if (Lower(table.first) == "040904e4") texts = table.second;
    }
    const std::map<std::string, std::string> required = {{"FileDescription", "Zelvane Plug-in"},
                                                         {"FileVersion", "5.0"},
                                                         {"InternalName", "Velmora Import"},
                                                         {"OriginalFilename", "VlmImport.ZVX"},
                                                         {"ProductVersion", "5.0"}};
    for (const auto& [key, value] : required) {
        // Must come before texts[key], which would insert an empty string for a missing key and
        // hide that it is absent. Strings beyond the required ones are allowed.
        ASSERT_EQ(texts.count(key), 1u) << key << " missing from table 040904E4";
        EXPECT_EQ(texts[key], value) << key;
    }
}

TEST(WindowsBuildFiles, CoreLibraryAndHostNeedNoRuntimeDlls) {
    VLM_REQUIRE_WINDOWS_BIN();
    // The DLLs allowed, not required: each import must be among them, but a file need not use them
    // all. A compiler runtime DLL would fail here.
    const std::set<std::string> system = {"kernel32.dll", "msvcrt.dll", "user32.dll",
                                          "advapi32.dll", "shell32.dll"};
    for (const char* name : {"Zelvcore1.dll", "zvhost.exe"}) {
        const PeImage image = Load(name);
        EXPECT_EQ(image.machine, pecheck::kMachineI386) << name;
        for (const std::string& dll : ImportedDlls(image)) {
            EXPECT_TRUE(system.count(dll) == 1 || dll == "zelvcore1.dll")
                << name << " imports " << dll;
        }
    }
    // The import library lies in lib beside the bin folder; only its presence and that it has
    // content are checked.
    std::vector<uint8_t> import_library;
    EXPECT_TRUE(pecheck::ReadWholeFile(vlm_windows::WindowsBin() + "/../lib/libZelvcore1.dll.a",
                                       import_library));
    EXPECT_FALSE(import_library.empty());
}

// Load-time linking needs each imported name among the exports of the DLL, or Windows refuses to
// load the plug-in.
TEST(WindowsBuildFiles, CoreLibraryExportsEverythingThePluginImports) {
    VLM_REQUIRE_WINDOWS_BIN();
    const PeImage plugin = Load("VlmImport.ZVX");
    const PeImage core = Load("Zelvcore1.dll");
    EXPECT_EQ(core.export_dll_name, "Zelvcore1.dll");
    const std::set<std::string> exported(core.export_names.begin(), core.export_names.end());
    const pecheck::Import* imports = Imports(plugin, "Zelvcore1.dll");
    ASSERT_NE(imports, nullptr);
    for (const std::string& function : imports->functions) {
        // The names are compared exactly, case included, so a decorated export such as one with a
        // leading underscore would not match.
        EXPECT_EQ(exported.count(function), 1u) << function << " (cdecl names are undecorated)";
    }
}

}  // namespace
