// The record of a proxy Veltrane left on: what it writes reads back the same, and the liveness of
// the recorded process.
#include "proxy/system/LeftOnRecord.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using veltrane::LeftOnRecord;

TEST(LeftOnRecord, WhatIsWrittenReadsBackTheSame)
{
    // The name is the same in every run, so what an aborted run left behind is removed first.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "veltrane-left-on-test";
    std::filesystem::remove_all(folder);
    // Neither the folder nor "state" exists at this point; write has to create both.
    const std::filesystem::path file = folder / "state" / "proxy-left-on";
    // The blanks and the letters outside ASCII check that the path survives the way into the file
    // and back.
    const std::filesystem::path lock = std::filesystem::path(u8"/home/a user/Ünïcode/.proxy_backup.txt.lock");

    const LeftOnRecord written = LeftOnRecord::ForThisProcess("010.001.002.003:00080", lock);
    ASSERT_TRUE(written.write(file).ok) << "the folder is created";
    const LeftOnRecord::Reading read = LeftOnRecord::Read(file);
    ASSERT_EQ(read.status, LeftOnRecord::Status::Read) << read.problem;
    // The proxy stays exactly as it was passed in, leading zeros included.
    EXPECT_EQ(read.record.proxy, "010.001.002.003:00080");
    EXPECT_EQ(read.record.lockFile, lock);
    EXPECT_EQ(read.record.processId, written.processId);
    EXPECT_EQ(read.record.setAt, written.setAt);
    EXPECT_EQ(read.record.program, written.program);
    EXPECT_EQ(read.record.bootId, written.bootId);
    EXPECT_EQ(written.setAt.size(), 20u) << written.setAt;

    std::string error;
    EXPECT_TRUE(LeftOnRecord::Remove(file, error)) << error;
    EXPECT_EQ(LeftOnRecord::Read(file).status, LeftOnRecord::Status::Missing);
    EXPECT_TRUE(LeftOnRecord::Remove(file, error)) << "nothing to remove is no error";
    std::filesystem::remove_all(folder);
}

TEST(LeftOnRecord, TextsThatAreNoRecordAreDamaged)
{
    // Apart from the empty text, each one breaks a usable record in a single point. The long pid
    // has 20 digits and does not fit into 64 bits.
    const char* texts[] = {
        "",
        "proxy=127.1.1.1:8080\nset=x\npid=1\n",          // no lock
        "proxy=127.1.1.1:8080\nset=x\npid=0\nlock=/l\n", // no process
        "proxy=127.1.1.1:8080\nset=x\npid=-5\nlock=/l\n",
        "proxy=127.1.1.1:8080\nset=x\npid=99999999999999999999\nlock=/l\n",
        "proxy=127.1.1.1\nset=x\npid=1\nlock=/l\n",               // no port
        "proxy=127.1.1.1:8080\nset=x\npid=1\nlock=/l\nlock=/m\n", // twice
        "proxy=127.1.1.1:8080\nset=x\npid=1\nlock=/l\nno equals sign\n",
    };
    for (const char* text : texts)
        EXPECT_EQ(LeftOnRecord::Parse(text).status, LeftOnRecord::Status::Damaged) << text;
    // What a reader must accept: comments, empty lines, Windows line breaks and a key it does not
    // know. The program and the boot id are absent here and are not required.
    const LeftOnRecord::Reading crlf = LeftOnRecord::Parse(
        "# comment\r\n\r\nproxy=127.1.1.1:8080\r\nset=x\r\npid=12\r\nlock=/l\r\nnew=1\r\n");
    EXPECT_EQ(crlf.status, LeftOnRecord::Status::Read) << crlf.problem;
    // A "\r" left on the line would make this path differ.
    EXPECT_EQ(crlf.record.lockFile, std::filesystem::path("/l"));
    EXPECT_EQ(LeftOnRecord::Parse(std::string(70000, '#')).status, LeftOnRecord::Status::Damaged);
}

#ifndef _WIN32
TEST(LeftOnRecord, TheRecordedProcessIsAliveOnlyInTheSameBootUnderItsName)
{
    // The test process records itself, so the unchanged record must count as alive. Each copy
    // below changes one field, which ties a failure to one check.
    LeftOnRecord record = LeftOnRecord::ForThisProcess("127.1.1.1:8080", "/l");
    ASSERT_FALSE(record.program.empty());
    ASSERT_FALSE(record.bootId.empty());
    EXPECT_TRUE(record.processAlive());

    // The system reuses process ids, so a running process with the right number is not enough.
    LeftOnRecord renamed = record;
    renamed.program = "another";
    EXPECT_FALSE(renamed.processAlive()) << "the id is now another program's";

    LeftOnRecord earlierBoot = record;
    // Ids are handed out afresh after a restart, so a record from another boot says nothing about
    // the process that has the number now.
    earlierBoot.bootId = "00000000-0000-0000-0000-000000000000";
    EXPECT_FALSE(earlierBoot.processAlive());

    LeftOnRecord gone = record;
    // The value still fits a signed 32-bit id, so it is not taken for a negative one.
    gone.processId = 0x7ffffffe; // above any pid_max Linux allows
    EXPECT_FALSE(gone.processAlive());
}
#endif

} // namespace
