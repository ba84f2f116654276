/*
 * Builds a three-line text from the program's version, the version resource of a plug-in module
 * and the version of the media library. The module is read as a plain file and parsed, not loaded.
 * Failures on the way become part of the text instead of an error for the caller.
 */
#include "version_text.h"

#include <vector>

#include "pe_image.h"
#include "version_info.h"
#include "zv_substitute.h"

namespace zvhost {
namespace {

// The module's version resource, read from its file as a host reads it: the
// Windows module carries one; a module of this system's own form has none.
std::string ModuleVersion(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!pecheck::ReadWholeFile(path, bytes)) return "cannot be read";
    pecheck::PeImage image;
    std::string error;
    // The size is tested first so that a file of 0 or 1 bytes is not indexed past its end. Without
    // the leading "MZ" the parser is not called.
    if (bytes.size() < 2 || bytes[0] != 'M' || bytes[1] != 'Z') {
        return "no version resource (a module of this system's own form; the Windows module "
               "carries one)";
    }
    if (!pecheck::ParsePeImage(bytes, image, error)) return "a damaged Windows module: " + error;
    // The first resource of the version type settles the answer, whether it parses or not; later
    // ones are not looked at.
    for (const pecheck::Resource& resource : image.resources) {
        if (!resource.type.Is(pecheck::kResourceTypeVersion)) continue;
        pecheck::VersionInfo info;
        if (!pecheck::ParseVersionInfo(resource.data, info, error)) {
            return "a version resource that cannot be read: " + error;
        }
        return "file version " + pecheck::VersionText(info.file_version_ms, info.file_version_ls) +
               ", product version " +
               pecheck::VersionText(info.product_version_ms, info.product_version_ls);
    }
    return "no version resource";
}

}  // namespace

std::string VersionText(const std::string& plugin) {
    std::string text = std::string("zvhost ") + ZVHOST_VERSION + "\n";
    text += "plug-in module " + plugin + ": " + ModuleVersion(plugin) + "\n";
    const std::string media = ZVSUB_MediaLibraryVersion();
    text += "media library: " +
            (media.empty() ? std::string("none (files are known from the media manifest alone)")
                           : media) +
            "\n";
    return text;
}

}  // namespace zvhost
