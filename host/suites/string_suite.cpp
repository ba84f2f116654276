// The ZV String Suite: registered text tables, copied when registered.
#include <cstdint>

#include "state/host_state.h"
#include "zelvane/zelvcore1.h"

namespace zvh {
namespace {

// A table longer than this without its end mark is taken as unterminated.
constexpr int32_t kMaxTableEntries = 65536;
// One entry longer than this is cut: the host never reads without bound.
constexpr size_t kMaxEntryLength = 65536;

// Copies the caller's texts into a host table and returns a handle to it. The entries gather in a
// local table that joins h.tables only after the last check, so a failure registers nothing. cell
// is only checked for null.
ZvErr ZVCALL RegisterTable(const char* const* table, int32_t plugin_number, int32_t* cell,
                           int32_t flags, ZvStringTable* out_table) {
    HostState& h = Host();
    if (h.Enter(kStringRegister)) return kHostErrInjected;
    if (out_table == nullptr) return h.Violation(kStringRegister, "null out-address for the table");
    *out_table = nullptr;
    if (table == nullptr) return h.Violation(kStringRegister, "null table");
    if (cell == nullptr) return h.Violation(kStringRegister, "null cell address");
    if (plugin_number != kZvPluginNumber) {
        return h.Violation(kStringRegister,
                           "plug-in number " + std::to_string(plugin_number) + " is not 0x13AB");
    }
    if (flags != 1)
        return h.Violation(kStringRegister, "flags " + std::to_string(flags) + " are not 1");
    // The end mark is a pointer with all bits set. It is compared, not followed.
    const char* const end_mark = reinterpret_cast<const char*>(static_cast<intptr_t>(-1));
    StringTable entry;
    int32_t i = 0;
    // The count is tested before table[i] is read, so an unterminated table is read no further
    // than the limit.
    for (; i < kMaxTableEntries && table[i] != end_mark; ++i) {
        if (table[i] == nullptr)
            return h.Violation(kStringRegister, "null entry " + std::to_string(i));
        size_t length = 0;
        while (length < kMaxEntryLength && table[i][length] != '\0') ++length;
        entry.texts.emplace_back(table[i], length);
    }
    // The loop stops here without looking at the next entry, so a table holds at most 65535 texts
    // before its mark.
    if (i == kMaxTableEntries) return h.Violation(kStringRegister, "table has no end mark (-1)");
    if (h.tables.size() >= kMaxHandleIndex) return kHostErrOutOfMemory;
    *out_table = EncodeHandle<ZvStringTable>(HandleKind::kStringTable,
                                             static_cast<uint32_t>(h.tables.size()));
    h.tables.push_back(std::move(entry));
    ++h.live_tables;
    return kZvErrNone;
}

// Has no error code to return: null stands for each failure, and the reason goes to the host
// state. The text returned belongs to the host's copy, not to the caller.
const char* ZVCALL GetString(ZvStringTable handle, int32_t index, int32_t reserved) {
    HostState& h = Host();
    if (h.Enter(kStringGet)) return nullptr;
    StringTable* table = h.FindTable(kStringGet, handle, "table");
    if (table == nullptr) return nullptr;
    if (reserved != 0) {
        h.Violation(kStringGet, "third argument is not 0");
        return nullptr;
    }
    if (index < 0 || static_cast<size_t>(index) >= table->texts.size()) {
        h.Violation(kStringGet, "index " + std::to_string(index) + " outside the table");
        return nullptr;
    }
    return table->texts[static_cast<size_t>(index)].c_str();
}

ZvErr ZVCALL DisposeTable(ZvStringTable handle) {
    HostState& h = Host();
    // A failing release still releases: the caller has no second chance.
    const bool injected = h.Enter(kStringDispose);
    StringTable* table = h.FindTable(kStringDispose, handle, "table");
    if (table == nullptr) return h.last_lookup_error;
    // The record stays in h.tables, because the handles of later tables carry their index in it.
    table->alive = false;
    --h.live_tables;
    return injected ? ZvErr{kHostErrInjected} : ZvErr{kZvErrNone};
}

const ZvStringSuite1 kSuite = {RegisterTable, GetString, DisposeTable};

}  // namespace

const ZvStringSuite1* StringSuiteTable() { return &kSuite; }

}  // namespace zvh
