// Classes of file types and track kinds, by their four-character codes.
#pragma once

#include <cstdint>

#include "four_cc.h"

namespace vlm {

constexpr uint32_t kPlatformWindows = FourCC("PWIN");
constexpr uint32_t kPlatformMac = FourCC("PMAC");

constexpr uint32_t kTrackKindVideo = FourCC("TRAK");
constexpr uint32_t kTrackKindAudio = FourCC("TRKA");
constexpr uint32_t kTrackKindSuper = FourCC("TRKS");

constexpr uint32_t kTypeColorMatte = FourCC("COLR");
constexpr uint32_t kTypeBars = FourCC("BARS");
constexpr uint32_t kTypeBlack = FourCC("BLAK");
constexpr uint32_t kTypeLeader = FourCC("LEAD");
constexpr uint32_t kTypeTitle = FourCC("Ttl5");
constexpr uint32_t kTypeLayeredImage = FourCC("LYRD");

// Files that are plug-in modules of the editor, not footage.
constexpr bool IsFootageTypeIgnored(uint32_t type) {
    return type == FourCC("SPFx") || type == FourCC("SPFX") || type == FourCC("AFlt") ||
           type == FourCC("VFlt") || type == FourCC("eFKT") || type == FourCC("K4FM");
}

// Media that the editor generates itself.
constexpr bool IsSyntheticFileType(uint32_t type) {
    return type == kTypeColorMatte || type == kTypeBars || type == kTypeBlack ||
           type == kTypeLeader || type == kTypeTitle;
}

constexpr bool IsAudioTrack(uint32_t kind, int32_t index) {
    return kind == kTrackKindAudio ||
           (kind == kTrackKindVideo && (index == 4 || index == 5 || index == 6));
}

// "TRK", "TA" or "TS" followed by the index in decimal, packed from its first
// four characters; any other kind gives "TRAK".
uint32_t BuildTrackTag(uint32_t kind, int32_t index);

}  // namespace vlm
