// Small version-5 project texts for the loading tests: each section is
// written from its format description, one key line per unit, with every
// unit at its default unless a field is given.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace model_test {

// Field number (from 1, as the record tables count them) to its value text
// as the file writes it after "V=".
using Fields = std::map<int, std::string>;

// "[tag]" and one "V=value" line per unit of the format description.
std::string Section(const std::string& tag, const std::string& format, const Fields& fields = {});

// A four-character code as the signed decimal number an L field holds.
std::string CodeNumber(const std::string& code);

// An H value: length, comma, text.
std::string HText(const std::string& text);

// Version-5 sections.
std::string Settings(int32_t timebase, int32_t width = 720, int32_t height = 480);
struct FileSpec {
    int16_t id = 1;
    std::string type = "MooV";  // four characters
    int32_t kind = 1;
    std::string volume;  // written unless empty and windows
    std::string name = "clip.mov";
    bool windows = true;
};
std::string File(const FileSpec& file);
struct ClipSpec {
    int32_t clip_id = 1;
    int16_t file_id = 1;
    double rate = 100;
    int32_t in_point = 0;
    int32_t out_point = 100;
    int32_t duration = 1000;
    int32_t scale = 30;
    std::vector<int32_t> numbered;  // up to ten numbered markers; -1 unset
};
std::string Clip(const ClipSpec& clip);
std::string Count(const std::string& tag, int n);
std::string ItemClip(int32_t clip_id, const std::string& name = "");
std::string ItemFolder(const std::string& name);
std::string TrackClip(const std::string& tag, int32_t clip_id, int32_t start = 0,
                      int32_t end = 100);
// A track section with one clip record per clip ID.
std::string Track(const std::string& tag, const std::vector<int32_t>& clip_ids);

}  // namespace model_test
