/*
 * Builds shell commands and runs them through RunShell(), which all the helpers here end in. The
 * media makers put together an ffmpeg lavfi source string and pass it with their output options to
 * RunFfmpeg(), which quotes each argument. Success is an exit status of 0.
 */
#include "test_media.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

namespace vlm_test {

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so the string is closed, an escaped quote
    // added and the string opened again: it's becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

int RunShell(const std::string& command, std::string* out) {
    std::FILE* pipe = popen((command + " 2>&1 </dev/null").c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[4096];
    size_t n = 0;
    // Reads to the end even when out is null, so the command is not cut off while it still writes.
    // Text is appended, so what out held before stays in front.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        if (out != nullptr) out->append(buffer, n);
    }
    const int status = pclose(pipe);
    // -1 stands for a shell that could not be waited for or did not exit normally, which no exit
    // status (0 to 255) can be mistaken for.
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool MakeEveryKindMedia(const std::string& examples_dir, const std::string& dir,
                        std::string* error) {
    const std::string script = examples_dir + "/every-kind/make-media.sh";
    return RunShell("bash " + ShellQuoted(script) + " " + ShellQuoted(dir), error) == 0;
}

bool HaveProgram(const std::string& name) {
    return RunShell("command -v " + ShellQuoted(name) + " >/dev/null", nullptr) == 0;
}

bool RunFfmpeg(const std::vector<std::string>& args, std::string* error) {
    std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y";
    for (const std::string& arg : args) command += " " + ShellQuoted(arg);
    std::string out;
    const int status = RunShell(command, &out);
    if (status != 0 && error != nullptr) *error = "ffmpeg failed (" + command + "): " + out;
    return status == 0;
}

bool MakeVideo(const std::string& path, const VideoShape& shape, std::string* error) {
    // The default shape gives testsrc2=size=720x480:rate=30. The rate stays text so that a
    // fraction such as 30000/1001 reaches ffmpeg exactly.
    const std::string source = "testsrc2=size=" + std::to_string(shape.width) + "x" +
                               std::to_string(shape.height) + ":rate=" + shape.rate;
    return RunFfmpeg({"-f", "lavfi", "-i", source, "-frames:v", std::to_string(shape.frames), "-vf",
                      "setsar=" + shape.sar, "-c:v", shape.codec, "-q:v", "24", path},
                     error);
}

bool MakeTone(const std::string& path, double seconds, int sample_rate, std::string* error) {
    char source[128];
    // %g drops trailing zeros: 2.0 seconds at 48000 gives
    // sine=frequency=440:sample_rate=48000:duration=2.
    std::snprintf(source, sizeof source, "sine=frequency=440:sample_rate=%d:duration=%g",
                  sample_rate, seconds);
    return RunFfmpeg({"-f", "lavfi", "-i", source, "-c:a", "pcm_s16le", path}, error);
}

bool MakeStill(const std::string& path, int width, int height, std::string* error) {
    const std::string source =
        "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height);
    return RunFfmpeg({"-f", "lavfi", "-i", source, "-frames:v", "1", path}, error);
}

}  // namespace vlm_test
