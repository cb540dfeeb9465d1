/*
 * Checks a read-only stream that holds encrypted bytes and decrypts them as they are read, from
 * any position. The reference is always the plain image followed by its cipher padding, because
 * the stream reports the encrypted length and leaves the padding in place. Further tests fix the
 * rules around that: how keys are chosen, which positions are accepted, what a failed call leaves
 * unchanged and what still answers after disposal. Key selection can consult the live InitQuarn
 * component, so those tests use the host fixture.
 */
#include "host/core/QnStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

#include "HostTestFixture.h"
#include "host/core/CryptoMgr.h"
#include "host/core/InitQuarn.h"
#include "platform/engine/debug.h"
#include "platform/engine/scene_object.h"

namespace {

using hosttest::ThrownType;
using Quarn::Core::CryptoMgr;
using Quarn::Core::QnStream;
using runtime::SeekOrigin;

// Sixteen characters, the shortest AES key size.
constexpr const char* kKey = "0123456789abcdef";

std::vector<uint8_t> Plain(size_t n) {
    std::vector<uint8_t> p(n);
    // Seven is odd, so the values repeat only after 256 bytes. Neighbouring blocks therefore
    // differ, and a read from the wrong block is noticed.
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(i * 7 + 3);
    return p;
}
std::vector<uint8_t> Encrypted(const std::vector<uint8_t>& plain, const char* key = kKey) {
    return *CryptoMgr::AesEncrypt(plain, key);
}
// What a whole-buffer decryption without padding removal gives: the plain image and its padding.
std::vector<uint8_t> PlainWithPadding(const std::vector<uint8_t>& plain) {
    auto p = plain;
    // Padding is always 1 to 16 bytes, each holding the padding length. For 100 bytes it is 16 - 4
    // = 12, giving 112; a size that is already a multiple of 16 gains a full block.
    uint8_t pad = static_cast<uint8_t>(16 - plain.size() % 16);
    p.insert(p.end(), pad, pad);
    return p;
}

TEST(QnStream, ReadsMatchThePlainImageAtEveryPositionAndSize) {
    const auto plain = Plain(100);
    const auto expected = PlainWithPadding(plain);
    QnStream s(Encrypted(plain), kKey);
    ASSERT_EQ(s.Length(), 112);
    struct Case {
        int64_t position;
        int32_t count;
    };
    // Block-aligned and not, within one block and across several, up to and past the end.
    const Case cases[] = {{0, 1},   {0, 16},  {0, 112}, {15, 2},  {16, 16},  {17, 1},
                          {31, 33}, {47, 50}, {95, 5},  {99, 13}, {100, 40}, {111, 1}};
    for (const auto& c : cases) {
        s.SetPosition(c.position);
        // Four bytes more than needed, so the read can start at offset 4 and the bytes before it
        // can be checked. The fill value shows whether they were touched.
        std::vector<uint8_t> buf(static_cast<size_t>(c.count) + 4, 0xEE);
        int32_t n = s.Read(buf, 4, c.count);
        // At position 100 with count 40 only 112 - 100 = 12 bytes remain, so the read is short and
        // not an error.
        int64_t want = std::min<int64_t>(c.count, 112 - c.position);
        ASSERT_EQ(n, want) << c.position << "+" << c.count;
        EXPECT_TRUE(std::equal(buf.begin() + 4, buf.begin() + 4 + n, expected.begin() + c.position))
            << c.position << "+" << c.count;
        EXPECT_EQ(buf[0], 0xEE);  // nothing before the offset is written
        EXPECT_EQ(s.Position(), c.position + n);
    }
}

TEST(QnStream, ReadsThatFollowOrJumpMatchOneWholeDecryption) {
    // Long enough for several read-ahead windows; reads of every kind of size, some following
    // the one before (read ahead), some after a seek, some past the end.
    const auto plain = Plain(3 * 4096 + 1000);
    const auto expected = PlainWithPadding(plain);
    const int64_t length = static_cast<int64_t>(expected.size());
    QnStream s(Encrypted(plain), kKey);
    const int32_t sizes[] = {1, 3, 15, 16, 17, 64, 100, 4095, 4096, 4097, 9000, 20000};
    // A fixed seed makes the sequence of reads the same in every run.
    std::mt19937 rng(5);
    for (int step = 0; step < 400; ++step) {
        // About one step in four jumps, to as far as 19 bytes past the end; the others continue
        // where the last read stopped.
        if (rng() % 4 == 0) s.SetPosition(static_cast<int64_t>(rng() % (length + 20)));
        const int64_t at = s.Position();
        const int32_t count = sizes[rng() % std::size(sizes)];
        std::vector<uint8_t> buf(static_cast<size_t>(count));
        const int32_t n = s.Read(buf, 0, count);
        // The lower bound covers positions past the end, where the remaining length is negative.
        // From 13290 a request for 64 gives 6.
        ASSERT_EQ(n, std::clamp<int64_t>(length - at, 0, count)) << at << "+" << count;
        ASSERT_TRUE(std::equal(buf.begin(), buf.begin() + n, expected.begin() + at))
            << at << "+" << count;
        // Goes back to the start once the end is reached, since the following steps would
        // otherwise mostly read nothing.
        if (n == 0) s.SetPosition(0);
    }
}

TEST(QnStream, ReadingTheTailGivesTheImageEndThenItsPadding) {
    const auto plain = Plain(40);  // 48 encrypted bytes, 8 bytes of padding 8
    QnStream s(Encrypted(plain), kKey);
    s.SetPosition(36);
    std::vector<uint8_t> buf(64);
    // From 36 to the end at 48 there are 12 bytes: four of the image and eight of padding.
    ASSERT_EQ(s.Read(buf, 0, 64), 12);
    std::vector<uint8_t> tail(buf.begin(), buf.begin() + 12);
    std::vector<uint8_t> want = {plain[36], plain[37], plain[38], plain[39], 8, 8,
                                 8,         8,         8,         8,         8, 8};
    EXPECT_EQ(tail, want);
    EXPECT_EQ(s.Read(buf, 0, 64), 0);
}

TEST(QnStream, AHugeBufferNearTheEndReadsOnlyWhatRemains) {
    QnStream s(Encrypted(Plain(20)), kKey);
    s.SetPosition(30);
    std::vector<uint8_t> big(64 * 1024 * 1024);
    // Twenty bytes encrypt to 32, so two remain after position 30, whatever the size of the
    // buffer.
    EXPECT_EQ(s.Read(big, 0, static_cast<int32_t>(big.size())), 2);
}

TEST(QnStream, EmptyOrMissingBufferReadsNothing) {
    std::vector<uint8_t> none;
    QnStream empty(none, kKey);
    QnStream missing(nullptr, kKey);
    // A null buffer and an empty one must behave alike: length zero, reads that return zero and a
    // position that does not move.
    for (QnStream* s : {&empty, &missing}) {
        EXPECT_EQ(s->Length(), 0);
        std::vector<uint8_t> buf(8);
        EXPECT_EQ(s->Read(buf, 0, 8), 0);
        EXPECT_EQ(s->Position(), 0);
    }
}

TEST(QnStream, WrongKeyOfTheRightSizeScramblesWithoutFailing) {
    const auto plain = Plain(32);
    QnStream s(Encrypted(plain), "fedcba9876543210");
    std::vector<uint8_t> buf(32);
    // Padding is never checked or removed, so a wrong key cannot be detected here and gives a full
    // read of scrambled bytes.
    ASSERT_EQ(s.Read(buf, 0, 32), 32);
    EXPECT_NE(buf, plain);
}

TEST(QnStream, KeyThatIsNoAesSizeFailsEveryReadLoggedAndRaised) {
    // AES accepts 16, 24 or 32 bytes. This key is too long for the short-key fallback, so it is
    // used as given and fails.
    QnStream s(Encrypted(Plain(32)), "0123456789abcdefg");  // 17 bytes
    engine::ScopedLogCapture capture;
    std::vector<uint8_t> buf(4);
    // Repeated to show that the failure is raised and logged on each read, not only on the first.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ThrownType([&] { (void)s.Read(buf, 0, 4); }),
                  "System.Security.Cryptography.CryptographicException");
    }
    EXPECT_EQ(capture->Texts(engine::LogType::Error).size(), 2u);
    EXPECT_EQ(s.Position(), 0);
}

TEST(QnStream, UnencryptedReadsCopyTheHeldBytes) {
    const auto bytes = Plain(20);
    QnStream s(bytes, kKey);
    // The stream's own switch, not the helper function above; with it off, the bytes are copied
    // without decryption.
    s.Encrypted(false);
    std::vector<uint8_t> buf(20);
    ASSERT_EQ(s.Read(buf, 0, 20), 20);
    EXPECT_EQ(buf, bytes);
}

TEST(QnStream, TheStreamHoldsItsOwnCopy) {
    auto bytes = Encrypted(Plain(16));
    QnStream s(bytes, kKey);
    // Overwrites the caller's buffer after construction; the read below must still see the
    // original data.
    std::fill(bytes.begin(), bytes.end(), 0);
    std::vector<uint8_t> buf(16);
    ASSERT_EQ(s.Read(buf, 0, 16), 16);
    EXPECT_EQ(buf, Plain(16));
}

TEST(QnStream, ReadArgumentsAreChecked) {
    QnStream s(Encrypted(Plain(16)), kKey);
    std::vector<uint8_t> buf(8);
    std::string message;
    EXPECT_EQ(ThrownType([&] { (void)s.Read(buf, -1, 1); }, &message),
              "System.ArgumentOutOfRangeException");
    EXPECT_EQ(message, "offset < 0");
    EXPECT_EQ(ThrownType([&] { (void)s.Read(buf, 0, -1); }, &message),
              "System.ArgumentOutOfRangeException");
    EXPECT_EQ(message, "count < 0");
    // Offset 4 plus count 5 needs 9 bytes, one more than the buffer has.
    EXPECT_EQ(ThrownType([&] { (void)s.Read(buf, 4, 5); }, &message), "System.ArgumentException");
    EXPECT_EQ(message, "invalid buffer length");
}

TEST(QnStream, PositionAcceptsPastTheEndAndRefusesOutOfRange) {
    QnStream s(Encrypted(Plain(16)), kKey);
    s.SetPosition(s.Length() + 100);
    // The stream has 32 bytes, 16 of data and 16 of padding, so the accepted position is 132.
    EXPECT_EQ(s.Position(), 132);
    std::vector<uint8_t> buf(4);
    EXPECT_EQ(s.Read(buf, 0, 4), 0);
    std::string message;
    EXPECT_EQ(ThrownType([&] { s.SetPosition(-1); }, &message),
              "System.ArgumentOutOfRangeException");
    EXPECT_EQ(message, "value < 0 is invalid");
    // The refused value is the first one above the range of a signed 32-bit integer, far beyond
    // the stream length.
    EXPECT_EQ(ThrownType([&] { s.SetPosition(int64_t{1} << 31); }, &message),
              "System.ArgumentOutOfRangeException");
    EXPECT_EQ(message, "value > stream length is invalid");
}

TEST(QnStream, SeekFromEachOrigin) {
    struct Case {
        int64_t start;
        int64_t offset;
        SeekOrigin origin;
        int64_t result;       // when no failure
        const char* failure;  // runtime type
        const char* message;
    };
    // One more than the largest signed 32-bit value.
    const int64_t big = int64_t{1} << 31;
    // The stream is 16 bytes long, so -5 from the end gives 11, 10 gives 26 past the end, and -17
    // falls before the start. With big - 1 from the end, the sum leaves the 32-bit range and is
    // refused with the same message as a target before the start.
    const Case cases[] = {
        {3, 5, SeekOrigin::Begin, 5, "", ""},
        {3, 5, SeekOrigin::Current, 8, "", ""},
        {3, -5, SeekOrigin::End, 11, "", ""},
        {3, 10, SeekOrigin::End, 26, "", ""},
        {3, -3, SeekOrigin::Current, 0, "", ""},
        {3, -1, SeekOrigin::Begin, 0, "System.IO.IOException",
         "offset < 0 from the beginning of stream is invalid"},
        {3, -4, SeekOrigin::Current, 0, "System.IO.IOException",
         "offset is before the stream which is invalid"},
        {3, -17, SeekOrigin::End, 0, "System.IO.IOException",
         "offset is before the stream which is invalid"},
        {3, big - 1, SeekOrigin::End, 0, "System.IO.IOException",
         "offset is before the stream which is invalid"},
        {3, big, SeekOrigin::Begin, 0, "System.ArgumentOutOfRangeException",
         "offset > stream length is invalid"},
        {3, 0, static_cast<SeekOrigin>(7), 0, "System.ArgumentException", "invalid seek origin"},
    };
    for (const auto& c : cases) {
        // Built anew for each row so that no position carries over.
        QnStream s(Encrypted(Plain(10)), kKey);  // 16 bytes
        s.SetPosition(c.start);
        int64_t got = -1;
        std::string message;
        auto type = ThrownType([&] { got = s.Seek(c.offset, c.origin); }, &message);
        EXPECT_EQ(type, c.failure) << c.offset;
        if (type.empty()) {
            EXPECT_EQ(got, c.result) << c.offset;
            EXPECT_EQ(s.Position(), c.result);
        } else {
            EXPECT_EQ(message, c.message) << c.offset;
            // A refused seek leaves the position where it was.
            EXPECT_EQ(s.Position(), c.start) << c.offset;
        }
    }
}

TEST(QnStream, IsReadOnlyAndNeverExposesItsBytes) {
    QnStream s(Encrypted(Plain(16)), kKey);
    EXPECT_TRUE(s.CanRead());
    EXPECT_TRUE(s.CanSeek());
    EXPECT_FALSE(s.CanWrite());
    // Capacity counts the held encrypted bytes, padding included.
    EXPECT_EQ(s.Capacity(), 32);
    std::string message;
    std::vector<uint8_t> buf(4);
    EXPECT_EQ(ThrownType([&] { s.Write(buf, 0, 4); }, &message), "System.NotSupportedException");
    EXPECT_EQ(message, "QnStream does not support write method!");
    EXPECT_EQ(ThrownType([&] { s.SetLength(4); }), "System.NotImplementedException");
    EXPECT_EQ(ThrownType([&] { (void)s.GetBuffer(); }, &message),
              "System.UnauthorizedAccessException");
    EXPECT_EQ(message, "UnauthorizedAccess to get member buffer");
    std::span<const uint8_t> view;
    // The try form refuses with false and an empty view, where GetBuffer throws.
    EXPECT_FALSE(s.TryGetBuffer(view));
    EXPECT_TRUE(view.empty());
    // Has no effect to check; the call only must not throw.
    s.Flush();
}

TEST(QnStream, AfterDisposalReadsFailAndCountersLogAndAnswer) {
    QnStream s(Encrypted(Plain(16)), kKey);
    s.SetPosition(5);
    s.Dispose();
    EXPECT_FALSE(s.CanRead());
    engine::ScopedLogCapture capture;
    std::vector<uint8_t> buf(4);
    std::string message;
    EXPECT_EQ(ThrownType([&] { (void)s.Read(buf, 0, 4); }, &message),
              "System.IO.EndOfStreamException");
    EXPECT_EQ(message, "stream is closed");
    // Length, Position and Seek still answer after disposal, and each logs one error. Read throws
    // instead and adds no entry, which gives the three counted below.
    EXPECT_EQ(s.Length(), 32);
    EXPECT_EQ(s.Position(), 5);
    EXPECT_EQ(s.Seek(1, SeekOrigin::Begin), 1);
    auto errors = capture->Texts(engine::LogType::Error);
    ASSERT_EQ(errors.size(), 3u);
    for (const auto& e : errors) EXPECT_NE(e.find("stream is closed"), std::string::npos);
}

// Uses the host fixture because it resets InitQuarn, whose live instance takes part in choosing
// the key.
class QnStreamKey : public hosttest::HostTest {};

TEST_F(QnStreamKey, ShortKeysFallBackToTheStartUpKeyThenTheBuildKey) {
    const std::string longKey = "0123456789abcdef-and-more";
    // A longer key is not cut down to an AES size; this one keeps its 25 characters.
    EXPECT_EQ(QnStream(nullptr, longKey).Key(), longKey);  // longer keys are used unchanged
    EXPECT_EQ(QnStream(nullptr, "short").Key(), QnStream::DefaultKey());

    auto go = engine::SceneObject::Create("InitQuarn");
    auto init = go->AddComponent<InitQuarn>();
    InitQuarn::SetInstance(init);
    init->key = "start-up-key-16!";
    EXPECT_EQ(QnStream(nullptr, "").Key(), "start-up-key-16!");
    // The start-up key has to be long enough as well, or it is passed over in favour of the build
    // key.
    init->key = "too short";
    EXPECT_EQ(QnStream(nullptr, "").Key(), QnStream::DefaultKey());
    // Made valid again, so that the last check can only be explained by the destroyed component.
    init->key = "start-up-key-16!";
    engine::Object::Destroy(go);
    engine::Engine::Tick(0.0f);  // a destroyed component is no instance
    EXPECT_EQ(QnStream(nullptr, "").Key(), QnStream::DefaultKey());
}

TEST_F(QnStreamKey, TheBuildKeyDecryptsWhatItEncrypted) {
    const auto plain = Plain(50);
    // No InitQuarn instance exists in this test, so the stream settles on the build key, the same
    // one used to encrypt.
    QnStream s(Encrypted(plain, QnStream::DefaultKey().c_str()), "");
    std::vector<uint8_t> buf(50);
    // The 50 bytes encrypt to 64; reading exactly 50 leaves the padding out of the comparison.
    ASSERT_EQ(s.Read(buf, 0, 50), 50);
    EXPECT_EQ(buf, plain);
}

}  // namespace
