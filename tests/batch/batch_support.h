// What the batch tests share: running zvhost batch, reading its summary
// files back, and archives of projects to run it over.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "zvhost_runner.h"

namespace batch_test {
// The batch runs natively only: the Windows build says so (tested in
// BatchWindows.SaysItIsNotAvailable), and tests of the batch skip there.
bool WindowsZvhost();
}  // namespace batch_test
#define NEED_NATIVE_BATCH()          \
    if (batch_test::WindowsZvhost()) \
    GTEST_SKIP() << "zvhost batch is not in the Windows build (BatchWindows.SaysItIsNotAvailable)"

namespace batch_test {

using nlohmann::json;

// zvhost batch with args (the built module added as --plugin unless given).
vlm_test::ZvhostRun RunBatch(const std::vector<std::string>& args);

// summary.jsonl (or any file of one JSON object a line), in order.
std::vector<json> ReadJsonLines(const std::string& path);
// A CSV file: its rows of fields, the header first.
std::vector<std::vector<std::string>> ReadCsv(const std::string& path);

// Writes a file, making its folders.
void WriteFile(const std::string& path, const std::string& bytes);
// Every file under dir whose name ends with suffix, relative to dir, sorted.
std::vector<std::string> FilesEndingWith(const std::string& dir, const std::string& suffix);

// A generated project of that many clips (version 5 or 6), deterministic.
std::string GeneratedProject(int version, int clips, uint64_t seed);

// The summary line without what differs from run to run (time, memory).
json Stable(json line);

}  // namespace batch_test
