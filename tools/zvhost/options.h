// The command line of zvhost.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zvhost {

// zvhost batch: many projects, each imported in a process of its own.
struct BatchOptions {
    std::vector<std::string> paths;  // folders walked and files given
    std::string out;                 // OUTDIR
    std::string list;                // a file of paths, "-" for standard input
    double timeout_s = 120;          // per project
    long memory_mb = -1;             // per project; -1: 4 x the file + 512 MB
    int jobs = 0;                    // 0: the machine's cores
    std::vector<std::string> formats = {"json", "html"};
    bool force = false;
    int shard_k = 0;    // taken modulo shard_n
    int shard_n = 0;    // 0: no sharding
    std::string merge;  // zvhost batch --merge OUTDIR
};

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
    bool report_all = false;  // --all: the report with what was found, too
    bool raw = false;         // --raw: the host's numbers in the readable view
    bool has_x87_control = false;
    uint16_t x87_control = 0;  // set before the plug-in is loaded (x86 only)
    std::string html;          // the project page to write, or empty
    BatchOptions batch;        // the batch command's own options
};

// The files the run reads, (what, path): the project, the manifest, the
// catalog, the plug-in module (empty paths are left out).
std::vector<std::pair<std::string, std::string>> InputFiles(const Options& options,
                                                            const std::string& plugin);
// The files the run writes, (option, path). Every option that names an
// output file belongs here: main refuses the run before it starts when one
// of them names an input.
std::vector<std::pair<std::string, std::string>> OutputFiles(const Options& options);

// One of the batch command's options at args[*i]; false when arg is none of
// them. `take` gives the option's value. Sets *error on a bad value.
bool ParseBatchOption(const std::string& arg, const std::function<bool(std::string*)>& take,
                      BatchOptions* batch, std::string* error, bool* bad);
// The first batch option given (its name), or null: for the other commands.
const char* BatchOptionGiven(const BatchOptions& batch);
// The batch command's checks of the whole command line, once parsed.
bool CheckBatchOptions(const Options& options, std::string* error);

// Parses argv[1..]; false with a readable error for a bad command line.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);

// The whole help (--help): the usage, the options by purpose, the exit
// statuses.
const char* UsageText();

// What follows a command-line error, in place of the whole help.
const char* UsageHint();

}  // namespace zvhost
