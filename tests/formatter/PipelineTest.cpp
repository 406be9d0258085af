// The run: chain construction, the merging and compacting composers, both
// printers, the whitespace service and the repaired cases.
#include "FormatterTestSupport.h"
#include "formatter/MergingComposer.h"
#include "formatter/PhpComposerBuilder.h"
#include "formatter/TokenCompactingComposer.h"
#include "formatter/helpers/EditHelper.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/FormatSettings.h"
#include "formatter/settings/KnownSettings.h"
#include "support/OperationCanceledException.h"
#include "syntax/ast/Literals.h"

#include <gtest/gtest.h>

#include <stop_token>

namespace quorvale::testing::formatter {
namespace {

using namespace php::formatter;
using helpers::EditHelper;
using php::syntax::LanguageFeatures;
using settings::FormatSettingExtensions2;
using settings::FormatSettings;
using settings::KnownSettings;

std::shared_ptr<FormatSettings> Settings() {
    return std::make_shared<FormatSettings>();
}

FormatResult Format(const Document& document, Span selection = Span::Invalid(),
                    std::shared_ptr<settings::IFormatSettings> s = Settings()) {
    return PhpFormatter::FormatSelection(document.Root(), document.Buffer.get(), std::move(s), selection);
}

TEST(PipelineTest, WholeRunGivesTheDocumentWithTheInvalidSpan) {
    Document document(u"<?php\n// note\nfunction f( $a ) { return $a ; }\n?>\n<b>html</b>\n");
    // The identity chain, so that the text is the document itself.
    auto result = PhpFormatter::FormatSelection(document.Root(), document.Buffer.get(), Settings(), Span::Invalid(), {},
                                                ChainConfiguration::Identity);
    EXPECT_FALSE(result.Span.IsValid());
    EXPECT_EQ(result.Text, document.Code);
}

TEST(PipelineTest, IncrementOfACallKeepsItsOperator) {
    // The tree of "f()--" keeps only the call (PHP reports the error when it
    // compiles the file); the operator must still reach the text, in the
    // identity chain and in a real run. The last row was found by the
    // identity fuzz target.
    const struct {
        const char16_t* code;
        php::syntax::LanguageFeatures level;
    } cases[] = {
        {u"<?php f()--;", php::syntax::LanguageFeatures::PhpLevel84},
        {u"<?php --f();", php::syntax::LanguageFeatures::PhpLevel84},
        {u"<?php $x = f()++ + $a->b()--;", php::syntax::LanguageFeatures::PhpLevel84},
        {u"<?php ++A::f() /* c */ ;", php::syntax::LanguageFeatures::PhpLevel84},
        {u"<?php \\r(\t)\t;W-A-t\\r(\t)\t;WA\\r(\t)---ttA;-t;", php::syntax::LanguageFeatures::PhpLevel56},
    };
    for (const auto& c : cases) {
        Document document(c.code, c.level);
        SCOPED_TRACE(Utf8(document.Code));
        ASSERT_NE(document.Root(), nullptr);
        auto identity = PhpFormatter::FormatSelection(document.Root(), document.Buffer.get(), Settings(),
                                                      Span::Invalid(), {}, ChainConfiguration::Identity);
        EXPECT_EQ(identity.Text, document.Code);
        auto formatted = Format(document);
        EXPECT_FALSE(EditHelper::VerifyTokens(document.Code, formatted.Text, c.level).has_value())
            << Utf8(formatted.Text);
    }
}

TEST(PipelineTest, RangeRunsPrintFromTheFirstTokenStartingInside) {
    //                       0123456789012345678901234
    Document document(u"<?php $alpha = 1; $b = 2;");
    // Starting inside "$alpha": the first token starting in the range is "=";
    // the replaced region starts after "$alpha" and holds the blank before "=".
    auto part = Format(document, Span(8, 9));
    EXPECT_EQ(part.Span, Span(12, 5));
    EXPECT_EQ(part.Text, u" = 1;");
    // A range that holds no token start.
    auto none = Format(document, Span(8, 2));
    EXPECT_FALSE(none.Span.IsValid());
}

TEST(PipelineTest, SemicolonBeforeCloseTagIsDropped) {
    Document document(u"<?php echo 1 ?>x");
    RecordingComposer sink;
    MergingComposer merging(document.Buffer.get(), document.Code, &sink);
    visitor::TreeContext context(document.Root());
    visitor::TokenVisitor visitor(&context, &merging, document.Buffer.get());
    visitor.VisitElement(document.Root());
    for (const auto& t : sink.Tokens)
        EXPECT_NE(t.Code, Tokens::T_SEMI);
    EXPECT_EQ(Format(document).Text, document.Code);
}

TEST(PipelineTest, AdjacentCommentsReachTheChainAsOne) {
    Document document(u"<?php /*a*//*b*//*c*/ f();");
    RecordingComposer sink;
    PhpComposerBuilder builder(nullptr, document.Buffer.get(), nullptr);
    TokenCompactingComposer compacting(Tokens::T_COMMENT, nullptr, &sink, &builder, &builder.Texts());
    MergingComposer merging(document.Buffer.get(), document.Code, &compacting);
    visitor::TreeContext context(document.Root());
    visitor::TokenVisitor visitor(&context, &merging, document.Buffer.get());
    visitor.VisitElement(document.Root());
    std::vector<Handed> comments;
    for (const auto& t : sink.Tokens)
        if (t.Code == Tokens::T_COMMENT)
            comments.push_back(t);
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0].Text, u"/*a*//*b*//*c*/");
    EXPECT_EQ(comments[0].Where, Span(6, 15));
}

TEST(PipelineTest, ChainRowsFollowTheirConditions) {
    auto s = Settings();
    auto rows = PhpComposerFactory::PlannedRows(*s);
    auto has = [&](int row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
    EXPECT_TRUE(has(22)); // Indent by default
    EXPECT_FALSE(has(7) || has(13) || has(14) || has(20));
    EXPECT_TRUE(has(18)); // OffsetPhpBlocks defaults to on
    FormatSettingExtensions2::SetSettingValue(*s, KnownSettings::MultilineExprsIndent,
                                              settings::MultilineExpression::None);
    FormatSettingExtensions2::SetSettingValue(*s, KnownSettings::AlignConstants, true);
    FormatSettingExtensions2::SetSettingValue(*s, KnownSettings::DeclCompactEmptyBody, true);
    rows = PhpComposerFactory::PlannedRows(*s);
    EXPECT_FALSE(has(22));
    EXPECT_TRUE(has(20) && has(7));
    // What is built today: the identity rows.
    Document document(u"<?php f();");
    visitor::TreeContext context(document.Root());
    auto chain = PhpComposerFactory::ConstructComposers(Settings(), &context, document.Buffer.get(), Span::Invalid(),
                                                        ChainConfiguration::Identity);
    EXPECT_EQ(chain->Rows(), (std::vector<int>{1, 2, 3, 16, 26}));
    EXPECT_THROW(PhpComposerFactory::ConstructComposers(Settings(), &context, nullptr, Span::Invalid()),
                 ArgumentNullException);
}

TEST(PipelineTest, WhiteSpaceServiceReadsItsSettingsOnceAndClampsTabSize) {
    Document lf(u"<?php\nf();\r\n");
    Document crlf(u"<?php\r\nf();\n");
    auto s = Settings();
    PhpComposerBuilder inherit(s.get(), lf.Buffer.get(), nullptr);
    EXPECT_EQ(inherit.NewLinesString(1), u"\n");
    EXPECT_EQ(inherit.NewLinesString(3), u"\n\n\n");
    // 2 to 9 are built once per run, 10 and more on every call.
    EXPECT_EQ(inherit.NewLinesString(3).data(), inherit.NewLinesString(3).data());
    EXPECT_EQ(inherit.NewLinesString(10).size(), 10u);
    EXPECT_EQ(inherit.NewLinesString(0), u"");
    PhpComposerBuilder windows(s.get(), crlf.Buffer.get(), nullptr);
    EXPECT_EQ(windows.NewLinesString(1), u"\r\n");
    RecordingComposer notABuffer;
    struct EmptyProvider final : php::syntax::ISourceTokenProvider {
        std::shared_ptr<const php::syntax::ISourceToken>
        GetTokenAt(Span, Tokens, std::shared_ptr<const php::syntax::ISourceToken> d) override {
            return d;
        }
        std::u16string GetTokenText(const php::syntax::ISourceToken*, std::u16string d) override { return d; }
    } empty;
    PhpComposerBuilder fallback(s.get(), &empty, nullptr);
    EXPECT_EQ(fallback.NewLinesString(1), u"\r\n");

    const struct {
        int32_t TabSize;
        bool Spaces;
        int32_t Levels, Extra;
        std::u16string_view Expected;
    } cases[] = {
        {4, true, 2, 1, u"         "},
        {4, false, 2, 1, u"\t\t "},
        {0, false, 2, 0, u"\t\t"},     // 0 counts as 1
        {-3, true, 2, 0, u"  "},       // so does a negative size
        {1000000, false, 1, 0, u"\t"}, // clamped to 64 columns a level
        {1000000, true, 1, 0, std::u16string_view(u"                                                                ")},
        {4, true, 0, -2, u""},
    };
    for (const auto& c : cases) {
        auto layer = Settings();
        FormatSettingExtensions2::SetSettingValue(*layer, KnownSettings::TabSize, c.TabSize);
        FormatSettingExtensions2::SetSettingValue(*layer, KnownSettings::InsertSpaces, c.Spaces);
        PhpComposerBuilder builder(layer.get(), lf.Buffer.get(), nullptr);
        EXPECT_EQ(builder.GetIndentationString(c.Levels, c.Extra), c.Expected) << c.TabSize;
        // Read once per run: a later change of the source does not show.
        FormatSettingExtensions2::SetSettingValue(*layer, KnownSettings::TabSize, 8);
        EXPECT_EQ(builder.GetIndentationString(c.Levels, c.Extra), c.Expected) << c.TabSize;
    }
}

TEST(PipelineTest, DataAfterHaltCompilerComesBackUnchanged) {
    Document document(u"<?php\nf();\n__halt_compiler();\x01\x02 raw <?php data ?>\n\xff");
    ASSERT_NE(document.Root(), nullptr);
    auto result = Format(document);
    EXPECT_EQ(result.Text, document.Code);
    EXPECT_FALSE(EditHelper::EnumerateEdits(result.Text, document.Code, EditHelper::PhpFlags).Mismatch);
}

TEST(PipelineTest, DoubleWithoutSourceTextIsPrintedInvariantly) {
    // The shortest text that reads back as the value, whatever the locale.
    for (auto [value, text] : {std::pair{1.5, u"1.5"}, {0.1, u"0.1"}, {1e300, u"1e+300"}, {-2.0, u"-2"}}) {
        php::syntax::ast::DoubleLiteral literal(Span(0, 3), value, 0);
        RecordingComposer sink;
        visitor::TreeContext context(nullptr);
        visitor::TokenVisitor visitor(&context, &sink, nullptr);
        visitor.VisitElement(&literal);
        ASSERT_EQ(sink.Tokens.size(), 1u);
        EXPECT_EQ(sink.Tokens[0], (Handed{Tokens::T_DNUMBER, text, Span(0, 3)}));
    }
}

TEST(PipelineTest, CancelledRunFailsBeforeTheWalk) {
    Document document(u"<?php f();");
    std::stop_source source;
    source.request_stop();
    EXPECT_THROW(PhpFormatter::FormatSelection(document.Root(), document.Buffer.get(), Settings(), Span::Invalid(),
                                               source.get_token()),
                 languageserver::jsonrpc::OperationCanceledException);
}

TEST(PipelineTest, EveryConstructComesBackFromTheIdentityChain) {
    // One fixture per group of constructs; each must come back as written,
    // with every token handed over at its place (no whitespace moves).
    struct Fixture {
        const char16_t* Code;
        LanguageFeatures Level = LanguageFeatures::PhpLevel84;
    };
    const Fixture fixtures[] = {
        {uR"php(<?php
declare(strict_types=1);
namespace App\Models;
use Foo\{Bar, function baz, const QUX as Q,};
use function strlen;
#[Attr(1, name: 'x'), Other]
final readonly class A extends B implements C, D {
    use T1, T2 { T1::m insteadof T2; T2::m as protected n; m as o; }
    public const int X = 1, Y = 2;
    private static ?int $p = null, $q;
    public string $r { get => $this->r; set(string $v) { $this->r = $v; } }
    public function __construct(private readonly int $a = 0, protected &$b = null, ...$c) {}
    abstract protected function f(int|string $x, (A&B)|null $y): static;
    function g(): never { throw new \Exception(message: "m {$this->a} ${b}"); }
}
enum Suit: string implements HasColor { case Hearts = 'H'; case Spades = 'S'; const W = self::Hearts; }
interface I extends J, K { public function x(); }
trait T { abstract public function t(); }
$f = static fn &(int $x): int => $x * 2;
$g = function () use (&$a, $b): void { yield from gen(); yield 1 => 2; };
$h = strlen(...);
$o?->p?->q();
$x = match(true) { $a > 1, $a < 0 => 'a', default => 'b', };
[$k, [, $l]] = [1, [2, 3]];
list('a' => $m, 'b' => $n) = $arr;
$s = <<<EOT
  hello $name {$arr['k']} ${x}
  EOT;
$t = <<<'NOW'
raw $x
NOW;
$u = `ls -la $dir`;
$v = $a ? $b : ($c ?: $d) ?? $e;
goto end;
end:
for ($i = 0, $j = 1; $i < 10; $i++, $j--):
endfor;
foreach ($arr as $key => &$val): endforeach;
while (false): endwhile;
do { $i--; } while ($i > 0);
switch ($x) { case 1; case 2: break; default: }
try { x(); } catch (A|B $e) { } catch (C) { } finally { }
static $st = 1, $su;
global $gl;
unset($a[1], $b);
echo 1, 2;
print 3;
$w = new class(1) extends B { };
$y = clone $obj;
$z = (object) ['a' => 1];
$aa = -$bb + +$cc - ~$dd;
$ee = !empty($ff) && isset($gg['h']) || eval('1;');
include 'a.php'; require_once('b.php');
$ii = $jj instanceof Kk;
$ll = A::$mm; $nn = A::{$oo}; $pp = $qq::class; $rr = A::B; $ss = $tt::$uu[1];
$vv = "{$ww->xx[0]->yy}" . 'z' . 1.5e3 . 0x1F . 0b11 . 1_000;
__halt_compiler();
trailing data
)php"},
        {uR"php(<?php
class P { public function __construct(public string $name { get => strtoupper($this->name); }) {} }
enum E: int { case A = 1; }
$a = new Foo;
$b = static::create();
$c = ${'dyn'} . $$var . $obj->{'prop'} . $obj->$name;
A::{'m'}();
$d = [&$x, ...$rest];
$e = <<<X
  a {$b}
  X;
$f = <<<X
  $a
  X . "tail";
if ($a): x(); elseif ($b): y(); else: z(); endif;
declare(ticks=1): f(); enddeclare;
if ($a) x(); else if ($b) y(); else z();
$g = fn($x) => fn($y) => $x + $y;
$h = $a <=> $b ** 2 % 3 << 1 >> 2 ^ 4 | 5 & 6;
$i .= 'x'; $j ??= 1; $k **= 2;
$l = (int) $m + (float)$n . (string)  $o . (bool)$p . (array)$q . (unset) $r;
$s = print 'x';
$t = @file('x');
$u = "$a[b] $a[0] $a[-1] {$a['x']['y']} $o->p";
function &refret(array &$a = [], ?A ...$rest): ?array { return $a; }
abstract class Q { abstract function r(); public function __toString(): string { return ''; } }
echo <<<'A'
x
A;
?>
<html><?= $x ?></html>
<?php foreach ($a as $b): ?><li><?= $b ?></li><?php endforeach ?>
<?php if (1): ?>a<?php else: ?>b<?php endif; ?>
)php"},
        {uR"php(<?php
#[A] #[B(1)]
const X = 1, Y = 2;
/** doc */
#[C]
const Z = 3;
)php",
         LanguageFeatures::PhpLevel85},
        {uR"php(<?php
(void) f();
(VOID)$a = 1;
for ((void) f(), $i = 0;; (void)g()) {}
)php",
         LanguageFeatures::PhpLevel85},
        {uR"php(<?php
echo <<<A
  {$a[<<<B
    b
    B]} tail ${c} ${d[1]}
  A;
echo "x {$e[<<<C
c
C]} y";
)php",
         LanguageFeatures::PhpLevel85},
    };
    for (const Fixture& fixture : fixtures) {
        Document document(fixture.Code, fixture.Level);
        ASSERT_NE(document.Root(), nullptr);
        auto result = PhpFormatter::FormatSelection(document.Root(), document.Buffer.get(), Settings(), Span::Invalid(),
                                                    {}, ChainConfiguration::Identity);
        EXPECT_EQ(Utf8(result.Text), Utf8(document.Code));
        RecordingComposer sink;
        MergingComposer merging(document.Buffer.get(), document.Code, &sink);
        visitor::TreeContext context(document.Root());
        visitor::TokenVisitor visitor(&context, &merging, document.Buffer.get());
        visitor.VisitElement(document.Root());
        int32_t next = 0;
        for (const auto& t : sink.Tokens) {
            if (t.Code == Tokens::END)
                break;
            ASSERT_TRUE(t.Where.IsValid()) << Utf8(t.Text) << " after " << next;
            ASSERT_EQ(t.Where.Start(), next) << Utf8(t.Text);
            next = t.Where.End();
        }
        EXPECT_EQ(next, static_cast<int32_t>(document.Code.size()));
    }
}

} // namespace
} // namespace quorvale::testing::formatter
