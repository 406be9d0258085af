#include "protocol/LocationEqualityComparer.h"

namespace quorvale::languageserver::protocol {

bool LocationEqualityComparer::Equals(const Location& a, const Location& b) const noexcept {
    if (a.Uri != b.Uri)
        return false;
    if (a.Range.Start == a.Range.End || b.Range.Start == b.Range.End)
        return a.Range.Start.Line == b.Range.Start.Line;
    return a.Range.Start == b.Range.Start;
}

std::size_t LocationEqualityComparer::GetHashCode(const Location& location) const noexcept {
    // Ignoring case is coarser than the exact comparison, so equal locations
    // always hash alike.
    uint64_t h = 14695981039346656037ull;
    if (location.Uri)
        for (char16_t c : *location.Uri)
            h = (h ^ (c >= u'A' && c <= u'Z' ? c + 32 : c)) * 1099511628211ull;
    return static_cast<std::size_t>(h) ^ static_cast<std::size_t>(static_cast<uint32_t>(location.Range.Start.Line));
}

} // namespace quorvale::languageserver::protocol
