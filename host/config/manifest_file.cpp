/*
 * Turns JSON lists of media entries into rows of the host's media table, and a parser's byte count
 * into a line and column for messages. A file is read whole and parsed by events, while a list
 * already held as a document tree is converted element by element. Both bring an entry to one
 * intermediate form that still tells an absent value from one of the wrong type, and a single
 * function then checks it and appends the row. A syntax error in the file leaves the table
 * untouched, but a bad entry leaves the rows before it in place.
 */
#include "config/manifest_file.h"

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "text/text_rules.h"

namespace zvh {
namespace {

using nlohmann::json;

std::string NotAList(const char* key, const std::string& path) {
    return "the " + std::string(key) + " file " + path + " is not a JSON object with an array \"" +
           key + "\"";
}

// One number of an entry as the configuration's rules read it: a JSON
// integer (an unsigned one taken as signed), or something else.
struct Number {
    enum State : uint8_t { kAbsent, kInteger, kOther } state = kAbsent;
    int64_t value = 0;
    // Both bounds are included. An absent value fails too, so callers test for kAbsent first where
    // a key is optional.
    bool In(int64_t lo, int64_t hi) const {
        return state == kInteger && value >= lo && value <= hi;
    }
};

// [a, b] of two integers, or something else.
struct Pair {
    enum State : uint8_t { kAbsent, kPair, kOther } state = kAbsent;
    int64_t a = 0, b = 0;
    bool In(int64_t lo1, int64_t hi1, int64_t lo2, int64_t hi2) const {
        return state == kPair && a >= lo1 && a <= hi1 && b >= lo2 && b <= hi2;
    }
};

// Nothing is judged here: a value of the wrong type is kept as kOther, so that the refusal can
// name the entry and its key later. The path counts only while has_path is true.
struct Entry {
    bool object = false;
    bool has_path = false;
    std::string path;
    Number width, height, flags;
    Pair pixel_aspect, duration;
};

enum class Field : uint8_t { kOther, kPath, kWidth, kHeight, kPixelAspect, kDuration, kFlags };

Field FieldNamed(const std::string& key) {
    if (key == "path") return Field::kPath;
    if (key == "width") return Field::kWidth;
    if (key == "height") return Field::kHeight;
    if (key == "pixel_aspect") return Field::kPixelAspect;
    if (key == "duration") return Field::kDuration;
    if (key == "flags") return Field::kFlags;
    return Field::kOther;
}

// The parser's events straight into the media table: the top object, its
// "media" array (the last one, as a document keeps the last of a repeated
// key), each entry's known keys; everything else is passed over.
class MediaSax {
public:
    // A null is a value of the wrong type, not a missing key: "width": null is refused, while an
    // entry without "width" passes.
    bool null() { return Scalar(Number{Number::kOther, 0}, nullptr); }
    bool boolean(bool) { return Scalar(Number{Number::kOther, 0}, nullptr); }
    bool number_integer(json::number_integer_t v) {
        return Scalar(Number{Number::kInteger, v}, nullptr);
    }
    // The parser reports integers without a minus sign here. One above INT64_MAX turns negative in
    // the cast, so a width of 18446744073709551615 arrives as -1 and fails the range from 0.
    bool number_unsigned(json::number_unsigned_t v) {
        return Scalar(Number{Number::kInteger, static_cast<int64_t>(v)}, nullptr);
    }
    // A number written with a fraction or exponent is no integer even when its value is whole:
    // 1920.0 is refused as a width.
    bool number_float(json::number_float_t, const std::string&) {
        return Scalar(Number{Number::kOther, 0}, nullptr);
    }
    bool string(std::string& v) { return Scalar(Number{Number::kOther, 0}, &v); }
    bool binary(json::binary_t&) { return Scalar(Number{Number::kOther, 0}, nullptr); }

    bool start_object(std::size_t) { return Open(true); }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(false); }
    bool end_array() { return Close(); }

    // The key is remembered until its value arrives in Scalar or Open. Keys inside a skipped
    // container change nothing, so in {"tag": {"path": "b"}} the inner "path" never reaches the
    // entry.
    bool key(std::string& k) {
        const Frame f = frames_.back();
        if (f == Frame::kTop) {
            top_key_media_ = k == "media";
        } else if (f == Frame::kEntry) {
            field_ = FieldNamed(k);
        }
        return true;
    }

    // Returning false ends the parse. The exception is not thrown but kept as its text, from which
    // JsonSyntaxError later builds the message.
    bool parse_error(std::size_t byte, const std::string& token,
                     const nlohmann::detail::exception& e) {
        syntax_error_ = true;
        error_byte_ = byte;
        error_token_ = token;
        error_what_ = e.what();
        return false;
    }

    bool syntax_error() const { return syntax_error_; }
    std::size_t error_byte() const { return error_byte_; }
    const std::string& error_what() const { return error_what_; }
    const std::string& error_token() const { return error_token_; }
    bool top_is_object() const { return top_is_object_; }
    bool has_list() const { return has_list_; }
    std::vector<Entry>& entries() { return entries_; }

private:
    // One frame for each open container, above a kRoot that stays at the bottom. The frame tells
    // what a value at that place means; whatever opens inside kSkip or kPair is itself kSkip.
    enum class Frame : uint8_t { kRoot, kTop, kMedia, kEntry, kPair, kSkip };

    // A value where frames_.back() expects one.
    bool Scalar(const Number& n, std::string* text) {
        switch (frames_.back()) {
            case Frame::kRoot:
                top_is_object_ = false;
                break;
            case Frame::kTop:
                if (top_key_media_) has_list_ = false;  // "media" that is no array
                break;
            case Frame::kMedia:
                entries_.emplace_back();  // no object: no path
                break;
            case Frame::kEntry:
                SetField(n, text);
                break;
            case Frame::kPair:
                // A third item, or one that is no integer, spoils the pair for good: [1, 2, 3]
                // stores 1 and 2, then sets pair_bad_, and Close gives kOther.
                if (n.state == Number::kInteger && pair_items_ < 2) {
                    (pair_items_ == 0 ? pair_a_ : pair_b_) = n.value;
                    ++pair_items_;
                } else {
                    pair_bad_ = true;
                }
                break;
            case Frame::kSkip:
                break;
        }
        return true;
    }

    // Later values overwrite earlier ones, so the last of a repeated key counts, as in a document
    // tree.
    void SetField(const Number& n, std::string* text) {
        Entry& e = entries_.back();
        switch (field_) {
            case Field::kPath:
                // A later "path" that is no text withdraws an earlier one: the old text stays in
                // e.path, but has_path turns false and the entry is refused.
                e.has_path = text != nullptr;
                if (text) e.path = std::move(*text);
                break;
            case Field::kWidth:
                e.width = n;
                break;
            case Field::kHeight:
                e.height = n;
                break;
            case Field::kFlags:
                e.flags = n;
                break;
            case Field::kPixelAspect:
                // A lone value can't be a pair, whatever it is. A real pair is stored by Close
                // when its array ends.
                e.pixel_aspect = Pair{Pair::kOther, 0, 0};
                break;
            case Field::kDuration:
                e.duration = Pair{Pair::kOther, 0, 0};
                break;
            case Field::kOther:
                break;
        }
    }

    bool Open(bool object) {
        Frame next = Frame::kSkip;
        switch (frames_.back()) {
            case Frame::kRoot:
                top_is_object_ = object;
                next = object ? Frame::kTop : Frame::kSkip;
                break;
            case Frame::kTop:
                if (top_key_media_) {
                    has_list_ = !object;
                    // A repeated "media" starts afresh, so entries of an earlier array do not mix
                    // with those of the last one.
                    entries_.clear();
                    if (!object) next = Frame::kMedia;
                }
                break;
            case Frame::kMedia:
                // Something other than an object still takes a place in the list. This keeps the
                // indexes in error messages equal to the positions in the file.
                entries_.emplace_back();
                entries_.back().object = object;
                if (object) next = Frame::kEntry;
                break;
            case Frame::kEntry:
                if (field_ == Field::kPixelAspect || field_ == Field::kDuration) {
                    if (!object) {
                        next = Frame::kPair;
                        // One set of pair fields is enough, because a container nested in a pair
                        // is skipped and so no second pair can open before this one closes.
                        pair_items_ = 0;
                        pair_bad_ = false;
                    } else {
                        SetField(Number{Number::kOther, 0}, nullptr);
                    }
                } else {
                    SetField(Number{Number::kOther, 0}, nullptr);
                }
                break;
            case Frame::kPair:
                pair_bad_ = true;
                break;
            case Frame::kSkip:
                break;
        }
        // Pushed for skipped containers as well, since Close pops one frame for each end event.
        frames_.push_back(next);
        return true;
    }

    bool Close() {
        const Frame closed = frames_.back();
        frames_.pop_back();
        if (closed == Frame::kPair) {
            Pair p{Pair::kOther, 0, 0};
            if (!pair_bad_ && pair_items_ == 2) p = Pair{Pair::kPair, pair_a_, pair_b_};
            // field_ still names the key that opened the array: no key event inside a pair can
            // change it, as its nested objects are skipped.
            Entry& e = entries_.back();
            (field_ == Field::kPixelAspect ? e.pixel_aspect : e.duration) = p;
        }
        return true;
    }

    std::vector<Frame> frames_{Frame::kRoot};
    std::vector<Entry> entries_;
    bool top_is_object_ = false;
    bool top_key_media_ = false;
    bool has_list_ = false;
    bool syntax_error_ = false;
    std::size_t error_byte_ = 0;
    std::string error_what_;
    std::string error_token_;
    Field field_ = Field::kOther;
    int pair_items_ = 0;
    bool pair_bad_ = false;
    int64_t pair_a_ = 0, pair_b_ = 0;
};

// Gives false back so that a check can set the message and return in one statement; error must not
// be null.
bool Fail(std::string* error, const std::string& text) {
    *error = text;
    return false;
}

// The entry's values by the rules of the manifest, checked in this order;
// the entry goes into the table. One set of rules for the "media" key and
// the media file alike.
bool TakeEntry(Entry& e, size_t i, HostState* s, std::string* error) {
    const std::string where = "media[" + std::to_string(i) + "]";
    if (!e.object || !e.has_path) return Fail(error, where + " has no text \"path\"");
    MediaEntry m;
    m.path = std::move(e.path);
    // An absent key leaves the default of MediaEntry in place; the same holds for the other
    // optional values below.
    if (e.width.state != Number::kAbsent) {
        if (!e.width.In(0, INT32_MAX)) return Fail(error, where + ".width is not a size");
        m.width = static_cast<int32_t>(e.width.value);
    }
    if (e.height.state != Number::kAbsent) {
        if (!e.height.In(0, INT32_MAX)) return Fail(error, where + ".height is not a size");
        m.height = static_cast<int32_t>(e.height.value);
    }
    if (e.pixel_aspect.state != Pair::kAbsent) {
        // The range checks make the narrowing casts exact. A second number of 0 passes here, but
        // not in a duration, whose scale starts at 1.
        if (!e.pixel_aspect.In(0, INT32_MAX, 0, UINT32_MAX))
            return Fail(error, where + ".pixel_aspect is not [num, den]");
        m.pixel_aspect = {static_cast<int32_t>(e.pixel_aspect.a),
                          static_cast<uint32_t>(e.pixel_aspect.b)};
    }
    if (e.duration.state != Pair::kAbsent) {
        if (!e.duration.In(0, INT32_MAX, 1, UINT32_MAX))
            return Fail(error, where + ".duration is not [value, scale]");
        m.duration = {static_cast<int32_t>(e.duration.a), static_cast<uint32_t>(e.duration.b)};
    }
    if (e.flags.state != Number::kAbsent) {
        if (!e.flags.In(INT32_MIN, INT32_MAX)) return Fail(error, where + ".flags is not a number");
        m.flags = static_cast<int32_t>(e.flags.value);
    }
    // The index is the size before the push, and the key is made before m is moved away, so this
    // line must come first. When two paths are equal in lower case, both rows stay and the lookup
    // leads to the later one.
    s->media_by_path[LowerAscii(m.path)] = static_cast<int32_t>(s->media.size());
    s->media.push_back(std::move(m));
    return true;
}

// An entry of a document tree in the form the parser's events give it.
Number NumberOf(const json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end()) return Number{};
    // True for signed and unsigned integers alike, so that a tree and the parser's events sort the
    // same number the same way.
    if (!it->is_number_integer()) return Number{Number::kOther, 0};
    return Number{Number::kInteger, it->get<int64_t>()};
}

Pair PairOf(const json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end()) return Pair{};
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() ||
        !(*it)[1].is_number_integer())
        return Pair{Pair::kOther, 0, 0};
    return Pair{Pair::kPair, (*it)[0].get<int64_t>(), (*it)[1].get<int64_t>()};
}

Entry EntryOf(const json& entry) {
    Entry e;
    e.object = entry.is_object();
    if (!e.object) return e;
    const auto path = entry.find("path");
    e.has_path = path != entry.end() && path->is_string();
    if (e.has_path) e.path = path->get<std::string>();
    e.width = NumberOf(entry, "width");
    e.height = NumberOf(entry, "height");
    e.flags = NumberOf(entry, "flags");
    e.pixel_aspect = PairOf(entry, "pixel_aspect");
    e.duration = PairOf(entry, "duration");
    return e;
}

}  // namespace

bool TakeMediaList(const nlohmann::json& list, HostState* state, std::string* error) {
    if (!list.is_array()) return Fail(error, "\"media\" is not an array");
    for (size_t i = 0; i < list.size(); ++i) {
        Entry e = EntryOf(list[i]);
        if (!TakeEntry(e, i, state, error)) return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string* text) {
    // Binary mode keeps line ends as they are in the file, so the parser's byte counts fit the
    // text. An empty file gives an empty text and true; it is the JSON parser that refuses it.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    *text = std::move(bytes).str();
    return true;
}

std::string JsonSyntaxError(const std::string& text, std::size_t byte, const std::string& token,
                            const std::string& what) {
    // The last byte the parser read, the one it could not take, from 0 (the
    // end for a text that ends too soon). The token it read is not counted
    // back: the parser's token text also holds what it skipped before it.
    (void)token;
    std::size_t at = byte > 0 ? byte - 1 : 0;
    if (at > text.size()) at = text.size();
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < at; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            // Continuation bytes of UTF-8 (10xxxxxx) add no column, so a two-byte letter moves it
            // by one.
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
    // The parser's words without its own prefix and place
    // ("[json.exception.parse_error.101] parse error at line 1, column 3: ").
    std::string reason = what;
    const std::size_t words = reason.find("syntax error");
    // A message without these words, such as one about a number out of range, is kept whole.
    if (words != std::string::npos) reason.erase(0, words);
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + reason;
}

namespace {

// The document parser's events, keeping the place of a syntax error.
class PlacedDomSax : public nlohmann::detail::json_sax_dom_parser<json> {
public:
    explicit PlacedDomSax(json& doc) : json_sax_dom_parser(doc, false) {}
    // Hides the base class's handler rather than overriding it: sax_parse calls through the type
    // it is given, so it must be handed a PlacedDomSax. The base's own error state is not set,
    // hence the flag here.
    bool parse_error(std::size_t at, const std::string& last,
                     const nlohmann::detail::exception& e) {
        failed = true;
        byte = at;
        token = last;
        what = e.what();
        return false;
    }
    bool failed = false;
    std::size_t byte = 0;
    std::string token;
    std::string what;
};

}  // namespace

// On failure *doc may hold the values parsed before the error, so use it only after true. Anything
// but white space after the first value is a syntax error as well.
bool ParseJsonText(const std::string& text, json* doc, std::string* error) {
    *doc = json();
    PlacedDomSax sax(*doc);
    json::sax_parse(text, &sax);
    if (!sax.failed) return true;
    *error = JsonSyntaxError(text, sax.byte, sax.token, sax.what);
    return false;
}

bool ReadMediaFile(const std::string& path, HostState* state, std::string* error) {
    std::string text;
    if (!ReadWholeFile(path, &text)) return Fail(error, "cannot read the media file " + path);
    MediaSax sax;
    const bool parsed = json::sax_parse(text, &sax);
    // Tested first, because an error also leaves the list flags half set, and a message with the
    // place helps more than one about the missing array.
    if (sax.syntax_error()) {
        return Fail(error, "the media file " + path + " is not JSON: " +
                               JsonSyntaxError(text, sax.error_byte(), sax.error_token(),
                                               sax.error_what()));
    }
    if (!parsed || !sax.top_is_object() || !sax.has_list())
        return Fail(error, NotAList("media", path));
    // The entries own their strings, so the text can go before the table grows. Swapping frees its
    // memory, which clear() need not do; the error message above still needed it.
    std::string().swap(text);
    std::vector<Entry>& entries = sax.entries();
    state->media.reserve(state->media.size() + entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!TakeEntry(entries[i], i, state, error)) return false;
    }
    return true;
}

}  // namespace zvh
