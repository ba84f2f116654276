// peak_rss OUT CMD [ARGS...]: runs CMD and writes its peak resident memory
// (kB) to the file OUT; exits with CMD's status.
//
// A test process cannot measure a child it forks itself: the kernel keeps the
// largest resident size that the child's memory had before exec, and a child
// forked from a test that holds a large document starts out that large. This
// program is a fresh process, small, so the child it forks shows only what
// CMD itself takes.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: peak_rss OUT CMD [ARGS...]\n");
        return 125;
    }
    const pid_t child = fork();
    if (child < 0) return 126;
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child) return 126;
    if (FILE* out = std::fopen(argv[1], "w")) {
        std::fprintf(out, "%ld\n", usage.ru_maxrss);
        std::fclose(out);
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
