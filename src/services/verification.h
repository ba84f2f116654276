// Parameter checks report through the core library and give ErrBadParameter.
#pragma once

#include "zelvane/zelvcore1.h"

#define VLM_REPORT_INVALID(message) U_ReportFailedVerification(0, __LINE__, 0, (message))
