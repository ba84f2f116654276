// Placeholders until the model lands; each is removed as it is implemented.
#include "model/vlm_importer.h"

namespace vlm {

// The suites are held by pointer, not copied, so they must outlive the importer. Every other field
// starts from its own default.
Vlm_Importer::Vlm_Importer(const SuiteSet* suites, uint32_t platform)
    : suites_(suites), platform_(platform) {}
// The derived part is already gone here, so only non-virtual cleanup such as DisposeBase can run.
Vlm_Importer::~Vlm_Importer() { DisposeBase(); }
void Vlm_Importer::DisposeBase() {}
ZvErr Vlm_Importer::LoadProject(StreamCursor&) { return kZvErrNone; }
ZvErr Vlm_Importer::LoadFileRecs(StreamCursor&) { return kZvErrNone; }
ZvErr Vlm_Importer::LoadProjectItems(StreamCursor&, FolderItems*) { return kZvErrNone; }
ZvErr Vlm_Importer::LoadTrack(StreamCursor&, uint32_t, int32_t) { return kZvErrNone; }
void Vlm_Importer::DisposeProjectItems(FolderItems*) {}
ZvErr Vlm_Importer::LoadClipMarkers(StreamCursor&) { return kZvErrNone; }
// Success is reported with the output buffer unwritten, so a caller must initialize it before
// reading.
ZvErr Vlm_Importer::CreateAndCleanFullPath(const char*, const char*, char*, int32_t) { return kZvErrNone; }
ZvErr Vlm_Importer::CleanItemName(char*, char, int32_t) { return kZvErrNone; }
ZvErr Vlm_Importer::CleanAndTruncItemname(const char*, char*, int32_t) { return kZvErrNone; }
ZvErr Vlm_Importer::TextHandleToSingleString(ZvMemHandle, uint32_t, char*) { return kZvErrNone; }
// Null is also the out-of-memory result, so callers cannot tell the two apart.
Vlm_Importer* CreateImporter(int32_t, const SuiteSet*, uint32_t) { return nullptr; }

}  // namespace vlm
