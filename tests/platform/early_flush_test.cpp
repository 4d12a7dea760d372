#include "platform/early_flush.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "test_support.h"

namespace talvoren {
namespace {

using testing::TempDir;

TEST(EarlyFlush, FlushesAFileWhileItIsWrittenAndFinishesCleanly)
{
    TempDir dir;
    const std::string file = (dir / "new.dat").string();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EarlyFlush flush;
    const std::string block(1 << 20, 'x');
    for (int k = 0; k < 8; ++k) {
        ASSERT_EQ(::write(fd, block.data(), block.size()), static_cast<ssize_t>(block.size()));
        startEarlyFlush(flush, fd); // skipped while the one before still runs
    }
    EXPECT_EQ(finishEarlyFlushes(flush), 0);
    EXPECT_EQ(finishEarlyFlushes(flush), 0); // nothing left to wait for
    if (flush.unavailable)
        GTEST_SKIP() << "this kernel or file system runs no flush asynchronously";
    ASSERT_TRUE(flush.state != nullptr); // a flush was started
    EXPECT_EQ(::close(fd), 0);
    EXPECT_EQ(testing::readFileBytes(file).size(), 8u * block.size());
}

// A flush that fails keeps its failure for the caller, who reports it when
// the file is complete: the file system tells one flush only.
TEST(EarlyFlush, AFailedFlushIsReportedAtTheFinish)
{
    EarlyFlush flush;
    startEarlyFlush(flush, -1); // no file
    const int error = finishEarlyFlushes(flush);
    if (flush.unavailable)
        GTEST_SKIP() << "this kernel runs no flush from a submission ring";
    EXPECT_EQ(error, EBADF);
    startEarlyFlush(flush, -1);
    EXPECT_EQ(finishEarlyFlushes(flush), EBADF); // the first failure is kept
}

} // namespace
} // namespace talvoren
