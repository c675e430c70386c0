// The system interface on each system it is built for: binary reads and
// writes, errors, seeking, and which names are the same storage.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/dos_text.hpp"
#include "common/files.hpp"
#include "common/system.hpp"
#include "in_memory.hpp"
#include "test_support.hpp"

namespace todo {
namespace {

using test::read_file;
using test::same_bytes;
using test::scratch_dir;

// Every byte that a text mode would translate or stop at.
const std::string awkward_bytes = std::string("a\r\nb\n\r\x1a" "c\0\xff", 10);

// Reads on until the end, so a read may return less than was asked for. The piece must not be
// larger than the 64-byte buffer.
std::string read_in_pieces(int fd, std::size_t piece)
{
    std::string data;
    char buffer[64];
    for (;;) {
        const auto got = sys::read_some(fd, buffer, piece);
        // 0 is the end of the data and a negative result an error. Both end the loop, so an error
        // cannot make it run forever; it fails the test, and what was read so far is still
        // returned for comparison.
        if (got <= 0) {
            EXPECT_EQ(got, 0);
            return data;
        }
        EXPECT_LE(static_cast<std::size_t>(got), piece);
        data.append(buffer, static_cast<std::size_t>(got));
    }
}

// The ten awkward bytes hold CR, LF, 0x1A and NUL, so a translated line end or an early stop
// changes the result. In pieces of 3 they need at least four reads, which also places a CR and its
// LF in one piece.
TEST(System, ReadsEveryByteUnchangedThenTheEnd)
{
    const scratch_dir dir;
    const auto name = dir.write("in", awkward_bytes);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{64}}) {
        // Opened anew for each size, because reading moves the file's position to its end.
        descriptor file(sys::open_for_reading(name.c_str()));
        ASSERT_TRUE(file);
        EXPECT_TRUE(same_bytes(awkward_bytes, read_in_pieces(file.get(), piece))) << "pieces of " << piece;
    }
    descriptor at_once(sys::open_for_reading_at_once(name.c_str()));
    ASSERT_TRUE(at_once);
    EXPECT_TRUE(same_bytes(awkward_bytes, read_in_pieces(at_once.get(), 64)));
}

TEST(System, WritesEveryByteUnchanged)
{
    const scratch_dir dir;
    // The old contents are longer than the ten new bytes, so a file that was opened without being
    // emptied would keep a tail of them and fail the comparison.
    const auto name = dir.write("out", "old contents, longer than the new");
    descriptor file(sys::create_for_writing(name.c_str()));
    ASSERT_TRUE(file);
    EXPECT_TRUE(sys::write_all(file.get(), awkward_bytes.data(), awkward_bytes.size()));
    // The output is closed, and the result of that checked, before the file is read back by name.
    EXPECT_TRUE(close_output(file));
    EXPECT_TRUE(same_bytes(awkward_bytes, read_file(name)));
}

TEST(System, FailsToOpenAMissingFile)
{
    const scratch_dir dir;
    EXPECT_EQ(sys::open_for_reading(dir.path("missing").string().c_str()), -1);
    // Creating a file does not create the folders above it, so a name in a missing folder fails
    // too.
    EXPECT_EQ(sys::create_for_writing(dir.path("no/such/folder").string().c_str()), -1);
}

TEST(System, CannotOpenAFolderAsAFile)
{
    const scratch_dir dir;
    // On Linux a plain open of a folder for reading succeeds and only the read fails, so the
    // refusal must be part of the interface, for both ways of opening.
    EXPECT_EQ(sys::open_for_reading(dir.path("").string().c_str()), -1);
    EXPECT_EQ(sys::open_for_reading_at_once(dir.path("").string().c_str()), -1);
}

// A read from an output and a write to an input fail on every system, so
// the reader's and the writer's error paths are reached on each.
TEST(System, ReportsAReadFromAnOutput)
{
    const scratch_dir dir;
    descriptor file(sys::create_for_writing(dir.path("out").string().c_str()));
    ASSERT_TRUE(file);
    char byte = 0;
    EXPECT_EQ(sys::read_some(file.get(), &byte, 1), -1);
    // The reader gets the same descriptor. It gives no lines, just as for an empty file, so
    // failed() is what tells the two apart.
    text_reader in(file.get());
    EXPECT_TRUE(test::read_lines(in).empty());
    EXPECT_TRUE(in.failed());
}

TEST(System, ReportsAWriteToAnInput)
{
    const scratch_dir dir;
    descriptor file(sys::open_for_reading(dir.write("in", "data").c_str()));
    ASSERT_TRUE(file);
    EXPECT_FALSE(sys::write_all(file.get(), "x", 1));
    // The buffer size of 4 is less than the ten bytes put, so the writer has to write during put
    // and the error shows before any flush. The flush afterwards must still report it.
    text_writer out(file.get(), 4);
    out.put("some text\n");
    EXPECT_TRUE(out.failed());
    EXPECT_FALSE(out.flush());
}

TEST(System, ClosesOnceAndThenReportsADescriptorThatIsNotOpen)
{
    const scratch_dir dir;
    // A bare number and not a descriptor object, whose destructor would close it once more.
    const int fd = sys::create_for_writing(dir.path("out").string().c_str());
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(sys::close(fd));
    // Nothing may open a file between the two calls: the system could give the freed number out
    // again, and the second close would then succeed on the new file.
    EXPECT_FALSE(sys::close(fd));
    // Takes no argument and so speaks of the latest failure; it has to be asked directly after the
    // call it is about.
    EXPECT_TRUE(sys::failed_as_not_open());
}

TEST(System, SeeksToAnOffsetFromTheStart)
{
    const scratch_dir dir;
    descriptor file(sys::open_for_reading(dir.write("in", "0123456789").c_str()));
    ASSERT_TRUE(file);
    // The offset counts from the start and not from the current position: after the first read has
    // reached the end, seeking to 2 still gives "23456789".
    ASSERT_TRUE(sys::seek_to(file.get(), 7));
    EXPECT_EQ(read_in_pieces(file.get(), 64), "789");
    ASSERT_TRUE(sys::seek_to(file.get(), 2));
    EXPECT_EQ(read_in_pieces(file.get(), 64), "23456789");
    // An offset past the end of the ten bytes is no error; the next read just finds the end.
    ASSERT_TRUE(sys::seek_to(file.get(), 20));
    EXPECT_EQ(read_in_pieces(file.get(), 64), "");
}

TEST(System, KnowsAFileByItsNameAndByItsDescriptor)
{
    const scratch_dir dir;
    // Both files hold the same single byte, so nothing but their identity can tell them apart.
    const auto name = dir.write("file", "x");
    const auto other = dir.write("other", "x");
    const auto link = dir.path("link").string();
    // A hard link is a second name for the same file, so comparing names would miss what comparing
    // identities finds.
    std::filesystem::create_hard_link(name, link);
    descriptor file(sys::open_for_reading(name.c_str()));
    ASSERT_TRUE(file);

    const auto by_descriptor = sys::identity_of(file.get());
    const auto by_name = sys::identity_of(name.c_str());
    const auto by_link = sys::identity_of(link.c_str());
    const auto of_other = sys::identity_of(other.c_str());
    // Each identity may be absent, and the lines below dereference all four, so the test has to
    // stop here if one is.
    ASSERT_TRUE(by_descriptor && by_name && by_link && of_other);
    EXPECT_EQ(by_descriptor->kind, sys::file_kind::regular);
    EXPECT_TRUE(sys::same_storage(*by_descriptor, *by_name));
    EXPECT_TRUE(sys::same_storage(*by_descriptor, *by_link));
    EXPECT_FALSE(sys::same_storage(*by_descriptor, *of_other));
    EXPECT_FALSE(sys::is_terminal(file.get()));
}

// Two identities and whether they are one file's storage, which must hold
// in either order.
struct storage_case {
    const char* name;
    sys::file_identity a;
    sys::file_identity b;
    // The expected answer, the same for a compared with b and for b compared with a.
    bool same;
};

void expect_same_storage_either_way(const std::vector<storage_case>& cases)
{
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Both orders are checked because the rule has cases where only one side lacks its volume,
        // and a test of just one side would pass in one order and fail in the other.
        EXPECT_EQ(sys::same_storage(row.a, row.b), row.same);
        EXPECT_EQ(sys::same_storage(row.b, row.a), row.same);
    }
}

TEST(System, TakesTheSameNodeOnAVolumeNotToldForTheSameFile)
{
    using sys::file_kind;
    // Size and write time stay at their defaults and so agree in every pair, which leaves the
    // kind, the volume and the node to decide.
    const auto on = [](file_kind kind, std::uint64_t device, std::uint64_t node) {
        sys::file_identity identity;
        identity.kind = kind;
        identity.device = device;
        identity.node = node;
        return identity;
    };
    // The device is 0 here, but it is device_known that says the volume was not told. The row with
    // volume 0 told checks that 0 alone is not taken for that.
    const auto on_unknown_volume = [&](file_kind kind, std::uint64_t node) {
        auto identity = on(kind, 0, node);
        identity.device_known = false;
        return identity;
    };
    // Where a volume is not told on either side, equal nodes of equal kinds are enough for the
    // same file; where both are told, the volumes must agree as well. Different nodes or kinds are
    // different files in both situations.
    const std::vector<storage_case> cases = {
        {"one node on one volume", on(file_kind::regular, 7, 42), on(file_kind::regular, 7, 42), true},
        {"one node number on two volumes", on(file_kind::regular, 7, 42), on(file_kind::regular, 8, 42), false},
        {"two nodes on one volume", on(file_kind::regular, 7, 42), on(file_kind::regular, 7, 43), false},
        {"one node, the first volume not told", on_unknown_volume(file_kind::regular, 42),
         on(file_kind::regular, 7, 42), true},
        {"one node, the second volume not told", on(file_kind::regular, 7, 42),
         on_unknown_volume(file_kind::regular, 42), true},
        {"one node, neither volume told", on_unknown_volume(file_kind::regular, 42),
         on_unknown_volume(file_kind::regular, 42), true},
        {"volume 0 told, as any other", on(file_kind::regular, 0, 42), on(file_kind::regular, 7, 42), false},
        {"two nodes, a volume not told", on_unknown_volume(file_kind::regular, 42), on(file_kind::regular, 7, 43),
         false},
        {"two nodes, neither volume told", on_unknown_volume(file_kind::regular, 42),
         on_unknown_volume(file_kind::regular, 43), false},
        {"a folder and a file of one node number", on_unknown_volume(file_kind::directory, 42),
         on(file_kind::regular, 7, 42), false},
    };
    expect_same_storage_either_way(cases);
}

TEST(System, TellsOneNodeOnAVolumeNotToldApartByItsSizeAndWriteTime)
{
    using sys::file_kind;
    // Kind, device and node are the same for all, so only the flag, the size and the write time
    // can change the answer.
    const auto file = [](bool volume_told, std::uint64_t size, std::uint64_t write_time) {
        sys::file_identity identity;
        identity.kind = file_kind::regular;
        identity.device = 7;
        identity.node = 2;
        identity.device_known = volume_told;
        identity.size = size;
        identity.write_time = write_time;
        return identity;
    };
    // Size and write time count only while a volume is not told: 0 against 315 bytes then means
    // two files. In the last row both volumes are told, and the files are the same although size
    // and time both differ.
    const std::vector<storage_case> cases = {
        {"a volume not told, size and time agree", file(false, 315, 900), file(true, 315, 900), true},
        {"neither volume told, size and time agree", file(false, 315, 900), file(false, 315, 900), true},
        {"a volume not told, sizes differ", file(false, 0, 900), file(true, 315, 900), false},
        {"a volume not told, write times differ", file(false, 315, 901), file(true, 315, 900), false},
        {"neither volume told, sizes differ", file(false, 315, 900), file(false, 316, 900), false},
        {"both volumes told, sizes differ", file(true, 0, 900), file(true, 315, 901), true},
    };
    expect_same_storage_either_way(cases);
}

TEST(System, TellsFoldersDevicesAndMissingNamesApart)
{
    const scratch_dir dir;
    const auto folder = sys::identity_of(dir.path("").string().c_str());
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->kind, sys::file_kind::directory);
    // An absent identity alone does not say why it is absent. The question on the next line does,
    // and must come before another call can fail.
    EXPECT_FALSE(sys::identity_of(dir.path("missing").string().c_str()));
    EXPECT_TRUE(sys::failed_as_absent());
    // A wildcard is no name on Windows, and a file holds no names on Linux:
    // what they are cannot be told, which is not the same as no file.
    const auto file = dir.write("file", "x");
    // On Linux the name goes through a regular file as if it were a folder, which fails for
    // another reason than a missing name, so failed_as_absent must answer no.
    const auto no_name = test::on_windows() ? dir.path("*.csv").string() : file + "/inside";
    EXPECT_FALSE(sys::identity_of(no_name.c_str()));
    EXPECT_FALSE(sys::failed_as_absent());

    const auto null_name = test::null_device();
    descriptor null_device(sys::open_for_reading(null_name.c_str()));
    ASSERT_TRUE(null_device);
    const auto by_descriptor = sys::identity_of(null_device.get());
    const auto by_name = sys::identity_of(null_name.c_str());
    ASSERT_TRUE(by_descriptor && by_name);
    EXPECT_EQ(by_descriptor->kind, sys::file_kind::character_device);
    EXPECT_EQ(by_name->kind, sys::file_kind::character_device);
    // Both identities are of the one null device and still do not count as the same storage, since
    // what is written to it cannot damage what is read from it.
    EXPECT_FALSE(sys::same_storage(*by_descriptor, *by_name));
    EXPECT_FALSE(sys::is_terminal(null_device.get()));
    EXPECT_EQ(read_in_pieces(null_device.get(), 64), "");
}

// From the rule alone: equal numbers are not enough where the kinds
// differ, a block device is known by the device it stands for, and a
// character device or a stream is never the same storage as anything.
TEST(SameStorage, HoldsForOneFileOneBlockDeviceOrOnePipeOnly)
{
    using kind = sys::file_kind;
    // The fourth number is the device that a block device stands for. It decides for the disk
    // below and is left at 0 for the file and the pipe.
    const sys::file_identity file{kind::regular, 1, 2, 0};
    const sys::file_identity disk{kind::block_device, 1, 2, 9};
    const sys::file_identity pipe{kind::pipe, 1, 7, 0};
    // The disk's rows show which numbers count: node 5 against 2 is still one disk, as both have
    // 9, while 8 against 9 makes two disks even with device and node equal. The character device
    // and the stream are compared with exact copies of themselves and still expect false.
    const std::vector<storage_case> cases = {
        {"one file", file, file, true},
        {"two files of one device", file, {kind::regular, 1, 3, 0}, false},
        {"one node number on two devices", file, {kind::regular, 4, 2, 0}, false},
        {"a file and a folder of the same numbers", file, {kind::directory, 1, 2, 0}, false},
        {"two nodes of one block device", disk, {kind::block_device, 1, 5, 9}, true},
        {"one node of two block devices", disk, {kind::block_device, 1, 2, 8}, false},
        {"a block device and a file of its numbers", disk, {kind::regular, 1, 2, 9}, false},
        {"a file and a block device of its numbers", {kind::regular, 1, 2, 9}, disk, false},
        {"the ends of one pipe", pipe, pipe, true},
        {"two pipes", pipe, {kind::pipe, 1, 8, 0}, false},
        {"one character device", {kind::character_device, 1, 2, 3}, {kind::character_device, 1, 2, 3}, false},
        {"one stream", {kind::stream, 1, 2, 0}, {kind::stream, 1, 2, 0}, false},
    };
    expect_same_storage_either_way(cases);
}

TEST(IsStream, HoldsForPipesAndStreamsOnly)
{
    using kind = sys::file_kind;
    // Character devices expect false although a terminal is one of them; of these kinds, only
    // pipes and streams expect true.
    const std::vector<std::pair<kind, bool>> cases = {
        {kind::regular, false},         {kind::directory, false}, {kind::block_device, false},
        {kind::character_device, false}, {kind::pipe, true},      {kind::stream, true},
        {kind::other, false},
    };
    for (const auto& [what, stream] : cases) {
        // The kind is traced as its number, because a scoped enumeration has no text form to
        // print.
        SCOPED_TRACE(static_cast<int>(what));
        EXPECT_EQ(sys::is_stream(what), stream);
    }
}

} // namespace
} // namespace todo
