// A compiled PCRE2 pattern over UTF-16 text, with match and depth limits so a
// pattern built from user input cannot run away.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale::utils {

class Regex {
public:
    struct Options {
        bool IgnoreCase = false;
        bool DotAll = false;
    };
    /// The span of a match in the subject, in UTF-16 code units.
    struct Match {
        std::size_t Index = 0;
        std::size_t Length = 0;
    };

    /// Compiles `pattern`; an invalid pattern fails with an `ArgumentException`
    /// naming "pattern" and carrying the engine's message.
    Regex(std::u16string_view pattern, Options options);
    Regex(std::u16string_view pattern) : Regex(pattern, Options{}) {}

    /// The first match at or after `start`, or none (also when a limit is hit).
    std::optional<Match> Find(std::u16string_view subject, std::size_t start = 0) const;
    bool IsMatch(std::u16string_view subject, std::size_t start = 0) const { return Find(subject, start).has_value(); }

    const std::u16string& Pattern() const noexcept { return pattern_; }

private:
    struct Code;
    std::u16string pattern_;
    std::shared_ptr<const Code> code_;
};

} // namespace quorvale::utils
