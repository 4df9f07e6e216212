// Control blocks: initial values, error channels, per-thread separation and
// the defaults every accessor gives when its block cannot be made.
#include "base/tcb.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>

#include "support/fixture.h"
#include "tarnwick/errors.h"
#include "tarnwick/primitives.h"
#include "tarnwick/tcb.h"

namespace {

// Connection pointer that a freshly filled OS block reports. An accessor with no block at all
// reports nullptr instead, so the tests can tell the two cases apart.
void *const kNoConnection = reinterpret_cast<void *>(intptr_t{-1});

class ControlBlocks : public ::testing::Test {
  protected:
    // Each test runs inside its own IsolatedInstall, which is built before the test body and
    // destroyed after it.
    tarnwick::test::IsolatedInstall install;
};

TEST_F(ControlBlocks, OsBlockStartsFilled) {
    ostcb *block = CheckOsInit();
    ASSERT_NE(block, nullptr);
    // A second call on the same thread hands back the same block instead of building another.
    EXPECT_EQ(CheckOsInit(), block);
    EXPECT_EQ(zdx_osgetconn(), kNoConnection);
    EXPECT_EQ(block->descriptors[0], -1);
    EXPECT_EQ(block->second_handle, -1);
    EXPECT_EQ(block->scratch, nullptr);
    EXPECT_EQ(getoserr(), 0);
    EXPECT_EQ(std::memcmp(block->ctype, _qxctype, sizeof block->ctype), 0);
    EXPECT_EQ(std::memcmp(block->upmap, _qx2upmap, sizeof block->upmap), 0);

    int handle = 0;
    // zdx_ossetconn returns the pointer it stored, and zdx_osgetconn then reads that pointer back.
    EXPECT_EQ(zdx_ossetconn(&handle), &handle);
    EXPECT_EQ(zdx_osgetconn(), &handle);
}

TEST_F(ControlBlocks, GenBlockChannels) {
    gentcb *block = CheckGenInit();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->catalog.fd, -1);
    EXPECT_EQ(get_toerrno(), 0);
    set_toerrno(TW_E_NOTNUMBER);
    // Pins the value of the error code: TW_E_NOTNUMBER is -1213.
    EXPECT_EQ(get_toerrno(), -1213);
    EXPECT_EQ(set_glserror(-23101), -23101);
    EXPECT_EQ(get_glserror(), -23101);
    EXPECT_EQ(gget_dbver(), 0);
    gset_dbver();
    // gset_dbver takes no argument and moves the stored version from 0 to 16.
    EXPECT_EQ(gget_dbver(), 16);
    EXPECT_EQ(zdxGEN_getFloatType(), 0);
    EXPECT_EQ(zdxGEN_setFloatType(3), 3);
    EXPECT_EQ(zdxGEN_getFloatType(), 3);
    EXPECT_EQ(getgenerr(), 0);
    EXPECT_EQ(gen_setansidb(1), 1);
    EXPECT_EQ(ansidb, 1);
}

TEST_F(ControlBlocks, EachThreadHasItsOwnBlocks) {
    set_toerrno(-1200);
    ostcb *mine = CheckOsInit();
    // Starts at 1, not 0, so the check below fails if the thread never ran its read.
    std::atomic<int> seen{1};
    std::atomic<ostcb *> theirs{nullptr};
    std::thread other([&] {
        seen = get_toerrno();
        set_toerrno(-1202);
        theirs = CheckOsInit();
    });
    other.join();
    // The new thread saw 0, so its block was filled fresh and did not share the -1200 set on this
    // thread.
    EXPECT_EQ(seen.load(), 0);
    // The -1202 set by the other thread leaves this thread's value alone.
    EXPECT_EQ(get_toerrno(), -1200);
    ASSERT_NE(theirs.load(), nullptr);
    EXPECT_NE(theirs.load(), mine);
}

TEST_F(ControlBlocks, FirstCallsFromTwoThreadsTogether) {
    // Both threads stay alive until the blocks are compared: a block is
    // released at its thread's end and its address may be reused.
    std::atomic<bool> go{false};
    std::atomic<int> done{0};
    std::atomic<bool> release{false};
    ostcb *blocks[2] = {nullptr, nullptr};
    // Each thread spins on go so both make their first CheckOsInit call at about the same time. It
    // then waits on release so its block outlives the comparison.
    auto first_call = [&](int i) {
        while (!go) std::this_thread::yield();
        blocks[i] = CheckOsInit();
        ++done;
        while (!release) std::this_thread::yield();
    };
    std::thread a(first_call, 0), b(first_call, 1);
    go = true;
    while (done < 2) std::this_thread::yield();
    EXPECT_NE(blocks[0], nullptr);
    EXPECT_NE(blocks[1], nullptr);
    EXPECT_NE(blocks[0], blocks[1]);
    // Only now may the threads finish and free their blocks.
    release = true;
    a.join();
    b.join();
}

TEST_F(ControlBlocks, DefaultsWithoutABlock) {
    // 1000 failures covers every block allocation this test makes before allocation is turned back
    // on.
    tarnwick::base::fail_next_block_allocations(1000);
    EXPECT_EQ(CheckGenInit(), nullptr);
    // Without a block the error number reads as TW_E_NOMEM, and set_toerrno has nowhere to store
    // -5.
    EXPECT_EQ(get_toerrno(), TW_E_NOMEM);
    set_toerrno(-5);  // does nothing
    EXPECT_EQ(get_glserror(), TW_E_NOMEM);
    // Without a block, set_glserror returns TW_E_NOMEM instead of echoing its argument as it does
    // with one.
    EXPECT_EQ(set_glserror(-1), TW_E_NOMEM);
    // The float type reads -1 and a set reports 0; with a block these give 0 and echo the 3.
    EXPECT_EQ(zdxGEN_getFloatType(), -1);
    EXPECT_EQ(zdxGEN_setFloatType(3), 0);
    EXPECT_EQ(gget_dbver(), 0);
    EXPECT_EQ(getgenerr(), 0);
    EXPECT_EQ(CheckOsInit(), nullptr);
    // This is nullptr, not kNoConnection, because no block exists to hold the default.
    EXPECT_EQ(zdx_osgetconn(), nullptr);
    EXPECT_EQ(zdx_ossetconn(kNoConnection), nullptr);
    EXPECT_EQ(getoserr(), 0);

    // Passing 0 turns the failures off. The next accessor builds the block and reports fresh
    // values.
    tarnwick::base::fail_next_block_allocations(0);
    EXPECT_EQ(get_toerrno(), 0);
    EXPECT_NE(CheckOsInit(), nullptr);
}

TEST_F(ControlBlocks, FreeAllTcbsStartsTheThreadAfresh) {
    set_toerrno(-1201);
    // Moves the connection off its fresh value, so the reset below can be seen.
    ASSERT_NE(zdx_ossetconn(nullptr), kNoConnection);
    // FreeAllTcbs drops this thread's blocks. The next accessor builds new ones filled with
    // defaults.
    FreeAllTcbs();
    EXPECT_EQ(get_toerrno(), 0);
    EXPECT_EQ(zdx_osgetconn(), kNoConnection);
}

}  // namespace
