/*
 * Forks a child whose standard error is the slave end of a new pseudo-terminal, while the parent
 * collects from the master end until the child is done and then takes its exit status.
 */
#include "terminal_run.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vlm_test {

bool RunOnTerminal(const std::vector<std::string>& args, const std::string& out_path,
                   std::string* terminal, int* exit_code) {
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) {
        close(master);
        close(slave);
        return false;
    }
    if (pid == 0) {
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        // A failed set-up step ends the child with 127, the same status as a failed execv below.
        if (out < 0 || in < 0 || dup2(slave, 2) < 0 || dup2(out, 1) < 0 || dup2(in, 0) < 0)
            _exit(127);
        close(master);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent must drop its own slave end, or the terminal would stay open after the child ends
    // and the read loop would never finish.
    close(slave);
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO once the program has ended and the terminal is closed
        terminal->append(buffer, static_cast<size_t>(n));
    }
    close(master);
    int status = 0;
    // Waiting comes after the reading, so a child that writes more than the terminal buffers
    // cannot block forever.
    waitpid(pid, &status, 0);
    *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

}  // namespace vlm_test
