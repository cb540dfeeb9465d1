/*
 * Pins the exact text and level that the static log functions hand to the engine log. Each
 * function puts its own prefix before the message, with colour markup for warnings and errors, and
 * the tests read the result back through a scoped capture.
 */
#include "host/core/Log.h"

#include <gtest/gtest.h>

#include "platform/engine/debug.h"
#include "platform/runtime/exception.h"

namespace {

using engine::LogType;
using Quarn::Core::Log;

TEST(Log, PrefixesAndLevels) {
    engine::ScopedLogCapture capture;
    Log::Print(runtime::Box("hello"));
    Log::PrintWarning(runtime::Box("careful"));
    Log::PrintError(runtime::Box("broken"));
    auto entries = capture->Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].type, LogType::Log);
    EXPECT_EQ(entries[0].text, "[Quarn] hello");
    EXPECT_EQ(entries[1].type, LogType::Warning);
    EXPECT_EQ(entries[1].text, "<color=#ffa673>[Quarn Warnning]</color> careful");
    EXPECT_EQ(entries[2].type, LogType::Error);
    EXPECT_EQ(entries[2].text, "<color=#db4259>[Quarn Error]</color> broken");
}

// A null message counts as empty text, so the space that ends the prefix is still there.
TEST(Log, NullMessageGivesThePrefixAlone) {
    engine::ScopedLogCapture capture;
    Log::Print(runtime::Object());
    Log::PrintError(runtime::Object());
    EXPECT_EQ(capture->Texts(),
              (std::vector<std::string>{"[Quarn] ", "<color=#db4259>[Quarn Error]</color> "}));
}

TEST(Log, ErrorOfAnExceptionWritesItsFullText) {
    engine::ScopedLogCapture capture;
    auto inner = runtime::MakeException("System.IO.IOException", "disk gone");
    auto outer = runtime::MakeException("System.Exception", "load failed", inner);
    outer->SetStackTrace("  at Loader.Run()");
    Log::PrintError(outer);
    ASSERT_EQ(capture->Texts().size(), 1u);
    // The inner exception is written between the arrow and the end marker, and the outer trace
    // follows last. The inner one has no trace here, so the marker comes straight after its
    // message.
    EXPECT_EQ(capture->Texts()[0],
              "<color=#db4259>[Quarn Error]</color> System.Exception: load failed ---> "
              "System.IO.IOException: disk gone\n   --- End of inner exception stack trace "
              "---\n  at Loader.Run()");
}

}  // namespace
