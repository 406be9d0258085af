// The language levels, one class each: a level reports what the next newer
// level introduced, then continues with that level's operation, so that a
// visitor for 7.0 reports everything from 7.1 on. The classes are small and
// only make sense as one chain, so they share this header.
#pragma once

#include "flow/validation/BasePhpAnalysis.h"

namespace quorvale::php::nodes::validation {

// The newest level, so its parent is the shared base class and not another level. Each older level
// derives from the next newer one, down to Php54Analysis, and an operation that a level does not
// override goes to the nearest newer level that does. Every level inherits its constructors and
// adds no fields, so all of them are built the same way.
class Php85Analysis : public BasePhpAnalysis {
public:
    using BasePhpAnalysis::BasePhpAnalysis;

protected:
    // PHP 8 no longer compiles the cast.
    void CheckUnsetCast(syntax::ast::UnaryEx& x) override;
};

class Php84Analysis : public Php85Analysis {
public:
    using Php85Analysis::Php85Analysis;

protected:
    // Overridden again at 5.6 and 5.5, so for a 5.5 visitor the checks run from Php55Analysis
    // through Php56Analysis to this one.
    void CheckBinaryEx(syntax::ast::BinaryEx& x) override;
    void CheckDirectCall(syntax::ast::DirectFcnCall& x) override;
};

class Php83Analysis : public Php84Analysis {
public:
    using Php84Analysis::Php84Analysis;
    void VisitNewEx(syntax::ast::NewEx& x) override;
    void VisitGlobalConstUse(syntax::ast::GlobalConstUse& x) override;
    void VisitPseudoConstUse(syntax::ast::PseudoConstUse& x) override;
    void VisitFieldDeclList(syntax::ast::FieldDeclList& x) override;

protected:
    // Implicit nullability is deprecated from PHP 8.4 on. The empty body silences the check for
    // 8.3 and for every older level, since none of them overrides it again.
    void CheckImplicitNullableParameter(syntax::ast::FormalParam&) override {}
};

class Php82Analysis : public Php83Analysis {
public:
    using Php83Analysis::Php83Analysis;
    // Typed class constants came with PHP 8.3. Constant lists are also checked at 8.1, 8.0 and
    // 7.0: a 7.0 visitor enters at Php70Analysis and goes on to Php80Analysis, because 7.1 to 7.4
    // have no override of their own.
    void VisitConstDeclList(syntax::ast::ConstDeclList& x) override;
};

class Php81Analysis : public Php82Analysis {
public:
    using Php82Analysis::Php82Analysis;
    void VisitNamedTypeDecl(syntax::ast::NamedTypeDecl& x) override;
    void VisitConstDeclList(syntax::ast::ConstDeclList& x) override;
};

class Php80Analysis : public Php81Analysis {
public:
    using Php81Analysis::Php81Analysis;
    void VisitLongIntLiteral(syntax::ast::LongIntLiteral& x) override;
    // PHP 8.1 added readonly properties, which can be written as a field or as a promoted
    // constructor parameter, so the field and parameter visits both matter at this level.
    void VisitFieldDeclList(syntax::ast::FieldDeclList& x) override;
    void VisitFieldDecl(syntax::ast::FieldDecl& x) override;
    void VisitFormalParam(syntax::ast::FormalParam& x) override;
    void VisitConstDeclList(syntax::ast::ConstDeclList& x) override;
    void VisitActualParam(syntax::ast::ActualParam& x) override;
    void VisitIntersectionTypeRef(syntax::ast::IntersectionTypeRef& x) override;
};

class Php74Analysis : public Php80Analysis {
public:
    using Php80Analysis::Php80Analysis;
    void VisitDirectVarUse(syntax::ast::DirectVarUse& x) override;
    void VisitIndirectVarUse(syntax::ast::IndirectVarUse& x) override;
    void VisitIndirectFcnCall(syntax::ast::IndirectFcnCall& x) override;
    void VisitMatchEx(syntax::ast::MatchEx& x) override;
    // PHP 8.0 let a catch omit its variable, while 7.1 allowed several types in one catch, hence
    // the second override in Php70Analysis.
    void VisitCatchItem(syntax::ast::CatchItem& x) override;
    void VisitAttributeGroup(syntax::ast::AttributeGroup& x) override;
    void VisitAttribute(syntax::ast::AttributeElement& x) override;
    void VisitActualParam(syntax::ast::ActualParam& x) override;
    void VisitFormalParam(syntax::ast::FormalParam& x) override;
    void VisitPseudoClassConstUse(syntax::ast::PseudoClassConstUse& x) override;
    void VisitMethodDecl(syntax::ast::MethodDecl& x) override;
    void VisitFunctionDecl(syntax::ast::FunctionDecl& x) override;
    void VisitLambdaFunctionExpr(syntax::ast::LambdaFunctionExpr& x) override;
    // Throw became an expression in PHP 8.0; before that it could only stand as a statement.
    void VisitThrowEx(syntax::ast::ThrowEx& x) override;

protected:
    void CheckDirectCall(syntax::ast::DirectFcnCall& x) override;
    // Deprecated, not yet removed, below 8.0.
    void CheckUnsetCast(syntax::ast::UnaryEx& x) override { BasePhpAnalysis::CheckUnsetCast(x); }
    // `$a{0}` still compiles in 7.4 and was removed in PHP 8.0, so this level and every older one
    // drop the check.
    void CheckItemUseWithCurlyBraces(syntax::ast::ItemUse&) override {}
    // Takes the signature and not the declaration, so functions, methods and closures can share
    // it.
    void CheckTrailingParameterComma(const syntax::ast::Signature& signature);
};

class Php73Analysis : public Php74Analysis {
public:
    using Php74Analysis::Php74Analysis;
    void VisitLambdaFunctionExpr(syntax::ast::LambdaFunctionExpr& x) override;
    void VisitArrayEx(syntax::ast::ArrayEx& x) override;
    void VisitValueAssignEx(syntax::ast::ValueAssignEx& x) override;
    void VisitFieldDeclList(syntax::ast::FieldDeclList& x) override;
    // Digit separators such as `1_000` are new in PHP 7.4 for integers and floats alike, hence
    // both literal visits. Integers have a further override in Php80Analysis, as PHP 8.1 added the
    // `0o` prefix.
    void VisitLongIntLiteral(syntax::ast::LongIntLiteral& x) override;
    void VisitDoubleLiteral(syntax::ast::DoubleLiteral& x) override;
};

class Php72Analysis : public Php73Analysis {
public:
    using Php73Analysis::Php73Analysis;
    void VisitInstanceOfEx(syntax::ast::InstanceOfEx& x) override;
    void VisitIndirectFcnCall(syntax::ast::IndirectFcnCall& x) override;
    void VisitDirectStMtdCall(syntax::ast::DirectStMtdCall& x) override;
    void VisitIndirectStMtdCall(syntax::ast::IndirectStMtdCall& x) override;
    void VisitNewEx(syntax::ast::NewEx& x) override;
    void VisitIssetEx(syntax::ast::IssetEx& x) override;
    void VisitUnsetStmt(syntax::ast::UnsetStmt& x) override;
    // Destructuring lists and array literals share the ArrayEx node but arrive through separate
    // visits, so a rule for both forms needs both overrides.
    void VisitListEx(syntax::ast::ArrayEx& x) override;
    void VisitArrayEx(syntax::ast::ArrayEx& x) override;

protected:
    void CheckDirectCall(syntax::ast::DirectFcnCall& x) override;
    /// A comma after the last element, up to `closeEnd` (the closing parenthesis's end).
    void CheckTrailingComma(int32_t lastEnd, int32_t closeEnd);
    void CheckCallTrailingComma(const syntax::ast::CallSignature& signature);
    void CheckListReferences(const syntax::ast::ArrayEx& x);
};

class Php71Analysis : public Php72Analysis {
public:
    using Php72Analysis::Php72Analysis;

protected:
    // PHP 7.2 deprecated the `(unset)` cast, so 7.1 and older stay silent. That leaves three
    // outcomes along the chain: nothing up to 7.1, the base class's check for 7.2 to 7.4, and the
    // Php85Analysis check from 8.0 on.
    void CheckUnsetCast(syntax::ast::UnaryEx&) override {}
};

class Php70Analysis : public Php71Analysis {
public:
    using Php71Analysis::Php71Analysis;
    void VisitNullableTypeRef(syntax::ast::NullableTypeRef& x) override;
    void VisitCatchItem(syntax::ast::CatchItem& x) override;
    void VisitConstDeclList(syntax::ast::ConstDeclList& x) override;
};

class Php56Analysis : public Php70Analysis {
public:
    using Php70Analysis::Php70Analysis;
    void VisitUseStatement(syntax::ast::UseStatement& x) override;
    void VisitAnonymousTypeDecl(syntax::ast::AnonymousTypeDecl& x) override;
    void VisitFunctionDecl(syntax::ast::FunctionDecl& x) override;
    void VisitMethodDecl(syntax::ast::MethodDecl& x) override;
    void VisitYieldFromEx(syntax::ast::YieldFromEx& x) override;

protected:
    void CheckBinaryEx(syntax::ast::BinaryEx& x) override;
};

class Php55Analysis : public Php56Analysis {
public:
    using Php56Analysis::Php56Analysis;
    void VisitUseStatement(syntax::ast::UseStatement& x) override;
    // PHP 5.6 added `...` on both sides of a call, collecting in a parameter list and unpacking in
    // an argument list.
    void VisitFormalParam(syntax::ast::FormalParam& x) override;
    void VisitActualParam(syntax::ast::ActualParam& x) override;
    void VisitValueAssignEx(syntax::ast::ValueAssignEx& x) override;
    void VisitConstantDecl(syntax::ast::ConstantDecl& x) override;
    void VisitGlobalConstantDecl(syntax::ast::GlobalConstantDecl& x) override;

protected:
    void CheckBinaryEx(syntax::ast::BinaryEx& x) override;

private:
    // PHP 5.6 allowed expressions such as `ONE * 2` as constant values.
    void CheckConstantValue(const syntax::ast::ConstantDecl& x);
};

// The far end of the chain: a visitor of this class inherits the overrides of all newer levels, so
// a change in any of them also affects 5.4.
class Php54Analysis : public Php55Analysis {
public:
    using Php55Analysis::Php55Analysis;
    void VisitYieldEx(syntax::ast::YieldEx& x) override;
    void VisitFinallyItem(syntax::ast::FinallyItem& x) override;
    void VisitForeachStmt(syntax::ast::ForeachStmt& x) override;
    void VisitItemUse(syntax::ast::ItemUse& x) override;
};

} // namespace quorvale::php::nodes::validation
