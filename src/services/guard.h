// The catch ladder that every entry point and callback runs its work under:
// nothing thrown inside the plug-in may cross the C boundary into the host.
#pragma once

#include <exception>
#include <new>

#include "zelvane/zv_types.h"
#include "services/suite_set.h"

namespace vlm {

// The result of an exception that the plug-in does not expect (neither a
// thrown error code nor exhausted memory). It is none of the plug-in's named
// codes, so the host treats it as a plain failure of the call.
constexpr ZvErr kErrUnexpectedFailure = 2;

// Runs work() and turns what it throws into an error code: a ThrownError into
// its code, exhausted memory into ErrOutOfMemory, anything else into
// kErrUnexpectedFailure.
template <typename Work>
ZvErr RunGuarded(Work&& work) noexcept {
    try {
        return work();
    } catch (const ThrownError& thrown) {
        return thrown.code;
    } catch (const std::bad_alloc&) {
        return kZvErrOutOfMemory;
    } catch (...) {
        return kErrUnexpectedFailure;
    }
}

}  // namespace vlm
