// The per-run service object: the typed service lookup and the whitespace service.
#pragma once

#include "formatter/IWhiteSpaceService.h"
#include "formatter/helpers/RunTextBuffer.h"
#include "formatter/settings/IFormatSettings.h"
#include "formatter/visitor/TreeContext.h"
#include "syntax/lexer/ISourceTokenProvider.h"
#include "text/Exceptions.h"

#include <array>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace quorvale::php::codesense::parser {
class TokensBuffer;
}

namespace quorvale::php::formatter {

class PhpComposerBuilder final : public IWhiteSpaceService {
public:
    /// Registers the context, the settings, the token provider, itself as the
    /// lookup and as the whitespace service. A missing provider is an
    /// argument error naming "instance".
    PhpComposerBuilder(settings::IFormatSettings* settings, syntax::ISourceTokenProvider* tokens,
                       visitor::TreeContext* context);

    template <class T>
    void AddService(T* instance) {
        if (!instance)
            throw ArgumentNullException("instance");
        services_[std::type_index(typeid(T))] = instance;
    }
    template <class T>
    T* GetService() const {
        auto found = services_.find(std::type_index(typeid(T)));
        return found == services_.end() ? nullptr : static_cast<T*>(found->second);
    }

    settings::IFormatSettings& Settings() const;
    syntax::ISourceTokenProvider& SourceTokenProvider() const;
    /// The token buffer, tested for once; null when the provider is another kind.
    codesense::parser::TokensBuffer* Buffer() const noexcept { return buffer_; }
    /// The buffer's text (the document), empty without a buffer.
    std::u16string_view SourceText() const noexcept { return sourceText_; }
    const syntax::ILineBreaks& LineBreaks() const;
    helpers::RunTextBuffer& Texts() noexcept { return texts_; }

    std::u16string_view GetIndentationString(int32_t levels, int32_t extraSpaces) override;
    std::u16string_view NewLinesString(int32_t count) override;
    std::u16string_view NewLine();
    /// TabSize as the run uses it: read once, clamped to 1..64.
    int32_t TabSize();
    bool InsertSpaces();

    static constexpr int32_t MaxTabSize = 64;

private:
    std::unordered_map<std::type_index, void*> services_;
    settings::IFormatSettings* settings_;
    codesense::parser::TokensBuffer* buffer_ = nullptr;
    std::u16string_view sourceText_;
    std::u16string ownText_;
    std::optional<bool> insertSpaces_;
    std::optional<int32_t> tabSize_;
    std::optional<std::u16string_view> newLine_;
    std::array<std::u16string_view, 10> newLines_{};
    helpers::RunTextBuffer texts_;
};

} // namespace quorvale::php::formatter
