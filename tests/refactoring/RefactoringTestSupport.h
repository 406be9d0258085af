// Files parsed into a project for the refactoring tests, carets marked in
// their text, and the element finder's answers written as text.
#pragma once

#include "nodes/GlobalCodeNode.h"
#include "project/container/ProjectContainer.h"
#include "refactoring/NodeInfo.h"
#include "syntax/LanguageFeatures.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace quorvale::php::refactoring::testing {

/// The caret marker in test snippets.
inline constexpr char16_t CaretMark = u'\u2038';

/// A project of files parsed from text, with flow analysis installed, so
/// type questions and declarations in source have answers.
class TestProject final : public nodes::project::containers::ProjectContainer {
    struct Token {};

public:
    explicit TestProject(Token) {}
    ~TestProject() override;
    static std::shared_ptr<TestProject> Create();

    text::SharedString ProjectName() const override { return text::SharedString::Make(u"refactoring"); }
    text::SharedString ProjectDir() const override { return {}; }
    bool EnableComposerNodes() const override { return false; }
    bool EnableFileWatcher() const override { return false; }

    /// Parses and stores the file.
    std::shared_ptr<const nodes::GlobalCodeNode>
    Add(std::u16string path, std::u16string code,
        syntax::LanguageFeatures features = syntax::LanguageFeatures::PhpLevel84);
};

/// A snippet with one caret mark, parsed alone into a fresh project.
struct CaretFile {
    std::shared_ptr<TestProject> Project;
    std::shared_ptr<const nodes::GlobalCodeNode> File;
    std::u16string Code;
    int32_t Caret = -1;
};
CaretFile ParseWithCaret(std::u16string_view snippet, std::u16string path = u"/test/caret.php");

/// "Method", "Field+Private", "Type+Alias", "Method|ClassConstant" ...
std::string KindText(::quorvale::languageserver::protocol::NodeKind kind);
/// "function f", "method m", "closure", "class A\B", "namespace A", "file",
/// or the statement's keyword with its line ("switch@3"); "" for none.
std::string ScopeText(const syntax::ast::LangElement* scope, std::u16string_view code);
/// The answer as one line: kind, name, type names, scope and spanned text.
std::string Describe(const implementation::NodeInfo* info, std::u16string_view code);

/// One caret row: the snippet (with the caret mark) and the answer `Describe` gives.
struct CaretCase {
    const char* Name;
    const char16_t* Code;
    const char* Expected;
    bool ResolveAliases = true;
};
/// The element finder's answer for the row, over the project's type provider.
std::string FindAtCaret(const CaretCase& row);
/// Expects every row's answer.
void RunCaretTable(std::span<const CaretCase> rows);

} // namespace quorvale::php::refactoring::testing
