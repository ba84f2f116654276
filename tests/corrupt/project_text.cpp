#include "project_text.h"

#include <fstream>
#include <sstream>

namespace vlm_corrupt {

ProjectText ProjectText::FromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return ProjectText(buffer.str());
}

size_t ProjectText::FindTag(const std::string& tag, int occurrence) const {
    const std::string line = "[" + tag + "]\r\n";
    size_t at = 0;
    for (int seen = 0;; ++seen) {
        at = text_.find(line, at);
        while (at != std::string::npos && at != 0 && text_[at - 1] != '\n') {
            at = text_.find(line, at + 1);
        }
        if (at == std::string::npos || seen == occurrence) return at;
        at += line.size();
    }
}

size_t ProjectText::SectionEnd(size_t tag_offset) const {
    size_t at = text_.find("\r\n[", tag_offset);
    return at == std::string::npos ? text_.size() : at + 2;
}

bool ProjectText::SetValue(const std::string& tag, int occurrence, const std::string& key,
                           const std::string& value) {
    const size_t start = FindTag(tag, occurrence);
    if (start == std::string::npos) return false;
    const size_t end = SectionEnd(start);
    const std::string needle = "\r\n" + key + "=";
    const size_t at = text_.find(needle, start);
    if (at == std::string::npos || at >= end) return false;
    const size_t value_start = at + needle.size();
    const size_t value_end = text_.find("\r\n", value_start);
    text_.replace(value_start, value_end - value_start, value);
    return true;
}

void ProjectText::InsertBefore(const std::string& tag, int occurrence, const std::string& lines) {
    size_t at = FindTag(tag, occurrence);
    if (at == std::string::npos) at = text_.size();
    text_.insert(at, lines);
}

std::string ProjectText::Section(const std::string& tag, int occurrence) const {
    const size_t start = FindTag(tag, occurrence);
    if (start == std::string::npos) return {};
    return text_.substr(start, SectionEnd(start) - start);
}

bool ProjectText::RemoveSection(const std::string& tag, int occurrence) {
    const size_t start = FindTag(tag, occurrence);
    if (start == std::string::npos) return false;
    text_.erase(start, SectionEnd(start) - start);
    return true;
}

void ProjectText::SetLineEnds(const std::string& line_end) {
    std::string out;
    out.reserve(text_.size());
    for (size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n') {
            out += line_end;
            ++i;
        } else {
            out += text_[i];
        }
    }
    text_ = std::move(out);
}

}  // namespace vlm_corrupt
