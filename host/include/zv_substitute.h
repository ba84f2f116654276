/* Control interface of the substitute host, exported by Zelvcore1 next to the
 * core library functions. zvhost, the tests, the fuzzers and the benchmarks
 * drive the host through it. It is plain C so that it crosses the DLL boundary
 * of the Windows build unchanged; texts it returns belong to the host and stay
 * valid until the next call that returns a text or the next reset. */
#ifndef ZV_SUBSTITUTE_H
#define ZV_SUBSTITUTE_H

#include "zelvane/zelvcore1.h"
#include "zelvane/zv_entry.h"
#include "zelvane/zv_suites.h"

/* Phases: fault rules and missing suites apply per phase. */
enum { kZvSubPhaseStartup = 0, kZvSubPhaseCallback = 1, kZvSubPhaseShutdown = 2 };

/* A fresh host project configured by a JSON document:
 *   { "media": [ manifest entries ], "effects": [ catalog entries ],
 *     "media_file": "manifest.json", "effects_file": "catalog.json",
 *     "background": [a, r, g, b], "without_suites": ["ZVGP Layer Suite"],
 *     "fail": ["Footage 4@2", "FILE_NRead"], "fail_startup": ["String 0"],
 *     "codepage": 1252,
 *     "media_roots": ["/data/media"],
 *     "media_map": [ { "from": "C:\\Media", "to": "/data/media" } ],
 *     "probe_timeout_ms": 10000 }
 * Every key is optional. "media_file" and "effects_file" name files of the
 * form {"media": [...]} and {"effects": [...]}, read by the host itself into
 * the same tables (after "media" and "effects" of the document, if both are
 * given). A path that the manifest does not list is, with
 * media roots or map rules, mapped, looked for by its name under the roots
 * and probed. Returns 0, or 3 with ZVSUB_LastError() set when the document is
 * not valid (a root or a map's folder that is not a folder, media keys in a
 * build that cannot probe). */
ZVCORE_API ZvErr ZVCALL ZVSUB_Reset(const char* config_json);
ZVCORE_API const char* ZVCALL ZVSUB_LastError(void);
/* 1 when this build can probe real media files ("media_roots", "media_map");
 * 0 with ZVSUB_LastError() saying why not, as a clause that follows "not
 * supported in this build:" (the build has no media library, or its probing
 * module could not be loaded, and the loader's reason). */
ZVCORE_API int32_t ZVCALL ZVSUB_CanProbeMedia(void);
/* Probes one file as the host opens footage (in a child process stopped
 * after timeout_ms): 1 with its duration in seconds in *seconds (0 for a
 * still), 0 when it is no media the host can open or this build cannot probe,
 * ZVSUB_LastError() then saying why. */
ZVCORE_API int32_t ZVCALL ZVSUB_ProbeMediaDuration(const char* path, int32_t timeout_ms,
                                                   double* seconds);
/* The media libraries that probe files and their versions ("libavformat
   59.27.100, libavcodec 59.37.100, libavutil 57.28.100"); "" when this build
   or this machine has none. Valid until the next call. */
ZVCORE_API const char* ZVCALL ZVSUB_MediaLibraryVersion(void);
/* After the callback: the host reads the project file at `path` again and
   tells in the report what its bytes call for. `failed` (the callback
   failed, or a verification said no) adds the report's "diagnosis": what the
   plug-in read of the file (where reading stopped) and the causes the bytes
   point to. Either way the warnings of names that read as another code page
   and of lines that end in LF alone. */
ZVCORE_API void ZVCALL ZVSUB_Diagnose(const char* path, int32_t failed);

ZVCORE_API const ZvBasicSuite* ZVCALL ZVSUB_BasicSuite(void);
ZVCORE_API ZvPluginId ZVCALL ZVSUB_PluginId(void);
ZVCORE_API void ZVCALL ZVSUB_SetPhase(int32_t phase);

/* The import's target: a top-level folder named "Imported". */
ZVCORE_API ZvItem ZVCALL ZVSUB_CreateTargetFolder(void);

/* What the plug-in registered at start-up; null past the last. */
ZVCORE_API const ZvImportCallbacks* ZVCALL ZVSUB_RegisteredCallbacks(int32_t index);
ZVCORE_API ZvShutdownHook ZVCALL ZVSUB_ShutdownHook(int32_t index);

/* The outputs below are written straight from the host's tables, each by the
 * one writer of that output. Those returned as text share one: each call lets
 * the text of the one before go.
 *
 * The host project and its bookkeeping as the JSON document of zvhost, without
 * the keys that only the caller knows ("result", "can_import",
 * "startup_result"): indented, or unindented for a project of over 20000
 * items and layers. */
ZVCORE_API const char* ZVCALL ZVSUB_DocumentJson(void);
/* The same document unindented, whatever the project's size. */
ZVCORE_API const char* ZVCALL ZVSUB_CompactDocumentJson(void);
/* The document's "report" alone, as {"report": {...}}, indented. */
ZVCORE_API const char* ZVCALL ZVSUB_ReportDocumentJson(void);
/* Options of the readable view and report (bits, combined with |). */
#define ZVSUB_VIEW_RAW 1           /* the host's own numbers on a line below each entry */
#define ZVSUB_REPORT_MESSAGES 2    /* each message listed, not counted */
#define ZVSUB_REPORT_FOUND 4       /* what was found too, not only what was lost */
/* The readable view of the same document, from the file types to the contract
 * violations, as zvhost prints it after its first lines: each layer in an
 * editor's words, with ZVSUB_VIEW_RAW the host's numbers as well. *stopped
 * (when not null) receives null, or the reason the view ends early: a number
 * that the JSON document can only write as null, where a reader of it stops. */
ZVCORE_API const char* ZVCALL ZVSUB_ReadableDocument(int32_t options, const char** stopped);
/* The report: "report:" and its lines, what did not carry over, with
 * ZVSUB_REPORT_FOUND what was found and made too (as the readable view ends
 * with it); the messages counted, or each listed with ZVSUB_REPORT_MESSAGES
 * (the report printed alone). */
ZVCORE_API const char* ZVCALL ZVSUB_ReadableReport(int32_t options);
/* The timeline picture of every composition, as SVG text handed to `write`
 * piece by piece as it is written (a picture of any size is never held
 * whole); `write` returns 0 to go on, anything else to stop. Returns 1 when
 * the whole picture was taken, 0 when `write` stopped it. */
typedef int32_t(ZVCALL* ZvSubWrite)(void* context, const char* bytes, int32_t size);
ZVCORE_API int32_t ZVCALL ZVSUB_WriteTimelineSvg(ZvSubWrite write, void* context);
/* The project's page: one self-contained HTML file (the timeline picture
 * inline, with zoom and pan; the layers; what did not carry over; the media)
 * named by title (UTF-8, the project's file as the user gave it), handed to
 * `write` as the picture is. Returns 1 when the whole page was taken. */
ZVCORE_API int32_t ZVCALL ZVSUB_WriteProjectPage(const char* title, ZvSubWrite write,
                                                 void* context);

/* The first composition as an MLT XML document (MLT 7: melt and the editors
 * built on it), written from the host's tables. file_name is the name the
 * report's "export" gives it; from this call on the report holds "export"
 * (what the file could not carry exactly). Null when the project holds no
 * composition, with ZVSUB_LastError() saying so. */
ZVCORE_API const char* ZVCALL ZVSUB_MltDocument(const char* file_name);

/* Records a contract violation that the caller found itself, such as a
 * plug-in that left the floating-point control state changed; it is listed in
 * "violations" after those recorded so far. */
ZVCORE_API void ZVCALL ZVSUB_RecordViolation(const char* text);

/* Told of each file the host looks for and probes, before it does: how many
 * it has looked for so far, this one included, and the file's name (UTF-8).
 * Null stops it. Kept across resets; for a caller that shows progress. */
typedef void(ZVCALL* ZvSubProbeProgress)(void* context, int32_t files, const char* name);
ZVCORE_API void ZVCALL ZVSUB_SetProbeProgress(ZvSubProbeProgress progress, void* context);

/* The local files that the host found for the plug-in's requests (with
 * "media_roots" or "media_map"), probed or not, one per request in the order
 * of the requests: "" for a request that found none, null past the last. A
 * caller that writes files compares them with what it writes. */
ZVCORE_API const char* ZVCALL ZVSUB_MediaFile(int32_t index);

/* Host calls made in the callback phase, in order, each as "CALL@N" (the Nth
 * call of CALL), as a JSON array: the fault sweep fails each in turn. */
ZVCORE_API const char* ZVCALL ZVSUB_CallLogJson(void);

/* What a result code means, in words: "success", "plug-in: not a project
 * file", "host: no such file", or "unknown code" for a code that neither the
 * plug-in nor the host gives. Static text, never null. */
ZVCORE_API const char* ZVCALL ZVSUB_ResultName(int32_t code);

#endif
