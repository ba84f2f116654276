// The words for every result code that an import or verification can end
// with: the plug-in's own codes and the host's.
#include <cstddef>

#include "host_errors.h"
#include "zelvane/zv_types.h"
#include "zv_substitute.h"

namespace zvh {
namespace {

struct ResultName {
    int32_t code;
    const char* name;
};

// The plug-in's codes. 2 is what its guard makes of an exception it did not
// expect.
constexpr ResultName kPluginResults[] = {
    {kZvErrNone, "success"},
    {kZvErrAlreadyReported, "plug-in: the project could not be read; see messages"},
    {2, "plug-in: unexpected failure"},
    {kZvErrBadParameter, "plug-in: invalid parameter; see verification reports"},
    {kZvErrOutOfMemory, "plug-in: out of memory"},
    {kZvErrMissingSuite, "plug-in: a host suite is missing"},
    {kZvEndOfData, "plug-in: not a project file"},
};

// The host's codes (host_errors.h).
constexpr ResultName kHostResults[] = {
    {kHostErrBadArgument, "host: bad argument"},
    {kHostErrBadHandle, "host: unknown or disposed handle"},
    {kHostErrWrongKind, "host: handle or item of the wrong kind"},
    {kHostErrBadState, "host: call in the wrong state"},
    {kHostErrInjected, "host: failure injected by a fault rule"},
    {kHostErrNotFound, "host: no such file"},
    {kHostErrCannotImport, "host: the file cannot be imported"},
    {kHostErrIo, "host: read failed"},
    {kHostErrOutOfMemory, "host: out of memory"},
    {kHostErrTimeRange, "host: time out of range"},
    {kHostErrVersion, "host: interface version not offered"},
    {kHostErrNotRegistered, "host: no callback registered"},
    {kHostErrMissingSuite, "host: no such suite"},
    {kHostErrUnsupported, "host: operation not offered"},
};

template <std::size_t N>
const char* Find(const ResultName (&table)[N], int32_t code) {
    for (const ResultName& entry : table) {
        if (entry.code == code) return entry.name;
    }
    return nullptr;
}

}  // namespace
}  // namespace zvh

ZVCORE_API const char* ZVCALL ZVSUB_ResultName(int32_t code) {
    if (const char* name = zvh::Find(zvh::kPluginResults, code)) return name;
    if (const char* name = zvh::Find(zvh::kHostResults, code)) return name;
    return "unknown code";
}
