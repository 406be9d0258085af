/*
 * Runs a unit's single parse, then stores the comments and type aliases it yields; one flag both
 * blocks a second parse and ends access to the snapshot.
 */
#include "nodes/AstSourceUnit.h"

#include "nodes/AstHelpers.h"
#include "nodes/PhpNodesFactory.h"
#include "nodes/TokensCollection.h"
#include "text/Exceptions.h"
#include "types/errors/ErrorSink.h"

#include <exception>

namespace quorvale::php::nodes {

AstSourceUnit::AstSourceUnit(std::u16string text, std::u16string filePath, syntax::LanguageFeatures features, int32_t)
    : SemanticSourceUnit(std::move(text), std::move(filePath), features) {}

void AstSourceUnit::Parse(PhpNodesFactory& factory, controlflow::analysis::errors::ErrorSink& errors) {
    if (parsed_)
        throw InvalidOperationException("Parse() expected to be called once only!");
    // Set before the work starts, so a parse that fails still counts and cannot be retried.
    parsed_ = true;
    TokensCollection tokens;
    try {
        CodeSourceUnit::Parse(&factory, &errors, &tokens);
        SetComments(tokens.TakeComments());
        // Needs the comments stored just above; a standard exception here also discards the
        // finished tree.
        SetGlobalTypeAliases(AstHelpers::CollectGlobalTypeAliases(*this, Comments()->PhpDocBlocks()));
    } catch (const std::exception&) {
        // A unit without a tree has no declarations; the caller sees that.
        SetAst(nullptr);
    }
}

bool AstSourceUnit::TryGetSnapshot(std::u16string& text) const {
    // After a failed parse this is false too, and `text` stays untouched.
    if (parsed_)
        return false;
    text = std::u16string(Code());
    return true;
}

} // namespace quorvale::php::nodes
