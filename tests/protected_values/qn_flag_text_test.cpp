// The protected flag and text: reading of texts, comparisons, the encrypted text's dependence on
// the start-up component's key, and the read check.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/core/InitQuarn.h"
#include "platform/engine/debug.h"
#include "platform/engine/scene_object.h"
#include "platform/runtime/exception.h"
#include "protected_values/QnBool.h"
#include "protected_values/QnString.h"
#include "tests/support/detection_count.h"
#include "tests/support/thrown.h"

namespace Quarn::AntiCheat {
namespace {

using testsupport::ThrownType;

// Counts detections; the start-up component a test made goes afterwards.
class Protected : public testsupport::DetectionCountTest {
protected:
    // Dropping the component keeps one test's instance and key from carrying over into the next,
    // which may expect to have none.
    void TearDown() override {
        DetectionCountTest::TearDown();
        InitQuarn::ResetForTests();
    }
};

// ---- QnBool ---------------------------------------------------------------------------------

TEST_F(Protected, QnBoolFromTextIsTrueOnlyForTheExactTextTrue) {
    // Shows that an unrecognised text is turned down quietly: it reads as false with no log line
    // and no detection.
    engine::ScopedLogCapture capture;
    struct Case {
        const char* text;
        bool expected;
    } cases[] = {{"True", true}, {"true", false},  {"TRUE", false},  {"1", false},
                 {"", false},    {" True", false}, {"False", false}, {nullptr, false}};
    for (const auto& c : cases) {
        // A const char* converts to bool by itself in C++, so if the text were not really read,
        // every non-null row would come out true, "False" included.
        QnBool b(c.text);
        EXPECT_EQ(static_cast<bool>(b), c.expected) << (c.text ? c.text : "(none)");
    }
    EXPECT_TRUE(capture->Texts().empty());
    EXPECT_EQ(detections, 0);
}

// ToString writes the exact spelling that the text constructor accepts, which is what makes the
// round trip work; a change of case on one side would turn true into false.
TEST_F(Protected, QnBoolTextRoundTripsAndOperatorsGivePlainFlags) {
    QnBool t = true;
    QnBool f = false;
    EXPECT_EQ(t.ToString(), "True");
    EXPECT_EQ(f.ToString(), "False");
    EXPECT_TRUE(static_cast<bool>(QnBool(t.ToString())));
    EXPECT_FALSE(static_cast<bool>(QnBool(f.ToString())));
    bool notF = !f;
    EXPECT_TRUE(notF);
    EXPECT_TRUE(t == true);
    EXPECT_TRUE(t != f);
    EXPECT_TRUE(f == QnBool());  // a default value holds false
    // Two separately made values that hold the same flag must hash alike, so the hash has to
    // follow the flag and not the hidden form.
    EXPECT_EQ(t.GetHashCode(), QnBool(true).GetHashCode());
    EXPECT_NE(t.GetHashCode(), f.GetHashCode());
    EXPECT_EQ(detections, 0);
}

// An object that is not a QnBool, or no object at all, counts as false instead of simply being
// unequal. A protected false therefore equals a boxed text, while a protected true does not even
// equal a boxed plain true.
TEST_F(Protected, QnBoolEqualsComparesWithFalseForObjectsOfAnotherType) {
    QnBool t = true;
    QnBool f = false;
    EXPECT_TRUE(t.Equals(Box(QnBool(true))));
    EXPECT_FALSE(t.Equals(Box(f)));
    EXPECT_TRUE(f.Equals(runtime::Box(std::string("x"))));
    EXPECT_TRUE(f.Equals(runtime::Object()));
    EXPECT_FALSE(t.Equals(runtime::Box(true)));
    EXPECT_FALSE(t.Equals(runtime::Object()));
}

TEST_F(Protected, QnBoolDetectsAnAlteredFormAndCopiesStayValid) {
    QnBool t = true;
    QnBool copy = t;
    QnBool rebuilt = QnBool::FromRawFields(t.RawFields());
    EXPECT_TRUE(static_cast<bool>(copy));
    EXPECT_TRUE(static_cast<bool>(rebuilt));
    EXPECT_EQ(detections, 0);
    // Flips the lowest bit of one stored word at a time, starting from the intact value. The count
    // is not reset, so after word 0 it must be 1, after word 1 it must be 2, and so on.
    for (size_t field = 0; field < QnBool::kFieldCount; ++field) {
        auto raw = t.RawFields();
        raw[field] ^= 1;
        (void)static_cast<bool>(QnBool::FromRawFields(raw));
        EXPECT_EQ(detections, static_cast<int>(field + 1)) << field;
    }
    // Values nobody altered never report, whatever key they drew.
    std::vector<QnBool> many;
    // Growing the vector relocates values already made, so the reads below also cover values that
    // have moved in memory.
    for (int i = 0; i < 200; ++i) many.emplace_back(i % 2 == 0);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(static_cast<bool>(many[i]), i % 2 == 0);
    // Still the total left by the loop over the stored words; the 200 reads added nothing.
    EXPECT_EQ(detections, 3);
}

// ---- QnString -------------------------------------------------------------------------------

class ProtectedText : public Protected {
protected:
    // Storing and reading a protected text both need a registered start-up component, so it is put
    // in place, with a key that can encrypt, before a test body makes its first QnString.
    void SetUp() override {
        Protected::SetUp();
        go_ = engine::SceneObject::Create("InitQuarn");
        init_ = go_->AddComponent<InitQuarn>();
        InitQuarn::SetInstance(init_);
        init_->key = "0123456789abcdef";
    }
    std::shared_ptr<engine::SceneObject> go_;
    // Kept so that a test can change the key, or register the same component again after a reset.
    std::shared_ptr<InitQuarn> init_;
};

TEST_F(ProtectedText, TextsRoundTripAndConcatenate) {
    engine::ScopedLogCapture capture;
    // Covers the empty text, a short one, one with multi-byte characters and one longer than a
    // cipher block.
    for (const char* text : {"", "ab", "价格 100", "a longer text that spans several blocks ..."}) {
        QnString s(text);
        EXPECT_EQ(static_cast<QnString::Text>(s), std::string(text));
        EXPECT_EQ(s.ToString(), std::string(text));
    }
    QnString ab = "ab";
    // The right operand may be a literal, a protected text or a std::string, and the result is
    // itself protected.
    QnString abcd = ab + "cd";
    EXPECT_EQ(abcd.ToString(), "abcd");
    EXPECT_EQ((ab + QnString(std::string("cd"))).ToString(), "abcd");
    EXPECT_EQ((ab + std::string("cd")).ToString(), "abcd");
    QnString other("abcd");
    EXPECT_TRUE(abcd == other);
    EXPECT_FALSE(abcd != other);
    EXPECT_TRUE(abcd.Equals(Box(other)));
    // Equality and hash follow the text: abcd was joined from parts and other was made whole, yet
    // they must agree.
    EXPECT_EQ(abcd.GetHashCode(), other.GetHashCode());
    EXPECT_TRUE(ab != abcd);
    EXPECT_FALSE(ab.Equals(Box(abcd)));
    EXPECT_FALSE(abcd.Equals(runtime::Box(std::string("abcd"))));  // a plain text is another type
    EXPECT_FALSE(abcd.Equals(runtime::Object()));
    EXPECT_EQ(Box(abcd)->ToString(), "abcd");
    EXPECT_TRUE(capture->Texts().empty());
    EXPECT_EQ(detections, 0);
}

// The error lines are counted cumulatively, so each number also fixes how many stores and reads an
// expression performs. A missing text is a legitimate value, hence no detection.
TEST_F(ProtectedText, NoTextFailsEachStoreAndReadWithAnErrorLineButIsNotAnAlteration) {
    engine::ScopedLogCapture capture;
    QnString none(nullptr);  // one store
    EXPECT_EQ(capture->Texts(engine::LogType::Error).size(), 1u);
    EXPECT_EQ(none.ToString(), std::nullopt);  // one read
    EXPECT_EQ(capture->Texts(engine::LogType::Error).size(), 2u);
    // The count rises by two, one read for each side, so creating a default QnString logs nothing
    // by itself.
    EXPECT_TRUE(none == QnString());  // two reads
    EXPECT_EQ(capture->Texts(engine::LogType::Error).size(), 4u);
    EXPECT_FALSE(none == QnString(""));  // no text is not the empty text
    QnString joined = none + "x";        // a missing text counts as empty
    EXPECT_EQ(joined.ToString(), "x");
    EXPECT_EQ(none.GetHashCode(), 0);
    EXPECT_EQ(detections, 0);
}

// The key is taken from the component at the time of the read, not kept with the text. Changing it
// makes the stored form undecodable, which looks the same as an altered value: no text, one
// report, one error line.
TEST_F(ProtectedText, AReadAfterTheKeyChangedYieldsNoTextAndIsReported) {
    QnString s("secret");
    // As long as the first key, so encryption itself still works and only the old text is
    // affected.
    init_->key = "fedcba9876543210";
    engine::ScopedLogCapture capture;
    EXPECT_EQ(s.ToString(), std::nullopt);
    EXPECT_EQ(detections, 1);
    EXPECT_EQ(capture->Texts(engine::LogType::Error).size(), 1u);
    // Stored under the new key, a text reads back as ever.
    QnString t("secret");
    EXPECT_EQ(t.ToString(), "secret");
    EXPECT_EQ(detections, 1);
}

// Without a component there is no key to use, so the operation throws instead of giving an empty
// result. Even a default value that was never stored to throws when read.
TEST_F(ProtectedText, StoringOrReadingWithoutTheStartUpComponentThrows) {
    QnString s("kept");
    InitQuarn::ResetForTests();
    EXPECT_EQ(ThrownType([&] { (void)s.ToString(); }), "System.NullReferenceException");
    EXPECT_EQ(ThrownType([] { QnString("new"); }), "System.NullReferenceException");
    EXPECT_EQ(ThrownType([] {
                  QnString fresh;
                  (void)fresh.ToString();
              }),
              "System.NullReferenceException");
    // The same component returns with its key unchanged, so the text stored earlier decodes again;
    // the failed read did not damage it.
    InitQuarn::SetInstance(init_);
    EXPECT_EQ(s.ToString(), "kept");
    EXPECT_EQ(detections, 0);
}

// Here the store itself fails, leaving a value that holds no text, so reading it is not an
// alteration. That is the difference from a key changed after a successful store, which is
// reported.
TEST_F(ProtectedText, AKeyThatCannotEncryptHoldsNoTextWithoutAReport) {
    init_->key = "short";
    engine::ScopedLogCapture capture;
    QnString s("x");
    EXPECT_EQ(s.ToString(), std::nullopt);
    EXPECT_EQ(detections, 0);
    // One error line from the store and one from the read.
    EXPECT_EQ(capture->Texts(engine::LogType::Error).size(), 2u);
}

}  // namespace
}  // namespace Quarn::AntiCheat
