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

// What the description of one filter may hold: its descriptors and the
// working blocks of its keyframe data together. A filter's data lies between
// its descriptor and the end of the file, and every block is sized by counts
// that the descriptor merely states (a first entry of many parameters widens
// every entry), so the memory is bounded by those bytes instead: twice the
// bytes from the descriptor on, and 16 MB besides, which no filter written in
// full comes near.
class DescriptionBudget {
public:
    static constexpr uint64_t kAllowance = 16u << 20;
    // Counted for every host memory handle besides its block: the host's own
    // record of it.
    static constexpr uint64_t kHandleCost = 64;

    // The budget of a filter whose descriptor starts at the cursor.
    explicit DescriptionBudget(const StreamCursor& cursor);
    // Takes `bytes`; false, taking nothing, when the budget does not hold them.
    bool Take(uint64_t bytes);
    uint64_t left() const { return left_; }

private:
    uint64_t left_;
};

class Vlm_Parser6 : public Vlm_Parser {
public:
    explicit Vlm_Parser6(const SuiteSet& suites) : Vlm_Parser(suites) {}

    // Reads the entry count and every entry's parameter descriptor. The
    // destination owns what was made as soon as it is made, also when a later
    // step fails. With a budget, a descriptor that it cannot hold is refused
    // (message 3) before its handles are made.
    ZvErr ReadZVSXDesc(StreamCursor& cursor, OwnedKeyframeDescriptor* dest,
                       DescriptionBudget* budget = nullptr) const;

    // Reads one entry's parameter count and its parameter codes. The
    // destination receives its handle as soon as it is made.
    ZvErr ReadZVSKDesc(StreamCursor& cursor, ParamDescriptor* dest,
                       DescriptionBudget* budget = nullptr) const;
};

}  // namespace vlm
