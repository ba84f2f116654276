// What zvhost prints and draws after a run. The host writes every output from
// its tables (one writer each); zvhost adds the keys and lines that only it
// knows and passes the host's text through without a copy.
#pragma once

#include <ostream>
#include <string>

#include "host_run.h"
#include "output_file.h"

namespace zvhost {

// The JSON document: zvhost's keys first, then the host's.
void WriteDocument(const RunOutcome& outcome, std::ostream& out);
// --report-only --json: {"result": ..., "report": {...}}.
void WriteReportDocument(const RunOutcome& outcome, std::ostream& out);
// The readable view: zvhost's first lines, the host's view of the project,
// then its report. With `raw` each layer's host numbers too. False when the
// view ends early, with *stopped saying why.
bool WriteReadable(const RunOutcome& outcome, const std::string& command, const std::string& file,
                   bool raw, std::ostream& out, std::string* stopped);
// --report-only: the report alone, each message listed; with `all` (--all)
// what was found too.
void WriteReadableReport(const RunOutcome& outcome, const std::string& file, bool all,
                         std::ostream& out);
// The same, each written alone (a batch's outputs of one project).
bool WriteTimeline(const std::string& path, std::string* error);
bool WriteMlt(const std::string& path, const std::string& project, std::string* error);
// --svg: the timeline picture, staged in the run's outputs.
bool StageTimeline(OutputBatch& batch, const std::string& path, std::string* error);
// --mlt: the composition as MLT XML, the same way. From then on the host's
// report holds "export": call it before the document or the view is written.
bool StageMlt(OutputBatch& batch, const std::string& path, const std::string& project,
              std::string* error);

// --html: the project's page (timeline, layers, what did not carry over,
// media), the same way.
bool WritePage(const std::string& path, const std::string& project, std::string* error);
bool StagePage(OutputBatch& batch, const std::string& path, const std::string& project,
               std::string* error);

}  // namespace zvhost
