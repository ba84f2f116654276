// Placeholder until the substitute host lands.
#include "zelvcore1.h"
ZVCORE_API ZvErr ZVCALL U_CheckVersions(int32_t, int32_t) { return 0; }
