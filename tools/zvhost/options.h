// The command line of zvhost.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zvhost {

struct Options {
    std::string command;  // "import" or "verify"
    std::string file;
    bool json = false;
    bool help = false;
    bool version = false;  // --version: zvhost's, the module's and the media library's
    std::string plugin;    // empty: the module beside zvhost
    std::string media;     // manifest path, or empty
    std::string effects;   // catalog path, or empty
    bool has_background = false;
    double background[4] = {1, 0, 0, 0};
    std::vector<std::string> without_suites;
    std::vector<std::string> fail;
    std::vector<std::string> fail_startup;
    int codepage = 1252;
    // Real media: folders searched by file name, and map rules (FROM, TO).
    std::vector<std::string> media_roots;
    std::vector<std::pair<std::string, std::string>> maps;
    int probe_timeout_ms = -1;  // -1: the host's default
    std::string svg;            // the timeline picture to write, or empty
    std::string mlt;            // the MLT document to write, or empty
    bool report_only = false;
    bool has_x87_control = false;
    uint16_t x87_control = 0;  // set before the plug-in is loaded (x86 only)
};

// The files the run reads, (what, path): the project, the manifest, the
// catalog, the plug-in module (empty paths are left out).
std::vector<std::pair<std::string, std::string>> InputFiles(const Options& options,
                                                            const std::string& plugin);
// The files the run writes, (option, path). Every option that names an
// output file belongs here: main refuses the run before it starts when one
// of them names an input.
std::vector<std::pair<std::string, std::string>> OutputFiles(const Options& options);

// Parses argv[1..]; false with a readable error for a bad command line.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);

// The whole help (--help): the usage, the options by purpose, the exit
// statuses.
const char* UsageText();

// What follows a command-line error, in place of the whole help.
const char* UsageHint();

}  // namespace zvhost
