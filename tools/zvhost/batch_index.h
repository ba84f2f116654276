// OUTDIR/index.html: the archive at a glance. Totals, the projects' table
// (sorts by a click on a heading, filters by the box or by the address:
// index.html#failed), each row linking to the project's page, and the media
// table. The rows stream into the page as data; its script draws them, a
// thousand at a time.
#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "batch_summary.h"

namespace zvhost {

class IndexPage {
public:
    bool Open(const std::filesystem::path& path, std::string* error);
    void AddProject(const nlohmann::ordered_json& line);
    bool Finish(const nlohmann::ordered_json& media_rows, std::string* error);

private:
    StreamedFile file_;
    size_t projects_ = 0;
    size_t imported_ = 0;
    std::map<std::string, size_t> failed_by_reason_;
    size_t missing_media_ = 0;
    size_t effects_not_carried_ = 0;
};

// Text as JSON that can sit inside a <script> element: no "<" in it.
std::string ScriptJson(const nlohmann::ordered_json& value);
// A relative link to a file under OUTDIR, each byte that a URL cannot hold
// as it is written %XX.
std::string LinkTo(const std::string& relative_path);

}  // namespace zvhost
