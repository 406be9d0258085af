// The tags that read nothing of their own: all their text is the description.
#pragma once

#include "phpdoc/CommonTag.h"
#include "syntax/VariableNameRef.h"

namespace quorvale::php::doccomments {

/// Marks the tags that declare a function free of side effects.
class IPureTag {
public:
    virtual ~IPureTag() = default;
};

#define QV_SIMPLE_TAG(name)                                                                                            \
    class name final : public CommonTag {};

QV_SIMPLE_TAG(AbstractTag)
QV_SIMPLE_TAG(AnnotationTag)
QV_SIMPLE_TAG(ApiTag)
QV_SIMPLE_TAG(AuthorTag)
QV_SIMPLE_TAG(CategoryTag)
QV_SIMPLE_TAG(CopyrightTag)
QV_SIMPLE_TAG(DeprecatedTag)
QV_SIMPLE_TAG(ExampleTag)
QV_SIMPLE_TAG(GroupTag)
QV_SIMPLE_TAG(IgnoreTag)
QV_SIMPLE_TAG(InheritDocTag)
QV_SIMPLE_TAG(InternalTag)
QV_SIMPLE_TAG(LicenseTag)
QV_SIMPLE_TAG(LinkTag)
QV_SIMPLE_TAG(MagicTag)
QV_SIMPLE_TAG(PackageTag)
QV_SIMPLE_TAG(ReadOnlyTag)
QV_SIMPLE_TAG(SinceTag)
QV_SIMPLE_TAG(StaticTag)
QV_SIMPLE_TAG(SubPackageTag)
QV_SIMPLE_TAG(SuppressWarningTag)
QV_SIMPLE_TAG(TestTag)
QV_SIMPLE_TAG(TodoTag)
QV_SIMPLE_TAG(VersionTag)
/// A name the catalogue does not know; `Name` is as written.
QV_SIMPLE_TAG(UnknownTag)

#undef QV_SIMPLE_TAG

class PureTag final : public CommonTag, public IPureTag {};
class ImpureTag final : public CommonTag, public IPureTag {};

class NameTag final : public CommonTag {
public:
    /// The first word of the text, without a leading "$", at position 0.
    bool HasVariableName(syntax::VariableNameRef& name) const;
};

class AccessTag final : public CommonTag {
public:
    /// 0 public, 1 private, 2 protected.
    uint16_t Access() const noexcept { return access_; }
    static bool IsAccessString(std::u16string_view text, uint16_t& access) noexcept;
    std::u16string_view AccessString() const noexcept;
    std::u16string ToString() const override;
    void Parse(DocParser& parser) override;

private:
    uint16_t access_ = 0;
};

} // namespace quorvale::php::doccomments
