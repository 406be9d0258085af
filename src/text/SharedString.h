// An immutable, reference-counted UTF-16 string: the text that interning
// hands out and that names hold.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace quorvale::php::syntax {
class StringTable;
}

namespace quorvale::text {

/// One allocation holds the count, the length and the characters, so a copy
/// is one pointer and one atomic increment, and equal texts handed out by the
/// string tables share their storage. A string lives while any copy of it
/// does: the tables may evict an entry at any time without invalidating what
/// a reader already holds. Process-wide constants are made immortal: their
/// copies skip the count, so hot literals never bounce a cache line between
/// threads.
///
/// The default value is the missing string (`IsNull`); its view is empty.
class SharedString {
public:
    SharedString() noexcept = default;

    /// A new string with a copy of `text`; the empty text gives the shared
    /// empty string.
    static SharedString Make(std::u16string_view text);
    /// A string that is never freed, for constants built once per process.
    static SharedString MakeImmortal(std::u16string_view text);
    /// The one shared empty string (not missing).
    static const SharedString& EmptyString() noexcept;

    SharedString(const SharedString& other) noexcept : rep_(other.rep_) { Retain(rep_); }
    SharedString(SharedString&& other) noexcept : rep_(std::exchange(other.rep_, nullptr)) {}
    SharedString& operator=(const SharedString& other) noexcept {
        SharedString copy(other);
        std::swap(rep_, copy.rep_);
        return *this;
    }
    SharedString& operator=(SharedString&& other) noexcept {
        SharedString moved(std::move(other));
        std::swap(rep_, moved.rep_);
        return *this;
    }
    ~SharedString() { Release(rep_); }

    bool IsNull() const noexcept { return rep_ == nullptr; }
    /// True for the missing and for the empty string.
    bool IsEmpty() const noexcept { return rep_ == nullptr || rep_->length == 0; }
    int32_t Length() const noexcept { return rep_ ? rep_->length : 0; }
    const char16_t* Data() const noexcept { return rep_ ? rep_->Chars() : nullptr; }
    std::u16string_view View() const noexcept {
        return rep_ ? std::u16string_view(rep_->Chars(), static_cast<std::size_t>(rep_->length))
                    : std::u16string_view();
    }
    operator std::u16string_view() const noexcept { return View(); }
    std::u16string ToU16String() const { return std::u16string(View()); }
    char16_t operator[](std::size_t index) const noexcept { return rep_->Chars()[index]; }

    /// The number of holders of this storage (like `shared_ptr::use_count`, for
    /// diagnostics and tests); 0 for the missing and for immortal strings.
    int32_t UseCount() const noexcept {
        uint32_t refs = rep_ ? rep_->refs.load(std::memory_order_relaxed) : 0;
        return (refs & Immortal) ? 0 : static_cast<int32_t>(refs);
    }
    bool IsImmortal() const noexcept { return rep_ && (rep_->refs.load(std::memory_order_relaxed) & Immortal); }

    /// The same storage (not merely equal texts).
    bool IsSameInstance(const SharedString& other) const noexcept { return rep_ == other.rep_; }

    /// Equal texts; the missing string equals only the missing string.
    friend bool operator==(const SharedString& a, const SharedString& b) noexcept {
        return a.rep_ == b.rep_ || (a.rep_ && b.rep_ && a.View() == b.View());
    }
    /// Compares the view: the missing string reads as empty here.
    friend bool operator==(const SharedString& a, std::u16string_view b) noexcept { return a.View() == b; }

private:
    friend class php::syntax::StringTable;

    struct Rep {
        std::atomic<uint32_t> refs;
        int32_t length;
        const char16_t* Chars() const noexcept { return reinterpret_cast<const char16_t*>(this + 1); }
        char16_t* Chars() noexcept { return reinterpret_cast<char16_t*>(this + 1); }
    };
    static constexpr uint32_t Immortal = 0x80000000u;

    explicit SharedString(Rep* rep) noexcept : rep_(rep) {}
    static Rep* Construct(void* memory, std::u16string_view text, uint32_t refs) noexcept;
    static void Destroy(Rep* rep) noexcept;

    static void Retain(Rep* rep) noexcept {
        if (rep && !(rep->refs.load(std::memory_order_relaxed) & Immortal))
            rep->refs.fetch_add(1, std::memory_order_relaxed);
    }
    static void Release(Rep* rep) noexcept {
        if (rep && !(rep->refs.load(std::memory_order_relaxed) & Immortal) &&
            rep->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            Destroy(rep);
    }

    Rep* rep_ = nullptr;
};

} // namespace quorvale::text

template <>
struct std::hash<quorvale::text::SharedString> {
    std::size_t operator()(const quorvale::text::SharedString& s) const noexcept {
        return std::hash<std::u16string_view>()(s.View());
    }
};
