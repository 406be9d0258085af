// The shared flag operators, on every enumeration that takes them.
#include "text/EnumFlags.h"
#include "library/manual/model/MemberAttributes.h"
#include "pcre/RegexOptions.h"
#include "syntax/LanguageFeatures.h"
#include "syntax/PhpMemberAttributes.h"
#include "types/nodes/MemberQueryFlags.h"
#include "types/nodes/NoReturnFlags.h"
#include "types/nodes/NodeKind.h"
#include "types/nodes/TypeHintSources.h"

#include <gtest/gtest.h>

namespace {

using quorvale::text::HasAnyFlag;
using quorvale::text::HasFlag;
using quorvale::text::IsNone;
using namespace quorvale::php::nodes;
using quorvale::php::syntax::LanguageFeatures;
using quorvale::php::syntax::PhpMemberAttributes;
using MA = quorvale::php::manual::model::MemberAttributes;
using RO = ferntide::library::regularexpressions::RegexOptions;

// The node kinds: a basic kind is found through the mask, the modifiers are not.
static_assert((NodeKind::Method & NodeKind::TypeMask) == NodeKind::Function);
static_assert((NodeKind::Field & NodeKind::TypeMask) == NodeKind::LocalVariable);
static_assert((NodeKind::ClassConstant & NodeKind::TypeMask) == NodeKind::Constant);
static_assert((NodeKind::Namespace & NodeKind::TypeMask) == NodeKind::Unknown);
static_assert((NodeKind::Constant | NodeKind::IsMagicConstant) == NodeKind::MagicConstant);
static_assert((NodeKind::GlobalVariable | NodeKind::LocalVariable | NodeKind::ThisVariable) == NodeKind::Variable);
static_assert(HasFlag(NodeKind::Method, NodeKind::IsTypeMember));
static_assert(!HasFlag(NodeKind::Function, NodeKind::Method));
static_assert(HasAnyFlag(NodeKind::Function, NodeKind::Method));
static_assert(HasFlag(NodeKind::Function, NodeKind::Unknown));

// The routine end flags.
static_assert(static_cast<int>(NoReturnFlags::NeverReturnsHard) == 8);
static_assert(static_cast<int>(NoReturnFlags::NeverReturnsSoft) == 16);
static_assert((NoReturnFlags::ExitsProgram | NoReturnFlags::NeverReturnsHard | NoReturnFlags::NeverReturnsSoft) ==
              NoReturnFlags::NeverReturnsMask);
static_assert((NoReturnFlags::Initialized | NoReturnFlags::Throws | NoReturnFlags::NeverReturnsMask) ==
              NoReturnFlags::Mask);
// ~ stays within the 8-bit word.
static_assert(static_cast<uint8_t>(~NoReturnFlags::Mask) == 0xE0);

// The member queries.
static_assert((MemberQueryFlags::Declared | MemberQueryFlags::PhpDoc | MemberQueryFlags::Traits |
               MemberQueryFlags::Extensions) == MemberQueryFlags::All);
static_assert(static_cast<int>(MemberQueryFlags::All) == 15);
static_assert((MemberQueryFlags::All ^ MemberQueryFlags::Traits) ==
              (MemberQueryFlags::Declared | MemberQueryFlags::PhpDoc | MemberQueryFlags::Extensions));
static_assert((TypeHintSources::TypeHint | TypeHintSources::PhpDoc | TypeHintSources::Inferred) ==
              static_cast<TypeHintSources>(11));

// The enumerations that had operators of their own keep their arithmetic.
static_assert((LanguageFeatures::PhpLevel80 & LanguageFeatures::PhpLevel74) == LanguageFeatures::PhpLevel74);
static_assert((LanguageFeatures::PhpLevel84 | LanguageFeatures::AllowShortOpenTag) ==
              static_cast<LanguageFeatures>(0x1FFF1));
static_assert((LanguageFeatures::PhpLevel81 ^ LanguageFeatures::PhpLevel80) == static_cast<LanguageFeatures>(0x2000));
static_assert(HasFlag(LanguageFeatures::PhpLevel85, LanguageFeatures::PhpLevel70));
static_assert(!HasFlag(LanguageFeatures::PhpLevel70, LanguageFeatures::PhpLevel85));
// A 16-bit signed word: ~ and | must not leave it.
static_assert(static_cast<int16_t>(~PhpMemberAttributes::Public) == -1);
static_assert((~PhpMemberAttributes::Private & (PhpMemberAttributes::Private | PhpMemberAttributes::Static)) ==
              PhpMemberAttributes::Static);
static_assert(static_cast<int32_t>(PhpMemberAttributes::ProtectedSet | PhpMemberAttributes::Trait) == 0x4100);
static_assert((MA::IsClass | MA::IsInterface | MA::IsTrait | MA::IsEnum) == MA::TypeKind);
static_assert(IsNone(MA::Static & MA::Final));
static_assert((~RO::IgnoreCase & (RO::IgnoreCase | RO::Multiline)) == RO::Multiline);

constexpr NodeKind CompoundAssignments() {
    NodeKind kind = NodeKind::Function;
    kind |= NodeKind::IsTypeMember; // 520
    kind ^= NodeKind::IsPrivate;    // 33288
    kind &= ~NodeKind::Function;    // 33280
    return kind;
}
static_assert(CompoundAssignments() == (NodeKind::IsTypeMember | NodeKind::IsPrivate));

// An enumeration nested in a class opts in after the class.
struct Holder {
    enum class Bits : uint8_t { A = 1, B = 2 };
};
QV_ENUM_FLAGS(Holder::Bits)
static_assert((Holder::Bits::A | Holder::Bits::B) == static_cast<Holder::Bits>(3));
static_assert(HasFlag(Holder::Bits::A | Holder::Bits::B, Holder::Bits::B));

// Enumerations without the opt-in take none of the helpers.
enum class Plain { A = 1 };
static_assert(!quorvale::text::FlagEnum<Plain>);
static_assert(quorvale::text::FlagEnum<NodeKind>);

TEST(EnumFlagsTest, OperatorsWorkAtRunTime) {
    PhpMemberAttributes attributes = PhpMemberAttributes::Static;
    attributes |= PhpMemberAttributes::Final;
    attributes &= ~PhpMemberAttributes::Static;
    EXPECT_EQ(attributes, PhpMemberAttributes::Final);
    RO options = RO::None;
    options |= RO::PCRE_NEWLINE_CRLF;
    EXPECT_TRUE(HasFlag(options, RO::PCRE_NEWLINE_LF));
    EXPECT_FALSE(HasFlag(options, RO::PCRE_NEWLINE_ANY));
}

} // namespace
