// Compiles a UTF-16 pattern once with PCRE2 and runs bounded searches on it. The constructor
// throws on a pattern that does not compile; Find creates and frees its own match data on each
// call. The width macro must precede pcre2.h, which uses it to map its generic names to the 16-bit
// functions.
#define PCRE2_CODE_UNIT_WIDTH 16
#include "project/Regex.h"

#include "text/Exceptions.h"
#include "text/Utf.h"

#include <pcre2.h>

namespace quorvale::utils {

namespace {
constexpr uint32_t kMatchLimit = 1'000'000;
constexpr uint32_t kDepthLimit = 10'000;
} // namespace

struct Regex::Code {
    pcre2_code* code = nullptr;
    ~Code() { pcre2_code_free(code); }
};

Regex::Regex(std::u16string_view pattern, Options options) : pattern_(pattern) {
    // Code units, not code points: a lone surrogate in user text must not make
    // the pattern or the subject invalid, and surrogates simply match nothing
    // but themselves. UCP gives \w, \d, \s and \p{..} their Unicode meaning.
    uint32_t flags = PCRE2_UCP;
    if (options.IgnoreCase)
        flags |= PCRE2_CASELESS;
    if (options.DotAll)
        flags |= PCRE2_DOTALL;
    int error = 0;
    PCRE2_SIZE offset = 0;
    // The owner exists before compilation, so the throw below needs no cleanup; freeing a null
    // code does nothing.
    auto code = std::make_shared<Code>();
    code->code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern_.data()), pattern_.size(), flags, &error, &offset, nullptr);
    if (!code->code) {
        PCRE2_UCHAR buffer[256];
        int n = pcre2_get_error_message(error, buffer, 256);
        std::u16string message(reinterpret_cast<const char16_t*>(buffer), n > 0 ? static_cast<std::size_t>(n) : 0);
        throw ArgumentException("pattern", text::Utf16ToUtf8(message));
    }
    // The result can be ignored, as pcre2_match falls back to the interpreter without JIT code.
    pcre2_jit_compile(code->code, PCRE2_JIT_COMPLETE);
    code_ = std::move(code);
}

std::optional<Regex::Match> Regex::Find(std::u16string_view subject, std::size_t start) const {
    // A start equal to the size is allowed, since an empty match can occur at the end.
    if (start > subject.size())
        return std::nullopt;
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(context, kMatchLimit);
    pcre2_set_depth_limit(context, kDepthLimit);
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code_->code, nullptr);
    int rc =
        pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start, 0, data, context);
    std::optional<Match> result;
    // Negative codes cover both no match and an exceeded limit, so either gives an empty result.
    if (rc > 0) {
        PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        // The offsets are start and end in code units: 3 and 7 become position 3, length 4.
        result = Match{ovector[0], ovector[1] - ovector[0]};
    }
    pcre2_match_data_free(data);
    pcre2_match_context_free(context);
    return result;
}

} // namespace quorvale::utils
