// What the bytes of a project file tell a person whose import failed, or
// whose names came out garbled: where a place in the file is (line, section,
// what the line looks like), and the causes the bytes point to — a file that
// is no project, one cut short, lines that end in LF alone among CR LF ones,
// names written in another code page than the one in force.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zvh {

// A place in the file, for people.
struct FilePlace {
    int64_t offset = 0;   // the byte from the file's start, from 0
    int64_t line = 0;     // the line that holds it, from 1
    std::string section;  // the tag of the section it lies in ("" before the first)
    std::string text;     // that line, UTF-8 of the code page in force, its line end as \r \n
};

struct DiagnosisCause {
    // "not_a_project", "truncated", "lf_line_ends", "codepage"
    std::string cause;
    std::string message;   // the words a person reads
    int32_t codepage = 0;  // "codepage": the code page the names read as
    bool has_place = false;
    FilePlace place;
    std::string reads_as;  // "codepage": the place's line in that code page
};

// The causes of a failed import that the bytes point to, most telling first.
std::vector<DiagnosisCause> DiagnoseProjectBytes(std::string_view bytes, int32_t codepage);

// The warnings for an import that succeeded: names that read as another code
// page, lines that end in LF alone (read so).
std::vector<DiagnosisCause> WarnProjectBytes(std::string_view bytes, int32_t codepage);

// The warning of a file whose lines all end in LF alone (it holds no CR).
DiagnosisCause LfLineEndsWarning();

// The place of byte `offset` (the end: the last line).
FilePlace PlaceIn(std::string_view bytes, int64_t offset, int32_t codepage);

// "Japanese" for 932, "Simplified Chinese" for 936, ...; "" for another.
const char* CodepageLanguage(int32_t codepage);

}  // namespace zvh
