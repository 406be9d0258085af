// What every parsed PHP unit of the semantic model keeps besides its tree:
// the comments, the global type aliases, the project and the declarations
// the node factory recorded, and the flags it set.
#pragma once

#include "nodes/CodeComments.h"
#include "nodes/ConstantDeclarationInfo.h"
#include "parser/CodeSourceUnit.h"
#include "text/ILineBreaks.h"
#include "types/nodes/SourceUnitInterfaces.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace quorvale::php::syntax::ast {
class TypeDecl;
class FunctionDecl;
class LambdaFunctionExpr;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::doccomments {
class DocBlock;
class TypeAliasTag;
} // namespace quorvale::php::doccomments

namespace quorvale::php::nodes::project {
class IProject;
}

namespace quorvale::php::nodes {

class INodeSpanFactory;

/// The type aliases a project's PHPStan configuration gives one folder.
class ITypeDefsContext {
public:
    virtual ~ITypeDefsContext() = default;
    virtual std::vector<const doccomments::TypeAliasTag*> TypeDefs() const = 0;
};

/// The records are written once, by the thread that parses the unit, before
/// the unit is shared; readers only read them afterwards.
class SemanticSourceUnit : public syntax::CodeSourceUnit,
                           public ISourceUnitWithTypeDefs,
                           public ISourceUnitWithProject {
public:
    /// Unit flags the node factory sets (read by the framework support).
    enum UnitFlags : int32_t {
        HasStaticCall = 4,
        HasBladeStaticCall = 8,
        HasViewStaticCall = 16,
        HasLoadViewsCall = 32,
        HasConfigurePackage = 64,
    };

    SemanticSourceUnit(std::u16string code, std::u16string filePath, syntax::LanguageFeatures features);
    ~SemanticSourceUnit() override;

    /// Keeps a parsed doc block the unit's records point into.
    doccomments::DocBlock& KeepDocBlock(std::unique_ptr<doccomments::DocBlock> block);

    const std::shared_ptr<const CodeComments>& Comments() const noexcept { return comments_; }
    void SetComments(std::shared_ptr<const CodeComments> comments) {
        comments_ = comments ? std::move(comments) : CodeComments::Empty();
    }

    /// The type aliases of the file's global doc blocks, in block and entry order.
    const std::vector<const doccomments::TypeAliasTag*>& GlobalTypeAliases() const noexcept { return typeAliases_; }
    void SetGlobalTypeAliases(std::vector<const doccomments::TypeAliasTag*> aliases) {
        typeAliases_ = std::move(aliases);
    }
    /// The file's global type aliases followed by those that the project's
    /// PHPStan configuration gives the file's folder. The configuration
    /// context is made on first use (through the provider) and kept.
    std::vector<const doccomments::TypeAliasTag*> TypeDefs() const override;
    /// Makes the PHPStan configuration context of a project's folder, or
    /// none when the project has no PHPStan framework; none until the
    /// framework support installs one.
    using TypeDefsHook = std::function<std::shared_ptr<const ITypeDefsContext>(const project::IProject& project,
                                                                               std::u16string_view directory)>;
    static void SetTypeDefsProvider(TypeDefsHook hook);

    /// The line table of the unit's text, made on first use (and before the
    /// text is freed, so positions stay right after it).
    const syntax::ILineBreaks& LineBreaks() const;
    /// The same table, for holders that may outlive the unit.
    std::shared_ptr<const syntax::ILineBreaks> SharedLineBreaks() const;
    void FreeCode() override;

    int32_t Flags() const noexcept { return flags_; }
    void AddFlag(int32_t flag) noexcept { flags_ |= flag; }
    bool HasStrictTypes() const noexcept { return strictTypes_; }
    void SetStrictTypes(bool strict) noexcept { strictTypes_ = strict; }

    // The six entries kept in fields rather than the property bag.
    std::shared_ptr<const project::IProject> Project() const noexcept override { return project_.lock(); }
    /// Remembers the project without owning it: the project holds its units
    /// (through its files, tables and problem lists), so owning it back
    /// would keep both alive forever.
    void SetProject(const std::shared_ptr<const project::IProject>& project) { project_ = project; }
    const std::vector<syntax::ast::TypeDecl*>& DeclaredTypes() const noexcept { return types_; }
    void SetDeclaredTypes(std::vector<syntax::ast::TypeDecl*> types) { types_ = std::move(types); }
    const std::vector<syntax::ast::FunctionDecl*>& DeclaredFunctions() const noexcept { return functions_; }
    void SetDeclaredFunctions(std::vector<syntax::ast::FunctionDecl*> functions) { functions_ = std::move(functions); }
    const std::vector<ConstantDeclarationInfo>& DeclaredConstants() const noexcept { return constants_; }
    void SetDeclaredConstants(std::vector<ConstantDeclarationInfo> constants) { constants_ = std::move(constants); }
    const std::vector<syntax::ast::LambdaFunctionExpr*>& LambdaExpressions() const noexcept { return lambdas_; }
    void SetLambdaExpressions(std::vector<syntax::ast::LambdaFunctionExpr*> lambdas) { lambdas_ = std::move(lambdas); }
    const std::shared_ptr<const INodeSpanFactory>& NodeSpanFactory() const noexcept { return spanFactory_; }
    void SetNodeSpanFactory(std::shared_ptr<const INodeSpanFactory> factory) { spanFactory_ = std::move(factory); }

private:
    std::shared_ptr<const CodeComments> comments_ = CodeComments::Empty();
    std::vector<const doccomments::TypeAliasTag*> typeAliases_;
    std::vector<std::unique_ptr<doccomments::DocBlock>> keptDocBlocks_;
    std::weak_ptr<const project::IProject> project_;
    std::vector<syntax::ast::TypeDecl*> types_;
    std::vector<syntax::ast::FunctionDecl*> functions_;
    std::vector<ConstantDeclarationInfo> constants_;
    std::vector<syntax::ast::LambdaFunctionExpr*> lambdas_;
    std::shared_ptr<const INodeSpanFactory> spanFactory_;
    mutable std::once_flag lineBreaksOnce_;
    mutable std::shared_ptr<const syntax::ILineBreaks> lineBreaks_;
    mutable std::once_flag typeDefsOnce_;
    mutable std::shared_ptr<const ITypeDefsContext> typeDefsContext_;
    int32_t flags_ = 0;
    bool strictTypes_ = false;
};

} // namespace quorvale::php::nodes
