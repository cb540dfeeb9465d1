#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/core/Log.h"
#include "platform/engine/debug.h"
#include "platform/interp/domain/interp.h"
#include "platform/runtime/exception.h"
#include "redirections/RegisterMethodRedirection.h"
#include "tests/support/slot_calls.h"
#include "tests/support/thrown.h"

namespace {

using interp::Slot;
using interp::SlotKind;
using Quarn::Core::RegisterMethodRedirection;

using testsupport::ThrownType;

// Host methods redirected to the handlers, called from an interpreted method so that a stack of
// interpreted frames exists.
class LogRedirectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        domain = interp::AppDomain::Create();
        auto console = interp::HostType::Create("Engine.Debug");
        auto log = interp::HostType::Create("Quarn.Core.Log");
        domain->RegisterHostType(console);
        domain->RegisterHostType(log);
        auto add = [&](const std::shared_ptr<interp::HostType>& type, const char* name,
                       interp::RedirectionHandler handler) {
            auto m = type->AddMethod(
                {.name = name, .parameters = {{"message", "System.Object"}}, .isStatic = true});
            domain->RegisterCLRMethodRedirection(m, std::move(handler));
            methods[name] = m;
        };
        add(console, "Log", &RegisterMethodRedirection::Log);
        add(console, "LogWarning", &RegisterMethodRedirection::LogWarning);
        add(console, "LogError", &RegisterMethodRedirection::LogError);
        add(log, "Print", &RegisterMethodRedirection::Print);
        add(log, "PrintWarning", &RegisterMethodRedirection::PrintWarning);
        add(log, "PrintError", &RegisterMethodRedirection::PrintError);
        domain->DefineTypes(
            "Hot", {interp::TypeBuilder("Hot", "Game").Method("Run", {}, "System.Void", true)});
    }

    // Runs Hot.Game.Run, which logs the message through the named method; answers the
    // interpreted stack text seen inside.
    std::string LogFromInterpretedCode(const char* method, runtime::Object message) {
        std::string stack;
        testsupport::RunInterpreted(*domain, "Hot.Game", "Run", [&](interp::Interpreter& intp) {
            stack = domain->GetStackTrace(intp);
            testsupport::SlotCall(intp).Object(message).NoResult(*methods[method]);
        });
        return stack;
    }

    std::shared_ptr<interp::AppDomain> domain;
    std::map<std::string, interp::IMethodPtr> methods;
};

TEST_F(LogRedirectionTest, MessagesCarryTheBannerAndTheInterpretedStack) {
    const std::string banner(RegisterMethodRedirection::kStackTraceBanner);
    EXPECT_EQ(banner, "\n\n==========Vessic StackTrace==========\n");
    struct Case {
        const char* method;
        engine::LogType type;
        std::string_view prefix;
    };
    using Quarn::Core::Log;
    std::vector<Case> cases{
        {"Log", engine::LogType::Log, ""},
        {"LogWarning", engine::LogType::Warning, ""},
        {"LogError", engine::LogType::Error, ""},
        {"Print", engine::LogType::Log, Log::kPrintPrefix},
        {"PrintWarning", engine::LogType::Warning, Log::kWarningPrefix},
        {"PrintError", engine::LogType::Error, Log::kErrorPrefix},
    };
    for (const auto& c : cases) {
        for (runtime::Object message : {runtime::Box("hello"), runtime::Object()}) {
            engine::ScopedLogCapture capture;
            std::string stack = LogFromInterpretedCode(c.method, message);
            EXPECT_NE(stack.find("Hot.Game.Run"), std::string::npos);
            auto entries = capture->Entries();
            ASSERT_EQ(entries.size(), 1u) << c.method;
            EXPECT_EQ(entries[0].type, c.type) << c.method;
            EXPECT_EQ(entries[0].text,
                      std::string(c.prefix) + (message ? "hello" : "") + banner + stack)
                << c.method;
        }
    }
}

// A nullable's value-or-default, called with its receiver designating where the nullable lives.
class NullableRedirectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        domain = interp::AppDomain::Create();
        auto add = [&](const char* typeName, const char* returnType,
                       interp::RedirectionHandler handler) {
            auto type = interp::HostType::Create(typeName);
            domain->RegisterHostType(type);
            auto m = type->AddMethod({.name = "GetValueOrDefault", .returnType = returnType});
            domain->RegisterCLRMethodRedirection(m, std::move(handler));
            return m;
        };
        ofBool = add("System.Nullable`1[System.Boolean]", "System.Boolean",
                     &RegisterMethodRedirection::GetValueOrDefault_0);
        ofUInt = add("System.Nullable`1[System.UInt32]", "System.UInt32",
                     &RegisterMethodRedirection::GetValueOrDefault_1);
        ofULong = add("System.Nullable`1[System.UInt64]", "System.UInt64",
                      &RegisterMethodRedirection::GetValueOrDefault_2);
        domain->DefineTypes("Hot",
                            {interp::TypeBuilder("Hot", "Holder").Field("flag", "System.Object")});
    }
    interp::Interpreter& Intp() { return domain->CurrentInterpreter(); }

    // Puts `local` in a stack slot, calls with a reference to it; answers the result slot.
    Slot CallOnLocal(const interp::IMethod& m, Slot& local, const runtime::Object& held) {
        auto& intp = Intp();
        Slot* place = intp.Esp();
        if (held) {
            intp.PushObject(place, held, true);
        } else {
            *place = Slot{};
        }
        Slot* receiver = place + 1;
        *receiver = Slot{SlotKind::StackObjectReference, intp.IndexOf(place), 0};
        Slot* out = intp.Call(m, receiver + 1);
        EXPECT_EQ(out, receiver + 1);
        local = *place;
        return *receiver;
    }

    std::shared_ptr<interp::AppDomain> domain;
    interp::IMethodPtr ofBool, ofUInt, ofULong;
};

TEST_F(NullableRedirectionTest, NoValueAnswersTheDefaultAndStaysWithoutValue) {
    for (const auto& m : {ofBool, ofUInt}) {
        Slot local;
        Slot result = CallOnLocal(*m, local, nullptr);
        EXPECT_EQ(result.kind, SlotKind::Integer);
        EXPECT_EQ(result.value, 0);
        EXPECT_EQ(local.kind, SlotKind::Null);
    }
    Slot local;
    Slot result = CallOnLocal(*ofULong, local, nullptr);
    EXPECT_EQ(result.kind, SlotKind::Long);
    EXPECT_EQ(result.AsLong(), 0);
    EXPECT_EQ(local.kind, SlotKind::Null);
}

TEST_F(NullableRedirectionTest, AValueIsAnsweredAndKept) {
    auto& intp = Intp();
    Slot local;
    Slot result = CallOnLocal(*ofULong, local, runtime::Box(uint64_t{5}));
    EXPECT_EQ(result.kind, SlotKind::Long);
    EXPECT_EQ(result.AsLong(), 5);
    EXPECT_EQ(runtime::Unbox<uint64_t>(intp.ToObject(&local)), 5u);

    result = CallOnLocal(*ofULong, local, runtime::Box(uint64_t{18446744073709551615u}));
    EXPECT_EQ(static_cast<uint64_t>(result.AsLong()), 18446744073709551615u);

    result = CallOnLocal(*ofUInt, local, runtime::Box(int64_t{4000000000}));
    EXPECT_EQ(static_cast<uint32_t>(result.value), 4000000000u);

    result = CallOnLocal(*ofBool, local, runtime::Box(true));
    EXPECT_EQ(result.kind, SlotKind::Integer);
    EXPECT_EQ(result.value, 1);
    EXPECT_EQ(runtime::Unbox<bool>(intp.ToObject(&local)), true);
}

TEST_F(NullableRedirectionTest, ANullableInAFieldIsReadThroughItsReference) {
    auto& intp = Intp();
    auto type = std::dynamic_pointer_cast<interp::ILType>(domain->GetType("Hot.Holder"));
    auto holder = type->Instantiate();
    holder->SetField("flag", runtime::Box(true));
    Slot* place = intp.Esp();
    intp.PushObject(place, holder, true);
    Slot* receiver = place + 1;
    *receiver = Slot{SlotKind::FieldReference, place->value, 0};
    Slot* out = intp.Call(*ofBool, receiver + 1);
    EXPECT_EQ(out, receiver + 1);
    EXPECT_EQ(receiver->value, 1);
    EXPECT_EQ(runtime::Unbox<bool>(holder->GetField("flag")), true);
}

TEST_F(NullableRedirectionTest, WhatDoesNotConvertIsTheConversionsError) {
    struct Case {
        interp::IMethodPtr method;
        runtime::Object held;
        const char* error;
    };
    std::vector<Case> cases{
        {ofUInt, runtime::Box(int64_t{-1}), "System.OverflowException"},
        {ofUInt, runtime::Box("abc"), "System.FormatException"},
        {ofULong, runtime::Box(-0.75), "System.OverflowException"},
        {ofBool, runtime::Box("maybe"), "System.FormatException"},
        {ofBool, std::make_shared<interp::ManagedArray>("System.Int32", 1),
         "System.InvalidCastException"},
    };
    for (const auto& c : cases) {
        Slot local;
        EXPECT_EQ(ThrownType([&] { CallOnLocal(*c.method, local, c.held); }), c.error)
            << runtime::TextOf(c.held);
    }
    // Texts and numbers of other kinds convert.
    Slot local;
    EXPECT_EQ(CallOnLocal(*ofUInt, local, runtime::Box("42")).value, 42);
    EXPECT_EQ(CallOnLocal(*ofUInt, local, runtime::Box(2.5)).value, 2);
    EXPECT_EQ(CallOnLocal(*ofBool, local, runtime::Box("TRUE")).value, 1);
}

}  // namespace
