/*
 * Checks a logger that filters messages and passes them to a handler, with extra work for
 * exceptions that carry a script trace in their data. Such an exception first goes through the
 * installed demystifier. The traces along its inner chain are then joined and written ahead of its
 * own stack trace before it is forwarded. If the stack trace cannot be replaced, the joined text
 * goes to the error log instead. A capturing handler shows what is forwarded, while a scoped
 * capture shows what reaches the console.
 */
#include "host/core/Logger.h"

#include <gtest/gtest.h>

#include "platform/runtime/culture.h"
#include "platform/runtime/stack_trace.h"

namespace {

using engine::LogType;
using Quarn::Core::Logger;

runtime::ExceptionPtr WithTrace(const std::string& message, const std::string& trace,
                                runtime::ExceptionPtr inner = nullptr) {
    auto e = runtime::MakeException("System.Exception", message, std::move(inner));
    // Stored under a data key, apart from the exception's own stack trace; this entry is what the
    // logger collects.
    e->Data()["StackTrace"] = runtime::Box(trace);
    return e;
}

class LoggerTest : public ::testing::Test {
protected:
    // Both settings are global and would otherwise leak into later tests, even after a failed
    // assertion.
    void TearDown() override {
        runtime::SetDemystifier(nullptr);
        runtime::SetHasStackTraceField(true);
    }
    std::shared_ptr<engine::CapturingLogHandler> sink =
        std::make_shared<engine::CapturingLogHandler>();
};

TEST_F(LoggerTest, ExceptionWithoutTraceReachesTheHandlerUntouched) {
    bool cleaned = false;
    runtime::SetDemystifier([&](const runtime::ExceptionPtr& e) {
        cleaned = true;
        return e;
    });
    Logger logger(sink);
    auto e = runtime::MakeException("System.Exception", "plain");
    // An ordinary stack trace alone must not trigger the cleaning or the rewriting.
    e->SetStackTrace("  at Host.Frame()");
    logger.LogException(e);
    auto entries = sink->Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].exception, e);
    EXPECT_EQ(e->StackTrace(), "  at Host.Frame()");
    EXPECT_FALSE(cleaned);
}

TEST_F(LoggerTest, TracesInnermostFirstAheadOfTheNormalTrace) {
    auto inner = WithTrace("inner", "at Hot.Inner()");
    auto outer = WithTrace("outer", "at Hot.Outer()", inner);
    outer->SetStackTrace("at Host.Call()");
    Logger logger(sink);
    logger.LogException(outer);
    // The inner trace comes first, then a blank line and the outer one, and finally the trace the
    // exception had before. The text is written into the same exception object, which is then
    // forwarded.
    EXPECT_EQ(outer->StackTrace(),
              "==========Vessic StackTrace==========\nat Hot.Inner()\n\nat Hot.Outer()"
              "\n\n==========Normal StackTrace=========\nat Host.Call()");
    ASSERT_EQ(sink->Entries().size(), 1u);
    EXPECT_EQ(sink->Entries()[0].exception, outer);
}

TEST_F(LoggerTest, InnerWithoutTraceEndsTheWalk) {
    auto inner = runtime::MakeException("System.Exception", "no trace");
    auto outer = WithTrace("outer", "at Hot.Only()", inner);
    // The inner exception has no stored trace, so the walk stops there and adds no separator.
    EXPECT_EQ(Logger::CollectStackTraces(outer), "at Hot.Only()");
}

TEST_F(LoggerTest, ChainOfTwentyFiveContributesTheOutermostTwenty) {
    runtime::ExceptionPtr e;
    // Each round wraps the previous exception, so t0 ends up innermost.
    for (int i = 0; i < 25; ++i) e = WithTrace("e", "t" + std::to_string(i), e);
    // t24 is outermost; the outermost twenty are t24..t5, innermost of those (t5) first.
    std::string expected;
    // The separator goes before every entry but the first, giving t5, blank line, t6 and so on up
    // to t24.
    for (int i = 5; i < 25; ++i) expected += (i > 5 ? "\n\nt" : "t") + std::to_string(i);
    EXPECT_EQ(Logger::CollectStackTraces(e), expected);
}

TEST_F(LoggerTest, WithoutAReplaceableTraceTheTracesGoToTheErrorLog) {
    // Simulates a runtime in which an exception's stack trace cannot be overwritten.
    runtime::SetHasStackTraceField(false);
    engine::ScopedLogCapture console;
    Logger logger(sink);
    auto e = WithTrace("boom", "at Hot.Boom()");
    e->SetStackTrace("at Host.Call()");
    logger.LogException(e);
    EXPECT_EQ(console->Texts(LogType::Error),
              std::vector<std::string>{
                  "下面的报错的额外信息：\n==========Vessic StackTrace==========\nat Hot.Boom()"});
    // The exception keeps its own trace and is still forwarded once.
    EXPECT_EQ(e->StackTrace(), "at Host.Call()");
    ASSERT_EQ(sink->Entries().size(), 1u);
}

TEST_F(LoggerTest, TheCleanedExceptionIsTheOneForwarded) {
    // The replacement carries its own stored trace, so the last check shows that traces are
    // collected after cleaning, from the replacement and not from the raw exception.
    auto replacement = WithTrace("clean", "at Hot.Clean()");
    runtime::SetDemystifier([&](const runtime::ExceptionPtr&) { return replacement; });
    Logger logger(sink);
    logger.LogException(WithTrace("raw", "at Hot.Raw()"));
    ASSERT_EQ(sink->Entries().size(), 1u);
    EXPECT_EQ(sink->Entries()[0].exception, replacement);
    EXPECT_NE(replacement->StackTrace().find("at Hot.Clean()"), std::string::npos);
}

TEST_F(LoggerTest, FilterAndEnabledFlag) {
    Logger logger(sink);
    logger.filterLogType(LogType::Warning);
    logger.Log(runtime::Box("info"));
    logger.LogWarning("tag", runtime::Box("warn"));
    logger.LogError("tag", runtime::Box("err"));
    logger.LogException(runtime::MakeException("System.Exception", "ex"));
    // The Warning filter drops only the plain message; the exception passes as well.
    EXPECT_EQ(sink->Texts(),
              (std::vector<std::string>{"tag: warn", "tag: err", "System.Exception: ex"}));

    sink->Clear();
    // Disabling overrides the filter and stops exceptions too.
    logger.logEnabled(false);
    logger.LogError("tag", runtime::Box("err"));
    logger.LogException(runtime::MakeException("System.Exception", "ex"));
    EXPECT_TRUE(sink->Entries().empty());
}

TEST_F(LoggerTest, DefaultConstructedIsDisabledWithFilterError) {
    Logger logger;
    EXPECT_FALSE(logger.logEnabled());
    EXPECT_EQ(logger.filterLogType(), LogType::Error);
    EXPECT_EQ(logger.logHandler(), nullptr);
    logger.logEnabled(true);
    EXPECT_TRUE(logger.IsLogTypeAllowed(LogType::Error));
    EXPECT_FALSE(logger.IsLogTypeAllowed(LogType::Assert));
    // Exceptions pass an Error filter although Assert does not.
    EXPECT_TRUE(logger.IsLogTypeAllowed(LogType::Exception));
    // With the filter at Exception, even errors are refused.
    logger.filterLogType(LogType::Exception);
    EXPECT_FALSE(logger.IsLogTypeAllowed(LogType::Error));
}

TEST_F(LoggerTest, MessageTexts) {
    Logger logger(sink);
    logger.Log(runtime::Object());
    logger.Log(LogType::Warning, runtime::Box(2.5));
    logger.LogFormat(LogType::Log, "{0}-{1}", {runtime::Box("a"), runtime::Box(int32_t{7})});
    auto entries = sink->Entries();
    ASSERT_EQ(entries.size(), 3u);
    // A null message becomes the word Null here, unlike in Log, where only the prefix is written.
    EXPECT_EQ(entries[0].text, "Null");
    EXPECT_EQ(entries[1].type, LogType::Warning);
    EXPECT_EQ(entries[1].text, "2.5");
    EXPECT_EQ(entries[2].text, "a-7");
}

TEST_F(LoggerTest, InvariantCultureForFormattableMessages) {
    // German formatting would write 1,25 with a comma, so the expected 1.25 proves that the
    // current culture is ignored.
    runtime::CultureInfo::SetCurrentCulture("de-DE");
    Logger logger(sink);
    logger.Log(runtime::Box(1.25));
    // Put back because the culture setting outlives this test.
    runtime::CultureInfo::SetCurrentCulture("");
    EXPECT_EQ(sink->Texts(), std::vector<std::string>{"1.25"});
}

}  // namespace
