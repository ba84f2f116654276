/*
 * Turns a compact format string and a list of typed values into the text lines of one record.
 * ParseItems splits the string into letters with counts, and UnitsOf tells how many values each
 * takes; describing a format and writing it both build on that pair, so they agree on field
 * positions. Record keeps one value per unit, starting from defaults of the right kind, and
 * WriteItem picks the line layout by letter. Record checks the kind when a field is set and
 * WriteItem checks it again, while list lengths are checked only on writing; a mismatch throws
 * WriteError.
 */
#include "record_writer.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

namespace vljw {

namespace {

// These four letters share one value kind: int64_t for a single unit, IntList for an array.
bool IsNumberLetter(char c) { return c == 'B' || c == 'I' || c == 'L' || c == 'S'; }
bool IsSlotLetter(char c) { return c == 'O' || c == 'W' || c == 'Y' || c == 'Z'; }
bool IsKnownLetter(char c) {
    return IsNumberLetter(c) || IsSlotLetter(c) || c == 'C' || c == 'F' || c == 'H' || c == 'M' ||
           c == 'N' || c == 'P' || c == 'R' || c == 'T';
}
// For these letters a count changes nothing: "W3" parses, but takes one value and writes one line,
// just as "W" does.
bool CountIgnored(char c) { return c == 'T' || c == 'H' || c == 'M' || IsSlotLetter(c); }

// One letter of a format with its repeat or array size. Without digits the count is 1, so
// "L3L[10]" gives an L repeated 3 times, then one L array of 10.
struct Item {
    char letter;
    bool array;
    bool has_count;
    int32_t count;
};

// Letters are not checked here: an unknown one becomes an item like the rest and is given zero
// units by UnitsOf.
std::vector<Item> ParseItems(const std::string& format) {
    std::vector<Item> items;
    size_t i = 0;
    while (i < format.size()) {
        Item item{format[i], false, false, 1};
        ++i;
        int64_t count = 0;
        if (i < format.size() && format[i] == '[') {
            item.array = true;
            ++i;
            while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) {
                count = count * 10 + (format[i++] - '0');
                // Testing after each digit stops a long run of digits before count can overflow,
                // and bounds the lists that DefaultValue allocates from it.
                if (count > (1 << 20)) throw WriteError("count too large in " + format);
            }
            if (i >= format.size() || format[i] != ']') throw WriteError("bad array in " + format);
            ++i;
            item.has_count = true;
        } else {
            while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) {
                count = count * 10 + (format[i++] - '0');
                if (count > (1 << 20)) throw WriteError("count too large in " + format);
                item.has_count = true;
            }
        }
        // A written 0 is kept: "L0" takes no values, and "L[0]" takes one empty list.
        if (item.has_count) item.count = static_cast<int32_t>(count);
        items.push_back(item);
    }
    return items;
}

// Units an item takes: one per repeat, one for an array, N or a letter
// whose count is ignored, none for an unknown letter.
int32_t UnitsOf(const Item& item) {
    if (!IsKnownLetter(item.letter)) return 0;
    if (CountIgnored(item.letter) || item.letter == 'N' || item.array) return 1;
    return item.count;
}

std::string Number(int64_t v) { return std::to_string(v); }

std::string Fraction(double v) {
    if (!std::isfinite(v)) throw WriteError("F values must be finite");
    char buf[64];
    // Seventeen significant digits are enough to read the same double back: 100.0 gives "100", 0.1
    // gives "0.10000000000000001".
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Used for C[n] texts and T codes, which are written without a length; a line end inside one would
// split its value over two lines.
void CheckLineText(const std::string& text, const char* what) {
    if (text.find('\r') != std::string::npos || text.find('\n') != std::string::npos) {
        throw WriteError(std::string(what) + " cannot hold a line end");
    }
}

// The leading total counts each string's size plus one, and each string then follows its own size:
// "ab" and "c" give 3 + 2 = 5, written as "5,2,ab,1,c". An empty list gives "0".
std::string ListText(const MList& list) {
    int64_t total = 0;
    for (const auto& s : list.strings) total += static_cast<int64_t>(s.size()) + 1;
    std::string out = Number(total);
    for (const auto& s : list.strings)
        out += "," + Number(static_cast<int64_t>(s.size())) + "," + s;
    return out;
}

// Reports a wrong kind as WriteError with the letter, where std::get would throw
// std::bad_variant_access. The result refers into v, so v must outlive it.
template <typename T>
const T& As(const Value& v, char letter) {
    if (const T* p = std::get_if<T>(&v)) return *p;
    throw WriteError(std::string("wrong value kind for letter ") + letter);
}

// Gathers the output. Line adds key, '=' and line end, Bare only the line end, Append nothing. It
// holds a reference to the options, which must outlive it.
class TextOut {
public:
    explicit TextOut(const WriteOptions& o) : options_(o), eol_(LineEndText(o.line_end)) {}
    void Line(const std::string& value) { text_ += options_.key + "=" + value + eol_; }
    void Bare(const std::string& line) { text_ += line + eol_; }
    void Append(const std::string& piece) { text_ += piece; }
    const std::string& eol() const { return eol_; }
    std::string text_;

private:
    const WriteOptions& options_;
    std::string eol_;
};

// units points at the item's first value, and UnitsOf(item) values are read from there. The caller
// must have checked that they exist and must step past them afterwards.
void WriteItem(TextOut& out, const Item& item, const Value* units, const WriteOptions& options) {
    const char L = item.letter;
    const int32_t n = UnitsOf(item);
    if (n == 0) {
        // The value search still takes an '=' for this item.
        out.Line("");
        return;
    }
    if (IsNumberLetter(L) || L == 'F') {
        auto one = [&](const Value& v) {
            return L == 'F' ? Fraction(As<double>(v, L)) : Number(As<int64_t>(v, L));
        };
        // An array is one value holding a list and goes on one line whatever compact_repeats says.
        // The list must have exactly the size named in the format.
        if (item.array) {
            std::string line;
            if (L == 'F') {
                const auto& list = As<FloatList>(units[0], L);
                if (static_cast<int32_t>(list.size()) != item.count) throw WriteError("F[n] size");
                for (size_t i = 0; i < list.size(); ++i) line += (i ? "," : "") + Fraction(list[i]);
            } else {
                const auto& list = As<IntList>(units[0], L);
                if (static_cast<int32_t>(list.size()) != item.count) throw WriteError("array size");
                for (size_t i = 0; i < list.size(); ++i) line += (i ? "," : "") + Number(list[i]);
            }
            // For "L3" with 1, 2 and 3 this gives the single line "V=1,2,3"; otherwise there are
            // three lines, "V=1", "V=2" and "V=3".
            out.Line(line);
        } else if (options.compact_repeats) {
            std::string line;
            for (int32_t i = 0; i < n; ++i) line += (i ? "," : "") + one(units[i]);
            out.Line(line);
        } else {
            for (int32_t i = 0; i < n; ++i) out.Line(one(units[i]));
        }
        return;
    }
    switch (L) {
        case 'C':
            if (item.array) {
                const std::string& text = As<std::string>(units[0], L);
                CheckLineText(text, "a C[n] text");
                out.Line(text);
            } else {
                // Repeated C values get a line each even with compact_repeats.
                for (int32_t i = 0; i < n; ++i) out.Line(Number(As<int64_t>(units[i], L)));
            }
            return;
        case 'P':
        case 'R': {
            std::string line;
            // The comma depends on the line being empty, not on an index, so points and rectangles
            // can be run together: "P2" with (1,2) and (3,4) gives "1,2,3,4" on one line.
            auto add = [&](int32_t v) { line += (line.empty() ? "" : ",") + Number(v); };
            auto point = [&](const Point& p) { add(p.x), add(p.y); };
            auto rect = [&](const Rect& r) {
                add(r.left), add(r.top), add(r.right), add(r.bottom);
            };
            if (item.array) {
                if (L == 'P') {
                    const auto& list = As<PointList>(units[0], L);
                    if (static_cast<int32_t>(list.size()) != item.count) throw WriteError("P[n]");
                    for (const auto& p : list) point(p);
                } else {
                    const auto& list = As<RectList>(units[0], L);
                    if (static_cast<int32_t>(list.size()) != item.count) throw WriteError("R[n]");
                    for (const auto& r : list) rect(r);
                }
            } else {
                for (int32_t i = 0; i < n; ++i) {
                    if (L == 'P')
                        point(As<Point>(units[i], L));
                    else
                        rect(As<Rect>(units[i], L));
                }
            }
            out.Line(line);
            return;
        }
        case 'T': {
            const Code& code = As<Code>(units[0], L);
            // A shorter code is written as it is, without padding.
            if (code.chars.size() > 4) throw WriteError("a code has at most four characters");
            CheckLineText(code.chars, "a code");
            out.Line(code.chars);
            return;
        }
        case 'H': {
            const HText& h = As<HText>(units[0], L);
            // The number is the text's size plus one. This keeps a present but empty text, "1,",
            // apart from an absent one, which has an empty value.
            out.Line(h.present ? Number(static_cast<int64_t>(h.text.size()) + 1) + "," + h.text
                               : "");
            return;
        }
        case 'M':
            out.Line(ListText(As<MList>(units[0], L)));
            return;
        // Only the first line of the first group carries the key. Each group takes four lines:
        // both numbers with the first list, then the other three lists alone. Ten groups with no
        // texts make forty lines, the first group being "V=-1,0,0", "0", "0", "0" when its numbers
        // are -1 and 0.
        case 'N': {
            const auto& groups = As<GroupList>(units[0], L);
            if (static_cast<int32_t>(groups.size()) != item.count) throw WriteError("N groups");
            // Without groups the loop below would write the key and no line end, so the empty
            // value is written here.
            if (groups.empty()) {
                out.Line("");
                return;
            }
            out.Append(options.key + "=");
            for (const Group& g : groups) {
                out.Append(Number(g.first) + "," + Number(g.second) + "," + ListText(g.lists[0]) +
                           out.eol());
                for (int k = 1; k < 4; ++k) out.Bare(ListText(g.lists[k]));
            }
            return;
        }
        default:  // O, W, Y, Z
            // Called only for its check: it throws if the value is not a Slot. The text is a fixed
            // 0.
            As<Slot>(units[0], L);
            out.Line("0");
            return;
    }
}

}  // namespace

const char* LineEndText(LineEnd end) { return end == LineEnd::kLf ? "\n" : "\r\n"; }

// Yields one shape per value, in the order WriteRecordText consumes them: "L3N[10]" gives three L
// shapes with count 0, then one N shape with count 10.
std::vector<UnitShape> DescribeUnits(const std::string& format) {
    std::vector<UnitShape> shapes;
    for (const Item& item : ParseItems(format)) {
        const int32_t n = UnitsOf(item);
        const bool whole = item.array || item.letter == 'N';
        for (int32_t i = 0; i < n; ++i) {
            shapes.push_back({item.letter, whole, whole ? item.count : 0});
        }
    }
    return shapes;
}

// The kind chosen here must be the one WriteItem asks for under the same letter, since Record::Set
// accepts only that kind afterwards. Lists get their full length, so a field that is not set still
// passes the size checks.
Value DefaultValue(const UnitShape& s) {
    const size_t n = static_cast<size_t>(s.count);
    switch (s.letter) {
        case 'B':
        case 'I':
        case 'L':
        case 'S':
            return s.array ? Value(IntList(n, 0)) : Value(int64_t{0});
        case 'C':
            return s.array ? Value(std::string()) : Value(int64_t{0});
        case 'F':
            return s.array ? Value(FloatList(n, 0.0)) : Value(0.0);
        case 'P':
            return s.array ? Value(PointList(n)) : Value(Point{});
        case 'R':
            return s.array ? Value(RectList(n)) : Value(Rect{});
        case 'T':
            return Code{};
        case 'H':
            return HText{};
        case 'M':
            return MList{};
        case 'N':
            return GroupList(n);
        default:
            return Slot{};
    }
}

std::string WriteRecordText(const std::string& format, const std::vector<Value>& units,
                            const WriteOptions& options) {
    const std::vector<Item> items = ParseItems(format);
    size_t needed = 0;
    // Counting before writing ensures that the walk through units below stays inside the vector.
    for (const Item& item : items) needed += static_cast<size_t>(UnitsOf(item));
    if (needed != units.size()) {
        throw WriteError("\"" + format + "\" takes " + std::to_string(needed) + " values, not " +
                         std::to_string(units.size()));
    }
    TextOut out(options);
    size_t next = 0;
    for (const Item& item : items) {
        WriteItem(out, item, units.data() + next, options);
        next += static_cast<size_t>(UnitsOf(item));
    }
    return out.text_;
}

// For tag MRKC, format "S" and the value 3, the default options give "[MRKC]" and "V=3", each
// ended by CR LF.
std::string WriteSection(const std::string& tag, const std::string& format,
                         const std::vector<Value>& units, const WriteOptions& options) {
    return "[" + tag + "]" + LineEndText(options.line_end) +
           WriteRecordText(format, units, options);
}

// shapes_ is built from format_, not from the moved-from parameter, so format_ must stay declared
// before shapes_ in the class.
Record::Record(std::string format) : format_(std::move(format)), shapes_(DescribeUnits(format_)) {
    units_.reserve(shapes_.size());
    for (const auto& s : shapes_) units_.push_back(DefaultValue(s));
}

Record& Record::Set(size_t field, Value value) {
    // Fields count from 1, so 0 is refused before field - 1 can wrap around.
    if (field == 0 || field > units_.size()) {
        throw WriteError("field " + std::to_string(field) + " is not in \"" + format_ + "\"");
    }
    // The default already in place tells which kind the field takes: an int64_t for an F field
    // throws here. A list of the wrong length passes and throws when the record is written.
    if (value.index() != units_[field - 1].index()) {
        throw WriteError("field " + std::to_string(field) + " of \"" + format_ +
                         "\" takes another kind of value");
    }
    units_[field - 1] = std::move(value);
    return *this;
}

}  // namespace vljw
