/*
 * Checks that a JSON lines log keeps its file readable line by line when writes are cut short. One
 * test fills a size-limited file from a child process, which reports its count of successful
 * appends as its exit code, and the parent compares the file with it. The other starts from a file
 * whose last line is broken.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/Runtime/AtomicFile.h"
#include "Platform/Sdk/JsonLinesLog.h"
#include "Support/JsonLines.h"
#include "Support/ScopedDataDirectory.h"

namespace fs = std::filesystem;

namespace {
// Dumped without spaces, a record with a one-digit number takes 98 bytes and its newline one more.
// Ten make 990, so the eleventh crosses the limit of 1000 partway.
Platform::Json Record(int p_number) { return Platform::Json{{"kind", "log"}, {"number", p_number}, {"message", std::string(60, 'x')}}; }
}  // namespace

TEST(JsonLinesLog, AFullDiskGetsWholeLinesOrNone) {
    TestSupport::ScopedDataDirectory dir;
    const fs::path folder = dir.Path();
    constexpr rlim_t kRoomLeft = 1000;  // bytes the "disk" takes; no line's end falls on it
    // The file-size limit gives a process the short writes of a full disk without mounting one; it
    // is set in a child so that it holds nothing else of the tests back.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child ignores SIGXFSZ, whose default action would kill it, so that a write over the
    // limit fails with an error instead. It leaves through _exit, which skips the exit handlers
    // and buffers copied from the parent.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{kRoomLeft, kRoomLeft};
        // Codes 100 and 101 lie above the 40 possible appends, so either one fails the parent's
        // upper bound check.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(100);
        Platform::JsonLinesLog log([folder] { return folder; }, "crash.jsonl", 1024 * 1024);
        int written = 0;
        // Goes on after the first failure, since later attempts on the full file must leave no
        // fragment either.
        for (int i = 0; i < 40; ++i) written += log.Append(Record(i)) ? 1 : 0;
        ::_exit(log.FailedWrites() == 40 - static_cast<std::uint64_t>(written) ? written : 101);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int written = WEXITSTATUS(status);
    ASSERT_LT(written, 40) << "the limit never filled the file";
    ASSERT_GT(written, 0);

    const std::string bytes = Platform::ReadWholeFile(folder / "crash.jsonl").value();
    EXPECT_EQ(bytes.back(), '\n');
    const auto records = TestSupport::ReadJsonLines(folder / "crash.jsonl");
    ASSERT_EQ(records.size(), static_cast<std::size_t>(written));
    for (int i = 0; i < written; ++i) EXPECT_EQ(records[static_cast<std::size_t>(i)], Record(i)) << i;
}

TEST(JsonLinesLog, ARecordAfterACutOffLineStartsALineOfItsOwn) {
    TestSupport::ScopedDataDirectory dir;
    const fs::path folder = dir.Path();
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the log appends. The second line has no newline.
    std::ofstream(folder / "crash.jsonl", std::ios::binary) << "{\"kind\":\"log\",\"number\":0}\n{\"kind\":\"lo";
    Platform::JsonLinesLog log([folder] { return folder; }, "crash.jsonl", 1024 * 1024);
    ASSERT_TRUE(log.Append(Record(1)));
    const auto records = TestSupport::ReadJsonLines(folder / "crash.jsonl");
    // The whole line, the fragment and the new record. Appended straight to the fragment, the
    // record would be unreadable too and the count would be two.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1], Platform::Json("<unparsable line>"));
    EXPECT_EQ(records[2], Record(1));
}
