// The floating-point control state that the host hands the plug-in on x86:
// the x87 control word (precision, rounding, exception masks) and the control
// bits of MXCSR (the same for SSE, with flush-to-zero and denormals-are-zero).
// The host's own arithmetic, and every other plug-in's in the process, runs
// with them, so a plug-in has to give them back as it found them. zvhost reads
// them before and after every call into the plug-in and records a violation
// for each one that changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zvhost {

struct FpControl {
    bool known = false;  // false: not an x86 machine; nothing is read or compared
    uint16_t x87 = 0;    // the x87 control word
    uint32_t mxcsr = 0;  // MXCSR as read, its exception flags included
};

// The machine's control state now.
FpControl ReadFpControl();

// Sets the control state back to `control` (nothing when it is not known).
void RestoreFpControl(const FpControl& control);

// Sets the x87 control word; false when the machine has no x87 unit.
bool SetX87ControlWord(uint16_t word);

// One text per control register that differs between before and after, each
// naming `call`: "import callback: changed the x87 control word from 0x037F
// to 0x027F". The exception flags of MXCSR are status, not control: ordinary
// arithmetic raises them, and they are not compared.
std::vector<std::string> DescribeFpChanges(const std::string& call, const FpControl& before,
                                           const FpControl& after);

}  // namespace zvhost
