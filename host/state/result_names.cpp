// The words for every result code that an import or verification can end
// with: the plug-in's own codes here, the host's beside their definitions.
#include <cstddef>

#include "values/host_errors.h"
#include "zelvane/zv_types.h"
#include "zv_substitute.h"

namespace zvh {
namespace {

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
    if (const char* name = zvh::Find(zvh::kHostErrorNames, code)) return name;
    return "unknown code";
}
