/*
 * Turns the audit part of a host document into a single googletest result. IsCleanAudit collects
 * the problems in one string instead of stopping at the first, so one failure lists everything
 * left over; only a document that is no JSON object ends the check at once. ExpectCleanAudit wraps
 * it as a non-fatal check.
 */
#include "audit_expect.h"

namespace vlm_test {

const char* const kAuditKeys[10] = {
    "suites_held",         "memory_handles", "core_handles",  "files_open",  "file_objects",
    "quiet_sections_open", "streams",        "stream_values", "effect_refs", "string_tables"};

::testing::AssertionResult IsCleanAudit(const nlohmann::json& doc) {
    if (!doc.is_object()) return ::testing::AssertionFailure() << "no JSON document";
    std::string problems;
    const auto audit = doc.find("audit");
    if (audit == doc.end() || !audit->is_object()) {
        problems += " no \"audit\" object;";
    } else {
        for (const char* key : kAuditKeys) {
            const auto value = audit->find(key);
            if (value == audit->end()) {
                // A missing key is a problem too, so a renamed count cannot pass as zero.
                problems += std::string(" audit.") + key + " missing;";
            } else if (!value->is_number_integer() || value->get<long long>() != 0) {
                // Also reached by negative counts and by 0.0, which is not an integer in JSON
                // terms.
                problems += std::string(" audit.") + key + " = " + value->dump() + ";";
            }
        }
    }
    const auto violations = doc.find("violations");
    if (violations == doc.end() || !violations->is_array()) {
        problems += " no \"violations\" array;";
    } else if (!violations->empty()) {
        problems += " violations: " + violations->dump() + ";";
    }
    if (problems.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "host contract not clean:" << problems;
}

void ExpectCleanAudit(const nlohmann::json& doc) { EXPECT_TRUE(IsCleanAudit(doc)); }

}  // namespace vlm_test
