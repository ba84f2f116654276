// Placeholders until the reader lands; each is removed as it is implemented.
#include "format/file_types.h"
#include "format/project_records.h"
#include "format/vlm_parser.h"

namespace vlm {

ZvErr Vlm_Parser::GetNextTag(StreamCursor&, uint32_t& code) const { code = 0; return kZvEndOfData; }
ZvErr Vlm_Parser::ReadStruct(StreamCursor&, uint32_t, StructSpec&) const { return kZvEndOfData; }
void SkipToNextLine(StreamCursor&) {}
bool StartsCharacterAt(const uint8_t*, int32_t) { return true; }
bool IsLeadByte(uint8_t) { return false; }
int32_t ReadLeadingDigits(StreamCursor&) { return 0; }
uint32_t BuildTrackTag(uint32_t kind, int32_t) { return kind; }

const char* const kHeaderFormat = "TLLT";
const int32_t kHeaderPacking[] = {4, 4, 4, 4, 0};

}  // namespace vlm
