/*
 * Looks a class up by parsing the library files in order on each call and returning the first
 * top-level declaration whose name matches, or null when there is none.
 */
#include "TestDiscoverySupport.h"

#include "syntax/ast/Declarations.h"
#include "syntax/ast/Statements.h"

namespace quorvale::php::testadapter::phpunit {

const syntax::ast::TypeDecl* ResolvingDiscoverer::ResolveClass(const syntax::QualifiedName& name) {
    for (const std::u16string& path : library_) {
        std::optional<ParsedFile> file = ParseSourceFile(path);
        if (!file)
            continue;
        // The caller gets a raw pointer into this tree, so its owner must live as long as the
        // discoverer.
        kept_.push_back(file->Owner);
        for (const syntax::ast::Statement* statement : file->Root->Statements())
            if (const auto* type = dynamic_cast<const syntax::ast::TypeDecl*>(statement))
                if (type->QualifiedName() == name.WithFullyQualified(false) || type->QualifiedName() == name)
                    return type;
    }
    return nullptr;
}

} // namespace quorvale::php::testadapter::phpunit
