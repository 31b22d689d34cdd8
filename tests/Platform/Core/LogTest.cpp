/*
 * Follows log lines from the Log calls to their sinks: the capture used by tests, a terminal
 * stream and a file. Filter and sinks are global to Log, so a test that changes them has to put
 * them back. The markup stays in the captured and filed text, and is turned into colours or
 * removed for the terminal stream.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "Platform/Core/Log.h"
#include "Platform/Core/LogMarkup.h"
#include "Support/LogCapture.h"
#include "Support/ScopedDataDirectory.h"

using namespace Platform;
using TestSupport::ScopedDataDirectory;

TEST(Log, ExceptionsOnlyFilterPassesExceptionsAlone) {
    LogCapture log;
    Log::SetFilter(LogFilter::ExceptionsOnly);
    Log::Info("info");
    Log::Error("<color=red>error</color>");
    Log::Exception("exception");
    // Restores the global filter for later tests, and shows that errors pass again: the two
    // entries are the exception and this later error.
    Log::SetFilter(LogFilter::Everything);
    Log::Error("<color=red>after</color>");
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_EQ(log.Entries()[0].text, "exception");
    EXPECT_EQ(log.Entries()[1].text, "<color=red>after</color>");  // markup is part of the text
}

TEST(Log, SafeFromManyThreads) {
    LogCapture log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i) Log::Warning("line");
        });
    }
    // All writers must finish before the count, which is 8 threads * 200 lines = 1600.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(log.Count(LogType::Warning), 1600u);
}

namespace {

// The terminal sink pointed at a temporary file for one test, with colours forced on or off.
class TerminalSinkTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Detaches the stream before closing it, so that Log is not left holding a closed file.
        Log::SetTerminal(nullptr);
        if (_stream) std::fclose(_stream);
    }
    void Use(bool colours) {
        _stream = std::tmpfile();
        ASSERT_NE(_stream, nullptr);
        Log::SetTerminal(_stream, colours);
    }
    std::string Written() {
        // Pushes buffered output to the file before going back to its start to read it.
        std::fflush(_stream);
        std::rewind(_stream);
        std::string text;
        // c stays an int until it is compared with EOF, so a 0xFF byte is not mistaken for the
        // end.
        for (int c = std::fgetc(_stream); c != EOF; c = std::fgetc(_stream)) text.push_back(static_cast<char>(c));
        return text;
    }

private:
    std::FILE* _stream = nullptr;
};

}  // namespace

TEST_F(TerminalSinkTest, ATerminalShowsTheMarkupAsColours) {
    Use(true);
    Log::Error("<color=red>[Save] failed</color> once");
    EXPECT_EQ(Written(), "error: \x1b[0m\x1b[38;2;255;0;0m[Save] failed\x1b[0m once\n");
}

TEST_F(TerminalSinkTest, AnotherStreamGetsTheTextWithoutMarkupWhileTheFileKeepsIt) {
    Use(false);
    ScopedDataDirectory dir;
    const auto file = dir.Path() / "log.txt";
    ASSERT_TRUE(Log::OpenFileSink(file));
    LogCapture log(/*silenceStderr=*/false);
    Log::Info("<color=green>[Boot]</color> ready <none>");
    // Closed before the file is read back, so the line is complete on disk.
    Log::CloseFileSink();
    EXPECT_EQ(Written(), "[Boot] ready <none>\n");
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "<color=green>[Boot]</color> ready <none>");
    EXPECT_EQ(log.Entries().at(0).text, "<color=green>[Boot]</color> ready <none>");
}

TEST(LogMarkup, RendersAndStripsTags) {
    struct Case {
        const char* text;
        const char* ansi;
        const char* stripped;
    };
    const Case cases[] = {
        {"plain <int> text", "plain <int> text", "plain <int> text"},
        {"<color=#00ff80>hex</color>", "\x1b[0m\x1b[38;2;0;255;128mhex\x1b[0m", "hex"},
        // Nested colours: the outer one comes back after the inner closes.
        {"<color=red>a<color=blue>b</color>c</color>",
         "\x1b[0m\x1b[38;2;255;0;0ma\x1b[0m\x1b[38;2;0;0;255mb\x1b[0m\x1b[38;2;255;0;0mc\x1b[0m", "abc"},
        // An open tag ends with the line; an unknown name is stripped and colours nothing.
        {"<color=orange>left open", "\x1b[0m\x1b[38;2;255;165;0mleft open\x1b[0m", "left open"},
        {"<color=notacolour>x</color>", "x", "x"},
        {"<b>bold</b>", "\x1b[0m\x1b[1mbold\x1b[0m", "bold"},
        {"a < b and <color=red", "a < b and <color=red", "a < b and <color=red"},
    };
    // Each style change begins with a reset, so closing the inner blue writes a reset and then red
    // again. Text in angle brackets that is no known tag, or a tag cut off before its bracket
    // closes, passes through both functions unchanged.
    for (const Case& c : cases) {
        EXPECT_EQ(LogMarkup::ToAnsi(c.text), c.ansi) << c.text;
        EXPECT_EQ(LogMarkup::Strip(c.text), c.stripped) << c.text;
    }
}
