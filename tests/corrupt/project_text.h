// Edits of a project file's text for hostile-input tests: values replaced in
// a chosen section, sections added or removed, line ends changed. Sections are
// found by their tag line ("[CLIP]"), values by their key ("Rate=").
#pragma once

#include <string>

namespace vlm_corrupt {

class ProjectText {
public:
    explicit ProjectText(std::string text) : text_(std::move(text)) {}
    static ProjectText FromFile(const std::string& path);

    const std::string& text() const { return text_; }

    // Sets the value of `key` in the `occurrence`-th (from 0) section tagged
    // `tag` to `value`; false when there is no such section or key.
    bool SetValue(const std::string& tag, int occurrence, const std::string& key,
                  const std::string& value);

    // Inserts `lines` (CR LF ended) before the `occurrence`-th tag line `tag`,
    // or at the end when there is none.
    void InsertBefore(const std::string& tag, int occurrence, const std::string& lines);

    // The whole `occurrence`-th section tagged `tag`, tag line included.
    std::string Section(const std::string& tag, int occurrence) const;

    // Removes that section; false when there is none.
    bool RemoveSection(const std::string& tag, int occurrence);

    // Every CR LF made into `line_end`.
    void SetLineEnds(const std::string& line_end);

private:
    // Offset of the tag line, or npos.
    size_t FindTag(const std::string& tag, int occurrence) const;
    size_t SectionEnd(size_t tag_offset) const;

    std::string text_;
};

}  // namespace vlm_corrupt
