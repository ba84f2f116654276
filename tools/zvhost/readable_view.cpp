#include "readable_view.h"

namespace zvhost {

void PrintReadable(const RunOutcome& outcome, const std::string& command, const std::string& file,
                   std::ostream& out) {
    out << "zvhost " << command << " " << file << "\n";
    out << "result " << outcome.result << ", start-up result " << outcome.startup_result;
    if (!outcome.importing) out << ", can import: " << (outcome.can_import ? "yes" : "no");
    out << "\n";
    // The host writes the rest from its tables (ZVSUB_ReadableDocument).
    out.write(outcome.readable.data(), static_cast<std::streamsize>(outcome.readable.size()));
}

}  // namespace zvhost
