// Owners of host resources, so that every path out of an operation, good or
// failed, gives back what it took. Each keeps the first error of its clean-up
// for callers that must count it (Release...), and otherwise ignores it.
#pragma once

#include "zelvane/zelvcore1.h"
#include "services/suite_set.h"

namespace vlm {

// A memory-suite block: made, optionally locked, unlocked and disposed of.
class ScopedMemHandle {
public:
    explicit ScopedMemHandle(const SuiteSet& suites) : suites_(&suites) {}
    ~ScopedMemHandle() { (void)Release(); }
    ScopedMemHandle(const ScopedMemHandle&) = delete;
    ScopedMemHandle& operator=(const ScopedMemHandle&) = delete;

    ZvErr New(ZvPluginId id, const char* name, uint32_t size, int32_t flags) {
        ZvMemHandle h = nullptr;
        ZvErr err = suites_->memory->NewHandle(id, name, size, flags, &h);
        if (err == kZvErrNone) handle_ = h;
        return err;
    }
    ZvErr Lock(void** address) {
        ZvErr err = suites_->memory->LockHandle(handle_, address);
        if (err == kZvErrNone) locked_ = true;
        return err;
    }
    ZvErr Unlock() {
        if (!locked_) return kZvErrNone;
        locked_ = false;
        return suites_->memory->UnlockHandle(handle_);
    }
    // Unlocks and disposes; the first error of the two.
    ZvErr Release() {
        ZvErr err = Unlock();
        if (handle_) {
            ZvErr e = suites_->memory->DisposeHandle(handle_);
            if (err == kZvErrNone) err = e;
            handle_ = nullptr;
        }
        return err;
    }
    // Gives up ownership (the caller or a record keeps the handle).
    ZvMemHandle Detach() {
        ZvMemHandle h = handle_;
        handle_ = nullptr;
        locked_ = false;
        return h;
    }
    ZvMemHandle get() const { return handle_; }
    bool locked() const { return locked_; }

private:
    const SuiteSet* suites_;
    ZvMemHandle handle_ = nullptr;
    bool locked_ = false;
};

// A core-library handle from U_AllocateHandle or the options makers.
class ScopedCoreHandle {
public:
    ScopedCoreHandle() = default;
    ~ScopedCoreHandle() { (void)Release(); }
    ScopedCoreHandle(const ScopedCoreHandle&) = delete;
    ScopedCoreHandle& operator=(const ScopedCoreHandle&) = delete;
    ZvCoreHandle* out() { return &handle_; }
    ZvCoreHandle get() const { return handle_; }
    void reset(ZvCoreHandle h) {
        (void)Release();
        handle_ = h;
    }
    ZvErr Release() {
        ZvErr err = kZvErrNone;
        if (handle_) err = U_FreeHandle(handle_);
        handle_ = nullptr;
        return err;
    }

private:
    ZvCoreHandle handle_ = nullptr;
};

// A core-library file object.
class ScopedFile {
public:
    ScopedFile() = default;
    ~ScopedFile() { (void)Release(); }
    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;
    ZvFile* out() { return &file_; }
    ZvFile get() const { return file_; }
    ZvErr Release() {
        ZvErr err = kZvErrNone;
        if (file_) err = FILE_Dispose(file_);
        file_ = nullptr;
        return err;
    }

private:
    ZvFile file_ = nullptr;
};

// A stream of a layer or effect parameter.
class ScopedStream {
public:
    explicit ScopedStream(const SuiteSet& suites) : suites_(&suites) {}
    ~ScopedStream() { (void)Release(); }
    ScopedStream(const ScopedStream&) = delete;
    ScopedStream& operator=(const ScopedStream&) = delete;
    ZvStream* out() { return &stream_; }
    ZvStream get() const { return stream_; }
    ZvErr Release() {
        ZvErr err = kZvErrNone;
        if (stream_) err = suites_->stream->DisposeStream(stream_);
        stream_ = nullptr;
        return err;
    }

private:
    const SuiteSet* suites_;
    ZvStream stream_ = nullptr;
};

// A stream value given by Stream slot 12.
class ScopedStreamValue {
public:
    explicit ScopedStreamValue(const SuiteSet& suites) : suites_(&suites) {}
    ~ScopedStreamValue() { (void)Release(); }
    ScopedStreamValue(const ScopedStreamValue&) = delete;
    ScopedStreamValue& operator=(const ScopedStreamValue&) = delete;
    // Fills the value; it is held only when the call succeeded.
    ZvErr Get(ZvPluginId id, ZvStream stream, const ZvTime* time) {
        ZvErr err = suites_->stream->GetNewStreamValue(id, stream, 0, time, 1, &value_);
        held_ = (err == kZvErrNone);
        return err;
    }
    ZvStreamValue& value() { return value_; }
    ZvErr Release() {
        if (!held_) return kZvErrNone;
        held_ = false;
        return suites_->stream->DisposeStreamValue(&value_);
    }

private:
    const SuiteSet* suites_;
    ZvStreamValue value_{};
    bool held_ = false;
};

// An applied effect's reference.
class ScopedEffectRef {
public:
    explicit ScopedEffectRef(const SuiteSet& suites) : suites_(&suites) {}
    ~ScopedEffectRef() { (void)Release(); }
    ScopedEffectRef(const ScopedEffectRef&) = delete;
    ScopedEffectRef& operator=(const ScopedEffectRef&) = delete;
    ZvEffectRef* out() { return &effect_; }
    ZvEffectRef get() const { return effect_; }
    ZvErr Release() {
        ZvErr err = kZvErrNone;
        if (effect_) err = suites_->effect->DisposeEffect(effect_);
        effect_ = nullptr;
        return err;
    }

private:
    const SuiteSet* suites_;
    ZvEffectRef effect_ = nullptr;
};

// A quiet section of the utility suite.
class ScopedQuietSection {
public:
    explicit ScopedQuietSection(const SuiteSet& suites) : suites_(&suites) {}
    ~ScopedQuietSection() { (void)End(); }
    ScopedQuietSection(const ScopedQuietSection&) = delete;
    ScopedQuietSection& operator=(const ScopedQuietSection&) = delete;
    ZvErr Begin() {
        ZvErr err = suites_->utility->BeginQuietSection(&state_);
        open_ = (err == kZvErrNone);
        return err;
    }
    ZvErr End() {
        if (!open_) return kZvErrNone;
        open_ = false;
        return suites_->utility->EndQuietSection(0, &state_);
    }

private:
    const SuiteSet* suites_;
    ZvQuietState state_{};
    bool open_ = false;
};

// Keeps the first error of a sequence: later clean-up errors count only while
// nothing failed before.
inline void KeepFirst(ZvErr& result, ZvErr next) {
    if (result == kZvErrNone) result = next;
}

}  // namespace vlm
