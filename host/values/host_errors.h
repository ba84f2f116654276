// Error codes of the substitute host. None of them is a code of the plug-in
// (0, 1, 3, 4, 13, -39), so a test can tell a host error from the plug-in's own.
#pragma once

#include <cstdint>

namespace zvh {

enum HostError : int32_t {
    kHostErrBadArgument = 0x5A01,   // a null out-address, a negative capacity, a value out of range
    kHostErrBadHandle = 0x5A02,     // an unknown or disposed handle
    kHostErrWrongKind = 0x5A03,     // a handle of the wrong kind, an item of the wrong kind
    kHostErrBadState = 0x5A04,      // locked twice, unlocked when not locked, open twice...
    kHostErrInjected = 0x5A05,      // the call was made to fail by a fault rule
    kHostErrNotFound = 0x5A06,      // no such file, parameter or effect
    kHostErrCannotImport = 0x5A07,  // the media manifest does not list the file
    kHostErrIo = 0x5A08,            // a read past the end of the file, a failed read
    kHostErrOutOfMemory = 0x5A09,   // a block that cannot be allocated
    kHostErrTimeRange = 0x5A0A,     // a time result that no 32-bit value and scale can hold exactly
    kHostErrVersion = 0x5A0B,       // an interface version that the library does not offer
    kHostErrNotRegistered = 0x5A0C,  // no callback registered (zvhost, fixtures)
    kHostErrMissingSuite = 0x5A0D,   // no suite of that name and version
    kHostErrUnsupported = 0x5A0E     // an operation this host does not offer
};

struct ResultName {
    int32_t code;
    const char* name;
};

// Each code in words, as a result names it ("result_name" of zvhost's document).
constexpr ResultName kHostErrorNames[] = {
    {kHostErrBadArgument, "host: bad argument"},
    {kHostErrBadHandle, "host: unknown or disposed handle"},
    {kHostErrWrongKind, "host: handle or item of the wrong kind"},
    {kHostErrBadState, "host: call in the wrong state"},
    {kHostErrInjected, "host: failure injected by a fault rule"},
    {kHostErrNotFound, "host: no such file"},
    {kHostErrCannotImport, "host: the file cannot be imported"},
    {kHostErrIo, "host: read failed"},
    {kHostErrOutOfMemory, "host: out of memory"},
    {kHostErrTimeRange, "host: time out of range"},
    {kHostErrVersion, "host: interface version not offered"},
    {kHostErrNotRegistered, "host: no callback registered"},
    {kHostErrMissingSuite, "host: no such suite"},
    {kHostErrUnsupported, "host: operation not offered"},
};

}  // namespace zvh
