// Test helper: a project of parsed files and a caret in one of them ("$0"
// marks it), recognised as the editor's requests recognise it: the text as
// typed in a token buffer, the file's tree parsed from a text that parses.
#pragma once

#include "../flow/FlowTestSupport.h"

#include "codesense/parser/ParserFactory.h"
#include "nodes/GlobalCodeNode.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale::php::codesense::parser::testing {

class CaretWorkspace {
public:
    explicit CaretWorkspace(bool withLibrary = false)
        : project_(withLibrary ? controlflow::analysis::testing::FlowProject::CreateWithLibrary()
                               : controlflow::analysis::testing::FlowProject::Create()) {}

    void Add(std::u16string path, std::u16string code) { project_->Add(std::move(path), std::move(code)); }
    controlflow::analysis::testing::FlowProject& Project() { return *project_; }
    std::shared_ptr<const nodes::tables::ITables> Tables() const { return project_->Tables(); }

    /// Recognises the element at "$0" of the typed snippet (with the
    /// recognition `flags`); the file's tree is parsed as `path` from `tree`
    /// (its own "$0" placing the caret), the typed text when none is given.
    std::shared_ptr<const ICodeSenseNodeInfo> Caret(std::u16string_view snippet, int32_t flags,
                                                    std::u16string path = u"/proj/main.php",
                                                    std::optional<std::u16string_view> tree = std::nullopt) {
        auto split = [](std::u16string_view text, int32_t& caret) {
            std::u16string code(text);
            const auto at = code.find(u"$0");
            caret = at == std::u16string::npos ? static_cast<int32_t>(code.size()) : static_cast<int32_t>(at);
            if (at != std::u16string::npos)
                code.erase(at, 2);
            return code;
        };
        int32_t offset = 0, position = 0;
        const std::u16string typed = split(snippet, offset);
        file_ = project_->Add(std::move(path), split(tree.value_or(snippet), position));
        buffer_ = std::make_unique<TokensBuffer>(std::make_shared<text::snapshot::TextSnap>(nullptr, typed, 0),
                                                 syntax::LanguageFeatures::PhpLevel84);
        return ParserFactory::FindNodeAt(file_.get(), position, *buffer_, offset, flags);
    }

private:
    std::shared_ptr<controlflow::analysis::testing::FlowProject> project_;
    std::shared_ptr<const nodes::GlobalCodeNode> file_;
    std::unique_ptr<TokensBuffer> buffer_;
};

} // namespace quorvale::php::codesense::parser::testing
