// vljgen: writes a generated Velmora project and, on request, its media
// manifest and effects catalog for zvhost.
//
//     vljgen --clips 20000 --version 6 --seed 7 -o big.vlj
//            --media big.media.json --effects big.effects.json
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <string>

#include "project_generator.h"

namespace {

bool WriteFile(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes a realistic Velmora project of N timeline clips"};
    vljgen::GeneratorOptions options;
    std::string output, media, effects;
    app.add_option("-n,--clips", options.clips, "timeline clips")->check(CLI::NonNegativeNumber);
    app.add_option("-v,--version", options.version, "file version, 5 or 6")
        ->check(CLI::IsMember({5, 6}));
    app.add_option("-s,--seed", options.seed, "seed: the same seed gives the same files");
    app.add_flag("--double-byte", options.double_byte,
                 "names in code page 932, part of them double-byte (import with --codepage 932)");
    app.add_option("--marker-percent", options.marker_percent, "clips with numbered markers")
        ->check(CLI::Range(0, 100));
    app.add_option("--list-percent", options.list_percent, "clips with a further marker list")
        ->check(CLI::Range(0, 100));
    app.add_option("--filter-percent", options.filter_percent,
                   "version 6: clips of the standard video tracks with filters")
        ->check(CLI::Range(0, 100));
    app.add_option("-o,--output", output, "the project file")->required();
    app.add_option("--media", media, "write the media manifest here");
    app.add_option("--effects", effects, "write the effects catalog here");
    CLI11_PARSE(app, argc, argv);

    try {
        const vljgen::GeneratedProject p = vljgen::GenerateProject(options);
        if (!WriteFile(output, p.text) || (!media.empty() && !WriteFile(media, p.media_json)) ||
            (!effects.empty() && !WriteFile(effects, p.effects_json))) {
            std::fprintf(stderr, "vljgen: cannot write the output files\n");
            return 1;
        }
        std::fprintf(stderr,
                     "vljgen: %s: version %d, %zu bytes, %d clips, %d files, %d bins, %d tracks, "
                     "%d clips with markers, %d timeline markers, %d filters\n",
                     output.c_str(), options.version, p.text.size(), p.clips, p.files, p.bins,
                     p.tracks, p.clip_markers, p.timeline_markers, p.filters);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vljgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
