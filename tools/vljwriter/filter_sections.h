// The video filter sections of a version-6 track clip, written after the
// clip's own section (TrackClipSpec::extra_sections): "[RBPT]", then per
// filter "[VFID]", a first tag, and either "[ZVSK]" with a host-effect
// descriptor and its "[ZVSD]" keyframe data, or another tag for a filter that
// the importer passes over.
//
//     vljw::HostEffectFilter blur;
//     blur.entries.push_back({0, 3, {vljw::FilterParam::Fixed(1.5, 2)}});
//     clip.extra_sections = vljw::WriteFilterSections({blur});
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "record_writer.h"

namespace vljw {

// One parameter of one keyframe entry.
struct FilterParam {
    char letter = 'I';      // descriptor letter: A B C D F H I L N P R T (others for hostile files)
    int32_t number = 0;     // the number after the letter
    int32_t host_type = 0;  // head field 5: the host type the parameter must have
    // The first units of the value piece, in order; the rest keep their defaults.
    std::vector<Value> values;

    static FilterParam Integer(int64_t v, int32_t host_type);  // I
    static FilterParam Fixed(double v, int32_t host_type);     // F: 16.16
    static FilterParam Angle(double v, int32_t host_type);     // A: 16.16
    static FilterParam Boolean(int64_t v, int32_t host_type);  // B
    static FilterParam Popup(int64_t v, int32_t host_type);    // P
    static FilterParam Color(uint8_t a, uint8_t b, uint8_t c, uint8_t d, int32_t host_type);  // C
    static FilterParam PointXY(double x, double y, int32_t host_type);  // T: 16.16 each
    static FilterParam Float(double v, int32_t host_type);              // D
    static FilterParam HandleId(int64_t v, int32_t host_type);          // H
    static FilterParam Layer();                                         // L: skipped
    static FilterParam Rectangle();                                     // R: skipped
};

struct FilterEntry {
    int32_t time = 0;     // field 1: keyframe time in the clip's units
    int32_t file_id = 0;  // field 6: the file that names the effect
    std::vector<FilterParam> params;
};

struct HostEffectFilter {
    std::vector<FilterEntry> entries;
    // Written in the descriptor instead of the real counts, whatever their
    // value (hostile files): the entry count, and per entry the parameter count.
    std::optional<int32_t> entry_count_override;
    std::vector<int32_t> param_count_overrides;
    bool host_effect = true;  // false: a filter whose second tag is not "[ZVSK]"
};

// The value piece of a descriptor letter as the writer lays it out; empty for
// letters without one.
std::string ValuePieceFormat(char letter);

// The descriptor text of a filter: "Desc=\"N;0;" and per entry "0;0;M;" with
// its codes.
std::string DescriptorLine(const HostEffectFilter& filter);

// The format description of the filter's "ZVSD" record.
std::string KeyframeDataFormat(const HostEffectFilter& filter);

// One filter from its "[VFID]" on.
std::string WriteFilter(const HostEffectFilter& filter, const WriteOptions& options = {});

// "[RBPT]" and the filters.
std::string WriteFilterSections(const std::vector<HostEffectFilter>& filters,
                                const WriteOptions& options = {});

}  // namespace vljw
