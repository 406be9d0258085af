/*
 * Turns editor URIs into a decoded text that serves as identity, and converts that text to and
 * from local paths. The constructor and `FromLocalPath` set `text_` together with `pathEnd_`, the
 * border between path and query or fragment, and the conversions rely on that border because a
 * decoded "?" or "#" in the path looks like a real one. Equality and hashing both split the text
 * at `CaseInsensitivePrefix` and fold the same parts, so a change to one needs the same change to
 * the other.
 */
#include "support/ClientUri.h"

#include "text/Exceptions.h"
#include "text/Hex.h"
#include "text/Utf.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace quorvale::languageserver::textdocument {
namespace {

// All three characters must be present: in "a%4" the "%" is ordinary text.
bool IsEscape(std::u16string_view s, std::size_t i) noexcept {
    return i + 2 < s.size() && s[i] == u'%' && text::HexDigitValue(s[i + 1]) >= 0 && text::HexDigitValue(s[i + 2]) >= 0;
}

bool IsAsciiLetter(char16_t c) noexcept {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

char16_t AsciiLower(char16_t c) noexcept {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// Length in bytes of the well-formed UTF-8 sequence at the start of `bytes`,
// or 0 when it is malformed.
std::size_t Utf8SequenceLength(std::string_view bytes) noexcept {
    auto b = static_cast<unsigned char>(bytes[0]);
    // The lead byte only proposes a length; the check below also covers the bytes after it. E2 82
    // proposes 3, has only 2 bytes and gives 0. Continuation bytes and C0, C1 and F5 upwards
    // cannot start a sequence. `bytes` must not be empty.
    std::size_t n = b < 0x80                 ? 1
                    : b >= 0xC2 && b <= 0xDF ? 2
                    : b >= 0xE0 && b <= 0xEF ? 3
                    : b >= 0xF0 && b <= 0xF4 ? 4
                                             : 0;
    if (n == 0 || n > bytes.size() || !text::IsValidUtf8(bytes.substr(0, n)))
        return 0;
    return n;
}

// Decodes every percent-escape; runs of escapes are decoded as UTF-8 and an
// escape that is not part of a well-formed sequence stays as it was.
void AppendDecoded(std::u16string& out, std::u16string_view s) {
    std::size_t i = 0;
    std::string bytes;
    while (i < s.size()) {
        if (!IsEscape(s, i)) {
            out += s[i++];
            continue;
        }
        std::size_t runStart = i;
        bytes.clear();
        // The whole run is collected first because one character may span several escapes:
        // "%C3%A9" becomes the bytes C3 A9 and then the single character U+00E9.
        while (IsEscape(s, i)) {
            bytes += static_cast<char>(text::HexDigitValue(s[i + 1]) * 16 + text::HexDigitValue(s[i + 2]));
            i += 3;
        }
        std::size_t k = 0;
        while (k < bytes.size()) {
            std::size_t n = Utf8SequenceLength(std::string_view(bytes).substr(k));
            if (n == 0) {
                // Each byte came from three characters, so byte `k` of the run began at `runStart
                // + 3 * k`. In "%41%FF%42" byte 1 is malformed, its source text is copied from
                // offset 3, and the result is "A%FFB".
                out.append(s.substr(runStart + 3 * k, 3));
                ++k;
            } else {
                text::AppendUtf8ToUtf16(out, std::string_view(bytes).substr(k, n));
                k += n;
            }
        }
    }
}

// End of a scheme ("scheme:") at the start of `s`, or 0 when there is none.
std::size_t SchemeLength(std::u16string_view s) noexcept {
    if (s.empty() || !IsAsciiLetter(s[0]))
        return 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        char16_t c = s[i];
        if (c == u':')
            return i;
        if (!(IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'))
            return 0;
    }
    return 0;
}

// End of the authority that follows "scheme://" at `from`.
std::size_t AuthorityEnd(std::u16string_view s, std::size_t from) noexcept {
    std::size_t end = s.find(u'/', from);
    return end == std::u16string_view::npos ? s.size() : end;
}

// Unsigned arithmetic wraps, so the overflow of the product is well defined.
uint64_t HashUnit(uint64_t h, char16_t c) noexcept {
    return (h ^ c) * 1099511628211ull;
}

} // namespace

ClientUri::ClientUri(std::u16string_view uri) {
    std::size_t cut = uri.find_first_of(u"?#");
    if (cut == std::u16string_view::npos)
        cut = uri.size();
    // The two parts are decoded separately so that `pathEnd_` can be taken between them, as a
    // position in the decoded text. "a%20b?q" is cut at 5, but `pathEnd_` becomes 3. No run of
    // escapes crosses the cut, since it falls on a raw "?" or "#".
    AppendDecoded(text_, uri.substr(0, cut));
    pathEnd_ = text_.size();
    AppendDecoded(text_, uri.substr(cut));
    // An absolute URI with a query is kept in its canonical form: scheme and
    // host in lower case.
    if (uri.find(u'?') != std::u16string_view::npos) {
        if (std::size_t scheme = SchemeLength(text_); scheme > 0) {
            for (std::size_t i = 0; i < scheme; ++i)
                text_[i] = AsciiLower(text_[i]);
            if (text_.compare(scheme, 3, u"://") == 0) {
                std::size_t end = std::min(AuthorityEnd(text_, scheme + 3), pathEnd_);
                for (std::size_t i = scheme + 3; i < end; ++i)
                    text_[i] = AsciiLower(text_[i]);
            }
        }
    }
}

ClientUri ClientUri::FromLocalPath(std::u16string_view path) {
    if (path.empty())
        throw IndexOutOfRangeException();
    ClientUri uri;
    uri.text_.reserve(path.size() + 8);
    uri.text_ = u"file://";
    if (path[0] != u'/')
        uri.text_ += u'/';
    for (char16_t c : path)
        uri.text_ += c == u'\\' ? u'/' : c;
    uri.pathEnd_ = uri.text_.size(); // a local path has no query or fragment
    return uri;
}

bool ClientUri::TryGetLocalPath(std::u16string& path) const {
    constexpr std::u16string_view prefix = u"file://";
    if (text_.compare(0, prefix.size(), prefix) != 0)
        return false;
    // The prefix holds neither "?" nor "#", so once it matches, `pathEnd_` is at least its length
    // and the subtraction cannot wrap. Query and fragment are left out here.
    std::u16string_view rest = std::u16string_view(text_).substr(prefix.size(), pathEnd_ - prefix.size());
    if (!rest.empty() && rest[0] != u'/') {
        std::size_t slash = rest.find(u'/');
        std::u16string_view host = rest.substr(0, slash);
        bool driveLetter = host.size() == 2 && IsAsciiLetter(host[0]) && host[1] == u':';
        if (!driveLetter) {
            // Only this machine's files are local paths: a remote host is not
            // turned into a relative path of ours.
            if (host.size() != 9)
                return false;
            for (std::size_t i = 0; i < 9; ++i)
                if (AsciiLower(host[i]) != u"localhost"[i])
                    return false;
            rest = slash == std::u16string_view::npos ? std::u16string_view(u"/") : rest.substr(slash);
        }
    }
    if (rest.size() > 3 && rest[0] == u'/' && IsAsciiLetter(rest[1]) && rest[2] == u':')
        rest.remove_prefix(1);
    if (rest.find(u'\0') != std::u16string_view::npos)
        return false;
    // Assigned only on success; a false result leaves the caller's string as it was.
    path.assign(rest);
    return true;
}

// Only the part before `pathEnd_` is encoded, so the "?" or "#" that starts the query or fragment
// stays a separator. The identity "a#b.php" with the "#" inside the path goes out as "a%23b.php",
// which the constructor decodes to the same identity.
std::u16string ClientUri::ToUriString() const {
    std::u16string out;
    out.reserve(text_.size() + 8);
    for (std::size_t i = 0; i < pathEnd_; ++i) {
        switch (text_[i]) {
        case u'%':
            out += u"%25";
            break;
        case u'#':
            out += u"%23";
            break;
        case u'?':
            out += u"%3F";
            break;
        case u' ':
            out += u"%20";
            break;
        default:
            out += text_[i];
        }
    }
    out.append(text_, pathEnd_);
    return out;
}

std::size_t ClientUri::CaseInsensitivePrefix() const noexcept {
    std::size_t scheme = SchemeLength(text_);
    if (scheme == 0)
        return 0;
    std::size_t p = scheme + 1;
    if (text_.compare(p, 2, u"//") == 0)
        p = std::min(AuthorityEnd(text_, p + 2), pathEnd_);
    if (p + 2 < text_.size() && text_[p] == u'/' && IsAsciiLetter(text_[p + 1]) && text_[p + 2] == u':')
        p += 2; // through the drive letter
    return p;
}

bool operator==(const ClientUri& a, const ClientUri& b) noexcept {
    const std::u16string& x = a.text_;
    const std::u16string& y = b.text_;
    std::size_t prefix = a.CaseInsensitivePrefix();
    // Prefixes of different length cannot match, and the comparison of the rest starts at one
    // shared offset.
    if (prefix != b.CaseInsensitivePrefix())
        return false;
    if (x.size() < prefix || y.size() < prefix)
        return false;
    for (std::size_t i = 0; i < prefix; ++i)
        if (AsciiLower(x[i]) != AsciiLower(y[i]))
            return false;
    if constexpr (!ClientUri::kPathsIgnoreCase) {
        return x.compare(prefix, std::u16string::npos, y, prefix) == 0;
    } else {
        std::size_t i = prefix, j = prefix;
        while (i < x.size() && j < y.size()) {
            UChar32 cx, cy;
            // `U16_NEXT` advances its index by one or two units, so surrogate pairs are folded as
            // one code point, and `i` and `j` may move by different amounts.
            U16_NEXT(x.data(), i, x.size(), cx);
            U16_NEXT(y.data(), j, y.size(), cy);
            if (u_foldCase(cx, U_FOLD_CASE_DEFAULT) != u_foldCase(cy, U_FOLD_CASE_DEFAULT))
                return false;
        }
        // Both texts must be used up, otherwise one is merely the beginning of the other.
        return i == x.size() && j == y.size();
    }
}

// URIs that compare equal must hash equal, so the prefix is lowered and the rest folded as in
// `operator==`.
std::size_t ClientUri::Hash() const noexcept {
    if (text_.empty())
        return 0;
    uint64_t h = 14695981039346656037ull;
    std::size_t prefix = CaseInsensitivePrefix();
    for (std::size_t i = 0; i < prefix; ++i)
        h = HashUnit(h, AsciiLower(text_[i]));
    if constexpr (!kPathsIgnoreCase) {
        for (std::size_t i = prefix; i < text_.size(); ++i)
            h = HashUnit(h, text_[i]);
    } else {
        std::size_t i = prefix;
        while (i < text_.size()) {
            UChar32 c;
            U16_NEXT(text_.data(), i, text_.size(), c);
            // The cast drops the high bits of code points above U+FFFF. Equal texts still hash
            // alike; the loss can only add collisions.
            h = HashUnit(h, static_cast<char16_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT)));
        }
    }
    return static_cast<std::size_t>(h);
}

} // namespace quorvale::languageserver::textdocument
