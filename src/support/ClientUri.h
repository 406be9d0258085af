// The identity of a document as the editor names it: its URI with the
// percent-escapes decoded, and the conversions to and from local paths.
//
// The query and fragment are cut off on the raw text, before decoding, so an
// escaped "#" or "?" stays part of the path ("a%23b.php" is the file
// "a#b.php"). Scheme, host and a drive letter compare ignoring case; the rest
// compares exactly where the file system is case-sensitive (Linux), so two
// files differing only in case are two documents, and ignoring case elsewhere.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quorvale::languageserver::textdocument {

class ClientUri {
public:
    /// Whether paths of this platform's file system ignore letter case.
    static constexpr bool kPathsIgnoreCase =
#if defined(_WIN32) || defined(__APPLE__)
        true;
#else
        false;
#endif

    ClientUri() = default;
    /// Normalises a URI text: escapes decoded; with a query, scheme and host
    /// in lower case too.
    explicit ClientUri(std::u16string_view uri);

    /// The "file://" URI of a local path: backslashes become slashes, a "/"
    /// is put in front when missing; nothing is escaped in the identity.
    /// An empty path fails with IndexOutOfRangeException.
    static ClientUri FromLocalPath(std::u16string_view path);

    /// The local path of a "file://" URI: a drive path loses its leading "/"
    /// (file:///C:/a.php gives C:/a.php), forward slashes stay. False for
    /// another scheme, for a host other than empty or "localhost", and for a
    /// path holding U+0000.
    bool TryGetLocalPath(std::u16string& path) const;

    /// The identity text (escapes decoded).
    const std::u16string& ToString() const noexcept {
        return text_;
    }
    /// The form to send to the editor: "%", "#", "?" and space in the path
    /// are percent-encoded again, so the editor reads back the same path.
    std::u16string ToUriString() const;

    bool IsEmpty() const noexcept {
        return text_.empty();
    }
    std::size_t Hash() const noexcept;
    friend bool operator==(const ClientUri& a, const ClientUri& b) noexcept;

private:
    // Length of the part that compares ignoring case: scheme, authority and
    // a drive letter.
    std::size_t CaseInsensitivePrefix() const noexcept;

    std::u16string text_;
    // Where the query or fragment begins in text_ (text_.size() when none).
    std::size_t pathEnd_ = 0;
};

} // namespace quorvale::languageserver::textdocument

template <>
struct std::hash<quorvale::languageserver::textdocument::ClientUri> {
    std::size_t operator()(const quorvale::languageserver::textdocument::ClientUri& uri) const noexcept {
        return uri.Hash();
    }
};
