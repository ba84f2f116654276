// Which of the library's formats a probe may use: none that reads anything
// but the file it was given. Playlists, manifests, concatenation lists, image
// sequences, subtitle indexes and session descriptions name other files or
// places; they are refused by their format, before the library reads them.
#pragma once

#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

namespace zvh {

// The format of the file that io reads, chosen by its content and name: the
// library's choice, with its pattern-reading image demuxer replaced by the
// one that reads a single picture from io. Null with the reason in *refusal
// for a format that names other resources, null with *error (a library code)
// when no format fits.
const AVInputFormat* ChooseFormat(AVIOContext* io, const std::string& name, std::string* refusal,
                                  int* error);

}  // namespace zvh
