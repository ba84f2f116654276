// Readers of the letters whose values go into host memory handles: H (a text),
// M (a list of strings) and N (marker groups of two numbers and four lists).
// A length is checked against the bytes left in the image before anything is
// made, so a file cannot ask for more memory than it could fill.
#include <cstring>

#include "format/text_scan.h"
#include "format/value_readers.h"
#include "format/vlm_parser.h"
#include "services/host_handles.h"
#include "services/module_state.h"

namespace vlm {

namespace {

constexpr const char* kStringHandleName = "string handle";

void StoreHandle(uint8_t* at, ZvMemHandle handle) { std::memcpy(at, &handle, sizeof handle); }

int32_t BytesLeft(const StreamCursor& c) { return c.AtEnd() ? 0 : c.size - c.pos; }

// Makes a locked, zero-filled block of `size` bytes.
ZvErr MakeLockedBlock(ScopedMemHandle& block, int32_t size, uint8_t** address) {
    ZvErr err = block.New(Module().plugin_id, kStringHandleName, static_cast<uint32_t>(size), 0);
    if (err != kZvErrNone) return err;
    void* where = nullptr;
    err = block.Lock(&where);
    if (err != kZvErrNone) return err;
    *address = static_cast<uint8_t*>(where);
    std::memset(*address, 0, static_cast<size_t>(size));
    return kZvErrNone;
}

// One M list at pos. On success `out` holds the handle (null for an empty
// list) and the line is consumed. On failure nothing is kept.
ZvErr ReadStringList(ReadState& state, ZvMemHandle& out) {
    StreamCursor& c = state.cursor;
    out = nullptr;
    NumberText text;
    TakeText(c, ',', kCR, text);
    const int32_t total = ConvertInteger(text.bytes, text.length);
    if (total > 0) {
        // Each string of the list takes at least its own bytes in the file
        // plus a length and two commas, more than its byte and zero in the
        // handle: a total beyond the bytes left cannot be filled.
        if (total > BytesLeft(c)) return ReportBadValue(state.parser);
        ScopedMemHandle block(state.parser.suites());
        uint8_t* write = nullptr;
        ZvErr err = MakeLockedBlock(block, total, &write);
        if (err != kZvErrNone) return err;
        int32_t left = total;
        while (left > 0) {
            if (c.AtEnd()) return ReportBadValue(state.parser);
            ++c.pos;  // over the ','
            TakeText(c, ',', ',', text);
            if (!ByteIs(c, ',')) return ReportBadValue(state.parser);
            ++c.pos;
            const int32_t length = ConvertInteger(text.bytes, text.length);
            // A string and its zero must fit what is left of the total, and
            // its bytes must be in the image.
            if (length < 0 || length >= left || length > BytesLeft(c)) {
                return ReportBadValue(state.parser);
            }
            std::memcpy(write, c.data + c.pos, static_cast<size_t>(length));
            write += length + 1;  // the block is zero-filled: the zero is there
            c.pos += length;
            left -= length + 1;
        }
        err = block.Unlock();
        if (err != kZvErrNone) return err;
        out = block.Detach();
    }
    ScanTo(c, kCR);
    SkipLineEnd(c);
    return kZvErrNone;
}

// One number of an N group: no key search, ends at ',' or CR.
int32_t ReadGroupNumber(StreamCursor& c) {
    int32_t value = 0;
    if (!ByteIs(c, kCR)) {
        const bool negative = ByteIs(c, '-');
        if (negative) ++c.pos;
        NumberText text;
        TakeText(c, kCR, ',', text);
        value = ConvertInteger(text.bytes, text.length);
        if (negative) value = static_cast<int32_t>(0u - static_cast<uint32_t>(value));
    }
    CloseValue(c);
    return value;
}

}  // namespace

ZvErr ReadTextHandle(ReadState& state) {
    StreamCursor& c = state.cursor;
    StructSpec& spec = state.spec;
    ZvMemHandle handle = nullptr;
    ZvErr remembered = kZvErrNone;
    if (c.AtEnd() || c.Peek() == kCR) {
        // no text
    } else if (c.Peek() == '-') {
        ScanTo(c, kCR);
    } else {
        NumberText text;
        TakeText(c, ',', ',', text);
        if (ByteIs(c, ',')) ++c.pos;
        const int32_t length = ConvertInteger(text.bytes, text.length);
        if (length > 0) {
            // The text is length - 1 bytes of the file and a zero.
            if (length - 1 > BytesLeft(c)) {
                StoreHandle(spec.dest, nullptr);
                return ReportBadValue(state.parser);
            }
            ScopedMemHandle block(state.parser.suites());
            uint8_t* write = nullptr;
            remembered = MakeLockedBlock(block, length, &write);
            if (remembered == kZvErrNone) {
                std::memcpy(write, c.data + c.pos, static_cast<size_t>(length - 1));
                c.pos += length - 1;
                remembered = block.Unlock();
                if (remembered == kZvErrNone) handle = block.Detach();
            }
        }
    }
    SkipLineEnd(c);
    StoreHandle(spec.dest, handle);
    if (handle != nullptr) state.handles.emplace_back(spec.dest, handle);
    AdvanceUnit(spec);
    return remembered;
}

ZvErr ReadStringListHandle(ReadState& state) {
    StructSpec& spec = state.spec;
    ZvMemHandle handle = nullptr;
    const ZvErr err = ReadStringList(state, handle);
    if (err != kZvErrNone) {
        // The field holds no handle; dest stays.
        StoreHandle(spec.dest, nullptr);
        return err;
    }
    StoreHandle(spec.dest, handle);
    if (handle != nullptr) state.handles.emplace_back(spec.dest, handle);
    AdvanceUnit(spec);
    return kZvErrNone;
}

ZvErr ReadMarkerGroups(ReadState& state, int32_t groups) {
    StreamCursor& c = state.cursor;
    StructSpec& spec = state.spec;
    ZvErr err = kZvErrNone;
    for (int32_t g = 0; g < groups && err == kZvErrNone; ++g) {
        for (int n = 0; n < 2; ++n) {
            const int32_t value = ReadGroupNumber(c);
            std::memcpy(spec.dest, &value, sizeof value);
            spec.dest += sizeof value;
        }
        for (int m = 0; m < 4 && err == kZvErrNone; ++m) {
            ZvMemHandle handle = nullptr;
            err = ReadStringList(state, handle);
            StoreHandle(spec.dest, handle);
            if (handle != nullptr) state.handles.emplace_back(spec.dest, handle);
            spec.dest += sizeof handle;
        }
    }
    // The entry of the groups is passed over without being applied.
    if (*spec.packing != 0) ++spec.packing;
    return err;
}

}  // namespace vlm
