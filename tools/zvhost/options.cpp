/*
 * Turns the command line into an Options value and refuses combinations that cannot work.
 * ParseOptions goes through the arguments once: the small parsers of the unnamed namespace turn
 * text into numbers and map rules, and ParseBatchOption is asked about the batch command's own
 * options. Checks that need several options at once wait until the loop is over, so the order in
 * which options are given does not matter to them. A failure is reported as false with a sentence
 * in *error, and by then *o may be partly filled. InputFiles and OutputFiles list the paths in a
 * filled Options as labelled pairs.
 */
#include "options.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zvhost {
namespace {

// Components go into out as they are read, so a refused text can leave the first ones changed:
// "0.5,0,x" has already stored 0.5 and 0 when it fails.
bool ParseBackground(const std::string& text, double out[4]) {
    std::stringstream in(text);
    std::string part;
    int n = 0;
    while (std::getline(in, part, ',')) {
        // Stops a fifth component before it is written past out[3], and refuses a gap such as
        // "1,,0,0", which strtod could not read.
        if (n == 4 || part.empty()) return false;
        char* end = nullptr;
        const double v = std::strtod(part.c_str(), &end);
        // The range test is written as a negation so that NaN, which strtod accepts as text, fails
        // it as well. The test of *end refuses trailing characters, as in "0.5x".
        if (end == part.c_str() || *end != '\0' || !(v >= 0.0 && v <= 1.0)) return false;
        out[n++] = v;
    }
    // getline gives no empty last part after a closing comma, so "1,0,0,0," also yields four
    // components; the look at the last character is what refuses it.
    return n == 4 && (text.empty() || text.back() != ',');
}

// On failure *out is left alone, so the caller's default stays in place.
bool ParseCodepage(const std::string& text, int* out) {
    char* end = nullptr;
    // strtol reports overflow only through errno and does not clear it on success; a value left by
    // an earlier call would otherwise look like a failure here.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0) return false;
    if (v != 1252 && v != 932 && v != 936 && v != 949 && v != 950) return false;
    *out = static_cast<int>(v);
    return true;
}

// "FROM=TO" at the first '=': a project's paths hold no '=' in practice, a
// local folder might.
bool ParseMap(const std::string& text, std::pair<std::string, std::string>* out) {
    const size_t eq = text.find('=');
    // Both sides must hold something: eq == 0 is an empty FROM, eq + 1 == size an empty TO.
    // "C:\Media=/data/a=b" gives "C:\Media" and "/data/a=b".
    if (eq == std::string::npos || eq == 0 || eq + 1 == text.size()) return false;
    *out = {text.substr(0, eq), text.substr(eq + 1)};
    return true;
}

bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    // With an error_code the query does not throw for a path that is missing or cannot be
    // examined; the answer is then false, and --map treats the text as a rule.
    return std::filesystem::is_regular_file(std::filesystem::u8path(path), ec);
}

// A file of map rules: FROM=TO a line; blank lines and lines that start
// with '#' are passed over.
bool ReadMapFile(const std::string& path, std::vector<std::pair<std::string, std::string>>* maps,
                 std::string* error) {
    // Binary mode leaves a CR at the line's end on every platform, so the one test in the loop
    // handles files with either kind of line end.
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    if (!in) {
        *error = "--map: cannot read the file of rules " + path;
        return false;
    }
    std::string line;
    // The count includes blank lines and comments, so the number in the error is the one an editor
    // shows.
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only a wholly empty line counts as blank. One that holds spaces goes on to ParseMap and
        // is refused for want of '='.
        if (line.empty() || line[0] == '#') continue;
        std::pair<std::string, std::string> rule;
        if (!ParseMap(line, &rule)) {
            *error = "--map " + path + ", line " + std::to_string(number) +
                     ": a rule is FROM=TO, a path prefix as the project writes it and a local "
                     "folder (got \"" +
                     line + "\")";
            return false;
        }
        // Rules are appended behind those of earlier --map options, in file order. When a later
        // line is bad, the ones before it stay in *maps, and the caller gives up on the false.
        maps->push_back(rule);
    }
    return true;
}

// Decimal seconds alone ("10", "0.25", ".5"): no sign, blank, exponent or
// hexadecimal; to the nearest millisecond.
bool ParseSeconds(const std::string& text, int* out_ms) {
    // Without a point, find gives npos and substr(0, npos) is the whole text. With two points, as
    // in "1.2.3", the second falls into part and fails the digit test.
    const size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string part = point == std::string::npos ? "" : text.substr(point + 1);
    const auto digits = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // all_of is true for an empty string, so "5." and ".5" both pass, while "." alone needs the
    // separate test that refuses it.
    if ((whole.empty() && part.empty()) || !digits(whole) || !digits(part)) return false;
    if (whole.size() > 4) return false;  // past 3600 whatever the rest
    // At most four digits are left here, so stoi cannot overflow and needs no handler for an
    // exception.
    int64_t ms = whole.empty() ? 0 : int64_t{std::stoi(whole)} * 1000;
    // Padding with zeros before the cut gives the digits their place value: "5" becomes "500",
    // "25" becomes "250", and an empty part "000".
    const std::string thousandths = (part + "000").substr(0, 3);
    ms += std::stoi(thousandths);
    // The fourth digit decides the rounding, and the carry may reach the seconds: "1.9996" is 1000
    // + 999, then one more, 2000 ms.
    if (part.size() > 3 && part[3] >= '5') ++ms;
    // Tested after rounding, so "3600.0004" is still 3600000 ms and passes, while "3600.0005"
    // becomes 3600001 and is refused.
    if (ms > 3600 * 1000) return false;
    *out_ms = static_cast<int>(ms);
    return true;
}

bool ParseControlWord(const std::string& text, uint16_t* out) {
    char* end = nullptr;
    errno = 0;
    // Base 0 lets the prefix choose the notation: "0x27F" and "639" are the same word, and a
    // leading 0 means octal, so "0177" is 127.
    const unsigned long v = std::strtoul(text.c_str(), &end, 0);
    // strtoul accepts a minus sign and wraps the result round to a large unsigned number, so the
    // sign is refused by its character and not left to the range test.
    if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0 || v > 0xFFFF) return false;
    *out = static_cast<uint16_t>(v);
    return true;
}

}  // namespace

// The module's path is an argument because o.plugin is empty when the default module is used. The
// pairs have the shape ProtectInputs takes, and the labels end up in its messages after "the", as
// in "would write over the project".
std::vector<std::pair<std::string, std::string>> InputFiles(const Options& o,
                                                            const std::string& plugin) {
    std::vector<std::pair<std::string, std::string>> inputs = {{"project", o.file},
                                                               {"media manifest", o.media},
                                                               {"effects catalog", o.effects},
                                                               {"plug-in module", plugin}};
    std::vector<std::pair<std::string, std::string>> given;
    for (auto& input : inputs) {
        if (!input.second.empty()) given.push_back(std::move(input));
    }
    return given;
}

// A path of "-" is listed like any other: ParseOptions looks for it here, and CheckOutputs can
// tell that two options both name standard output.
std::vector<std::pair<std::string, std::string>> OutputFiles(const Options& o) {
    std::vector<std::pair<std::string, std::string>> outputs;
    if (!o.svg.empty()) outputs.push_back({"--svg", o.svg});
    if (!o.mlt.empty()) outputs.push_back({"--mlt", o.mlt});
    if (!o.html.empty()) outputs.push_back({"--html", o.html});
    return outputs;
}

// The limits and defaults in this text are written by hand. The code pages repeat the list in
// ParseCodepage, the 3600 seconds the limit in ParseSeconds, and the default background and code
// page the initial values in Options; a change to one needs the other.
const char* UsageText() {
    return "usage: zvhost import|verify [options] [--] FILE\n"
           "       zvhost batch [options] --out OUTDIR PATH...   (zvhost batch --help)\n"
           "       zvhost batch --merge OUTDIR\n"
           "       zvhost --help | --version\n"
           "\n"
           "Runs the import plug-in on a project file (.vlj) as the host application does\n"
           "and prints what it made in the host project, ending with a report of what did\n"
           "not carry over.\n"
           "\n"
           "commands:\n"
           "  import                 import FILE into a new folder \"Imported\"\n"
           "  verify                 ask the plug-in whether it can import FILE\n"
           "\n"
           "where the project's media are:\n"
           "  --map FROM=TO          a path prefix as the project writes it (C:\\Media) and the\n"
           "                         local folder that holds its files (repeatable); or a\n"
           "                         file of such rules, one a line (a batch's relink.map)\n"
           "  --media-root DIR       find files the manifest does not list by their name\n"
           "                         under DIR, and probe them (repeatable)\n"
           "  --media FILE           media manifest: the files the host can open as footage\n"
           "  --probe-timeout S      give up probing a file after S seconds, 0 to 3600\n"
           "                         (default 10)\n"
           "  --codepage N           the code page the project was written in: 1252\n"
           "                         (default), 932, 936, 949 or 950\n"
           "  --effects FILE         effects catalog: the effects installed in the host\n"
           "\n"
           "what to print and write:\n"
           "  --json                 print the JSON document\n"
           "  --report-only          import: print only the report of what did not carry over\n"
           "  --all                  with --report-only: what was found and made, too\n"
           "  --raw                  the readable view: the host's own numbers below each layer\n"
           "  --svg OUT.svg          import: draw the compositions' timelines into OUT.svg\n"
           "  --mlt OUT.mlt          import: write the composition as MLT XML (melt plays it)\n"
           "  --html OUT.html        import: write the project's page (timeline, layers, losses)\n"
           "                         (- for any of the three: to standard output, in place of\n"
           "                         the view)\n"
           "\n"
           "testing the plug-in:\n"
           "  --plugin PATH          the plug-in module (default: VlmImport.ZVX beside zvhost)\n"
           "  --background A,R,G,B   background of new compositions (default 1,0,0,0)\n"
           "  --without-suite NAME   the BasicSuite answers null for that suite (repeatable)\n"
           "  --fail CALL[@N]        the Nth call of CALL fails during the callback (repeatable)\n"
           "  --fail-startup CALL[@N] the same for the calls of the entry point (repeatable)\n"
           "  --x87-control WORD     x86: the x87 control word the plug-in runs under (0x007F)\n"
           "\n"
           "  --help                 this text\n"
           "  --version              zvhost's version, the plug-in module's and the media\n"
           "                         library's\n"
           "  --                     ends the options: what follows is the command and FILE\n"
           "\n"
           "exit status:\n"
           "  0  the import or verification succeeded (verify: the file can be imported)\n"
           "  1  the plug-in returned an error, or verify found that the file cannot be\n"
           "     imported; everything is still printed\n"
           "  2  zvhost could not run: a mistake on the command line, a manifest or catalog\n"
           "     that cannot be read, a plug-in that does not load, an output that names an\n"
           "     input or cannot be written; one line on standard error says which\n";
}

const char* UsageHint() { return "run 'zvhost --help' for the options\n"; }

// argc must be at least 1, since the arguments are copied from argv + 1 on. For an option with a
// single value the last one given wins; the repeatable ones collect their values in order.
bool ParseOptions(int argc, char** argv, Options* o, std::string* error) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<std::string> positional;
    bool options_ended = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (options_ended) {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        std::string value;
        bool has_inline = false;
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            const size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                // Only the first '=' separates, so "--map=C:\Media=/data" leaves "C:\Media=/data"
                // as the value. The value is taken before arg is cut down to the name, since it is
                // read from the same string.
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                has_inline = true;
            }
        }
        // Gives the text after '=' or else the next argument, and moves i on so that the loop does
        // not read that argument again. Whatever stands next is taken, even if it begins with a
        // dash. It captures arg and i by reference, so it is good only within this round of the
        // loop.
        auto take = [&](std::string* out) {
            if (has_inline) {
                *out = value;
                return true;
            }
            if (i + 1 >= args.size()) {
                *error = "option " + arg + " needs a value";
                return false;
            }
            *out = args[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            o->help = true;
        } else if (arg == "--version") {
            if (has_inline) {
                *error = "option --version takes no value";
                return false;
            }
            o->version = true;
        } else if (arg == "--json") {
            if (has_inline) {
                *error = "option --json takes no value";
                return false;
            }
            o->json = true;
        } else if (arg == "--plugin") {
            if (!take(&o->plugin)) return false;
        } else if (arg == "--media") {
            if (!take(&o->media)) return false;
        } else if (arg == "--effects") {
            if (!take(&o->effects)) return false;
        } else if (arg == "--background") {
            if (!take(&v)) return false;
            if (!ParseBackground(v, o->background)) {
                *error = "--background needs four numbers from 0 to 1, such as 1,0,0,0";
                return false;
            }
            // The default background is a valid value too; the flag tells "1,0,0,0" given on
            // purpose from nothing given.
            o->has_background = true;
        } else if (arg == "--without-suite") {
            if (!take(&v)) return false;
            o->without_suites.push_back(v);
        } else if (arg == "--fail") {
            if (!take(&v)) return false;
            o->fail.push_back(v);
        } else if (arg == "--fail-startup") {
            if (!take(&v)) return false;
            o->fail_startup.push_back(v);
        } else if (arg == "--x87-control") {
            if (!take(&v)) return false;
            if (!ParseControlWord(v, &o->x87_control)) {
                *error = "--x87-control needs a 16-bit control word, such as 0x027F";
                return false;
            }
            o->has_x87_control = true;
        } else if (arg == "--codepage") {
            if (!take(&v)) return false;
            if (!ParseCodepage(v, &o->codepage)) {
                *error = "--codepage must be 1252, 932, 936, 949 or 950";
                return false;
            }
        } else if (arg == "--media-root") {
            if (!take(&v)) return false;
            if (v.empty()) {
                *error = "--media-root needs a folder";
                return false;
            }
            o->media_roots.push_back(v);
        } else if (arg == "--map") {
            if (!take(&v)) return false;
            std::pair<std::string, std::string> rule;
            // Only a value without '=' can be a file of rules, so a rule is never looked up on the
            // disk. A value that is neither falls through to ParseMap, which fails and leads to
            // the message below.
            if (v.find('=') == std::string::npos && IsRegularFile(v)) {
                // A file of rules, one FROM=TO a line: the relink map a batch writes.
                if (!ReadMapFile(v, &o->maps, error)) return false;
                // The rules are already in o->maps; going on would add the empty rule as well.
                continue;
            }
            if (!ParseMap(v, &rule)) {
                *error =
                    "--map needs FROM=TO, a path prefix as the project writes it and a "
                    "local folder, such as \"C:\\Media=/data/media\" (got \"" +
                    v + "\"), or a file of such rules, one a line";
                return false;
            }
            o->maps.push_back(rule);
        } else if (arg == "--probe-timeout") {
            if (!take(&v)) return false;
            if (!ParseSeconds(v, &o->probe_timeout_ms)) {
                *error =
                    "--probe-timeout needs a decimal number of seconds from 0 to 3600 (10, 0.5)";
                return false;
            }
        } else if (arg == "--svg") {
            if (!take(&o->svg)) return false;
            // An empty string in Options means that the option was not given, so "--svg=" would be
            // dropped without a word if it were not refused here.
            if (o->svg.empty()) {
                *error = "--svg needs a file name";
                return false;
            }
        } else if (arg == "--mlt") {
            if (!take(&o->mlt)) return false;
            if (o->mlt.empty()) {
                *error = "--mlt needs a file name";
                return false;
            }
        } else if (arg == "--html") {
            if (!take(&o->html)) return false;
            if (o->html.empty()) {
                *error = "--html needs a file name";
                return false;
            }
        } else if (bool bad = false; ParseBatchOption(arg, take, &o->batch, error, &bad)) {
            // The call answers two things: its result says whether the option belongs to batch,
            // and bad whether its value was wrong. Both have to be looked at, since a bad value
            // still counts as recognised. The branch has to stand before the one for unknown
            // options.
            if (bad) return false;
        } else if (arg == "--report-only") {
            if (has_inline) {
                *error = "option --report-only takes no value";
                return false;
            }
            o->report_only = true;
        } else if (arg == "--all" || arg == "--raw") {
            if (has_inline) {
                *error = "option " + arg + " takes no value";
                return false;
            }
            (arg == "--all" ? o->report_all : o->raw) = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            *error = "unknown option " + arg;
            return false;
        } else {
            // A lone "-" also lands here, because the test for unknown options asks for more than
            // one character.
            positional.push_back(arg);
        }
    }
    // Help and version need no command or FILE. The loop has run to its end by now, so a mistake
    // elsewhere on the line is still reported first.
    if (o->help || o->version) return true;
    if (positional.empty()) {
        *error = "no command: import or verify";
        return false;
    }
    o->command = positional[0];
    if (o->command == "batch") {
        // The list may be empty here; CheckBatchOptions judges the whole line, and none of the
        // checks below apply to batch.
        o->batch.paths.assign(positional.begin() + 1, positional.end());
        return CheckBatchOptions(*o, error);
    }
    if (o->command != "import" && o->command != "verify") {
        *error = "unknown command " + o->command + ": import, verify or batch";
        return false;
    }
    if (positional.size() != 2) {
        *error = positional.size() < 2 ? "no FILE given" : "more than one FILE given";
        return false;
    }
    o->file = positional[1];
    if (const char* batch_option = BatchOptionGiven(o->batch)) {
        *error = std::string(batch_option) + " is for batch";
        return false;
    }
    // Each test below overwrites the name chosen before it, so the last match is the one reported:
    // with --svg and --html both given to verify, the message names --svg.
    if (o->command != "import" &&
        (o->report_only || !o->svg.empty() || !o->mlt.empty() || !o->html.empty())) {
        const char* option = "--html";
        if (!o->mlt.empty()) option = "--mlt";
        if (!o->svg.empty()) option = "--svg";
        if (o->report_only) option = "--report-only";
        *error = std::string(option) + " is for import: verify makes no project";
        return false;
    }
    // The view gives way to an output sent to "-", but the JSON document and the report are
    // printed to the same stream and would be mixed with it. When both are asked for, the message
    // names --json.
    for (const auto& output : OutputFiles(*o)) {
        if (output.second == "-" && (o->json || o->report_only)) {
            *error = output.first + " - writes to standard output, where " +
                     (o->json ? "--json" : "--report-only") + " prints too: give it a file name";
            return false;
        }
    }
    // verify with --all ends here too, since --report-only has already been refused for it.
    if (o->report_all && !o->report_only) {
        *error = "--all goes with --report-only: the readable view shows everything already";
        return false;
    }
    return true;
}

}  // namespace zvhost
