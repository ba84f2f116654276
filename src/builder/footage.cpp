// The project's bins as host folders and its files as footage items.
#include <cstring>
#include <vector>

#include "builder/footage_support.h"
#include "format/file_types.h"
#include "model/vlm_importer.h"
#include "services/host_handles.h"
#include "services/host_time.h"
#include "services/user_messages.h"
#include "services/verification.h"
#include "zelvane/zelvcore1.h"

namespace vlm {

namespace {

// Writes a 32-bit value into an options block made by the core library.
ZvErr WriteOption(ZvCoreHandle options, size_t offset, int32_t value) {
    if (options == nullptr || options->block == nullptr) return kZvErrOutOfMemory;
    std::memcpy(static_cast<uint8_t*>(options->block) + offset, &value, sizeof value);
    return kZvErrNone;
}

}  // namespace

ZvErr Vlm_Importer::AddFootageToPWp(ZvItem folder, const FolderItems* items) {
    if (folder == nullptr) {
        VLM_REPORT_INVALID("Velmora Import:AddFootageToPWp: invalid parameter.");
        return kZvErrBadParameter;
    }
    // Bins may nest as deep as the file says: the walk keeps its own stack of
    // open levels instead of recursing, and visits items in the same order
    // (a bin's contents right after the bin, before its next sibling).
    struct Level {
        const FolderItems* items;
        size_t next;
        ZvItem folder;
    };
    std::vector<Level> open;
    if (items != nullptr) open.push_back({items, 0, folder});
    ZvErr err = kZvErrNone;
    while (!open.empty() && err == kZvErrNone) {
        Level& level = open.back();
        if (level.next >= level.items->size()) {
            open.pop_back();
            continue;
        }
        const ProjRec* item = (*level.items)[level.next++];
        ZvItem parent = level.folder;  // `level` may move when `open` grows

        bool is_folder = false;
        err = ProjectItemIsFolder(item, &is_folder);
        if (err != kZvErrNone) break;
        if (is_folder) {
            char name[kPathSize] = {};
            err = RetrieveProjectItemName(item, name, kPathSize);
            if (err != kZvErrNone) break;
            ZvItem bin = nullptr;
            err = suites_->item->CreateFolder(name, parent, &bin);
            if (err != kZvErrNone) break;
            FolderItems* children = nullptr;
            err = RetrieveProjectItemFolderItems(item, &children);
            if (err == kZvErrNone && children != nullptr) open.push_back({children, 0, bin});
        } else {
            ClipRec* clip = nullptr;
            err = RetrieveProjectItemClipRec(item, &clip);
            if (err == kZvErrNone) err = AddFootageItemToPWp(parent, clip, nullptr);
        }
    }
    return err;
}

ZvErr Vlm_Importer::AddFootageItemToPWp(ZvItem folder, const ClipRec* clip, ZvItem* out_item) {
    if (folder == nullptr || clip == nullptr) {
        VLM_REPORT_INVALID("Velmora Import:AddFootageItemToPWp: invalid parameters.");
        return kZvErrBadParameter;
    }
    if (out_item != nullptr) *out_item = nullptr;
    int32_t layer_id = -2;
    ScopedCoreHandle options;

    int16_t file_id = 0;
    ZvErr err = GetClipFileID(clip, &file_id);
    if (err != kZvErrNone) return err;
    auto found = file_map_.find(file_id);
    if (found == file_map_.end()) {
        ShowUserMessage(*suites_, "Vlm_Importer::AddFootageItemToPWp", kMsgInternalError);
        return kZvErrAlreadyReported;
    }
    FileEntry& entry = found->second;

    char path[kPathSize] = {};
    uint32_t type = 0;
    bool is_sequence = false;
    err = RetrieveFileFilepath(&entry, path, kPathSize);
    if (err == kZvErrNone) err = GetFileFileType(entry.file, &type);
    if (err == kZvErrNone) err = FileIsSequence(entry.file, &is_sequence);
    if (err != kZvErrNone) return err;
    if (IsFootageTypeIgnored(type) || IsSyntheticFileType(type)) return kZvErrNone;

    const bool layered = (type == kTypeLayeredImage);
    const bool vector_still = !layered && IsVectorStillFileType(type);
    if (layered) {
        err = GetLayerIDFromRTFile(entry.file, &layer_id);
        if (err == kZvErrNone) err = D_RT3p_NewOptionsInfo(kZvHandleOwnerId, options.out());
        if (err == kZvErrNone)
            err = WriteOption(options.get(), kZvLayeredOptionsLayerOffset, layer_id);
    } else if (vector_still) {
        layer_id = -1;
        err = D_YMp_NewOptionsInfo(options.out());
        if (err == kZvErrNone) err = WriteOption(options.get(), kZvVectorOptionsOffset, -1);
    }
    if (err != kZvErrNone) return err;

    ZvFootage footage = nullptr;
    {
        // The host would alert the user about a file that it cannot open;
        // such a file becomes a placeholder instead.
        ScopedQuietSection quiet(*suites_);
        err = quiet.Begin();
        if (err != kZvErrNone) return err;
        if (suites_->footage->NewFootageFromFile(PluginId(), path, is_sequence ? 1 : 0,
                                                 options.get(), &footage) != kZvErrNone) {
            footage = nullptr;
            ZvTime duration{};
            char placeholder_path[kPathSize] = {};
            err = GetFootageDuration(clip, &duration);
            // A clip without footage duration (-1, a still) stands for a file
            // of no length; the layer then lasts its time on the timeline.
            if (err == kZvErrNone && duration.value < 0) duration.value = 0;
            if (err == kZvErrNone) err = RetrieveFileFilepath(&entry, placeholder_path, kPathSize);
            if (err == kZvErrNone) err = CreatePlaceholder(placeholder_path, &duration, &footage);
        }
        KeepFirst(err, quiet.End());
    }
    if (err != kZvErrNone) return err;

    ZvItem item = nullptr;
    err = suites_->footage->AddFootageToProject(footage, folder, &item);
    if (err != kZvErrNone) return err;
    FootageKey key;
    err = MakeFootageKey(path, &key);
    if (err != kZvErrNone) return err;
    if (layered || vector_still) key.layer_id = layer_id;
    auto placed = footage_table_.find(FootageTableKey{key.path, key.layer_id});
    if (placed != footage_table_.end()) {
        placed->second = item;  // the later item takes the key's place
    } else {
        // The table keeps the path in a text of its own length.
        const size_t length = std::strlen(key.path) + 1;
        char* kept = static_cast<char*>(footage_paths_.New(length, 1));
        if (kept == nullptr) return kZvErrOutOfMemory;
        std::memcpy(kept, key.path, length);
        placed = footage_table_.emplace(FootageTableKey{kept, key.layer_id}, item).first;
    }
    // The layer step's clips of this file find their item here (it checks
    // that their key is this one).
    entry.footage_node = &*placed;
    if (out_item != nullptr) *out_item = item;
    KeepFirst(err, options.Release());
    return err;
}

ZvErr Vlm_Importer::CreatePlaceholder(const char* path, const ZvTime* duration,
                                      ZvFootage* out_footage) {
    if (path == nullptr || duration == nullptr || out_footage == nullptr) {
        VLM_REPORT_INVALID("Velmora Import:CreatePlaceholder: invalid parameters.");
        return kZvErrBadParameter;
    }
    // The duration comes from the clip's own time scale in the file.
    if (!IsFileScale(duration->scale)) {
        ShowUserMessage(*suites_, "Vlm_Importer::CreatePlaceholder", kMsgErrorReadingProject);
        return kZvErrAlreadyReported;
    }
    int32_t width = 0;
    int32_t height = 0;
    ZvErr err =
        suites_->item->GetItemDimensions(reinterpret_cast<ZvItem>(composition_), &width, &height);
    if (err != kZvErrNone) return err;
    char name[kPathSize] = {};
    err = CleanAndTruncItemname(path, name, kPathSize);
    if (err != kZvErrNone) return err;
    return PIN_NewSeqSpecMissingPlus(width, height, duration, 0, name, out_footage);
}

}  // namespace vlm
