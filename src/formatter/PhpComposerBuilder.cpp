/*
 * Holds what the composers of one run share: services looked up by type, the source text, and the
 * strings for indents and line breaks. Tab size, the choice of spaces and the line break are
 * worked out on first use and then kept, so a setting changed later in the run has no effect on
 * them. Returned strings are views, partly into texts_ and the source text, so the builder and the
 * token buffer must outlive their users.
 */
#include "formatter/PhpComposerBuilder.h"

#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/KnownSettings.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/ReadOnlyTextSnap.h"
#include "text/TextSnap.h"
#include "text/TextUtils.h"

#include <algorithm>

namespace quorvale::php::formatter {

using settings::FormatSettingExtensions2;
using settings::KnownSettings;

// Context and settings may be null and are then just not registered; the error comes later, when
// Settings or LineBreaks is called.
PhpComposerBuilder::PhpComposerBuilder(settings::IFormatSettings* settings, syntax::ISourceTokenProvider* tokens,
                                       visitor::TreeContext* context)
    : settings_(settings) {
    if (context)
        AddService<visitor::TreeContext>(context);
    if (settings)
        AddService<settings::IFormatSettings>(settings);
    AddService<syntax::ISourceTokenProvider>(tokens);
    AddService<PhpComposerBuilder>(this);
    // The type is named because lookup matches it exactly: an object registered only as
    // PhpComposerBuilder would not be found as IWhiteSpaceService.
    AddService<IWhiteSpaceService>(this);
    buffer_ = dynamic_cast<codesense::parser::TokensBuffer*>(tokens);
    if (buffer_) {
        const auto& snapshot = buffer_->Snapshot();
        // A plain snapshot is viewed in place. A packed one has to be unpacked into ownText_,
        // which must then stay unchanged because sourceText_ points into it. With another kind of
        // snapshot the text stays empty.
        if (auto* plain = dynamic_cast<const text::snapshot::TextSnap*>(snapshot.get())) {
            sourceText_ = plain->Text();
        } else if (auto* packed = dynamic_cast<const text::snapshot::ReadOnlyTextSnap*>(snapshot.get())) {
            ownText_ = packed->Text().ToString();
            sourceText_ = ownText_;
        }
    }
}

settings::IFormatSettings& PhpComposerBuilder::Settings() const {
    auto* settings = GetService<settings::IFormatSettings>();
    if (!settings)
        throw InvalidOperationException("The formatting run has no settings.");
    return *settings;
}

syntax::ISourceTokenProvider& PhpComposerBuilder::SourceTokenProvider() const {
    auto* tokens = GetService<syntax::ISourceTokenProvider>();
    if (!tokens)
        throw InvalidOperationException("The formatting run has no token provider.");
    return *tokens;
}

// A missing context and a context without line breaks end in the same error.
const syntax::ILineBreaks& PhpComposerBuilder::LineBreaks() const {
    auto* context = GetService<visitor::TreeContext>();
    const syntax::ILineBreaks* lines = context ? context->LineBreaks() : nullptr;
    if (!lines)
        throw InvalidOperationException("The formatting run has no line breaks.");
    return *lines;
}

int32_t PhpComposerBuilder::TabSize() {
    if (!tabSize_) {
        // 0 (an editor, a rule or .editorconfig) would divide by zero, and a
        // huge size would make gigabyte strings.
        int32_t size = settings_ ? FormatSettingExtensions2::GetSettingValue(*settings_, KnownSettings::TabSize)
                                 : KnownSettings::TabSize.DefaultValue();
        // 0 becomes 1 and 100 becomes 64. GetIndentationString divides by this value, so it must
        // never be 0.
        tabSize_ = std::clamp(size, 1, MaxTabSize);
    }
    return *tabSize_;
}

bool PhpComposerBuilder::InsertSpaces() {
    if (!insertSpaces_)
        insertSpaces_ = settings_ ? FormatSettingExtensions2::GetSettingValue(*settings_, KnownSettings::InsertSpaces)
                                  : KnownSettings::InsertSpaces.DefaultValue();
    return *insertSpaces_;
}

std::u16string_view PhpComposerBuilder::GetIndentationString(int32_t levels, int32_t extraSpaces) {
    // Widened to 64 bits before multiplying, so large levels cannot overflow. With tab size 4, two
    // levels and 3 extra spaces make 11 columns: 11 spaces, or two tabs and 3 spaces. With 5 extra
    // spaces it is 13, so the extra part fills a third tab.
    int64_t total = int64_t(levels) * TabSize() + extraSpaces;
    if (total <= 0)
        return {};
    std::u16string text;
    if (InsertSpaces()) {
        text.assign(static_cast<std::size_t>(total), u' ');
    } else {
        text.assign(static_cast<std::size_t>(total / TabSize()), u'\t');
        text.append(static_cast<std::size_t>(total % TabSize()), u' ');
    }
    return texts_.Store(text);
}

std::u16string_view PhpComposerBuilder::NewLine() {
    if (newLine_)
        return *newLine_;
    settings::NewLineType type = settings_
                                     ? FormatSettingExtensions2::GetSettingValue(*settings_, KnownSettings::NewLine)
                                     : settings::NewLineType::Inherit;
    std::u16string_view text;
    if (type != settings::NewLineType::Inherit && FormatSettingExtensions2::TryGetNewLineString(type, text)) {
        newLine_ = text;
        return text;
    }
    // The fallback for a document without a line break or a run without a buffer. It is also
    // reached when the setting's value has no string of its own.
    newLine_ = u"\r\n";
    // The first line break of the document's first line.
    std::u16string_view source = sourceText_;
    // The search stops at the first character of a break and the length covers the rest: in
    // "a\r\nb" it stops at 1 and the length is 2, so both characters are taken.
    std::size_t at = source.find_first_of(u"\r\n\u0085\u2028\u2029");
    if (buffer_ && at != std::u16string_view::npos) {
        int32_t length = syntax::TextUtils::LengthOfLineBreak(source.substr(at));
        if (length > 0)
            newLine_ = source.substr(at, static_cast<std::size_t>(length));
    }
    return *newLine_;
}

std::u16string_view PhpComposerBuilder::NewLinesString(int32_t count) {
    if (count <= 0)
        return {};
    if (count == 1)
        return NewLine();
    // An empty slot means not built yet. Counts of ten and more are put together anew on every
    // call.
    if (count < 10 && !newLines_[static_cast<std::size_t>(count)].empty())
        return newLines_[static_cast<std::size_t>(count)];
    std::u16string text;
    for (int32_t i = 0; i < count; ++i)
        text.append(NewLine());
    std::u16string_view stored = texts_.Store(text);
    if (count < 10)
        newLines_[static_cast<std::size_t>(count)] = stored;
    return stored;
}

} // namespace quorvale::php::formatter
