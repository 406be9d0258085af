#include "text/LineBreaks.h"

#include "text/Exceptions.h"
#include "text/ListObjectPool.h"
#include "text/TextUtils.h"

namespace quorvale::php::syntax {

std::unique_ptr<LineBreaks> LineBreaks::Create(std::u16string_view text) {
    auto lineEnds = ListObjectPool<int32_t>::Allocate();
    const auto length = static_cast<int32_t>(text.size());
    int32_t position = 0;
    while (position < length) {
        int32_t breakLength = 0;
        int32_t index = TextUtils::IndexOfLineBreak(text.substr(static_cast<std::size_t>(position)), breakLength);
        if (index < 0)
            break;
        position += index + breakLength;
        lineEnds->push_back(position);
    }
    auto result = Create(length, *lineEnds);
    ListObjectPool<int32_t>::Free(std::move(lineEnds));
    return result;
}

std::unique_ptr<LineBreaks> LineBreaks::Create(int32_t textLength, std::span<const int32_t> lineEnds) {
    if (textLength < 0)
        throw ArgumentException("textLength");
    if (lineEnds.empty() || lineEnds.back() <= 0xFFFF)
        return std::make_unique<ShortLineBreaks>(textLength, lineEnds);
    return std::make_unique<IntLineBreaks>(textLength, lineEnds);
}

bool LineBreaks::TryGetLineAtPosition(int32_t position, int32_t& line) const {
    if (position < 0 || position > textLength_) {
        line = 0;
        return false;
    }
    if (position == textLength_) {
        line = Count();
        return true;
    }
    // The number of entries not greater than the position: a position exactly
    // at an entry starts the next line.
    int32_t lo = 0;
    int32_t hi = Count();
    while (lo < hi) {
        int32_t mid = lo + (hi - lo) / 2;
        if (position < EndOfLineBreak(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    line = lo;
    return true;
}

ShortLineBreaks::ShortLineBreaks(int32_t textLength, std::span<const int32_t> lineEnds)
    : LineBreaks(textLength), lineEnds_(lineEnds.begin(), lineEnds.end()) {}

int32_t ShortLineBreaks::EndOfLineBreak(int32_t index) const {
    if (index < 0 || index >= Count())
        throw IndexOutOfRangeException();
    return lineEnds_[static_cast<std::size_t>(index)];
}

IntLineBreaks::IntLineBreaks(int32_t textLength, std::span<const int32_t> lineEnds)
    : LineBreaks(textLength), lineEnds_(lineEnds.begin(), lineEnds.end()) {}

int32_t IntLineBreaks::EndOfLineBreak(int32_t index) const {
    if (index < 0 || index >= Count())
        throw IndexOutOfRangeException();
    return lineEnds_[static_cast<std::size_t>(index)];
}

} // namespace quorvale::php::syntax
