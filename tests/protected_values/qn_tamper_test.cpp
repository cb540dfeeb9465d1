// The read check: altered hidden forms are detected on every kind of read, the callback is
// replaceable, and values nobody altered never report.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "platform/engine/debug.h"
#include "platform/runtime/random.h"
#include "protected_values/QnValue.h"
#include "tests/support/detection_count.h"

namespace Quarn::AntiCheat {
namespace {

using Detections = testsupport::DetectionCountTest;

// Returns a copy of q with the chosen bits of one stored word flipped; q stays as it was. The
// words are signed, so the flip goes through uint32_t, which lets a mask such as 0x80000000 reach
// the top bit.
template <typename Q>
Q Altered(const Q& q, size_t field, uint32_t flip) {
    auto f = q.RawFields();
    f[field] = static_cast<int32_t>(static_cast<uint32_t>(f[field]) ^ flip);
    return Q::FromRawFields(f);
}

// Detection does not block the read: the caller still gets whatever the altered words decode to.
// The count runs on through the test, so each step expects one more than the last.
TEST_F(Detections, AnAlteredNumberIsDetectedAndReadsAsTheAlteredFormGives) {
    QnInt v = 1234;
    QnInt hit = Altered(v, 1, 0x40);  // the masked number word
    int32_t read = hit;
    EXPECT_EQ(detections, 1);
    // The number is masked bit by bit, so a flipped bit in the masked word flips the same bit of
    // the number: 1234 ^ 0x40 = 1170.
    EXPECT_EQ(read, 1234 ^ 0x40);
    // The check word only: the number is intact but the read still reports.
    QnInt checkHit = Altered(v, 2, 1);
    EXPECT_EQ(static_cast<int32_t>(checkHit), 1234);
    EXPECT_EQ(detections, 2);
    // The key: every word decodes differently.
    QnInt keyHit = Altered(v, 0, 0x80000000u);
    (void)static_cast<int32_t>(keyHit);
    EXPECT_EQ(detections, 3);
    EXPECT_EQ(static_cast<int32_t>(v), 1234);  // the original is untouched
    EXPECT_EQ(detections, 3);
}

// An operation must report once for each altered operand it reads, on either side. A second
// internal read of the same operand would show up here as a count of 2.
TEST_F(Detections, EveryReadingOperationChecks) {
    // Reads as 10 ^ 0x100 = 266; what matters below is the report, not the number.
    QnInt bad = Altered(QnInt(10), 1, 0x100);
    QnInt good = 3;
    struct Case {
        const char* what;
        std::function<void()> read;
    };
    const Case cases[] = {
        {"conversion", [&] { (void)static_cast<int32_t>(bad); }},
        {"==", [&] { (void)(bad == good); }},
        {"!= with int", [&] { (void)(bad != 3); }},
        {"+", [&] { (void)(bad + good); }},
        {"right operand", [&] { (void)(good * bad); }},
        {"% int", [&] { (void)(bad % 2); }},
        {"++",
         [&] {
             // Copying the altered value reports nothing, so the single report comes from the
             // increment.
             QnInt c = bad;
             ++c;
         }},
        {"ToString", [&] { (void)bad.ToString(); }},
        {"GetHashCode", [&] { (void)bad.GetHashCode(); }},
        {"Equals", [&] { (void)bad.Equals(nullptr); }},
    };
    for (const auto& c : cases) {
        // Reset for each row, so one row's miscount does not spill into the next.
        detections = 0;
        c.read();
        EXPECT_EQ(detections, 1) << c.what;
    }
    detections = 0;
    (void)(bad - bad);  // two altered operands, two reports
    EXPECT_EQ(detections, 2);
}

// Works on the object's raw bytes and so covers all of its storage. A padding byte inside a
// protected type would fail here, because flipping it would change nothing that the check reads.
TEST_F(Detections, AnyFlippedBitOfAnyTypeIsDetected) {
    auto check = [&](const auto& value, const char* name) {
        using Q = std::decay_t<decltype(value)>;
        for (size_t byte = 0; byte < sizeof(Q); ++byte) {
            for (int bit = 0; bit < 8; ++bit) {
                // Starts again from the intact value, so exactly one bit differs in each round.
                Q copy = value;
                unsigned char raw[sizeof(Q)];
                std::memcpy(raw, &copy, sizeof(Q));
                raw[byte] ^= static_cast<unsigned char>(1u << bit);
                std::memcpy(static_cast<void*>(&copy), raw, sizeof(Q));
                detections = 0;
                (void)copy.ToString();
                // The fatal check leaves only this lambda, so a failing type stops at its first
                // bad bit and the types after it are still examined.
                ASSERT_EQ(detections, 1) << name << " byte " << byte << " bit " << bit;
            }
        }
    };
    check(QnInt(-5), "QnInt");
    check(QnLong(int64_t{1} << 50), "QnLong");
    check(QnUInt(7u), "QnUInt");
    check(QnULong(uint64_t{9}), "QnULong");
    check(QnByte(uint8_t{200}), "QnByte");
    check(QnSByte(int8_t{-3}), "QnSByte");
    check(QnShort(int16_t{300}), "QnShort");
    check(QnUShort(uint16_t{60000}), "QnUShort");
    check(QnChar(u'Z'), "QnChar");
    check(QnFloat(0.5f), "QnFloat");
    check(QnDouble(-2.25), "QnDouble");
    check(QnDecimal(runtime::Parse<runtime::Decimal>("-12.340")), "QnDecimal");
}

// The fixed seed makes the run repeatable. Each round takes a number through construction, a
// field-by-field copy and an assignment, and it must come back unchanged.
TEST_F(Detections, ValuesNobodyAlteredNeverReportAndNeverShowTheirNumber) {
    runtime::Random r(12345);
    for (int i = 0; i < 2000; ++i) {
        int32_t n =
            r.Next(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        QnInt q = n;
        auto fields = q.RawFields();
        // The second word is the masked number; a mask that left every bit alone would expose the
        // number and fail here.
        EXPECT_NE(fields[1], n);
        QnInt copy = QnInt::FromRawFields(fields);  // copied field by field, as a binder does
        QnInt assigned;
        assigned = copy;
        ASSERT_EQ(static_cast<int32_t>(assigned), n);
        // Scaling a random fraction by n gives doubles of widely varying size and sign; the exact
        // comparison allows no rounding on the way through.
        double d = r.NextDouble() * n;
        ASSERT_EQ(static_cast<double>(QnDouble(d)), d);
    }
    // Exact bits come back: negative zero and a NaN payload.
    EXPECT_TRUE(std::signbit(static_cast<float>(QnFloat(-0.0f))));
    // A NaN cannot be compared by value, so the bits are compared as an integer; the low digits
    // 1234 must survive as well.
    double payload = std::bit_cast<double>(uint64_t{0x7FF8000000001234});
    EXPECT_EQ(std::bit_cast<uint64_t>(static_cast<double>(QnDouble(payload))), 0x7FF8000000001234u);
    auto dec = runtime::Parse<runtime::Decimal>("-0.000");
    // The three decimals are kept, while the sign of a zero does not appear in the text.
    EXPECT_EQ(QnDecimal(dec).ToString(), "0.000");
    EXPECT_EQ(detections, 0);
}

// A value declared without an initialiser must read as zero of its own type and must not be taken
// for an altered one.
TEST_F(Detections, DefaultInitialisedValuesHoldZeroAndPassTheirCheck) {
    QnInt i;
    QnULong ul;
    QnChar c;
    QnFloat f;
    QnDecimal m;
    EXPECT_EQ(static_cast<int32_t>(i), 0);
    EXPECT_EQ(static_cast<uint64_t>(ul), 0u);
    EXPECT_EQ(static_cast<int32_t>(c), 0);
    EXPECT_EQ(static_cast<float>(f), 0.0f);
    EXPECT_EQ(m.ToString(), "0");
    EXPECT_EQ(QnInt::FromRawFields({0, 0, 0}) + 1, 1);
    EXPECT_EQ(detections, 0);
}

TEST(DetectionCallback, DefaultLogsOneLineAndNoneSilencesDetections) {
    QnInt bad = Altered(QnInt(1), 1, 2);
    {
        // Each capture has its own scope, so the silent case below is judged on its own lines
        // only.
        engine::ScopedLogCapture log;
        (void)static_cast<int32_t>(bad);
        EXPECT_EQ(log->Texts(engine::LogType::Log),
                  std::vector<std::string>{"[Quarn] 被抓到修改内存了哦~"});
    }
    // With no callback set, the read still returns its number, 1 ^ 2 = 3, and nothing is logged.
    AntiCheatHelper::OnMemoryCheatDetected(nullptr);
    {
        engine::ScopedLogCapture log;
        EXPECT_EQ(static_cast<int32_t>(bad), 3);
        EXPECT_TRUE(log->Texts().empty());
    }
    // The callback is shared by the whole process and no fixture restores it here, so the default
    // has to be put back for later tests.
    AntiCheatHelper::OnMemoryCheatDetected(&AntiCheatHelper::DefaultOnDetected);
}

TEST(DetectionCallback, ACallbackMayReplaceItselfWhileRunning) {
    int first = 0, second = 0;
    // Setting a callback from within a running one must neither wait on a lock held for the call
    // nor destroy the function still executing. The replacement takes effect from the next
    // detection, so two reads give one count to each.
    AntiCheatHelper::OnMemoryCheatDetected([&] {
        ++first;
        AntiCheatHelper::OnMemoryCheatDetected([&] { ++second; });
    });
    QnInt bad = Altered(QnInt(1), 1, 2);
    (void)static_cast<int32_t>(bad);
    (void)static_cast<int32_t>(bad);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    // Both callbacks refer to counters local to this test, so they must not stay registered after
    // it ends.
    AntiCheatHelper::OnMemoryCheatDetected(&AntiCheatHelper::DefaultOnDetected);
}

TEST(QnRandomTest, BoundsOfEveryKind) {
    for (int i = 0; i < 200; ++i) {
        int32_t a = QnRandom::RandomNum(10);
        EXPECT_TRUE(a >= 0 && a < 10);
        // With bounds this large only the sign is checked: the result must not come out negative.
        EXPECT_GE(QnRandom::RandomNum(std::numeric_limits<int64_t>::max()), 0);
        EXPECT_GE(QnRandom::RandomNum(std::numeric_limits<uint64_t>::max()), 0);
        EXPECT_LT(QnRandom::RandomNum(5u), 5);
        // A fractional bound is cut to a whole number first: 2.5 acts as 2, so only 0 and 1 may
        // come out.
        EXPECT_LT(QnRandom::RandomNum(2.5f), 2);
    }
    // A bound with no valid range, whether zero, negative or NaN, gives 0 instead of failing.
    EXPECT_EQ(QnRandom::RandomNum(0), 0);
    EXPECT_EQ(QnRandom::RandomNum(-5), 0);
    EXPECT_EQ(QnRandom::RandomNum(std::numeric_limits<float>::quiet_NaN()), 0);
}

}  // namespace
}  // namespace Quarn::AntiCheat

namespace Quarn::AntiCheat {
namespace {

// Values may be made off the main thread (a JSON read on a worker): each thread draws its keys
// from its own stream, and the shared callback is locked.
TEST(QnThreads, ValuesMadeOnSeveralThreadsAtOnceStayValid) {
    // Atomic because the callback would run on whichever thread did the read.
    std::atomic<int> detections{0};
    AntiCheatHelper::OnMemoryCheatDetected([&] { ++detections; });
    std::vector<std::thread> threads;
    // Mismatches are counted on the workers and judged once, after they have finished.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs. The
        // largest product is 4999 * 4 = 19996, so no number here overflows.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5000; ++i) {
                QnInt q = i * (t + 1);
                QnDouble d = i * 0.5;
                if (static_cast<int32_t>(q + 1) != i * (t + 1) + 1) ++wrong;
                if (static_cast<double>(d) != i * 0.5) ++wrong;
            }
        });
    }
    // Joining comes first: the callback refers to the local counter, and the totals are final only
    // once the workers have stopped.
    for (auto& th : threads) th.join();
    AntiCheatHelper::OnMemoryCheatDetected(&AntiCheatHelper::DefaultOnDetected);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(detections.load(), 0);
}

}  // namespace
}  // namespace Quarn::AntiCheat
