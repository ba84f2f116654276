// A reader over small texts against a fresh substitute host: the suites of
// one import, the messages shown, the handles left.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "format/stream_cursor.h"
#include "format/description_cursor.h"
#include "format/vlm_parser.h"
#include "services/module_state.h"
#include "services/suite_set.h"
#include "services/user_messages.h"
#include "zv_substitute.h"

namespace format_test {

class ParserTest : public ::testing::Test {
protected:
    // The host configuration of this test (codepage, faults).
    virtual std::string HostConfig() const { return "{}"; }

    void SetUp() override {
        ASSERT_EQ(ZVSUB_Reset(HostConfig().c_str()), 0) << ZVSUB_LastError();
        ZVSUB_SetPhase(1);
        vlm::Module().plugin_id = ZVSUB_PluginId();
        suites_ = std::make_unique<vlm::SuiteSet>(ZVSUB_BasicSuite());
        parser_ = std::make_unique<vlm::Vlm_Parser>(*suites_);
        // The messages the reader shows come from the plug-in's table.
        ASSERT_EQ(suites_->string->RegisterTable(vlm::UserMessageTable(), kZvPluginNumber,
                                                 &table_cell_, 1, &vlm::Module().string_table),
                  0);
    }
    void TearDown() override {
        if (suites_ && vlm::Module().string_table) {
            (void)suites_->string->DisposeTable(vlm::Module().string_table);
        }
        vlm::Module().string_table = nullptr;
        parser_.reset();
        suites_.reset();
    }

    // A cursor over `text`, which the test keeps alive.
    vlm::StreamCursor Over(const std::string& text, int32_t pos = 0) const {
        vlm::StreamCursor c;
        c.data = reinterpret_cast<const uint8_t*>(text.data());
        c.size = static_cast<int32_t>(text.size());
        c.pos = pos;
        return c;
    }

    // Reads `text` at pos 0 with tag 0 (or the tag) into `record`.
    template <typename Record>
    ZvErr Read(const std::string& text, const char* format, const int32_t* packing, Record& record,
               uint32_t tag = 0, int32_t* end_pos = nullptr) {
        vlm::StreamCursor c = Over(text);
        vlm::StructSpec spec(&record, format, packing);
        const ZvErr err = parser_->ReadStruct(c, tag, spec);
        if (end_pos) *end_pos = c.pos;
        return err;
    }

    static nlohmann::json Doc() { return nlohmann::json::parse(ZVSUB_DocumentJson()); }
    static std::vector<std::string> Messages() {
        std::vector<std::string> out;
        const nlohmann::json doc = Doc();
        for (const auto& m : doc["messages"]) out.push_back(m.get<std::string>());
        return out;
    }
    static int LiveMemoryHandles() { return Doc()["audit"]["memory_handles"].get<int>(); }

    // The first `size` bytes of a memory handle.
    std::string HandleBytes(ZvMemHandle h, size_t size) const {
        void* p = nullptr;
        EXPECT_EQ(suites_->memory->LockHandle(h, &p), 0);
        std::string bytes(static_cast<const char*>(p), size);
        EXPECT_EQ(suites_->memory->UnlockHandle(h), 0);
        return bytes;
    }
    void Dispose(ZvMemHandle h) const {
        if (h) {
            EXPECT_EQ(suites_->memory->DisposeHandle(h), 0);
        }
    }

    std::unique_ptr<vlm::SuiteSet> suites_;
    std::unique_ptr<vlm::Vlm_Parser> parser_;
    int32_t table_cell_ = 0;
};

inline constexpr const char* kReadError = "Vlm_Parser::ReadStruct: Error reading project file.";
inline constexpr const char* kTagError = "Vlm_Parser::GetNextTag: Error reading project file.";

}  // namespace format_test
