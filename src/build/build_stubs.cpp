// Placeholders until the builder lands; each is removed as it is implemented.
#include "model/vlm_importer.h"

namespace vlm {

// Lets the importer's build steps be called before they do any work. The ZvErr methods ignore
// their arguments and report success, so a caller that chains steps on kZvErrNone carries on to
// the next one. They make no host call, change no member and write no output parameter, so a
// caller reads back whatever it stored there beforehand.
ZvErr Vlm_Importer::NewCompAndMasterFolder(const char*, ZvItem) { return kZvErrNone; }
ZvErr Vlm_Importer::AddFootageToPWp(ZvItem, const FolderItems*) { return kZvErrNone; }
ZvErr Vlm_Importer::AddFootageItemToPWp(ZvItem, const ClipRec*, ZvItem*) { return kZvErrNone; }
ZvErr Vlm_Importer::CreatePlaceholder(const char*, const ZvTime*, ZvFootage*) { return kZvErrNone; }
ZvErr Vlm_Importer::ConvertTrackClipsToLayers() { return kZvErrNone; }
// The two sizes are in-out values: left untouched, they keep the caller's starting size, such as
// the sequence's frame size.
ZvErr Vlm_Importer::UpdateSolidDimensionsForColorMattes(const FileEntry*, int32_t*, int32_t*) { return kZvErrNone; }
ZvErr Vlm_Importer::HandleTimeAndDimensionStretch(const ClipRec*, ZvLayer, const ZvTime*, const ZvTime*) { return kZvErrNone; }
ZvErr Vlm_Importer::StretchLayerToFitComp(ZvLayer, uint8_t) { return kZvErrNone; }
ZvErr Vlm_Importer::SetLayerTime(int32_t, ZvLayer, const ZvTime*) { return kZvErrNone; }
ZvErr Vlm_Importer::SetClipLayerTimes(const ClipRec*, const TrackRec*, ZvLayer, ZvItem, int32_t, ZvTime*, ZvTime*, ZvTime*) { return kZvErrNone; }
ZvErr Vlm_Importer::UpdateLatestClipEnd(ZvLayer, int32_t, const ZvTime*, const ZvTime*) { return kZvErrNone; }
ZvErr Vlm_Importer::SetCompDurationToLatestClipEnd() { return kZvErrNone; }
ZvErr Vlm_Importer::AddMarkersToLayer(ZvLayer, const std::vector<VlmMarker>&) { return kZvErrNone; }
ZvErr Vlm_Importer::AddTimelineMarkersToComp() { return kZvErrNone; }
ZvErr Vlm_Importer::FinishImport() { return kZvErrNone; }
bool Vlm_Importer::IsVectorStillFileType(uint32_t) const { return false; }
// Paths take no part in the order, so two keys with layer ID -2 are equivalent even when their
// paths differ.
bool FootageKeyLess::operator()(const FootageKey& a, const FootageKey& b) const { return a.layer_id < b.layer_id; }

}  // namespace vlm
