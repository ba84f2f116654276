// One run of zvhost: configure the host, load the plug-in, call its entry
// point, the callback and the shut-down hooks, and collect the document.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "options.h"

namespace zvhost {

struct RunOutcome {
    bool ran = false;  // false: zvhost could not run (error says why)
    std::string error;
    bool importing = true;
    int32_t result = 0;
    int32_t startup_result = 0;
    bool can_import = false;
    std::string host_json;  // the host's document, without the keys only zvhost knows
                            // (for --json, --svg and --report-only)
    // The readable view otherwise: the host's part of it, written from its
    // tables, why it ends early (empty: it is whole), and the host's report.
    std::string readable;
    std::string readable_stopped;
    std::string readable_report;
    // With --mlt: the MLT document, or why there is none (mlt_error).
    std::string mlt;
    std::string mlt_error;

    // The whole document as text: zvhost's keys first, then the host's. Built
    // by splicing, so that a project of any size is not parsed again.
    std::string JsonText() const;
    // The same text written to `out`, without a copy of the host's document.
    void WriteJson(std::ostream& out) const;
    // The whole document, keys in the contract's order (for --svg and
    // --report-only).
    nlohmann::ordered_json Document() const;
};

RunOutcome RunHost(const Options& options, const std::string& default_plugin);

}  // namespace zvhost
