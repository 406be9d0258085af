// The line table of a text: where each line break ends.
#pragma once

#include <cstdint>

namespace quorvale::php::syntax {

/// Entries are strictly increasing offsets just past each line break, so line
/// n starts at 0 (n = 0) or at entry n - 1, and the text has Count() + 1 lines.
class ILineBreaks {
public:
    virtual ~ILineBreaks() = default;

    /// The number of line breaks.
    virtual int32_t Count() const = 0;
    /// The length of the text in UTF-16 code units.
    virtual int32_t TextLength() const = 0;
    /// The offset just past line break `index`, i.e. the start of line index + 1.
    virtual int32_t EndOfLineBreak(int32_t index) const = 0;
    /// The 0-based line holding `position`; false (line 0) outside 0..TextLength().
    virtual bool TryGetLineAtPosition(int32_t position, int32_t& line) const = 0;
};

} // namespace quorvale::php::syntax
