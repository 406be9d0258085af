/*
 * Builds the chain of composers for a formatting run from one fixed table. Rows lists the
 * composers outer end first, each with an optional condition on the settings and a function that
 * creates it. ConstructComposers walks the table backwards, so each composer is handed the one
 * built just before it as its inner neighbour, and the last one built becomes the entry of the
 * chain. PlannedRows reads the same table but only evaluates the conditions. The order of the rows
 * is therefore the order in which a token passes through the composers.
 */
#include "formatter/PhpComposerFactory.h"

#include "formatter/AligningComposer.h"
#include "formatter/ArrowCompacting.h"
#include "formatter/BlankLinesLimitter.h"
#include "formatter/CodeConversionComposer.h"
#include "formatter/CommentComposer.h"
#include "formatter/ControlflowNewLineComposer.h"
#include "formatter/ElementsWrapComposer.h"
#include "formatter/EmptyFuncCompacting.h"
#include "formatter/EmptyLineComposer.h"
#include "formatter/ExpressionIndentComposer.h"
#include "formatter/GlueGuardComposer.h"
#include "formatter/HeadersCompactingComposer.h"
#include "formatter/HeredocCompacting.h"
#include "formatter/IndentComposer.h"
#include "formatter/IndentOffsetComposer.h"
#include "formatter/LambdaIndentComposer.h"
#include "formatter/MergingComposer.h"
#include "formatter/NewLineComposer.h"
#include "formatter/NewSingleExprIndentComposer.h"
#include "formatter/PrettyPrintComposer.h"
#include "formatter/PrintingComposer.h"
#include "formatter/ReformatComposer.h"
#include "formatter/ReturnTypeCompacting.h"
#include "formatter/SingleExprIndentComposer.h"
#include "formatter/TokenCompactingComposer.h"
#include "formatter/TokenPrintingComposer.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/KnownSettings.h"
#include "parser/CodeSourceUnit.h"
#include "syntax/ast/Statements.h"

#include <array>
#include <functional>

namespace quorvale::php::formatter {

using settings::FormatSettingExtensions2;
using settings::KnownSettings;
using syntax::Tokens;

namespace {

// What a create function may draw on, filled anew for each row. It lives only for that one call,
// so a composer must take the pointers out of it and not keep the struct itself. Printer is null
// while the printer's own row is being built.
struct RowInput {
    settings::IFormatSettings& Settings;
    visitor::TreeContext* Context;
    PhpComposerBuilder& Builder;
    syntax::Span Selection;
    IFormattingComposer* Inner;
    /// The chain's innermost composer, once built.
    IFormattingComposer* Printer;
};

using Condition = bool (*)(settings::IFormatSettings&);
using Make = std::unique_ptr<IFormattingComposer> (*)(RowInput&);

// Conditions and create functions are plain function pointers, which lets the table be constexpr.
// They cannot capture anything, so whatever they need has to come through their argument.
struct Row {
    int Number;
    const char* Composer;
    /// Null: always present.
    Condition When;
    /// Null: not built yet, skipped.
    Make Create;
    // Rows kept in the Identity configuration: 1, 2, 3, 16 and 26, that is merging, the three
    // token compactors and the printer.
    bool InIdentity;
};

// The setting is a template argument, so each one yields its own function with the signature of
// Condition and fits straight into the table.
template <const auto& Setting>
bool IsOn(settings::IFormatSettings& settings) {
    return FormatSettingExtensions2::GetSettingValue(settings, Setting);
}

// One row serves all six alignments, so a single setting is enough to bring it in. The composer
// gets the settings too, to tell which of them are on.
bool AnyAlignment(settings::IFormatSettings& s) {
    return IsOn<KnownSettings::ArrayInitializersAlignKeyValuePairs>(s) ||
           IsOn<KnownSettings::AlignConsecutiveAssignments>(s) || IsOn<KnownSettings::AlignConstants>(s) ||
           IsOn<KnownSettings::AlignProperties>(s) || IsOn<KnownSettings::AlignEnumCases>(s) ||
           IsOn<KnownSettings::AlignMatchArmBodies>(s);
}

bool HasExpressionIndent(settings::IFormatSettings& s) {
    // Values outside the four members build no expression composer.
    auto mode = FormatSettingExtensions2::GetSettingValue(s, KnownSettings::MultilineExprsIndent);
    return mode == settings::MultilineExpression::Leave || mode == settings::MultilineExpression::Indent ||
           mode == settings::MultilineExpression::NewIndent;
}

// Instantiated for comments, doc comments and white space; the token kind is a template argument
// so that the function still matches Make.
template <Tokens Code>
std::unique_ptr<IFormattingComposer> Compacting(RowInput& in) {
    return std::make_unique<TokenCompactingComposer>(Code, in.Context, in.Inner, &in.Builder, &in.Builder.Texts());
}

// Buffer() is null when the provider is not a TokensBuffer, and it is passed on as it is.
std::unique_ptr<IFormattingComposer> Merging(RowInput& in) {
    return std::make_unique<MergingComposer>(in.Builder.Buffer(), in.Builder.SourceText(), in.Inner);
}

// Besides its neighbour this composer gets the innermost one. That works because the printer is
// built before every other row.
std::unique_ptr<IFormattingComposer> Reformat(RowInput& in) {
    return std::make_unique<ReformatComposer>(in.Context, in.Inner, &in.Builder, &in.Settings, in.Printer,
                                              &in.Builder.Texts());
}

std::unique_ptr<IFormattingComposer> BlankLines(RowInput& in) {
    return std::make_unique<BlankLinesLimitter>(in.Context, in.Inner, &in.Builder, &in.Settings, in.Builder.Buffer(),
                                                &in.Builder.Texts());
}

// For composers whose constructor takes just the context, the neighbour and the whitespace
// service; the builder serves as the last. One that needs more gets a function of its own.
template <class T>
std::unique_ptr<IFormattingComposer> Plain(RowInput& in) {
    return std::make_unique<T>(in.Context, in.Inner, &in.Builder);
}

template <class T>
std::unique_ptr<IFormattingComposer> WithSettings(RowInput& in) {
    return std::make_unique<T>(in.Context, in.Inner, &in.Builder, &in.Settings);
}

// The tab size comes from the builder and not from the settings, so composers that take it work
// with the same clamped value.
std::unique_ptr<IFormattingComposer> Indent(RowInput& in) {
    return std::make_unique<IndentComposer>(in.Context, in.Inner, &in.Builder, &in.Settings, in.Builder.TabSize(),
                                            in.Selection, in.Builder.Buffer(), in.Builder.SourceText(),
                                            &in.Builder.Texts());
}

std::unique_ptr<IFormattingComposer> IndentOffset(RowInput& in) {
    return std::make_unique<IndentOffsetComposer>(in.Context, in.Inner, &in.Builder, in.Builder.TabSize(),
                                                  &in.Builder.Texts());
}

std::unique_ptr<IFormattingComposer> Comments(RowInput& in) {
    return std::make_unique<CommentComposer>(in.Context, in.Inner, &in.Builder, in.Builder.TabSize(),
                                             in.Builder.SourceText(), &in.Builder.Texts());
}

/// The level the document was parsed at; every level without a parsed unit.
syntax::LanguageFeatures DocumentLevel(const RowInput& in) {
    const syntax::CodeSourceUnit* unit = in.Context ? in.Context->SourceUnit() : nullptr;
    return unit ? unit->Features() : syntax::LanguageFeatures::PhpLevel84;
}

std::unique_ptr<IFormattingComposer> CodeConversion(RowInput& in) {
    return std::make_unique<CodeConversionComposer>(in.Context, in.Inner, &in.Builder, &in.Settings, DocumentLevel(in));
}

// Takes the level from the same place as CodeConversion, so both rows go by one language level.
std::unique_ptr<IFormattingComposer> GlueGuard(RowInput& in) {
    return std::make_unique<GlueGuardComposer>(in.Context, in.Inner, &in.Builder, DocumentLevel(in));
}

std::unique_ptr<IFormattingComposer> Aligning(RowInput& in) {
    return std::make_unique<AligningComposer>(in.Context, in.Inner, &in.Builder, &in.Settings, in.Builder.Buffer(),
                                              &in.Builder.Texts());
}

std::unique_ptr<IFormattingComposer> ExpressionIndent(RowInput& in) {
    auto mode = FormatSettingExtensions2::GetSettingValue(in.Settings, KnownSettings::MultilineExprsIndent);
    if (mode == settings::MultilineExpression::Leave)
        return std::make_unique<OriginalExprIndentComposer>(in.Context, in.Inner, &in.Builder, &in.Settings,
                                                            in.Builder.TabSize(), in.Builder.SourceText());
    // NewIndent reads the document's tokens; a provider that is not the
    // token buffer gets the tree-based form.
    if (mode == settings::MultilineExpression::NewIndent && in.Builder.Buffer())
        return std::make_unique<NewSingleExprIndentComposer>(in.Context, in.Inner, &in.Builder, &in.Settings,
                                                             in.Builder.TabSize(), in.Builder.Buffer(),
                                                             in.Builder.SourceText());
    // Reached for Indent, and for NewIndent without a token buffer. Other values do not get here,
    // because HasExpressionIndent has already left the row out.
    return std::make_unique<SingleExprIndentComposer>(in.Context, in.Inner, &in.Builder, &in.Settings,
                                                      in.Builder.TabSize());
}

std::unique_ptr<IFormattingComposer> LambdaIndent(RowInput& in) {
    return std::make_unique<LambdaIndentComposer>(in.Context, in.Inner, &in.Builder, &in.Settings,
                                                  in.Builder.TabSize());
}

std::unique_ptr<IFormattingComposer> ElementsWrap(RowInput& in) {
    return ElementsWrapComposer::Create(in.Inner, in.Context, &in.Settings, &in.Builder, in.Builder.Buffer());
}

// A valid selection gets the printer that works on that span. Otherwise the whole document is
// printed, and the text's length is passed along; it is 0 when there is no source text.
std::unique_ptr<IFormattingComposer> Printer(RowInput& in) {
    if (in.Selection.IsValid())
        return std::make_unique<TokenPrintingComposer>(in.Selection);
    return std::make_unique<PrintingComposer>(in.Builder.SourceText().size());
}

// Outer end first, as a token flows through the chain.
constexpr std::array<Row, PhpComposerFactory::RowCount> Rows{{
    {1, "MergingComposer", nullptr, Merging, true},
    {2, "TokenCompactingComposer(T_COMMENT)", nullptr, Compacting<Tokens::T_COMMENT>, true},
    {3, "TokenCompactingComposer(T_DOC_COMMENT)", nullptr, Compacting<Tokens::T_DOC_COMMENT>, true},
    {4, "ReformatComposer", nullptr, Reformat, false},
    {5, "EmptyLineComposer(NamespaceDecl)", nullptr, Plain<EmptyLineComposer<syntax::ast::NamespaceDecl>>, false},
    {6, "EmptyLineComposer(UseStatement)", nullptr, Plain<EmptyLineComposer<syntax::ast::UseStatement>>, false},
    {7, "EmptyFuncCompacting", IsOn<KnownSettings::DeclCompactEmptyBody>, Plain<EmptyFuncCompacting>, false},
    {8, "ElementsWrapComposer", nullptr, ElementsWrap, false},
    {9, "ReturnTypeCompacting", nullptr, WithSettings<ReturnTypeCompacting>, false},
    {10, "ControlflowNewLineComposer", nullptr, Plain<ControlflowNewLineComposer>, false},
    {11, "NewLineComposer", nullptr, WithSettings<NewLineComposer>, false},
    {12, "BlankLinesLimitter", nullptr, BlankLines, false},
    {13, "ArrowCompacting", IsOn<KnownSettings::MultilineClosureArrowOnNewLine>, Plain<ArrowCompacting>, false},
    {14, "HeredocCompacting", IsOn<KnownSettings::InlineHeredoc>, Plain<HeredocCompacting>, false},
    {15, "HeadersCompactingComposer", nullptr, Plain<HeadersCompactingComposer>, false},
    {16, "TokenCompactingComposer(T_WHITESPACE)", nullptr, Compacting<Tokens::T_WHITESPACE>, true},
    {17, "IndentComposer", nullptr, Indent, false},
    {18, "IndentOffsetComposer", IsOn<KnownSettings::OffsetPhpBlocks>, IndentOffset, false},
    {19, "PrettyPrintComposer", nullptr, WithSettings<PrettyPrintComposer>, false},
    {20, "AligningComposer", AnyAlignment, Aligning, false},
    {21, "CodeConversionComposer", nullptr, CodeConversion, false},
    {22, "ExpressionIndentComposer", HasExpressionIndent, ExpressionIndent, false},
    {23, "LambdaIndentComposer", nullptr, LambdaIndent, false},
    {24, "CommentComposer", nullptr, Comments, false},
    // Removed spaces must not glue tokens into others ("1 . 5" into "1.5").
    {25, "GlueGuardComposer", nullptr, GlueGuard, false},
    {26, "printer", nullptr, Printer, true},
}};

} // namespace

// Lists the rows of the full configuration, outer end first; neither Identity nor a missing create
// function is looked at. Six rows have a condition (7, 13, 14, 18, 20 and 22), so with all of them
// false 20 numbers come back.
std::vector<int> PhpComposerFactory::PlannedRows(settings::IFormatSettings& settings) {
    std::vector<int> rows;
    for (const Row& row : Rows)
        if (!row.When || row.When(settings))
            rows.push_back(row.Number);
    return rows;
}

std::unique_ptr<ComposerChain>
PhpComposerFactory::ConstructComposers(std::shared_ptr<settings::IFormatSettings> settings,
                                       visitor::TreeContext* context, syntax::ISourceTokenProvider* tokens,
                                       syntax::Span selection, ChainConfiguration configuration) {
    auto chain = std::make_unique<ComposerChain>();
    // The parameter is moved from here, so everything below has to use chain->settings_. The chain
    // owns the settings, the builder and the composers, which keeps the raw pointers between them
    // valid while it lives.
    chain->settings_ = std::make_shared<settings::CachingReadOnlyFormatSettings>(std::move(settings));
    chain->builder_ = std::make_unique<PhpComposerBuilder>(chain->settings_.get(), tokens, context);
    // The builder registers itself as this service in its constructor, so the check fails only if
    // that registration is dropped.
    if (!chain->builder_->GetService<IWhiteSpaceService>())
        throw InvalidOperationException("The formatting run has no whitespace service.");
    IFormattingComposer* inner = nullptr;
    IFormattingComposer* printer = nullptr;
    // The test comes before the decrement, so the unsigned index runs from 25 down to 0 and the
    // loop ends without using a wrapped value.
    for (std::size_t i = Rows.size(); i-- > 0;) {
        const Row& row = Rows[i];
        if (!row.Create || (configuration == ChainConfiguration::Identity && !row.InIdentity))
            continue;
        if (row.When && !row.When(*chain->settings_))
            continue;
        // Filled by position, so the order here must match the fields of RowInput.
        RowInput input{*chain->settings_, context, *chain->builder_, selection, inner, printer};
        chain->composers_.push_back(row.Create(input));
        // The pointer stays good when the vector grows, since only the unique_ptrs move and not
        // the composers.
        inner = chain->composers_.back().get();
        // The first composer built is taken for the printer. This relies on the printer's row
        // being last in the table, without a condition and part of Identity.
        if (!printer)
            printer = inner;
        // Rows are built from the inside out; inserting at the front gives the numbers in table
        // order, as PlannedRows does. Identity ends with 1, 2, 3, 16, 26.
        chain->rows_.insert(chain->rows_.begin(), row.Number);
    }
    chain->outer_ = inner;
    return chain;
}

} // namespace quorvale::php::formatter
