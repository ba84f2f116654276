// The sections of version-6 host-effect filters, as they follow a track
// clip's section: "[RBPT]", then per filter "[VFID]", one tag passed over,
// "[ZVSK]", two more tags, the descriptor line and the "[ZVSD]" keyframe
// record built from the descriptor. Used for seeds and hostile projects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vlmh {

struct HostEffectFilter {
    int32_t file_id = 0;            // the file whose name names the effect
    std::vector<int32_t> times{0};  // one keyframe entry per time
    std::string letters = "F";      // parameter type letters, the same for every entry
    int32_t value = 65536;          // first value of every parameter
    // Parameter count that the descriptor declares for the first entry, when
    // it is to differ from what the record holds (hostile fixtures); none: the
    // same. Any value is written as it is, a negative one too.
    std::optional<int32_t> declared_params;
    // Entry count that the descriptor declares; none: times.size().
    std::optional<int32_t> declared_entries;
};

// A filter that is not a host effect: its second tag is not "ZVSK".
std::string OtherFilterSections();

// One host-effect filter: "[VFID]" through its "[ZVSD]" record.
std::string HostEffectFilterSections(const HostEffectFilter& filter);

// "[RBPT]" and the filters, to go right after a track clip's section.
std::string FilterListSections(const std::vector<HostEffectFilter>& filters);

// The host parameter type of a descriptor letter (-1 when it has no value).
int32_t HostParamTypeOfLetter(char letter);

}  // namespace vlmh
