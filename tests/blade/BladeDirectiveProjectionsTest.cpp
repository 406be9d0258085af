/*
 * Runs one-directive templates through the block parser and checks the PHP each one turns into,
 * along with the table the directives come from. A helper parses the text, takes the second block
 * and joins its prefix, the copied part of the source and its suffix into one string, which is
 * compared with a list of expected results. Separate tests look at the table's size, order and
 * lookup, and at the raw spans behind the joined string.
 */
#include "blade/BladeDirectiveProjections.h"
#include "BladeTestSupport.h"
#include "blade/BladeBlockParser.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace quorvale::php::blade {
namespace {

using testing::Cut;
using testing::N;
using testing::U;

// The projected PHP of the directive's block (after its keyword block), or
// "<no block>" / "<String>" / "<Use>".
std::string Project(const std::string& utf8) {
    // The spans of the blocks are offsets into this UTF-16 text, not into the UTF-8 input, so
    // cutting must use the converted string.
    auto text = U(utf8);
    BladeBlockParser parser(text);
    auto blocks = testing::Collect(parser.ResolveBlocks());
    // A directive that projects to nothing, such as "@csrf" without an argument, yields fewer than
    // two blocks, and blocks[1] must not be read then.
    if (blocks.size() < 2)
        return "<no block>";
    const BladeBlock& block = blocks[1];
    std::string projected = N(block.Prefix);
    if (block.ContentSpan.IsValid())
        projected += Cut(text, block.ContentSpan);
    projected += N(block.Suffix);
    // Only blocks of another type carry a marker, so "@use('A\\B')" gives "<Use>" before its code
    // while "@if($a)" gives plain "if($a):".
    if (block.Type != BladeBlockType::PHP)
        return "<" + N(BladeBlockTypeName(block.Type)) + ">" + projected;
    return projected;
}

TEST(BladeDirectiveProjectionsTest, TableHasAllEntriesInOrder) {
    auto entries = BladeDirectiveProjections::Entries();
    // A wrong size ends the test here, before front() and back() could read an empty table.
    ASSERT_EQ(entries.size(), 74u);
    EXPECT_EQ(N(entries.front().Name), "if");
    EXPECT_EQ(N(entries.back().Name), "livewire");
    // The set drops repeats, so a size equal to the entry count shows that no name occurs twice.
    std::set<std::u16string_view> names;
    for (const auto& entry : entries)
        names.insert(entry.Name);
    EXPECT_EQ(names.size(), 74u);
    // Lookup ignores case, and a name without an entry gives a null pointer.
    EXPECT_NE(BladeDirectiveProjections::TryGet(u"HASSECTION"), nullptr);
    EXPECT_EQ(BladeDirectiveProjections::TryGet(u"csrf"), nullptr);
    EXPECT_EQ(BladeDirectiveProjections::TryGet(u"php"), nullptr);
}

TEST(BladeDirectiveProjectionsTest, Projections) {
    // The foreach projection ends with this constant, so the expected text is built from it; the
    // forelse projection has no such ending.
    const std::string loop = N(BladeDirectiveProjections::LoopDeclaration);
    // Every input is parsed alone, so "@endif" is projected without the "@if" that would open it.
    // In the loop jumps, the number 2 stays a level and keeps its inner spaces, while 0 is handled
    // as a condition and gives "if(0) break;".
    struct Case {
        std::string input;
        std::string expected;
    } cases[] = {
        {"@if($a > 1)", "if($a > 1):"},
        {"@IF($a)", "if($a):"},
        {"@If($a)", "if($a):"},
        {"@elseif($b)", "elseif($b):"},
        {"@else", "else:"},
        {"@endif", "endif;"},
        {"@unless($a)", "if (!($a)):"},
        {"@isset($a)", "if (isset(($a))):"},
        {"@auth", "if ( auth()->check() ):"},
        {"@auth('admin')", "if ( auth()->guard(('admin'))->check() ):"},
        {"@guest", "if ( !auth()->check() ):"},
        {"@guest('web')", "if ( !auth()->guard(('web'))->check() ):"},
        {"@can('edit', $p)", "if ( auth()->user()->can('edit', $p) ):"},
        {"@endcan", "endif;"},
        {"@canany(['a'])", "if ( auth()->user()->canAny(['a']) ):"},
        {"@foreach($items as $item)", "foreach($items as $item)" + loop},
        {"@forelse($items as $item)", "foreach($items as $item):"},
        {"@empty($list)", "if($list):"},
        {"@empty", "<String>"},
        {"@endfor", "endfor;"},
        {"@endforeach($x)", "endforeach;"},
        {"@while($a)", "while($a):"},
        {"@production", "if (App::environment(['production'])):"},
        {"@env('local')", "if (App::environment('local')):"},
        {"@switch($a)", "switch ($a):"},
        {"@case(1)", "case (1):"},
        {"@default", "default:"},
        {"@endswitch", "endswitch;"},
        {"@break", "break;"},
        {"@continue(2)", "continue(2);"},
        {"@break( 2 )", "break( 2 );"},
        {"@continue", "continue;"},
        {"@break()", "break();"},
        // A condition is not a loop level: the jump happens when it holds.
        {"@continue($i === 2)", "if($i === 2) continue;"},
        {"@break($i > 8)", "if($i > 8) break;"},
        {"@break(0)", "if(0) break;"},
        {"@hasSection('a')", "if (\\Illuminate\\View\\Factory::hasSection('a')):"},
        {"@session('status')", "if ($value = (session('status'))):"},
        {"@error('email')", "__blade_error('email');/** @var string $message The actual error message. */"},
        {"@enderror", "unset($message);"},
        {"@section('a')", "\\Illuminate\\View\\Factory::startSection('a');"},
        {"@endsection", "<String>\\Illuminate\\View\\Factory::stopSection();"},
        {"@show", "\\Illuminate\\View\\Factory::yieldContent();"},
        {"@extends('layouts.app')", "__blade_extends(\\Illuminate\\View\\Factory::make('layouts.app')->render())"},
        {"@selected($a)", "if($a) { echo 'select'; }"},
        {"@checked($a)", "if($a) { echo 'checked'; }"},
        {"@js($a)", "echo \\Illuminate\\Support\\Js::from($a)->toHtml();"},
        {"@verbatim", "<String>"},
        {"@once", "<String>"},
        {"@use('A\\B')", "<Use>__blade_use('A\\B');"},
        {"@props(['a'])", "__blade_props(['a']);"},
        {"@aware(['a'])", "__blade_aware(['a']);"},
        {"@livewire('c')", "\\Livewire\\Livewire::mount('c');"},
        {"@csrf", "<no block>"},
        {"@csrf('x')", "__blade_render('x');"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Project(c.input), c.expected) << c.input;
}

TEST(BladeDirectiveProjectionsTest, BlockSpans) {
    auto text = U("@if ($a)");
    BladeBlockParser parser(text);
    auto blocks = testing::Collect(parser.ResolveBlocks());
    ASSERT_EQ(blocks.size(), 2u);
    // The block covers just "@if", offsets 0 to 2. The argument starts at 4, after the space, and
    // its length of 4 includes both parentheses.
    EXPECT_EQ(blocks[1].Span, syntax::Span(0, 3));
    EXPECT_EQ(blocks[1].ContentSpan, syntax::Span(4, 4));
    // A directive that ignores its argument copies nothing.
    auto ignored = U("@else($x)");
    BladeBlockParser other(ignored);
    auto otherBlocks = testing::Collect(other.ResolveBlocks());
    ASSERT_EQ(otherBlocks.size(), 2u);
    EXPECT_FALSE(otherBlocks[1].ContentSpan.IsValid());
}

} // namespace
} // namespace quorvale::php::blade
