// Progress while the host looks for and probes real media: on a terminal,
// one line on standard error that each file rewrites ("zvhost: file 12:
// beach.avi") and that is cleared when the import is done. Nothing at all
// when standard error is not a terminal, so that logs and pipes stay clean.
#pragma once

namespace zvhost {

class ProgressLine {
public:
    // Shows progress when `wanted` and standard error is a terminal.
    explicit ProgressLine(bool wanted);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Clears the line, if anything was shown.
    void Finish();

private:
    bool active_ = false;
};

}  // namespace zvhost
