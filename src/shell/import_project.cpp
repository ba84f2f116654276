// ImportProject: one import from the host's call to its return.
#include <memory>

#include "format/four_cc.h"
#include "format/project_records.h"
#include "format/tag_index.h"
#include "format/text_scan.h"
#include "format/vlm_parser.h"
#include "model/vlm_importer.h"
#include "services/guard.h"
#include "services/host_handles.h"
#include "services/module_state.h"
#include "services/verification.h"
#include "shell/import_callbacks.h"
#include "zelvane/zelvcore1.h"

namespace vlm {
namespace {

// The steps after the file is in memory: header, importer, loading, building.
// The importer is destroyed on every way out. Loading copies out of the file's
// image all that the building uses, so the tag index over the image is freed
// as soon as loading ends. The image itself is the host's handle, and the
// host sees it released in the import's clean-up, after everything else.
ZvErr LoadAndBuild(const SuiteSet& suites, ZvFile file, const uint8_t* image, int32_t size,
                   ZvItem target_folder) {
    std::unique_ptr<Vlm_Importer> importer;
    ZvErr err = kZvErrNone;
    {
        StreamCursor cursor;
        cursor.data = image;
        cursor.pos = 0;
        cursor.size = size;

        HeaderRec header{};
        StructSpec header_read(&header, kHeaderFormat, kHeaderPacking);
        err = Vlm_Parser(suites).ReadStruct(cursor, FourCC("HEAD"), header_read);
        if (err != kZvErrNone) return err;

        importer.reset(CreateImporter(header.version, &suites, header.platform));
        if (!importer) return kZvErrOutOfMemory;

        // Every section tag found once, so that the many searches of the
        // loading are lookups; without the memory for it they walk the bytes.
        TagIndex tags;
        if (tags.Build(image, size, suites)) cursor.tags = &tags;

        cursor.pos = 0;
        err = importer->LoadProject(cursor);
    }

    char name[kZvFileNameSize] = {};
    if (err == kZvErrNone) {
        err = FILE_InqName(file, 0, name);
        name[kZvFileNameSize - 1] = '\0';
    }
    if (err == kZvErrNone) err = importer->NewCompAndMasterFolder(name, target_folder);
    if (err == kZvErrNone)
        err = importer->AddFootageToPWp(importer->master_folder(), &importer->project_items());
    if (err == kZvErrNone) err = importer->ConvertTrackClipsToLayers();
    if (err == kZvErrNone) err = importer->AddTimelineMarkersToComp();
    if (err == kZvErrNone) err = importer->FinishImport();
    return err;
}

// Reads the whole file into `buffer`, locked; `address` and `size` describe it.
ZvErr ReadWholeFile(ZvFile file, bool accepted, ScopedMemHandle& buffer, uint8_t** address,
                    int32_t* size) {
    *address = nullptr;
    *size = 0;
    ZvErr err = kZvErrNone;
    // A refused version goes on with an empty buffer, in which no header is found.
    if (accepted) {
        err = FILE_InqSize(file, 0, size);
        if (err != kZvErrNone) return err;
        // Sizes the host cannot have meant are not allocated.
        if (*size < 0) {
            *size = 0;
            return kZvErrOutOfMemory;
        }
    }
    err = buffer.New(Module().plugin_id, "file buffer", static_cast<uint32_t>(*size), 0);
    if (err != kZvErrNone) return err;
    if (!buffer.get()) return kZvErrOutOfMemory;

    void* locked = nullptr;
    err = buffer.Lock(&locked);
    if (err != kZvErrNone) return err;
    if (!locked) return kZvErrOutOfMemory;

    err = FILE_Open(1, file);
    if (err != kZvErrNone) return err;
    err = FILE_NRead(file, *size, locked);
    KeepFirst(err, FILE_Close(file));
    if (err == kZvErrNone) {
        *address = static_cast<uint8_t*>(locked);
        TakeLfAsLineEnd(*address, *size);
    }
    return err;
}

ZvErr ImportWithSuites(const SuiteSet& suites, const char* path, ZvItem target_folder) {
    ScopedFile file;
    ScopedMemHandle buffer(suites);

    const ZvFileSpec location{1, path};
    ZvErr result = FILE_New(&location, 0, file.out());
    if (result == kZvErrNone && !file.get()) result = kZvErrOutOfMemory;

    ZvBool8 accepted = 0;
    if (result == kZvErrNone) result = ProbeProjectFile(file.get(), suites, false, &accepted);

    uint8_t* image = nullptr;
    int32_t size = 0;
    if (result == kZvErrNone)
        result = ReadWholeFile(file.get(), accepted != 0, buffer, &image, &size);

    if (result == kZvErrNone) {
        result = RunGuarded(
            [&]() { return LoadAndBuild(suites, file.get(), image, size, target_folder); });
    }

    KeepFirst(result, buffer.Release());
    KeepFirst(result, file.Release());
    return result;
}

}  // namespace

ZvErr ZVCALL ImportProject(const char* path, void* /*host_data*/, void* /*host_options*/,
                           ZvItem target_folder) {
    return RunGuarded([&]() -> ZvErr {
        if (!path) {
            VLM_REPORT_INVALID("Velmora Import:ImportProject: invalid parameter.");
            return kZvErrBadParameter;
        }
        SuiteSet suites(Module().basic);
        return ImportWithSuites(suites, path, target_folder);
    });
}

}  // namespace vlm
