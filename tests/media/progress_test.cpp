// Progress while real media is looked for and probed: one line rewritten on a
// terminal, nothing when standard error is not one, the same JSON either way;
// a name's control characters shown visibly.
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "media_support.h"
#include "temp_files.h"
#include "zvhost_runner.h"

namespace {

using nlohmann::json;

// zvhost with standard error on a pseudo-terminal and standard output into
// out_path; what it wrote to the terminal.
bool RunOnTerminal(const std::vector<std::string>& args, const std::string& out_path,
                   std::string* terminal, int* exit_code) {
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        if (out < 0 || in < 0 || dup2(slave, 2) < 0 || dup2(out, 1) < 0 || dup2(in, 0) < 0)
            _exit(127);
        close(master);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(slave);
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO once zvhost has ended and the terminal is closed
        terminal->append(buffer, static_cast<size_t>(n));
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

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
    if (!RunOnTerminal(full, out_path, &terminal, &exit_code))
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
