// The reader and writer on the errors that only Linux can make for them:
// a file whose read fails, and a full device.

#include <string_view>

#include <gtest/gtest.h>

#include "common/dos_text.hpp"
#include "common/files.hpp"
#include "in_memory.hpp"

namespace todo {
namespace {

TEST(TextReader, ReportsAReadErrorInsteadOfEndOfData)
{
    // The first read of a process's own memory, at address 0, fails.
    descriptor memory(sys::open_for_reading("/proc/self/mem"));
    ASSERT_TRUE(memory);
    text_reader in(memory.get());
    EXPECT_TRUE(test::read_lines(in).empty());
    EXPECT_TRUE(in.failed());
}

TEST(TextWriter, LatchesTheFirstWriteError)
{
    descriptor full(sys::create_for_writing("/dev/full"));
    ASSERT_TRUE(full);
    text_writer writer(full.get(), 4);
    writer.put("some text\n");
    EXPECT_TRUE(writer.failed());
    writer.put("more");
    EXPECT_FALSE(writer.flush());
}

} // namespace
} // namespace todo
