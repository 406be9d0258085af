/*
 * Builds small PHP projects for tests and turns lists of references into text that can be compared
 * with one expected string. MakeFixture strips the caret mark, adds the files to a project, and
 * only then creates the type provider and settles the searched element. It fills Files and Codes
 * in step, and DescribeReferences relies on that shared index to cut a reference's text out of its
 * file's code.
 */
#include "ReferenceSearchSupport.h"

#include "syntax/PHPDocBlock.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "text/Utf.h"

#include "refactoring/visitors/FindNodeVisitor.h"

#include <cxxabi.h>
#include <stdexcept>
#include <typeinfo>

namespace quorvale::php::refactoring::testing {

namespace {

std::string ClassName(const syntax::ast::LangElement* element) {
    if (!element)
        return "none";
    // The families, not the parser's specialised classes.
    if (dynamic_cast<const syntax::ast::StringLiteral*>(element))
        return "StringLiteral";
    if (dynamic_cast<const syntax::ast::DirectFcnCall*>(element))
        return "DirectFcnCall";
    if (dynamic_cast<const syntax::ast::DirectVarUse*>(element))
        return "DirectVarUse";
    if (dynamic_cast<const syntax::PHPDocBlock*>(element))
        return "PHPDocBlock";
    // Other classes go by their run-time type, hence the dereference inside typeid. The demangled
    // buffer comes from malloc and is released with free, which accepts the null left by a failed
    // call.
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(*element).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(*element).name();
    std::free(demangled);
    const std::size_t last = name.rfind("::");
    return last == std::string::npos ? name : name.substr(last + 2);
}

std::string BaseName(std::u16string_view path) {
    const std::size_t slash = path.rfind(u'/');
    return text::Utf16ToUtf8(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

} // namespace

Fixture MakeFixture(const std::vector<FixtureFile>& files, const SearchedElement& searched) {
    Fixture fixture;
    fixture.Project = TestProject::Create();
    std::shared_ptr<const nodes::GlobalCodeNode> caretFile;
    int32_t caret = -1;
    for (const FixtureFile& file : files) {
        std::u16string code(file.Code);
        // The mark's offset is also the caret's offset once the mark is gone: in "<?php $‸x" it
        // stands at 7, and after the erase 7 is the x.
        const std::size_t at = code.find(CaretMark);
        if (at != std::u16string::npos)
            code.erase(at, 1);
        auto node = fixture.Project->Add(file.Path, code);
        if (at != std::u16string::npos) {
            caretFile = node;
            caret = static_cast<int32_t>(at);
        }
        fixture.Files.push_back(node);
        fixture.Codes.push_back(std::move(code));
    }
    // Created after the loop, so the project already holds every file.
    fixture.Provider = RefactoringTypeProvider::Create(fixture.Project->Tables());
    // A name wins over a caret mark. This branch needs at least one file, since it calls front().
    // With neither name nor mark, Element stays null.
    if (searched.Name) {
        auto first = std::static_pointer_cast<const nodes::GlobalCodeNode>(fixture.Files.front());
        fixture.Element = std::make_shared<const implementation::NodeInfo>(
            first, nullptr, searched.Name, std::vector<syntax::QualifiedName>{}, searched.Kind, syntax::Span::Invalid());
    } else if (caretFile) {
        fixture.Element =
            visitors::FindNodeVisitor::FindNodeAt(caretFile, caret, fixture.Provider.get(), searched.ResolveAliases);
        if (!fixture.Element)
            throw std::runtime_error("no element at the caret");
    }
    return fixture;
}

std::string DescribeReferences(const Fixture& fixture, const std::vector<NodeReference>& references) {
    std::string text;
    for (const NodeReference& reference : references) {
        if (!text.empty())
            text += "; ";
        std::u16string_view code;
        std::string file = "?";
        // Files are matched by pointer, not by path. A reference to a file outside the fixture
        // keeps "?" and empty code, so a span with any length prints "<invalid>".
        for (std::size_t i = 0; i < fixture.Files.size(); ++i)
            if (fixture.Files[i].get() == reference.File().get()) {
                code = fixture.Codes[i];
                file = BaseName(reference.File()->FilePath().View());
            }
        if (fixture.Files.size() > 1)
            text += file + ":";
        const syntax::Span span = reference.Span();
        if (span.IsValid() && span.Start() + span.Length() <= static_cast<int32_t>(code.size()))
            text += text::Utf16ToUtf8(code.substr(static_cast<std::size_t>(span.Start()),
                                                  static_cast<std::size_t>(span.Length())));
        else
            text += "<invalid>";
        text += reference.IsDefinite() ? " D" : " P";
        if (reference.IsDeclaration())
            text += ",decl";
        if (reference.IncludesDollar())
            text += ",$";
        if (reference.IsWrittenDifferently())
            text += ",~";
        text += " " + ClassName(reference.Element());
    }
    return text;
}

} // namespace quorvale::php::refactoring::testing
