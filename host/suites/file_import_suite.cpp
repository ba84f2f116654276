// The ZVGP File Import Manager Suite: file types with codes, extensions and callbacks.
#include "state/host_state.h"

namespace zvh {
namespace {

// The bound holds for codes and extensions separately: 64 of each are accepted, 65 of either are
// refused.
constexpr int32_t kMaxCodes = 64;

// Type numbers start at 1: type 1 is file_types[0], and 0 stands for no type, which is what
// RegisterFileType leaves behind when it refuses a name. The pointer is meant for use within the
// call, as a later registration grows the list.
FileType* FindType(HostState& h, CallId call, int32_t type) {
    if (type < 1 || static_cast<size_t>(type) > h.file_types.size()) {
        h.Violation(call, "unknown file type " + std::to_string(type));
        return nullptr;
    }
    return &h.file_types[static_cast<size_t>(type - 1)];
}

// Takes the code from its highest byte down, with shifts of 24, 16, 8 and 0: 0x41424344 gives
// "ABCD" whatever the byte order of the machine.
std::string CodeText(uint32_t code) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[static_cast<size_t>(i)] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return text;
}

// The number given out is the size after push_back, so the first type is 1. Names are not
// compared: registering one name twice makes two types.
ZvErr ZVCALL RegisterFileType(const char* name, int32_t* out_type) {
    HostState& h = Host();
    if (h.Enter(kFimRegister)) return kHostErrInjected;
    if (out_type == nullptr) return h.Violation(kFimRegister, "null out-address for the type");
    *out_type = 0;
    if (name == nullptr) return h.Violation(kFimRegister, "null name");
    FileType type;
    type.name = name;
    h.file_types.push_back(type);
    *out_type = static_cast<int32_t>(h.file_types.size());
    return kZvErrNone;
}

ZvErr ZVCALL SetTypeCodes(int32_t type, int32_t code_count, const uint32_t* codes,
                          int32_t extension_count, const char* extensions) {
    HostState& h = Host();
    if (h.Enter(kFimCodes)) return kHostErrInjected;
    FileType* file_type = FindType(h, kFimCodes, type);
    if (file_type == nullptr) return kHostErrBadArgument;
    if (code_count < 0 || code_count > kMaxCodes) {
        return h.Violation(kFimCodes, "code count " + std::to_string(code_count) + " out of range");
    }
    if (extension_count < 0 || extension_count > kMaxCodes) {
        return h.Violation(kFimCodes,
                           "extension count " + std::to_string(extension_count) + " out of range");
    }
    if (code_count > 0 && codes == nullptr) return h.Violation(kFimCodes, "null codes");
    if (extension_count > 0 && extensions == nullptr)
        return h.Violation(kFimCodes, "null extensions");
    // Clearing waits until all arguments have passed, so a refused call keeps the earlier lists.
    // An accepted call replaces them; it does not add to them.
    file_type->codes.clear();
    file_type->extensions.clear();
    for (int32_t i = 0; i < code_count; ++i) file_type->codes.push_back(CodeText(codes[i]));
    // Extensions are four characters each, without a terminating byte.
    for (int32_t i = 0; i < extension_count; ++i)
        file_type->extensions.emplace_back(extensions + 4 * i, 4);
    return kZvErrNone;
}

ZvErr ZVCALL RegisterCallbacks(int32_t type, int32_t count, const ZvImportCallbacks* callbacks) {
    HostState& h = Host();
    if (h.Enter(kFimCallbacks)) return kHostErrInjected;
    FileType* file_type = FindType(h, kFimCallbacks, type);
    if (file_type == nullptr) return kHostErrBadArgument;
    if (count != 2)
        return h.Violation(kFimCallbacks, "callback count " + std::to_string(count) + " is not 2");
    if (callbacks == nullptr) return h.Violation(kFimCallbacks, "null callbacks record");
    // Both callbacks must be present before anything is stored, so has_callbacks implies that
    // neither pointer is null.
    if (callbacks->import_file == nullptr || callbacks->verify_file == nullptr) {
        return h.Violation(kFimCallbacks, "null callback in the record");
    }
    // The record is taken over by assignment, and a second registration for the same type replaces
    // the first.
    file_type->callbacks = *callbacks;
    file_type->has_callbacks = true;
    return kZvErrNone;
}

const ZvFileImportSuite1 kSuite = {RegisterFileType, SetTypeCodes, RegisterCallbacks};

}  // namespace

const ZvFileImportSuite1* FileImportSuiteTable() { return &kSuite; }

}  // namespace zvh
