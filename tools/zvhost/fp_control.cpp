#include "fp_control.h"

#include <cstdio>

namespace zvhost {
namespace {

// The x87 control word's defined bits: exception masks (0-5), precision
// control (8-9), rounding control (10-11), infinity control (12).
constexpr uint16_t kX87ControlBits = 0x1F3F;
// MXCSR bits 0-5 are the sticky exception flags; 6-15 control (denormals are
// zero, exception masks, rounding, flush to zero).
constexpr uint32_t kMxcsrControlBits = 0xFFC0;

std::string Hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
    return text;
}

}  // namespace

#if defined(__i386__) || defined(__x86_64__)

FpControl ReadFpControl() {
    FpControl c;
    c.known = true;
    __asm__ __volatile__("fnstcw %0" : "=m"(c.x87));
    __asm__ __volatile__("stmxcsr %0" : "=m"(c.mxcsr));
    return c;
}

void RestoreFpControl(const FpControl& control) {
    if (!control.known) return;
    uint16_t x87 = control.x87;
    uint32_t mxcsr = control.mxcsr;
    // Pending x87 exceptions would fault at the next x87 instruction once
    // unmasked: clear them before the word is loaded.
    __asm__ __volatile__("fnclex");
    __asm__ __volatile__("fldcw %0" : : "m"(x87));
    __asm__ __volatile__("ldmxcsr %0" : : "m"(mxcsr));
}

bool SetX87ControlWord(uint16_t word) {
    __asm__ __volatile__("fnclex");
    __asm__ __volatile__("fldcw %0" : : "m"(word));
    return true;
}

#else

FpControl ReadFpControl() { return {}; }
void RestoreFpControl(const FpControl&) {}
bool SetX87ControlWord(uint16_t) { return false; }

#endif

std::vector<std::string> DescribeFpChanges(const std::string& call, const FpControl& before,
                                           const FpControl& after) {
    std::vector<std::string> changes;
    if (!before.known || !after.known) return changes;
    if ((before.x87 & kX87ControlBits) != (after.x87 & kX87ControlBits)) {
        changes.push_back(call + ": changed the x87 control word from " + Hex(before.x87, 4) +
                          " to " + Hex(after.x87, 4));
    }
    if ((before.mxcsr & kMxcsrControlBits) != (after.mxcsr & kMxcsrControlBits)) {
        changes.push_back(call + ": changed the MXCSR control bits from " +
                          Hex(before.mxcsr & kMxcsrControlBits, 4) + " to " +
                          Hex(after.mxcsr & kMxcsrControlBits, 4));
    }
    return changes;
}

}  // namespace zvhost
