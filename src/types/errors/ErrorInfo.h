// The definition of one kind of published diagnostic: its number, key,
// default severity and category. The analysis adds its own table of these;
// the parser's entries travel wrapped in a `LegacyErrorInfo`.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace quorvale::php::library::resources {
class ResourceTable;
} // namespace quorvale::php::library::resources

namespace quorvale::php::controlflow::analysis::errors {

/// Severities: -1 hint, 0 information, 1 warning, 2 error, 3 fatal error;
/// 4 means off and only comes out of an override.
class ErrorInfo {
public:
    using ResourceTable = library::resources::ResourceTable;

    /// An empty key fails with an argument error naming "key".
    ErrorInfo(int32_t code, std::u16string key, int32_t severity, int32_t category);
    virtual ~ErrorInfo() = default;
    ErrorInfo(const ErrorInfo&) = delete;
    ErrorInfo& operator=(const ErrorInfo&) = delete;

    int32_t Code() const noexcept { return code_; }
    const std::u16string& Key() const noexcept { return key_; }
    int32_t Severity() const noexcept { return severity_; }
    int32_t Category() const noexcept { return category_; }

    /// The message format with {0}, {1} ... placeholders: the text of `Key`
    /// in the format table, in the documentation culture; the key itself when
    /// no table has a text for it.
    virtual std::u16string_view FormatString() const;
    /// The tables the texts come from; a subclass that keeps its texts
    /// elsewhere answers its own (or none: then the key serves).
    virtual const ResourceTable* FormatStringResourceManager() const;
    virtual const ResourceTable* NameResourceManager() const;
    virtual const ResourceTable* DescriptionResourceManager() const;

    /// The short title; the key when there is none.
    std::u16string_view Name() const;
    /// The longer explanation; the key when there is none.
    std::u16string_view Description() const;

    /// "PHP" and the code in at least four digits (406 gives "PHP0406").
    const std::u16string& ErrorCode() const;
    static std::u16string GetErrorCode(int32_t code);

    /// The analysis's own tables of formats, names and descriptions.
    static const ResourceTable& FormatStrings();
    static const ResourceTable& Names();
    static const ResourceTable& Descriptions();

protected:
    /// A table row whose code text is known already.
    ErrorInfo(int32_t code, std::u16string key, int32_t severity, int32_t category, std::u16string_view codeText);

    /// The text of `Key` in `table`, or the key.
    std::u16string_view LookUp(const ResourceTable* table) const;

private:
    int32_t code_;
    std::u16string key_;
    int32_t severity_;
    int32_t category_;
    mutable std::once_flag codeOnce_;
    mutable std::u16string errorCode_;
};

} // namespace quorvale::php::controlflow::analysis::errors
