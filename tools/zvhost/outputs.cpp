#include "outputs.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string_view>
#if defined(_WIN32) && defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "output_file.h"
#include "terminal_text.h"
#include "zv_substitute.h"

namespace zvhost {
namespace {

// A text of the host's, whole: documents of tens of megabytes. Found sixteen
// bytes at a time on Windows, where the C library's strlen under wine looks
// at one byte at a time. Each load is of sixteen bytes on their own
// alignment, which never reach into the next page: nothing is read where
// the text's own page ends.
std::string_view TextAt(const char* text) {
    if (text == nullptr) return {};
#if defined(_WIN32) && defined(__SSE2__)
    const auto address = reinterpret_cast<uintptr_t>(text);
    const char* block = reinterpret_cast<const char*>(address & ~uintptr_t{15});
    const __m128i zero = _mm_setzero_si128();
    const auto ends = [&]() {
        return static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(block)), zero)));
    };
    // The bytes of the first block before the text are not its own.
    unsigned mask = ends() & (0xFFFFu << (address & 15));
    while (mask == 0) {
        block += 16;
        mask = ends();
    }
    return {text, static_cast<size_t>(block + __builtin_ctz(mask) - text)};
#else
    return text;
#endif
}

void Put(std::ostream& out, std::string_view text) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Text for people, where a terminal may show it.
void PutShown(std::ostream& out, std::string_view text) { Put(out, TerminalText(text)); }

// A host document, an object with at least one key ("{\n  \"messages\"..."),
// after zvhost's keys in `head`: the host's keys follow zvhost's.
void Splice(std::string head, const char* host, std::ostream& out) {
    const char* open = std::strchr(host, '{');
    if (open == nullptr) {
        Put(out, head + "\n}");
        return;
    }
    head += ',';
    Put(out, head);
    Put(out, TextAt(open + 1));
}

// A piece of the picture into the open file.
int32_t ZVCALL PutInFile(void* file, const char* bytes, int32_t size) {
    const auto count = static_cast<size_t>(size);
    return std::fwrite(bytes, 1, count, static_cast<std::FILE*>(file)) == count ? 0 : 1;
}

// The form of the JSON document, raised whenever a key changes its meaning or
// goes; a key that is added leaves it. A reader checks it before it relies
// on the keys it knows.
constexpr const char* kFormatVersion = "1";

// A result code's name as a JSON text.
std::string NameJson(int32_t code) { return nlohmann::json(ZVSUB_ResultName(code)).dump(); }

// A result code for people: "23046 (host: no such file)".
std::string ResultText(int32_t code) {
    return std::to_string(code) + " (" + ZVSUB_ResultName(code) + ")";
}

}  // namespace

void WriteDocument(const RunOutcome& o, std::ostream& out) {
    std::string head = std::string("{\n  \"format_version\": ") + kFormatVersion +
                       ",\n  \"result\": " + std::to_string(o.result) +
                       ",\n  \"result_name\": " + NameJson(o.result) + ",\n";
    if (!o.importing)
        head += std::string("  \"can_import\": ") + (o.can_import ? "true" : "false") + ",\n";
    head += "  \"startup_result\": " + std::to_string(o.startup_result) +
            ",\n  \"startup_result_name\": " + NameJson(o.startup_result);
    Splice(std::move(head), ZVSUB_DocumentJson(), out);
}

void WriteReportDocument(const RunOutcome& o, std::ostream& out) {
    Splice(std::string("{\n  \"format_version\": ") + kFormatVersion + ",\n  \"result\": " +
               std::to_string(o.result) + ",\n  \"result_name\": " + NameJson(o.result),
           ZVSUB_ReportDocumentJson(), out);
}

bool WriteReadable(const RunOutcome& o, const std::string& command, const std::string& file,
                   bool raw, std::ostream& out, std::string* stopped) {
    PutShown(out, "zvhost " + command + " " + file + "\n");
    out << "result " << ResultText(o.result) << ", start-up result "
        << ResultText(o.startup_result);
    if (!o.importing) out << ", can import: " << (o.can_import ? "yes" : "no");
    out << "\n";
    const char* reason = nullptr;
    PutShown(out, TextAt(ZVSUB_ReadableDocument(raw ? ZVSUB_VIEW_RAW : 0, &reason)));
    if (reason != nullptr) {
        *stopped = reason;
        return false;
    }
    PutShown(out, TextAt(ZVSUB_ReadableReport(ZVSUB_REPORT_FOUND)));
    return true;
}

void WriteReadableReport(const RunOutcome& o, const std::string& file, bool all,
                         std::ostream& out) {
    PutShown(out, "zvhost import " + file + "\n");
    out << "result " << ResultText(o.result) << "\n";
    PutShown(out,
             TextAt(ZVSUB_ReadableReport(ZVSUB_REPORT_MESSAGES | (all ? ZVSUB_REPORT_FOUND : 0))));
}

bool WriteTimeline(const std::string& path, std::string* error) {
    OutputBatch batch;
    return StageTimeline(batch, path, error) && batch.Commit(error);
}

bool WriteMlt(const std::string& path, const std::string& project, std::string* error) {
    OutputBatch batch;
    return StageMlt(batch, path, project, error) && batch.Commit(error);
}

bool StageTimeline(OutputBatch& batch, const std::string& path, std::string* error) {
    return batch.Stage(path, "timeline picture", error, [](std::FILE* file) {
        return ZVSUB_WriteTimelineSvg(PutInFile, file) != 0;
    });
}

bool StageMlt(OutputBatch& batch, const std::string& path, const std::string& project,
              std::string* error) {
    const char* mlt = ZVSUB_MltDocument(path.c_str());
    if (mlt == nullptr) {
        *error = "cannot export " + project + " to " + path + ": " + ZVSUB_LastError();
        return false;
    }
    // The host keeps the document until its next export: past the commit.
    const std::string_view document = TextAt(mlt);
    return batch.Stage(path, "MLT document", error, [document](std::FILE* file) {
        return std::fwrite(document.data(), 1, document.size(), file) == document.size();
    });
}

bool StagePage(OutputBatch& batch, const std::string& path, const std::string& project,
               std::string* error) {
    return batch.Stage(path, "project page", error, [project](std::FILE* file) {
        return ZVSUB_WriteProjectPage(project.c_str(), PutInFile, file) != 0;
    });
}

bool WritePage(const std::string& path, const std::string& project, std::string* error) {
    OutputBatch batch;
    return StagePage(batch, path, project, error) && batch.Commit(error);
}

}  // namespace zvhost
