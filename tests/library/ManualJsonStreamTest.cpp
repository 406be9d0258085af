/*
 * Checks that ManualJsonStream unpacks a gzip resource to the same text however it is read, and
 * that bad input throws InvalidDataException. Each damage case copies the embedded bytes into its
 * own vector before changing them, so the shared resource stays intact for the other tests.
 */
#include "library/manual/ManualJsonStream.h"
#include "library/manual/InvalidDataException.h"
#include "library/manual/ManualResources.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quorvale::php::manual;

namespace {

// Returns a view of the embedded bytes, not a copy. An unknown name gives an empty span, which the
// first test rejects before it reads.
std::span<const unsigned char> Book(std::string_view name) {
    for (const ManualResource& r : ManualResources())
        if (r.GetName() == name)
            return r.GetData();
    return {};
}

} // namespace

TEST(ManualJsonStreamTest, SmallReadsGiveTheSameTextAsOneRead) {
    auto data = Book("Quorvale.PHP.Manual.Resources.spl.json.gz");
    ASSERT_FALSE(data.empty());
    std::string whole = ManualJsonStream(data).ReadToEnd();
    ASSERT_GT(whole.size(), 1000u);
    EXPECT_EQ(whole.front(), '{');
    EXPECT_GE(whole.capacity() - whole.size(), 64u) << "room for the parser's padding";

    ManualJsonStream stream(data);
    std::string pieces;
    // At 7 bytes a read, a text of more than 1000 bytes takes at least 143 reads, so the stream
    // must keep its position between calls.
    char buffer[7];
    while (size_t got = stream.Read(buffer))
        pieces.append(buffer, got);
    EXPECT_EQ(pieces, whole);
    EXPECT_EQ(stream.Read(buffer), 0u) << "stays at the end";

    ManualJsonStream closed(data);
    closed.Close();
    EXPECT_EQ(closed.Read(buffer), 0u);
}

TEST(ManualJsonStreamTest, DamagedDataFailsInsteadOfEndingEarly) {
    auto data = Book("Quorvale.PHP.Manual.Resources.spl.json.gz");
    std::vector<unsigned char> truncated(data.begin(), data.begin() + data.size() / 2);
    EXPECT_THROW(ManualJsonStream(truncated).ReadToEnd(), InvalidDataException);

    std::vector<unsigned char> corrupt(data.begin(), data.end());
    // XOR with a nonzero value changes each of these 40 bytes; the resource must be at least 60
    // bytes long.
    for (size_t i = 20; i < 60; ++i)
        corrupt[i] ^= 0x5a;
    EXPECT_THROW(ManualJsonStream(corrupt).ReadToEnd(), InvalidDataException);

    std::vector<unsigned char> badChecksum(data.begin(), data.end());
    // A gzip file ends with a four-byte CRC and a four-byte length, so the sixth byte from the end
    // lies in the CRC.
    badChecksum[badChecksum.size() - 6] ^= 1; // the CRC of the trailer
    EXPECT_THROW(ManualJsonStream(badChecksum).ReadToEnd(), InvalidDataException);

    // A trailer that claims 4 GB of text must neither be believed for the buffer nor pass.
    std::vector<unsigned char> hugeSize(data.begin(), data.end());
    // Sets the length field to 0xffffffff, which is 4294967295 bytes.
    for (size_t i = hugeSize.size() - 4; i < hugeSize.size(); ++i)
        hugeSize[i] = 0xff;
    EXPECT_THROW(ManualJsonStream(hugeSize).ReadToEnd(), InvalidDataException);

    // Uncompressed JSON lacks the gzip header and is refused, not passed through.
    const unsigned char plain[] = "{\"f\": []}";
    EXPECT_THROW(ManualJsonStream(plain).ReadToEnd(), InvalidDataException);
    EXPECT_THROW(ManualJsonStream(std::span<const unsigned char>()).ReadToEnd(), InvalidDataException);
}
