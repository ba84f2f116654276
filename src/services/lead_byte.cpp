// The double-byte lead-byte test of the system's ANSI code page. Windows
// answers it itself; elsewhere the host's core library knows the code page.
#include "services/lead_byte.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include "zelvane/zelvcore1.h"
#endif

namespace vlm {

bool IsLeadByte(uint8_t byte) {
#if defined(_WIN32)
    return IsDBCSLeadByte(byte) != 0;
#else
    return ZV_IsDBCSLeadByte(byte) != 0;
#endif
}

}  // namespace vlm
