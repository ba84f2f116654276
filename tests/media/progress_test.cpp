// Progress while real media is looked for and probed: one line rewritten on a
// terminal, nothing when standard error is not one, the same JSON either way;
// a name's control characters shown visibly.
#include <filesystem>

#include "media_support.h"
#include "temp_files.h"
#include "terminal_run.h"
#include "zvhost_runner.h"

namespace {

using nlohmann::json;

TEST(Progress, ShownOnATerminalOnlyAndTheJsonStaysTheSame) {
    VLM_NEED_PROBING();
    vlm_test::TempDir dir;
    std::filesystem::create_directories(dir.Path("media"));
    dir.Write("media/first.avi", "");  // empty: found, never probed
    // The second name in code page 1252, as the project holds it; shown in UTF-8.
    const std::string project = dir.Write(
        "p.vlj",
        vlm_media::ProjectNaming({{"C:\\Media\\first.avi"},
                                  {"C:\\Media\\Caf\xe9 second.avi"},
                                  {"C:\\Media\\third\x1b" "c\x1b" "7.avi"}}));
    const std::vector<std::string> args = {"import", "--json", "--map",
                                           "C:\\Media=" + dir.Path("media"), project};

    const auto quiet = vlm_test::RunZvhost(args);
    ASSERT_TRUE(quiet.json.is_object()) << quiet.err;
    EXPECT_EQ(quiet.err, "");  // standard error is a file here

    std::vector<std::string> full = {vlm_test::BuiltZvhostPath(), "import", "--plugin",
                                     vlm_test::PluginPath()};
    full.insert(full.end(), args.begin() + 1, args.end());
    std::string terminal;
    int exit_code = -1;
    const std::string out_path = dir.Path("out.json");
    if (!vlm_test::RunOnTerminal(full, out_path, &terminal, &exit_code))
        GTEST_SKIP() << "no pseudo-terminal to be had here";
    EXPECT_EQ(exit_code, quiet.exit_code);
    EXPECT_NE(terminal.find("zvhost: file 1: first.avi"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("zvhost: file 2: Caf\xc3\xa9 second.avi"), std::string::npos)
        << terminal;
    // A name's control characters shown, not sent to the terminal (ESC c
    // would reset it).
    EXPECT_NE(terminal.find("zvhost: file 3: third\\x1bc\\x1b7.avi"), std::string::npos)
        << terminal;
    EXPECT_EQ(terminal.find("\x1b" "c"), std::string::npos) << terminal;
    // The line is rewritten in place and left empty at the end.
    EXPECT_EQ(terminal.find('\n'), std::string::npos) << terminal;
    ASSERT_GE(terminal.size(), 4u);
    EXPECT_EQ(terminal.substr(terminal.size() - 4), "\r\033[K");
    const json doc = json::parse(vlm_test::ReadFileBytes(out_path), nullptr, false);
    EXPECT_EQ(doc, quiet.json);
}

}  // namespace
