// Documents of a project for the code-action tests: the parse, its token
// buffer and mapping, the request a server would make, and edits applied.
#pragma once

#include "../../flow/FlowTestSupport.h"
#include "../PlainTextSupport.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/projection/ProjectionArtifact.h"
#include "refactoring/codeactions/CodeActionsResolver.h"
#include "services/ProtocolSpanUtils.h"
#include "services/codeactions/CodeActionsBag.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorvale::languageserver::codeactions::testing {

namespace php = quorvale::php;
using php::syntax::Span;
using protocol::CodeAction;
using protocol::Position;
using protocol::Range;

inline std::string U8(std::u16string_view text) {
    return quorvale::text::Utf16ToUtf8(text);
}

using services::testing::Conventions;

/// A template whose one piece of PHP is the whole text.
class Template final : public projection::ITextProjection {
public:
    // One artifact covers the text from 0 to its length on both sides, so source and content
    // offsets are equal.
    explicit Template(std::shared_ptr<const php::syntax::ILineBreaks> lines)
        : lines_(std::move(lines)),
          mapping_(std::make_shared<projection::ProjectionMappingList>(projection::ProjectionMappingList{
              projection::ProjectionArtifact(4, 0, Span(0, lines_->TextLength()), Span(0, lines_->TextLength()))})) {}
    std::shared_ptr<const php::syntax::ILineBreaks> SourceSnapshot() const override { return lines_; }
    std::shared_ptr<const php::syntax::ILineBreaks> ContentSnapshot() const override { return lines_; }
    std::shared_ptr<const projection::ProjectionMappingList> ProjectionMapping() const override { return mapping_; }

private:
    // Declared before mapping_, whose initialiser reads the text length through it. Members are
    // initialised in declaration order, so swapping the two would read this pointer before it is
    // set.
    std::shared_ptr<const php::syntax::ILineBreaks> lines_;
    std::shared_ptr<const projection::ProjectionMappingList> mapping_;
};

/// Files of one project; the last one added is the document ("$0" marks the
/// caret, whose line is requested unless a range is given).
class Document {
public:
    Document() : project_(php::controlflow::analysis::testing::FlowProject::CreateWithLibrary()) {}

    /// The project's PHP version, as the "php.version" setting makes it.
    void SetVersion(std::u16string_view version) {
        project_->SetEnvironment(std::make_shared<services::testing::VersionEnvironment>(version));
    }

    // Keeps the parsed file alive in others_ for as long as the Document lives.
    void AddOther(std::u16string path, std::u16string code) { others_.push_back(project_->Add(path, code)); }

    // Sets up tree, text, tokens and mapping from one string. The level goes to both the parser
    // and the token buffer so that they agree on the syntax. Has to be called before Request, File
    // or the offset helpers are used.
    void Open(std::u16string code, std::u16string path = u"/w/doc.php", bool asTemplate = false,
              php::syntax::LanguageFeatures level = php::syntax::LanguageFeatures::PhpLevel84) {
        // For "<?php\n$0echo 1;\n" the caret becomes 6 and the two characters are cut out. This
        // happens before the text is handed on, so tree, tokens and edits count the same offsets.
        if (auto at = code.find(u"$0"); at != std::u16string::npos && markCaret_) {
            caret_ = static_cast<int32_t>(at);
            code.erase(at, 2);
        }
        code_ = code;
        path_ = path;
        file_ = project_->Add(path, code, level);
        text_ = std::make_shared<quorvale::text::snapshot::TextSnap>(nullptr, code, 0);
        tokens_ = std::make_shared<php::codesense::parser::TokensBuffer>(text_, level);
        if (asTemplate)
            mapping_ = std::make_unique<Template>(text_);
        else
            mapping_ = std::make_unique<services::testing::PlainText>(text_);
    }

    /// Texts of real files keep "$0", which PHP code may hold.
    void KeepCaretMarks() { markCaret_ = false; }
    /// The request for `line` selected whole.
    CodeActionsRequest LineRequest(int32_t line) const {
        CodeActionsRequest request = Request();
        request.Range = Range(Position(line, 0), Position(line + 1, 0));
        return request;
    }
    int32_t LineCount() const { return text_->Count() + 1; }

    // First occurrence in the text without the caret mark. A marker that does not occur gives -1,
    // since npos is narrowed to 32 bits.
    int32_t Offset(std::u16string_view marker) const { return static_cast<int32_t>(code_.find(marker)); }
    Span SpanOf(std::u16string_view marker) const { return Span(Offset(marker), static_cast<int32_t>(marker.size())); }
    Span SpanOfRange(const Range& range) const { return utils::ProtocolSpanUtils::ToSpan(range, *text_); }
    Position At(int32_t offset) const { return utils::ProtocolSpanUtils::ToPosition(offset, *text_); }

    // The request borrows the mapping and the project as raw pointers, so the Document has to
    // outlive it and any bag built from it. Tests overwrite single fields of the result.
    CodeActionsRequest Request() const {
        CodeActionsRequest request;
        request.Uri = u"file://" + path_;
        request.File = file_;
        request.Mapping = mapping_.get();
        request.Project = project_.get();
        request.Tokens = tokens_;
        // Without a mark caret_ is -1, and the request falls on the start of the file.
        const Position caret = At(std::max(caret_, 0));
        request.Range = Range(caret, caret);
        request.SupportsCommand = [](std::u16string_view) { return true; };
        request.Sources.FileExists = [](std::u16string_view) { return false; };
        return request;
    }

    const projection::ITextProjection* Mapping() const { return mapping_.get(); }
    const php::nodes::GlobalCodeNode& File() const { return *file_; }
    const std::u16string& Code() const { return code_; }

    /// The document's text after the action's edits.
    std::string Applied(const CodeAction& action) const {
        // Tests expect this literal for actions that carry a command and no text edits.
        if (!action.edit || !action.edit->Changes)
            return "(no edit)";
        std::vector<protocol::TextEdit> edits;
        for (const auto& [uri, list] : *action.edit->Changes)
            edits.insert(edits.end(), list->begin(), list->end());
        // From the last edit to the first: each replacement then leaves the offsets of those still
        // to come untouched. Ranges refer to the original text, so with edits at 6 and 30 the one
        // at 30 has to go first.
        std::sort(edits.begin(), edits.end(), [&](const auto& a, const auto& b) {
            return utils::ProtocolSpanUtils::GetPos(a.Range.Start, *text_) >
                   utils::ProtocolSpanUtils::GetPos(b.Range.Start, *text_);
        });
        std::u16string result = code_;
        for (const auto& edit : edits) {
            const Span span = utils::ProtocolSpanUtils::ToSpan(edit.Range, *text_);
            result.replace(span.Start(), span.Length(), edit.NewText.value_or(u""));
        }
        return U8(result);
    }

    /// The class reference named `name` in the document's tree.
    const php::syntax::ast::ClassTypeRef* TypeRefNamed(std::u16string_view name) const {
        // Stays null when nothing matches, which callers have to check. The node belongs to the
        // tree behind file_.
        const php::syntax::ast::ClassTypeRef* found = nullptr;
        // The walk takes a mutable root, hence the cast; the callback reads the elements and
        // changes none.
        php::refactoring::codeactions::CodeActionsResolver::ForEachIntersecting(
            const_cast<php::syntax::ast::GlobalCode*>(&file_->Root()), Span(0, static_cast<int32_t>(code_.size())),
            [&](php::syntax::ast::LangElement* element) {
                // The comparison is exact in case, so "foo" and "Foo" are different references. Of
                // several matches the first visited is kept.
                if (auto* ref = dynamic_cast<php::syntax::ast::ClassTypeRef*>(element))
                    if (!found && ref->ClassName().Name().View() == name)
                        found = ref;
            });
        return found;
    }

private:
    std::shared_ptr<php::controlflow::analysis::testing::FlowProject> project_;
    std::vector<std::shared_ptr<const php::nodes::GlobalCodeNode>> others_;
    std::shared_ptr<const php::nodes::GlobalCodeNode> file_;
    std::shared_ptr<quorvale::text::snapshot::TextSnap> text_;
    std::shared_ptr<php::codesense::parser::TokensBuffer> tokens_;
    std::unique_ptr<projection::ITextProjection> mapping_;
    std::u16string code_;
    std::u16string path_;
    int32_t caret_ = -1;
    // Read by Open alone, so a change made after it has no effect on the text.
    bool markCaret_ = true;
};

} // namespace quorvale::languageserver::codeactions::testing
