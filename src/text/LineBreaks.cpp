#include "text/LineBreaks.h"

#include "text/Exceptions.h"
#include "text/ListObjectPool.h"
#include "text/TextUtils.h"

#include <algorithm>

namespace quorvale::php::syntax {

namespace {
void ScanBreaks(std::u16string_view text, int32_t from, int32_t to, std::vector<int32_t>& ends);
void ScanBreaks(std::u16string_view window, int32_t windowStart, int32_t from, int32_t to, std::vector<int32_t>& ends);
} // namespace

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

void ScanBreaks(std::u16string_view text, int32_t from, int32_t to, std::vector<int32_t>& ends) {
    ScanBreaks(text, 0, from, to, ends);
}

// The ends of the line breaks of text[from, to) onto `ends`, scanning on
// past `to` only to finish a "\r\n" that starts before it. `window` holds
// the text's units from `windowStart` on (at least up to `to` + 1, or to the
// text's end); positions are the text's.
void ScanBreaks(std::u16string_view window, int32_t windowStart, int32_t from, int32_t to, std::vector<int32_t>& ends) {
    const auto length = static_cast<int32_t>(window.size());
    const char16_t* const data = window.data();
    for (int32_t index = from - windowStart; index < to - windowStart && index < length; ++index) {
        const char16_t c = data[index];
        if (c > u'\r' || (c != u'\n' && c != u'\r'))
            continue;
        if (c == u'\r' && index + 1 < length && data[index + 1] == u'\n')
            ++index;
        ends.push_back(windowStart + index + 1);
    }
}

// Entries [from, to) of `old`, each moved by `delta`, onto `ends`: read from
// the table's own array where it is one of ours (a keystroke copies every
// entry of a large file's table, so each one counts).
template <class Entry>
void AppendShifted(std::span<const Entry> entries, int32_t from, int32_t to, int32_t delta,
                   std::vector<int32_t>& ends) {
    const std::size_t at = ends.size();
    ends.resize(at + static_cast<std::size_t>(to - from));
    int32_t* out = ends.data() + at;
    for (const Entry entry : entries.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)))
        *out++ = static_cast<int32_t>(entry) + delta;
}

void AppendShifted(const ILineBreaks& old, int32_t from, int32_t to, int32_t delta, std::vector<int32_t>& ends) {
    if (from >= to)
        return;
    if (const auto* ints = dynamic_cast<const IntLineBreaks*>(&old))
        return AppendShifted(ints->Entries(), from, to, delta, ends);
    if (const auto* shorts = dynamic_cast<const ShortLineBreaks*>(&old))
        return AppendShifted(shorts->Entries(), from, to, delta, ends);
    for (int32_t i = from; i < to; ++i)
        ends.push_back(old.EndOfLineBreak(i) + delta);
}

} // namespace

std::unique_ptr<LineBreaks> LineBreaks::CreateEdited(const ILineBreaks& old, std::u16string_view text, int32_t start,
                                                     int32_t oldEnd, int32_t insertedLength) {
    return CreateEdited(
        old, static_cast<int32_t>(text.size()),
        [text](int32_t from, int32_t to, std::u16string&) {
            return text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
        },
        start, oldEnd, insertedLength);
}

std::unique_ptr<LineBreaks> LineBreaks::CreateEdited(const ILineBreaks& old, int32_t textLength, const ReadText& read,
                                                     int32_t start, int32_t oldEnd, int32_t insertedLength) {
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
    AppendShifted(old, 0, kept, 0, *ends);
    const int32_t from = kept > 0 ? old.EndOfLineBreak(kept - 1) : 0;
    std::u16string storage;
    if (resume < count) {
        const int32_t next = old.EndOfLineBreak(resume) + delta;
        std::vector<int32_t>& list = *ends;
        const std::size_t before = list.size();
        // One unit past `next` finishes a "\r\n" that starts before it.
        const int32_t upTo = std::min(next + 1, textLength);
        ScanBreaks(read(from, upTo, storage), from, from, next, list);
        // The scan meets the resumed break itself at its end: that one comes
        // from the old table.
        while (list.size() > before && list.back() >= next)
            list.pop_back();
        AppendShifted(old, resume, count, delta, list);
    } else {
        ScanBreaks(read(from, textLength, storage), from, from, textLength, *ends);
    }
    auto result = Create(textLength, *ends);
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
