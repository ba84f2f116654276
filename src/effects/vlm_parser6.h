// The version-6 parser extension: reads the descriptor text of a host-effect
// filter, which says how many keyframe entries the filter's "ZVSD" record holds
// and the type of each of their parameters.
#pragma once

#include <cstdint>

#include "zelvane/zv_types.h"
#include "format/vlm_parser.h"

namespace vlm {

// The parameters of one keyframe entry: `count` ParamCode in `codes`, a memory
// handle named "Velmora ZV Param Descriptor".
struct ParamDescriptor {
    int32_t count;
    ZvMemHandle codes;
};

// The keyframe entries of one filter: `count` ParamDescriptor in `entries`, a
// memory handle named "Velmora ZV keyframe descriptor".
struct KeyframeDescriptor {
    int32_t count;
    ZvMemHandle entries;
};

// A keyframe descriptor and the handles it owns. Its entries stay locked from
// the read until the release, so that every parameter descriptor's handle can
// be reached and disposed of whatever failed in between.
class OwnedKeyframeDescriptor {
public:
    explicit OwnedKeyframeDescriptor(const SuiteSet& suites) : suites_(&suites) {}
    ~OwnedKeyframeDescriptor() { (void)Release(); }
    OwnedKeyframeDescriptor(const OwnedKeyframeDescriptor&) = delete;
    OwnedKeyframeDescriptor& operator=(const OwnedKeyframeDescriptor&) = delete;

    int32_t count() const { return descriptor_.count; }
    ParamDescriptor* entries() const { return entries_; }  // null until read
    // Takes a locked entries handle of `count` cleared descriptors.
    void Adopt(int32_t count, ZvMemHandle handle, ParamDescriptor* entries);
    // Disposes of every parameter descriptor's handle, then unlocks and
    // disposes of the entries handle; the first error of these.
    ZvErr Release();

private:
    const SuiteSet* suites_;
    KeyframeDescriptor descriptor_{0, nullptr};
    ParamDescriptor* entries_ = nullptr;
};

class Vlm_Parser6 : public Vlm_Parser {
public:
    explicit Vlm_Parser6(const SuiteSet& suites) : Vlm_Parser(suites) {}

    // Reads the entry count and every entry's parameter descriptor. The
    // destination owns what was made as soon as it is made, also when a later
    // step fails.
    ZvErr ReadZVSXDesc(StreamCursor& cursor, OwnedKeyframeDescriptor* dest) const;

    // Reads one entry's parameter count and its parameter codes. The
    // destination receives its handle as soon as it is made.
    ZvErr ReadZVSKDesc(StreamCursor& cursor, ParamDescriptor* dest) const;
};

}  // namespace vlm
