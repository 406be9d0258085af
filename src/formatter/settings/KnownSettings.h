// The 109 formatting settings, in table order. Every formatting decision
// reads one of them by name; the row number of each is its ordinal.
#pragma once

#include "formatter/settings/FormatSettingDefinition.h"

#include <array>
#include <cstddef>

namespace quorvale::php::formatter::settings {

// Defines each setting as a compile-time object and lists their addresses in one array. Arguments
// run: ordinal, name, default, group, then optionally the browsable flag and the language level.
// Because a definition knows its row, other code gets from it to a cache slot or an import rule by
// plain indexing, and All leads back from a number to the definition. When a setting is added,
// dropped or moved, the ordinals, Count and All have to change together, and the check below the
// struct stops the build when ordinals and rows disagree.
struct KnownSettings {
    // Static constexpr members are implicitly inline, so all translation units see one object and
    // one address, which is what identifies a definition. The closing false keeps the setting out
    // of the settings pages.
    static constexpr FormatSettingDefinition<MultilineExpression> MultilineExprsIndent{
        0, u"MultilineExprsIndent", MultilineExpression::Indent, FormatSettingGroup::General, false};
    // Hidden, and without an ij_php_ rule: the IDE source passes a query for it to its parent.
    static constexpr FormatSettingDefinition<int32_t> TabSize{1, u"TabSize", 4, FormatSettingGroup::General, false};
    // Kept apart from TabSize so that the two widths can differ, though both start at 4.
    static constexpr FormatSettingDefinition<int32_t> IndentSize{2, u"IndentSize", 4, FormatSettingGroup::General,
                                                                 false};
    // Without an ij_php_ rule as well, like the two widths it belongs with.
    static constexpr FormatSettingDefinition<bool> InsertSpaces{3, u"InsertSpaces", true, FormatSettingGroup::General,
                                                                false};
    // The default names no line ending of its own: Inherit stands beside the concrete CR, LF and
    // CRLF.
    static constexpr FormatSettingDefinition<NewLineType> NewLine{4, u"NewLine", NewLineType::Inherit,
                                                                  FormatSettingGroup::NewLines, false};
    // A plain int and not an optional one, so there is no unset state and a reader gets 80 when no
    // source answers.
    static constexpr FormatSettingDefinition<int32_t> MaxLineLength{5, u"MaxLineLength", 80,
                                                                    FormatSettingGroup::Wrapping, false};
    // Read from the IDE through the sorting words: "dont_sort" and unlisted words give Off, the
    // same as this default.
    static constexpr FormatSettingDefinition<UseSorting> ImportSorting{6, u"ImportSorting", UseSorting::Off,
                                                                       FormatSettingGroup::Conversions};
    // A switch of its own because the UseSorting values say nothing about case. No IDE key sets
    // it.
    static constexpr FormatSettingDefinition<bool> ImportSortingCaseSensitive{7, u"ImportSortingCaseSensitive", false,
                                                                              FormatSettingGroup::Conversions};
    // The one setting in the Indentation group; it has no IDE key.
    static constexpr FormatSettingDefinition<bool> IndentBraces{8, u"IndentBraces", false,
                                                                FormatSettingGroup::Indentation};
    // Fed by the IDE's method_brace_style key. Of the brace settings, this one and the one for
    // types start true.
    static constexpr FormatSettingDefinition<bool> OpenBraceOnNewLineForFunctions{9, u"OpenBraceOnNewLineForFunctions",
                                                                                  true, FormatSettingGroup::NewLines};
    // Has its own key, lambda_brace_style, so the function setting does not carry over to lambdas.
    static constexpr FormatSettingDefinition<bool> OpenBraceOnNewLineForLambdas{10, u"OpenBraceOnNewLineForLambdas",
                                                                                false, FormatSettingGroup::NewLines};
    // Separate from the setting for types, and with the opposite default: anonymous classes start
    // with the brace on the same line.
    static constexpr FormatSettingDefinition<bool> OpenBraceOnNewLineForAnonymousClasses{
        11, u"OpenBraceOnNewLineForAnonymousClasses", false, FormatSettingGroup::NewLines};
    // Fed by class_brace_style; "next_line_if_wrapped" counts as true here, with no regard to
    // wrapping.
    static constexpr FormatSettingDefinition<bool> OpenBraceOnNewLineForTypes{12, u"OpenBraceOnNewLineForTypes", true,
                                                                              FormatSettingGroup::NewLines};
    // Starts false, unlike types and functions, and is fed by namespace_brace_style.
    static constexpr FormatSettingDefinition<bool> OpenBraceOnNewLineForNamespaces{
        13, u"OpenBraceOnNewLineForNamespaces", false, FormatSettingGroup::NewLines};
    // Fed by block_brace_style, a single value with no split by kind of statement.
    static constexpr FormatSettingDefinition<bool> OpenBraceOnNewLineForBlocks{14, u"OpenBraceOnNewLineForBlocks",
                                                                               false, FormatSettingGroup::NewLines};
    // Starts true like catch and finally below. Each of the three has its own IDE key, so they can
    // differ.
    static constexpr FormatSettingDefinition<bool> ElseOnNewLine{15, u"ElseOnNewLine", true,
                                                                 FormatSettingGroup::NewLines};
    static constexpr FormatSettingDefinition<bool> CatchOnNewLine{16, u"CatchOnNewLine", true,
                                                                  FormatSettingGroup::NewLines};
    static constexpr FormatSettingDefinition<bool> FinallyOnNewLine{17, u"FinallyOnNewLine", true,
                                                                    FormatSettingGroup::NewLines};
    // No IDE key feeds this one, so it comes from the parent source or stays false.
    static constexpr FormatSettingDefinition<bool> EndWithNewLine{18, u"EndWithNewLine", false,
                                                                  FormatSettingGroup::NewLines};
    // Hidden but on by default, so users do not find it in the settings pages.
    static constexpr FormatSettingDefinition<bool> OffsetPhpBlocks{19, u"OffsetPhpBlocks", true,
                                                                   FormatSettingGroup::General, false};
    // Hidden and on by default too; neither of the two PHP block settings has an IDE key.
    static constexpr FormatSettingDefinition<bool> IndentHtmlByPhpBlocks{20, u"IndentHtmlByPhpBlocks", true,
                                                                         FormatSettingGroup::General, false};
    // One of three settings in the Spacing group that start true; the others are
    // SpaceAroundConcatenation and SpaceBeforeParenthesesInControlStatements.
    static constexpr FormatSettingDefinition<bool> SpaceAfterCast{21, u"SpaceAfterCast", true,
                                                                  FormatSettingGroup::Spacing};
    // Fed by spaces_within_method_call_parentheses. The key for declarations differs from it by
    // the word call alone, so the two rules are easy to swap.
    static constexpr FormatSettingDefinition<bool> SpaceWithinCallParens{22, u"SpaceWithinCallParens", false,
                                                                         FormatSettingGroup::Spacing};
    // Fed by spaces_within_method_parentheses, the key without the word call.
    static constexpr FormatSettingDefinition<bool> SpaceWithinDeclParens{23, u"SpaceWithinDeclParens", false,
                                                                         FormatSettingGroup::Spacing};
    // The quoted name is what lookups by name compare with, so its spelling has to stay as it is
    // for stored values to be found.
    static constexpr FormatSettingDefinition<bool> SpaceWithinArrayInitilizersParens{
        24, u"SpaceWithinArrayInitilizersParens", false, FormatSettingGroup::Spacing};
    // If, while, for and catch have an IDE key each; foreach and switch have none.
    static constexpr FormatSettingDefinition<bool> SpaceWithinIfParens{25, u"SpaceWithinIfParens", false,
                                                                       FormatSettingGroup::Spacing};
    static constexpr FormatSettingDefinition<bool> SpaceWithinWhileParens{26, u"SpaceWithinWhileParens", false,
                                                                          FormatSettingGroup::Spacing};
    static constexpr FormatSettingDefinition<bool> SpaceWithinForParens{27, u"SpaceWithinForParens", false,
                                                                        FormatSettingGroup::Spacing};
    // The IDE's key for the for statement does not reach foreach: with no rule here, the query
    // goes to the parent.
    static constexpr FormatSettingDefinition<bool> SpaceWithinForeachParens{28, u"SpaceWithinForeachParens", false,
                                                                            FormatSettingGroup::Spacing};
    // Without an IDE key, like foreach.
    static constexpr FormatSettingDefinition<bool> SpaceWithinSwitchParens{29, u"SpaceWithinSwitchParens", false,
                                                                           FormatSettingGroup::Spacing};
    static constexpr FormatSettingDefinition<bool> SpaceWithinCatchParens{30, u"SpaceWithinCatchParens", false,
                                                                          FormatSettingGroup::Spacing};
    // Fed by spaces_within_brackets, while the setting below has its own key, so either can be on
    // without the other.
    static constexpr FormatSettingDefinition<bool> SpaceWithinBrackets{31, u"SpaceWithinBrackets", false,
                                                                       FormatSettingGroup::Spacing};
    // Fed by spaces_around_var_within_brackets.
    static constexpr FormatSettingDefinition<bool> SpaceWithinBracketsAroundExpression{
        32, u"SpaceWithinBracketsAroundExpression", false, FormatSettingGroup::Spacing};
    // Takes the IDE's general key, spaces_within_parentheses. That key does not spread to calls,
    // declarations or statements, whose settings are read separately.
    static constexpr FormatSettingDefinition<bool> SpaceWithinExpressionParens{33, u"SpaceWithinExpressionParens",
                                                                               false, FormatSettingGroup::Spacing};
    // The two sides of the operator are separate settings with separate keys, so a space can be
    // asked for on one side alone.
    static constexpr FormatSettingDefinition<bool> SpaceBeforeUnaryNot{34, u"SpaceBeforeUnaryNot", false,
                                                                       FormatSettingGroup::Spacing};
    static constexpr FormatSettingDefinition<bool> SpaceAfterUnaryNot{35, u"SpaceAfterUnaryNot", false,
                                                                      FormatSettingGroup::Spacing};
    // A single switch for both sides of the operator, unlike the pair for unary not.
    static constexpr FormatSettingDefinition<bool> SpaceAroundConcatenation{36, u"SpaceAroundConcatenation", true,
                                                                            FormatSettingGroup::Spacing};
    // The IDE calls these short closures: the key is space_before_short_closure_left_parenthesis.
    static constexpr FormatSettingDefinition<bool> SpaceBeforeParenthesesInArrowFunctions{
        37, u"SpaceBeforeParenthesesInArrowFunctions", false, FormatSettingGroup::Spacing};
    // One value for control statements as a group. The IDE source answers it from the key for
    // catch parentheses alone.
    static constexpr FormatSettingDefinition<bool> SpaceBeforeParenthesesInControlStatements{
        38, u"SpaceBeforeParenthesesInControlStatements", true, FormatSettingGroup::Spacing};
    // Starts false while the control statement setting above starts true, so the two defaults
    // differ on purpose of use and must not be merged.
    static constexpr FormatSettingDefinition<bool> SpaceBeforeParenthesesInCalls{39, u"SpaceBeforeParenthesesInCalls",
                                                                                 false, FormatSettingGroup::Spacing};
    // Fed by space_before_method_parentheses; the key for calls has the extra word call.
    static constexpr FormatSettingDefinition<bool> SpaceBeforeParenthesesInDeclarations{
        40, u"SpaceBeforeParenthesesInDeclarations", false, FormatSettingGroup::Spacing};
    // No IDE key, in contrast to the colon in return types below.
    static constexpr FormatSettingDefinition<bool> SpaceBeforeColonInControlStatements{
        41, u"SpaceBeforeColonInControlStatements", false, FormatSettingGroup::Spacing};
    static constexpr FormatSettingDefinition<bool> SpaceBeforeColonInReturnType{42, u"SpaceBeforeColonInReturnType",
                                                                                false, FormatSettingGroup::Spacing};
    // A four-way mode and not a bool. An IDE word outside the list reads as Off, which is also the
    // default.
    static constexpr FormatSettingDefinition<Wrap> ArrayInitializersWrap{43, u"ArrayInitializersWrap", Wrap::Off,
                                                                         FormatSettingGroup::Wrapping};
    // Stored apart from the wrap mode and true even while that mode is Off. The IDE names the same
    // spot from the brace's side: new_line_after_left_brace.
    static constexpr FormatSettingDefinition<bool> ArrayInitializersNewLineBeforeFirstElement{
        44, u"ArrayInitializersNewLineBeforeFirstElement", true, FormatSettingGroup::Wrapping};
    // The IDE's right_brace_on_new_line key maps to it directly, with no inversion.
    static constexpr FormatSettingDefinition<bool> ArrayInitializersNewLineAfterLastElement{
        45, u"ArrayInitializersNewLineAfterLastElement", true, FormatSettingGroup::Wrapping};
    // Belongs to the array settings but is read from a key that does not mention arrays,
    // align_key_value_pairs.
    static constexpr FormatSettingDefinition<bool> ArrayInitializersAlignKeyValuePairs{
        46, u"ArrayInitializersAlignKeyValuePairs", false, FormatSettingGroup::Wrapping};
    static constexpr FormatSettingDefinition<bool> AlignConsecutiveAssignments{47, u"AlignConsecutiveAssignments",
                                                                               false, FormatSettingGroup::Wrapping};
    // The alignment setting without an IDE key: assignments, constants, enum cases, match arms and
    // array pairs have one each.
    static constexpr FormatSettingDefinition<bool> AlignProperties{48, u"AlignProperties", false,
                                                                   FormatSettingGroup::Wrapping};
    // The IDE key speaks of class constants, and its value is taken over unchanged.
    static constexpr FormatSettingDefinition<bool> AlignConstants{49, u"AlignConstants", false,
                                                                  FormatSettingGroup::Wrapping};
    static constexpr FormatSettingDefinition<bool> AlignEnumCases{50, u"AlignEnumCases", false,
                                                                  FormatSettingGroup::Wrapping};
    static constexpr FormatSettingDefinition<bool> AlignMatchArmBodies{51, u"AlignMatchArmBodies", false,
                                                                       FormatSettingGroup::Wrapping};
    // Call settings are fed by the call_parameters keys, the Decl settings below by the
    // method_parameters keys.
    static constexpr FormatSettingDefinition<Wrap> CallParametersWrap{52, u"CallParametersWrap", Wrap::Off,
                                                                      FormatSettingGroup::Wrapping};
    static constexpr FormatSettingDefinition<bool> CallParametersNewLineAfterLeftParen{
        53, u"CallParametersNewLineAfterLeftParen", true, FormatSettingGroup::Wrapping};
    // The IDE describes the parenthesis, right_paren_on_new_line, and this name describes the
    // break before it; true means the same in both.
    static constexpr FormatSettingDefinition<bool> CallParametersNewLineBeforeRightParen{
        54, u"CallParametersNewLineBeforeRightParen", true, FormatSettingGroup::Wrapping};
    // Independent of CallParametersWrap: a mode set for calls leaves declarations Off.
    static constexpr FormatSettingDefinition<Wrap> DeclParametersWrap{55, u"DeclParametersWrap", Wrap::Off,
                                                                      FormatSettingGroup::Wrapping};
    static constexpr FormatSettingDefinition<bool> DeclParametersNewLineAfterLeftParen{
        56, u"DeclParametersNewLineAfterLeftParen", true, FormatSettingGroup::Wrapping};
    static constexpr FormatSettingDefinition<bool> DeclParametersNewLineBeforeRightParen{
        57, u"DeclParametersNewLineBeforeRightParen", true, FormatSettingGroup::Wrapping};
    // Fed by keep_rparen_and_lbrace_on_one_line and true by default, as are the two parenthesis
    // settings above.
    static constexpr FormatSettingDefinition<bool> DeclKeepRightParenAndOpenBraceOnOneLine{
        58, u"DeclKeepRightParenAndOpenBraceOnOneLine", true, FormatSettingGroup::Wrapping};
    // No IDE key sets it, so it stays false unless another source answers.
    static constexpr FormatSettingDefinition<bool> DeclCompactEmptyBody{59, u"DeclCompactEmptyBody", false,
                                                                        FormatSettingGroup::Wrapping};
    // Both while settings start false and have no IDE key, unlike the matching pair for the for
    // statement.
    static constexpr FormatSettingDefinition<bool> WhileStatementNewLineAfterLeftParen{
        60, u"WhileStatementNewLineAfterLeftParen", false, FormatSettingGroup::Wrapping};
    static constexpr FormatSettingDefinition<bool> WhileStatementNewLineBeforeRightParen{
        61, u"WhileStatementNewLineBeforeRightParen", false, FormatSettingGroup::Wrapping};
    // The for statement is the one control statement here with a wrap mode; if, while and switch
    // have just the two parenthesis settings.
    static constexpr FormatSettingDefinition<Wrap> ForStatementWrap{62, u"ForStatementWrap", Wrap::Off,
                                                                    FormatSettingGroup::Wrapping};
    // Starts true, whereas the same setting for if, while and switch starts false.
    static constexpr FormatSettingDefinition<bool> ForStatementNewLineAfterLeftParen{
        63, u"ForStatementNewLineAfterLeftParen", true, FormatSettingGroup::Wrapping};
    static constexpr FormatSettingDefinition<bool> ForStatementNewLineBeforeRightParen{
        64, u"ForStatementNewLineBeforeRightParen", true, FormatSettingGroup::Wrapping};
    // The IDE shortens the names for this pair: if_lparen_on_next_line and, for the closing side,
    // if_rparen_on_next_line.
    static constexpr FormatSettingDefinition<bool> IfStatementNewLineAfterLeftParen{
        65, u"IfStatementNewLineAfterLeftParen", false, FormatSettingGroup::Wrapping};
    static constexpr FormatSettingDefinition<bool> IfStatementNewLineBeforeRightParen{
        66, u"IfStatementNewLineBeforeRightParen", false, FormatSettingGroup::Wrapping};
    // The IDE source reads it from extends_list_wrap, so the key's name does not match the
    // setting's.
    static constexpr FormatSettingDefinition<Wrap> ImplementsListWrap{67, u"ImplementsListWrap", Wrap::Off,
                                                                      FormatSettingGroup::Wrapping};
    // On by default and without an IDE key, so an imported wrap mode for the list leaves it
    // untouched.
    static constexpr FormatSettingDefinition<bool> NewLineAfterImplements{68, u"NewLineAfterImplements", true,
                                                                          FormatSettingGroup::Wrapping};
    // The switch pair has no IDE keys, just like the while pair.
    static constexpr FormatSettingDefinition<bool> SwitchStatementNewLineAfterLeftParen{
        69, u"SwitchStatementNewLineAfterLeftParen", false, FormatSettingGroup::Wrapping};
    static constexpr FormatSettingDefinition<bool> SwitchStatementNewLineBeforeRightParen{
        70, u"SwitchStatementNewLineBeforeRightParen", false, FormatSettingGroup::Wrapping};
    // The wrap mode has an IDE key, but the new-line setting below has none.
    static constexpr FormatSettingDefinition<Wrap> GroupUseWrap{71, u"GroupUseWrap", Wrap::Off,
                                                                FormatSettingGroup::Wrapping};
    static constexpr FormatSettingDefinition<bool> GroupUseNewLineBeforeFirstDeclaration{
        72, u"GroupUseNewLineBeforeFirstDeclaration", false, FormatSettingGroup::Wrapping};
    // The three Keep settings start false and have one IDE key each.
    static constexpr FormatSettingDefinition<bool> KeepControlStatementsOnOneLine{73, u"KeepControlStatementsOnOneLine",
                                                                                  false, FormatSettingGroup::Wrapping};
    // The IDE's key speaks of simple methods; the value is used for this setting as it stands.
    static constexpr FormatSettingDefinition<bool> KeepFunctionsOnOneLine{74, u"KeepFunctionsOnOneLine", false,
                                                                          FormatSettingGroup::Wrapping};
    static constexpr FormatSettingDefinition<bool> KeepClassesOnOneLine{75, u"KeepClassesOnOneLine", false,
                                                                        FormatSettingGroup::Wrapping};
    // Hidden, true by default and without an IDE key, unlike the Keep settings above it.
    static constexpr FormatSettingDefinition<bool> LeaveSingleLineBlock{76, u"LeaveSingleLineBlock", true,
                                                                        FormatSettingGroup::Wrapping, false};
    // Carries no language level, in contrast to IndentHeredoc.
    static constexpr FormatSettingDefinition<bool> InlineHeredoc{77, u"InlineHeredoc", false,
                                                                 FormatSettingGroup::Wrapping};
    // Hidden and off by default, and no IDE key can turn it on.
    static constexpr FormatSettingDefinition<bool> MultilineClosureArrowOnNewLine{
        78, u"MultilineClosureArrowOnNewLine", false, FormatSettingGroup::Wrapping, false};
    // Moving a closing heredoc marker off column 0 does not parse below PHP 7.3.
    static constexpr FormatSettingDefinition<bool> IndentHeredoc{
        79, u"IndentHeredoc", false, FormatSettingGroup::Wrapping, true, syntax::LanguageFeatures::PhpLevel73};
    // Fed by method_call_chain_wrap; the semicolon setting below has a key of its own and does not
    // depend on this mode in storage.
    static constexpr FormatSettingDefinition<Wrap> ChainedMethodCallsWrap{80, u"ChainedMethodCallsWrap", Wrap::Off,
                                                                          FormatSettingGroup::Wrapping};
    static constexpr FormatSettingDefinition<bool> ChainedMethodCallsSemicolonOnNewLine{
        81, u"ChainedMethodCallsSemicolonOnNewLine", false, FormatSettingGroup::Wrapping};
    // No language level is given, as PHP accepts a comma after the last array element at any
    // level.
    static constexpr FormatSettingDefinition<bool> AddCommaAfterLastArrayElement{
        82, u"AddCommaAfterLastArrayElement", false, FormatSettingGroup::Conversions};
    // A comma after the last closure use variable needs PHP 8.0. The browsable flag precedes the
    // level in the arguments, and here it also hides the setting.
    static constexpr FormatSettingDefinition<bool> AddCommaAfterLastClosureUse{
        83,    u"AddCommaAfterLastClosureUse",      false, FormatSettingGroup::Conversions,
        false, syntax::LanguageFeatures::PhpLevel80};
    // Trailing commas in calls parse from PHP 7.3 on. The true is written out because the level
    // can follow only after the browsable flag.
    static constexpr FormatSettingDefinition<bool> AddCommaAfterLastCallParameter{
        84,   u"AddCommaAfterLastCallParameter",   false, FormatSettingGroup::Conversions,
        true, syntax::LanguageFeatures::PhpLevel73};
    // Parameter lists accept the comma later than calls do, from PHP 8.0, so the two settings need
    // different levels.
    static constexpr FormatSettingDefinition<bool> AddCommaAfterLastDeclParameter{
        85,   u"AddCommaAfterLastDeclParameter",   false, FormatSettingGroup::Conversions,
        true, syntax::LanguageFeatures::PhpLevel80};
    // The IDE's true and false give Uppercase and Lowercase. Keep is reached by this default or by
    // the member name.
    static constexpr FormatSettingDefinition<Casing> BooleanConstantCasing{86, u"BooleanConstantCasing", Casing::Keep,
                                                                           FormatSettingGroup::Conversions};
    // Has its own IDE key, so null can be cased differently from true and false.
    static constexpr FormatSettingDefinition<Casing> NullConstantCasing{87, u"NullConstantCasing", Casing::Keep,
                                                                        FormatSettingGroup::Conversions};
    // No value means not set, which differs from 0, a real limit. The settings from here to the
    // end of the table all start without a value.
    static constexpr FormatSettingDefinition<OptionalInt> MaxBlankLines{88, u"MaxBlankLines", std::nullopt,
                                                                        FormatSettingGroup::BlankLines};
    // The IDE says package for namespace in the keys of this setting and the next.
    static constexpr FormatSettingDefinition<OptionalInt> BlankLinesBeforeNamespace{
        89, u"BlankLinesBeforeNamespace", std::nullopt, FormatSettingGroup::BlankLines};
    static constexpr FormatSettingDefinition<OptionalInt> BlankLinesAfterNamespace{
        90, u"BlankLinesAfterNamespace", std::nullopt, FormatSettingGroup::BlankLines};
    // The IDE says imports for use statements in the keys of this pair.
    static constexpr FormatSettingDefinition<OptionalInt> BlankLinesBeforeUseStatements{
        91, u"BlankLinesBeforeUseStatements", std::nullopt, FormatSettingGroup::BlankLines};
    static constexpr FormatSettingDefinition<OptionalInt> BlankLinesAfterUseStatements{
        92, u"BlankLinesAfterUseStatements", std::nullopt, FormatSettingGroup::BlankLines};
    // Plain functions get just one IDE key, for the lines after them. This setting and the next
    // have none.
    static constexpr FormatSettingDefinition<OptionalInt> BlankLinesBeforeFunction{
        93, u"BlankLinesBeforeFunction", std::nullopt, FormatSettingGroup::BlankLines};
    static constexpr FormatSettingDefinition<OptionalInt> BlankLinesBeforeFunctionBody{
        94, u"BlankLinesBeforeFunctionBody", std::nullopt, FormatSettingGroup::BlankLines};
    static constexpr FormatSettingDefinition<OptionalInt> BlankLinesAfterFunction{
        95, u"BlankLinesAfterFunction", std::nullopt, FormatSettingGroup::BlankLines};
    // Shares the key blank_lines_around_method with BlankLinesAfterMethod: a value of 1 there sets
    // both to 1.
    static constexpr FormatSettingDefinition<OptionalInt> BlankLinesBeforeMethod{
        96, u"BlankLinesBeforeMethod", std::nullopt, FormatSettingGroup::BlankLines};
    // Has a key of its own, so blank_lines_around_method does not affect it.
    static constexpr FormatSettingDefinition<OptionalInt> BlankLinesBeforeMethodBody{
        97, u"BlankLinesBeforeMethodBody", std::nullopt, FormatSettingGroup::BlankLines};
    // Still a separate setting, so another source can give it a different count from
    // BlankLinesBeforeMethod.
    static constexpr FormatSettingDefinition<OptionalInt> BlankLinesAfterMethod{
        98, u"BlankLinesAfterMethod", std::nullopt, FormatSettingGroup::BlankLines};
    // Shares the key blank_lines_around_class with BlankLinesAfterClass, in the same way as the
    // method pair.
    static constexpr FormatSettingDefinition<OptionalInt> BlankLinesBeforeClass{
        99, u"BlankLinesBeforeClass", std::nullopt, FormatSettingGroup::BlankLines};
    // The IDE names this gap by the class header: blank_lines_after_class_header.
    static constexpr FormatSettingDefinition<OptionalInt> BlankLinesBeforeClassBody{
        100, u"BlankLinesBeforeClassBody", std::nullopt, FormatSettingGroup::BlankLines};
    // The IDE's name is blank_lines_before_class_end, so its "before" lands on a setting called
    // "after".
    static constexpr FormatSettingDefinition<OptionalInt> BlankLinesAfterClassBody{
        101, u"BlankLinesAfterClassBody", std::nullopt, FormatSettingGroup::BlankLines};
    static constexpr FormatSettingDefinition<OptionalInt> BlankLinesAfterClass{
        102, u"BlankLinesAfterClass", std::nullopt, FormatSettingGroup::BlankLines};
    // From here to the end of the table no setting has an IDE key, so the IDE source leaves them
    // all to its parent.
    static constexpr FormatSettingDefinition<OptionalInt> BlankLinesAfterOpenTag{
        103, u"BlankLinesAfterOpenTag", std::nullopt, FormatSettingGroup::BlankLines};
    static constexpr FormatSettingDefinition<OptionalInt> BlankLinesBetweenUseTypes{
        104, u"BlankLinesBetweenUseTypes", std::nullopt, FormatSettingGroup::BlankLines};
    static constexpr FormatSettingDefinition<OptionalInt> BlankLinesBeforeReturnStatement{
        105, u"BlankLinesBeforeReturnStatement", std::nullopt, FormatSettingGroup::BlankLines};
    // One count for both sides of a property; methods and classes have a before and an after
    // setting instead.
    static constexpr FormatSettingDefinition<OptionalInt> BlankLinesAroundProperty{
        106, u"BlankLinesAroundProperty", std::nullopt, FormatSettingGroup::BlankLines};
    static constexpr FormatSettingDefinition<OptionalInt> BlankLinesAroundClassConstant{
        107, u"BlankLinesAroundClassConstant", std::nullopt, FormatSettingGroup::BlankLines};
    static constexpr FormatSettingDefinition<OptionalInt> BlankLinesAroundEnumCase{
        108, u"BlankLinesAroundEnumCase", std::nullopt, FormatSettingGroup::BlankLines};

    // Sizes All and arrays indexed by ordinal, such as the IDE rule index. Too small a number
    // fails as too many initializers; too large a one leaves null entries at the end, and reading
    // those stops the check below from compiling.
    static constexpr std::size_t Count = 109;
    /// Every definition, in table order (`All[d->Ordinal()] == d`).
    static constexpr std::array<const IFormatSettingDefinition*, Count> All = {
        &MultilineExprsIndent,
        &TabSize,
        &IndentSize,
        &InsertSpaces,
        &NewLine,
        &MaxLineLength,
        &ImportSorting,
        &ImportSortingCaseSensitive,
        &IndentBraces,
        &OpenBraceOnNewLineForFunctions,
        &OpenBraceOnNewLineForLambdas,
        &OpenBraceOnNewLineForAnonymousClasses,
        &OpenBraceOnNewLineForTypes,
        &OpenBraceOnNewLineForNamespaces,
        &OpenBraceOnNewLineForBlocks,
        &ElseOnNewLine,
        &CatchOnNewLine,
        &FinallyOnNewLine,
        &EndWithNewLine,
        &OffsetPhpBlocks,
        &IndentHtmlByPhpBlocks,
        &SpaceAfterCast,
        &SpaceWithinCallParens,
        &SpaceWithinDeclParens,
        &SpaceWithinArrayInitilizersParens,
        &SpaceWithinIfParens,
        &SpaceWithinWhileParens,
        &SpaceWithinForParens,
        &SpaceWithinForeachParens,
        &SpaceWithinSwitchParens,
        &SpaceWithinCatchParens,
        &SpaceWithinBrackets,
        &SpaceWithinBracketsAroundExpression,
        &SpaceWithinExpressionParens,
        &SpaceBeforeUnaryNot,
        &SpaceAfterUnaryNot,
        &SpaceAroundConcatenation,
        &SpaceBeforeParenthesesInArrowFunctions,
        &SpaceBeforeParenthesesInControlStatements,
        &SpaceBeforeParenthesesInCalls,
        &SpaceBeforeParenthesesInDeclarations,
        &SpaceBeforeColonInControlStatements,
        &SpaceBeforeColonInReturnType,
        &ArrayInitializersWrap,
        &ArrayInitializersNewLineBeforeFirstElement,
        &ArrayInitializersNewLineAfterLastElement,
        &ArrayInitializersAlignKeyValuePairs,
        &AlignConsecutiveAssignments,
        &AlignProperties,
        &AlignConstants,
        &AlignEnumCases,
        &AlignMatchArmBodies,
        &CallParametersWrap,
        &CallParametersNewLineAfterLeftParen,
        &CallParametersNewLineBeforeRightParen,
        &DeclParametersWrap,
        &DeclParametersNewLineAfterLeftParen,
        &DeclParametersNewLineBeforeRightParen,
        &DeclKeepRightParenAndOpenBraceOnOneLine,
        &DeclCompactEmptyBody,
        &WhileStatementNewLineAfterLeftParen,
        &WhileStatementNewLineBeforeRightParen,
        &ForStatementWrap,
        &ForStatementNewLineAfterLeftParen,
        &ForStatementNewLineBeforeRightParen,
        &IfStatementNewLineAfterLeftParen,
        &IfStatementNewLineBeforeRightParen,
        &ImplementsListWrap,
        &NewLineAfterImplements,
        &SwitchStatementNewLineAfterLeftParen,
        &SwitchStatementNewLineBeforeRightParen,
        &GroupUseWrap,
        &GroupUseNewLineBeforeFirstDeclaration,
        &KeepControlStatementsOnOneLine,
        &KeepFunctionsOnOneLine,
        &KeepClassesOnOneLine,
        &LeaveSingleLineBlock,
        &InlineHeredoc,
        &MultilineClosureArrowOnNewLine,
        &IndentHeredoc,
        &ChainedMethodCallsWrap,
        &ChainedMethodCallsSemicolonOnNewLine,
        &AddCommaAfterLastArrayElement,
        &AddCommaAfterLastClosureUse,
        &AddCommaAfterLastCallParameter,
        &AddCommaAfterLastDeclParameter,
        &BooleanConstantCasing,
        &NullConstantCasing,
        &MaxBlankLines,
        &BlankLinesBeforeNamespace,
        &BlankLinesAfterNamespace,
        &BlankLinesBeforeUseStatements,
        &BlankLinesAfterUseStatements,
        &BlankLinesBeforeFunction,
        &BlankLinesBeforeFunctionBody,
        &BlankLinesAfterFunction,
        &BlankLinesBeforeMethod,
        &BlankLinesBeforeMethodBody,
        &BlankLinesAfterMethod,
        &BlankLinesBeforeClass,
        &BlankLinesBeforeClassBody,
        &BlankLinesAfterClassBody,
        &BlankLinesAfterClass,
        &BlankLinesAfterOpenTag,
        &BlankLinesBetweenUseTypes,
        &BlankLinesBeforeReturnStatement,
        &BlankLinesAroundProperty,
        &BlankLinesAroundClassConstant,
        &BlankLinesAroundEnumCase};
};

namespace detail {
// Stands outside the struct because a member function could not be evaluated by a static_assert
// inside a class that is not yet complete.
constexpr bool OrdinalsMatchRows() noexcept {
    // If TabSize and IndentSize traded places in All, row 1 would hold ordinal 2 and the result
    // would be false.
    for (std::size_t i = 0; i < KnownSettings::Count; ++i)
        if (KnownSettings::All[i]->Ordinal() != static_cast<int32_t>(i))
            return false;
    return true;
}
// Without this, a misplaced row would go unnoticed and lookups by ordinal would answer for a
// different setting. It costs nothing at run time.
static_assert(OrdinalsMatchRows(), "a definition's ordinal is its row");
} // namespace detail

} // namespace quorvale::php::formatter::settings
