// Every command that a README or a docs/ file gives in a shell block runs as
// written from the top of the tree: the ones a test can run (zvhost, the media
// script, melt rendering a frame) are run, each file's in order, with /tmp/
// moved into a folder of the test's own; the ones that build, install or run
// the whole test suite name a script or file that must be there. A command of
// another kind fails the test until it is sorted into one of the two.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "temp_files.h"
#include "test_media.h"
#include "zvhost_runner.h"

namespace {

namespace fs = std::filesystem;

const std::string kTop = VLM_SOURCE_DIR;

struct Command {
    std::string file;  // the document, from the top
    int line = 0;      // its first line there
    std::string text;  // continuation lines joined, the trailing comment dropped
};

// The commands of the ```sh blocks of one document.
std::vector<Command> CommandsOf(const std::string& relative) {
    std::ifstream in(kTop + "/" + relative);
    std::vector<Command> commands;
    std::string line;
    bool in_block = false;
    bool script = false;  // a block that is a script's text (#!), not commands to run here
    bool continued = false;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.rfind("```", 0) == 0) {
            in_block = !in_block && line == "```sh";
            script = false;
            continued = false;
            continue;
        }
        if (!in_block) continue;
        if (line.rfind("#!", 0) == 0) script = true;
        if (script || line.rfind("#", 0) == 0) continue;
        // A trailing comment: "  # ..." outside quotes (the commands here
        // quote no '#').
        const size_t hash = line.find(" #");
        if (hash != std::string::npos) line.erase(hash);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        const bool continues = !line.empty() && line.back() == '\\';
        if (continues) line.pop_back();
        if (continued) {
            commands.back().text += " " + line.substr(line.find_first_not_of(' '));
        } else if (!line.empty()) {
            commands.push_back({relative, number, line});
        }
        continued = continues;
    }
    return commands;
}

// The documents: every README.md of the tree and docs/*.md, outside build/.
std::vector<std::string> Documents() {
    std::vector<std::string> found;
    for (auto it = fs::recursive_directory_iterator(kTop); it != fs::end(it); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name == "build" || name[0] == '.')) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string relative = fs::relative(it->path(), kTop).string();
        if (name == "README.md" || (relative.rfind("docs/", 0) == 0 && name.size() > 3 &&
                                    name.compare(name.size() - 3, 3, ".md") == 0)) {
            found.push_back(relative);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

bool StartsWith(const std::string& text, const std::string& head) {
    return text.rfind(head, 0) == 0;
}

void ReplaceAll(std::string* text, const std::string& from, const std::string& to) {
    for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at)) {
        text->replace(at, from.size(), to);
        at += to.size();
    }
}

// Runs a shell command from the top of the tree: its exit status, and what it
// printed on both streams.
int RunShell(const std::string& command, std::string* output) {
    vlm_test::TempDir dir;
    const std::string log = dir.Path("output.txt");
    const std::string full = "cd '" + kTop + "' && ( " + command + " ) >'" + log + "' 2>&1";
    const int status = std::system(full.c_str());
    *output = vlm_test::ReadFileBytes(log);
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The script or program that a command runs, where it is a path in the tree:
// `sudo ./scripts/test.sh` gives "./scripts/test.sh".
std::string ScriptOf(std::string text) {
    for (;;) {
        if (StartsWith(text, "sudo ")) {
            text.erase(0, 5);
            continue;
        }
        // A leading NAME=value, the value perhaps quoted.
        const size_t eq = text.find('=');
        const size_t space = text.find(' ');
        if (eq == std::string::npos || space == std::string::npos || eq > space) break;
        size_t end = eq + 1;
        if (end < text.size() && (text[end] == '\'' || text[end] == '"')) {
            end = text.find(text[end], end + 1);
            if (end == std::string::npos) return "";
            ++end;
        } else {
            end = text.find(' ', end);
        }
        text.erase(0, text.find_first_not_of(' ', end));
    }
    const std::string word = text.substr(0, text.find(' '));
    return word.find('/') != std::string::npos ? word : "";
}

// Commands not run here: they install packages, build whole presets, run the
// test suite or the fuzzers, need wine or a window, or run on other machines
// (a zvhost installed there, over their shared folders); a script's text
// (#!) is not run either. Each is checked by
// hand; the script it names must exist and be executable.
bool NotRunHere(const std::string& text) {
    static const char* const kHeads[] = {"./scripts/demo.sh", "sudo ./scripts/test.sh", "cmake ",
                                         "ctest ", "sudo apt-get ", "wine ", "fuzz/run-fuzzers.sh",
                                         "VLM_FUZZ_", "build/fuzz/bin/",
                                         // zvhost as installed on other machines, and the
                                         // tool that spreads a batch over them
                                         "zvhost ", "parallel "};
    for (const char* head : kHeads) {
        if (StartsWith(text, head)) return true;
    }
    // melt without a consumer plays in a window.
    return StartsWith(text, "melt ") && text.find("-consumer") == std::string::npos;
}

TEST(ReadmeCommands, EveryCommandRunsAsWrittenFromTheTop) {
    const std::string zvhost = vlm_test::BuiltZvhostPath();
    const bool have_media = vlm_test::HaveProgram("ffmpeg");
    const bool have_melt = vlm_test::HaveProgram("melt");
    size_t run = 0;
    for (const std::string& document : Documents()) {
        // Each document's commands share one /tmp of their own, in order.
        vlm_test::TempDir tmp;
        bool media_made = false;
        for (Command c : CommandsOf(document)) {
            const std::string where = c.file + ":" + std::to_string(c.line) + ": " + c.text;
            if (NotRunHere(c.text)) {
                const std::string script = ScriptOf(c.text);
                if (!script.empty() && !StartsWith(script, "build/")) {
                    struct stat st {};
                    EXPECT_TRUE(stat((kTop + "/" + script).c_str(), &st) == 0 &&
                                (st.st_mode & S_IXUSR) != 0)
                        << where << ": " << script << " is not an executable file of the tree";
                }
                continue;
            }
            std::string text = c.text;
            ReplaceAll(&text, "/tmp/", tmp.path() + "/");
            const bool needs_media = text.find(tmp.path()) != std::string::npos &&
                                     !StartsWith(text, "examples/every-kind/make-media.sh");
            if (StartsWith(text, "examples/every-kind/make-media.sh")) {
                if (!have_media) continue;
                media_made = true;
            } else if (StartsWith(text, "build/default/bin/zvhost ")) {
                if (needs_media && !media_made) continue;  // no ffmpeg: nothing to map
                text = "'" + zvhost + "'" +
                       text.substr(std::string("build/default/bin/zvhost").size());
            } else if (StartsWith(text, "melt ")) {
                if (!have_melt || !media_made) continue;
            } else {
                ADD_FAILURE() << where
                              << ": a command of a kind this test does not know; run it or "
                                 "list it among those checked by hand";
                continue;
            }
            std::string output;
            EXPECT_EQ(RunShell(text, &output), 0) << where << "\n" << output;
            ++run;
        }
    }
    // The top README's own commands are among them.
    EXPECT_GT(run, 0u);
}

}  // namespace
