// Writes one record as the reader expects it, from its format description and
// one value per unit.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "vlj_values.h"

namespace vljw {

enum class LineEnd { kCrLf, kLf };

struct WriteOptions {
    LineEnd line_end = LineEnd::kCrLf;
    // The key before '=' on every value line. A key holding '-' or starting
    // with a digit is read differently (hostile fixtures).
    std::string key = "V";
    // Repeat values on one line separated by commas instead of a key line each.
    bool compact_repeats = false;
};

// Thrown for values that do not fit the description.
struct WriteError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// The units of a description in order: the letter and, for an array or an N
// item, its count (0 otherwise).
struct UnitShape {
    char letter;
    bool array;  // X[n] or N
    int32_t count;
};
std::vector<UnitShape> DescribeUnits(const std::string& format);

// A value of the shape's kind with zeros, empty texts and no handles.
Value DefaultValue(const UnitShape& shape);

// The value lines of a record (no tag line).
std::string WriteRecordText(const std::string& format, const std::vector<Value>& units,
                            const WriteOptions& options = {});

// A tag line "[name]" and the record's value lines.
std::string WriteSection(const std::string& tag, const std::string& format,
                         const std::vector<Value>& units, const WriteOptions& options = {});

// A record whose units start at their defaults; Set takes 1-based field
// numbers as the record tables count them.
class Record {
public:
    explicit Record(std::string format);
    Record& Set(size_t field, Value value);
    const Value& Get(size_t field) const { return units_.at(field - 1); }
    const std::vector<Value>& units() const { return units_; }
    const std::string& format() const { return format_; }
    std::string Text(const WriteOptions& options = {}) const {
        return WriteRecordText(format_, units_, options);
    }
    std::string Section(const std::string& tag, const WriteOptions& options = {}) const {
        return WriteSection(tag, format_, units_, options);
    }

private:
    std::string format_;
    std::vector<UnitShape> shapes_;
    std::vector<Value> units_;
};

const char* LineEndText(LineEnd end);

}  // namespace vljw
