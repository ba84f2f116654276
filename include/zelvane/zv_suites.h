/* All suites of the host boundary. */
#ifndef ZV_SUITES_H
#define ZV_SUITES_H
#include "zv_basic_suite.h"
#include "zv_comp_suite.h"
#include "zv_effect_suite.h"
#include "zv_file_import_suite.h"
#include "zv_footage_suite.h"
#include "zv_item_suite.h"
#include "zv_keyframe_suite.h"
#include "zv_layer_suite.h"
#include "zv_memory_suite.h"
#include "zv_register_suite.h"
#include "zv_stream_suite.h"
#include "zv_string_suite.h"
#include "zv_utility_suite.h"
#endif
