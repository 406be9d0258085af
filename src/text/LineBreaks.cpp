#include "text/LineBreaks.h"

#include "text/Exceptions.h"
#include "text/ListObjectPool.h"
#include "text/TextUtils.h"

namespace quorvale::php::syntax {

namespace {
void ScanBreaks(std::u16string_view text, int32_t from, int32_t to, std::vector<int32_t>& ends);
}

std::unique_ptr<LineBreaks> LineBreaks::Create(std::u16string_view text) {
    auto lineEnds = ListObjectPool<int32_t>::Allocate();
    const auto length = static_cast<int32_t>(text.size());
    // "\r\n" is one break, a lone "\r" or "\n" another.
    ScanBreaks(text, 0, length, *lineEnds);
    auto result = Create(length, *lineEnds);
    ListObjectPool<int32_t>::Free(std::move(lineEnds));
    return result;
}

namespace {

// The ends of the line breaks of text[from, to) onto `ends`, scanning on
// past `to` only to finish a "\r\n" that starts before it. Returns where
// the scan stopped.
void ScanBreaks(std::u16string_view text, int32_t from, int32_t to, std::vector<int32_t>& ends) {
    const auto length = static_cast<int32_t>(text.size());
    const char16_t* const data = text.data();
    for (int32_t position = from; position < to && position < length; ++position) {
        const char16_t c = data[position];
        if (c > u'\r' || (c != u'\n' && c != u'\r'))
            continue;
        if (c == u'\r' && position + 1 < length && data[position + 1] == u'\n')
            ++position;
        ends.push_back(position + 1);
    }
}

} // namespace

std::unique_ptr<LineBreaks> LineBreaks::CreateEdited(const ILineBreaks& old, std::u16string_view text, int32_t start,
                                                     int32_t oldEnd, int32_t insertedLength) {
    const int32_t count = old.Count();
    const int32_t delta = insertedLength - (oldEnd - start);
    // Breaks ending before start - 1 keep their units (the unit at start - 1
    // is unchanged too, so no "\r" before the edit can join an inserted "\n").
    int32_t kept = 0;
    for (int32_t low = 0, high = count; low < high;) {
        const int32_t middle = low + (high - low) / 2;
        if (old.EndOfLineBreak(middle) <= start - 1)
            low = kept = middle + 1;
        else
            high = middle;
    }
    // The first old break that lies wholly after the edit and its next unit
    // stays the same break, shifted.
    int32_t resume = kept;
    while (resume < count && old.EndOfLineBreak(resume) < oldEnd + 2)
        ++resume;
    auto ends = ListObjectPool<int32_t>::Allocate();
    ends->reserve(static_cast<std::size_t>(count + 16));
    for (int32_t i = 0; i < kept; ++i)
        ends->push_back(old.EndOfLineBreak(i));
    const int32_t from = kept > 0 ? old.EndOfLineBreak(kept - 1) : 0;
    if (resume < count) {
        const int32_t next = old.EndOfLineBreak(resume) + delta;
        std::vector<int32_t>& list = *ends;
        const std::size_t before = list.size();
        ScanBreaks(text, from, next, list);
        // The scan meets the resumed break itself at its end: that one comes
        // from the old table.
        while (list.size() > before && list.back() >= next)
            list.pop_back();
        for (int32_t i = resume; i < count; ++i)
            list.push_back(old.EndOfLineBreak(i) + delta);
    } else {
        ScanBreaks(text, from, static_cast<int32_t>(text.size()), *ends);
    }
    auto result = Create(static_cast<int32_t>(text.size()), *ends);
    ListObjectPool<int32_t>::Free(std::move(ends));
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
