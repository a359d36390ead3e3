// A check's run as the window's thread sees it: a run that found thousands of results before the
// window's thread took any hands them over a batch at a time, and tells its end only after the last.
#include "WindowFakes.h"

#include "window/CheckBatches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

using namespace veltrane::window;

namespace {

// Loopback addresses nobody listens on: each check is refused at once.
std::vector<std::string> RefusedEntries(int count)
{
    std::vector<std::string> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back("127.3." + std::to_string(i / 250 + 1) + "." + std::to_string(i % 250 + 1) + ":9");
    return entries;
}

TEST(CheckBatches, ABacklogReachesTheWindowInBatchesAndTheEndComesAfterTheLast)
{
    std::vector<std::string> entries = RefusedEntries(4500);
    // The same proxies in other spellings: checked once.
    entries.push_back("127.003.001.001:9");
    entries.push_back(" 127.3.1.2:09");

    veltrane::CheckOptions options;
    options.checkUrl = "http://veltrane.invalid/";
    options.timeout = std::chrono::milliseconds(3000);
    fakes::Loop loop;
    CheckBatches run(
        options, [entries] { return entries; }, entries.size(), loop);
    std::vector<std::size_t> batches;
    std::vector<std::size_t> endedAfter;
    run.advanced = [&] {
        batches.push_back(run.takeResults().size());
    };
    run.finished = [&](bool cancelled) {
        EXPECT_FALSE(cancelled);
        endedAfter.push_back(batches.size());
    };
    run.start();
    EXPECT_EQ(run.progress().total, entries.size()) << "before the run knows its own";

    // The window's thread is busy until the run has ended: every result waits for it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!loop.anyPosted() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(loop.anyPosted()) << "the run never ended";
    EXPECT_EQ(run.checkedEntries(), nullptr) << "not before the window's thread hears of the end";
    for (int turn = 0; turn < 20 && endedAfter.empty(); ++turn)
        loop.turn();

    ASSERT_EQ(endedAfter.size(), 1u);
    EXPECT_EQ(endedAfter.front(), batches.size()) << "the end came before the last batch";
    ASSERT_GE(batches.size(), 3u);
    EXPECT_LE(*std::max_element(batches.begin(), batches.end()), 2000u);
    EXPECT_EQ(std::accumulate(batches.begin(), batches.end(), std::size_t{0}), 4500u);
    EXPECT_EQ(run.progress().total, 4500u);
    EXPECT_EQ(run.progress().done, 4500u);
    ASSERT_NE(run.checkedEntries(), nullptr);
    EXPECT_EQ(run.checkedEntries()->size(), 4500u);
    EXPECT_EQ(run.checkedEntries()->count("127.3.1.1:9"), 1u);
}

TEST(CheckBatches, FinishNowHandsOverEverythingAndTellsNoEnd)
{
    fakes::Loop loop;
    CheckBatches run(veltrane::CheckOptions{}, RefusedEntries(2500), loop);
    bool ended = false;
    run.finished = [&](bool) {
        ended = true;
    };
    run.start();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!loop.anyPosted() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    run.finishNow();
    EXPECT_EQ(run.takeResults().size(), 2500u) << "a closing window keeps every result found";
    loop.turn();
    loop.turn();
    EXPECT_FALSE(ended);
}

} // namespace
