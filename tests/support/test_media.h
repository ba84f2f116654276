// Real media files for tests, written at test time by Debian's ffmpeg (a
// real library's output, not a fixture of our own), and the checks that
// tell whether a test can run: ffmpeg present, a zvhost that can probe.
#pragma once

#include <string>
#include <vector>

namespace vlm_test {

// Whether a program of that name is on PATH.
bool HaveProgram(const std::string& name);

// Runs ffmpeg quietly with args, overwriting the output; false with its
// messages in error when it fails.
bool RunFfmpeg(const std::vector<std::string>& args, std::string* error);

struct VideoShape {
    int width = 720;
    int height = 480;
    std::string rate = "30";  // as ffmpeg takes it: "30000/1001"
    int frames = 30;
    std::string sar = "1/1";  // sample (pixel) aspect ratio
    std::string codec = "mpeg4";
};

// A video of plain test pictures (no sound); the container follows path's extension.
bool MakeVideo(const std::string& path, const VideoShape& shape, std::string* error);
// A WAV file of a tone: 16-bit, one channel.
bool MakeTone(const std::string& path, double seconds, int sample_rate, std::string* error);
// A PNG picture.
bool MakeStill(const std::string& path, int width, int height, std::string* error);

// The media folder of the every-kind example, made in dir by the example's
// own script (examples/every-kind/make-media.sh); false with its output in
// error when it fails.
bool MakeEveryKindMedia(const std::string& examples_dir, const std::string& dir,
                        std::string* error);

// Runs a shell command, standard output and error into out; the exit status.
int RunShell(const std::string& command, std::string* out);
std::string ShellQuoted(const std::string& text);

}  // namespace vlm_test
