// Per-thread control blocks. Each thread owns one ostcb and one gentcb,
// created on the thread's first accessor call and released when the thread
// ends (or by FreeAllTcbs). Single-threaded behaviour is that of one block
// pair per process.
#include "base/tcb.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "os/trace.h"
#include "tarnwick/errors.h"
#include "tarnwick/primitives.h"

namespace tarnwick::base {
namespace {

void release_os(ostcb *block) noexcept {
    if (block == nullptr) return;
    std::free(block->scratch);
    std::free(block);
}

void release_gen(gentcb *block) noexcept {
    if (block == nullptr) return;
    std::free(block->conversion_text);
    std::free(block->catalog.file_name);
    std::free(block->catalog.text_buffer);
    std::free(block->catalog.long_buffer);
    std::free(block);
}

// The calling thread's blocks. The destructor runs at thread end.
struct ThreadBlocks {
    ostcb *os = nullptr;
    gentcb *gen = nullptr;
    ThreadBlocks() = default;
    ThreadBlocks(const ThreadBlocks &) = delete;
    ThreadBlocks &operator=(const ThreadBlocks &) = delete;
    ~ThreadBlocks() { release(); }
    void release() noexcept {
        release_os(os);
        release_gen(gen);
        os = nullptr;
        gen = nullptr;
    }
};

thread_local ThreadBlocks tls_blocks;

// Test seam: number of block allocations still to fail.
std::atomic<int> failing_allocations{0};

void *allocate_block(std::size_t size) noexcept {
    int left = failing_allocations.load(std::memory_order_relaxed);
    while (left > 0) {
        if (failing_allocations.compare_exchange_weak(left, left - 1)) return nullptr;
    }
    return std::calloc(1, size);
}

}  // namespace

ostcb *current_ostcb() noexcept {
    return tls_blocks.os;
}
gentcb *current_gentcb() noexcept {
    return tls_blocks.gen;
}
void fail_next_block_allocations(int n) noexcept {
    failing_allocations.store(n);
}

}  // namespace tarnwick::base

using tarnwick::base::tls_blocks;

extern "C" {

TARNWICK_API int16_t ansidb = 0;

TARNWICK_API int checkOsApi(void) noexcept {
    return 0;
}
TARNWICK_API int checkGenApi(void) noexcept {
    return 0;
}

TARNWICK_API void osfill(ostcb *block) noexcept {
    if (block == nullptr) return;
    std::memset(block, 0, sizeof *block);
    block->descriptors[0] = -1;
    block->descriptors[1] = -1;
    block->connection = reinterpret_cast<void *>(intptr_t{-1});
    block->second_handle = -1;
    std::memcpy(block->ctype, _qxctype, sizeof block->ctype);
    std::memcpy(block->lowmap, _qx2lowmap, sizeof block->lowmap);
    std::memcpy(block->upmap, _qx2upmap, sizeof block->upmap);
    block->os_error = checkOsApi();
}

TARNWICK_API ostcb *ostcb_alloc(void) noexcept {
    auto *block = static_cast<ostcb *>(tarnwick::base::allocate_block(sizeof(ostcb)));
    if (block == nullptr) return nullptr;
    osfill(block);
    // The trace set-up may read configuration variables, which needs the
    // thread's block: it is current while the trace is set up.
    ostcb *previous = tls_blocks.os;
    tls_blocks.os = block;
    tarnwick::os::setup_trace(block);
    tls_blocks.os = previous;
    return block;
}

TARNWICK_API ostcb *CheckOsInit(void) noexcept {
    if (tls_blocks.os != nullptr) return tls_blocks.os;
    ostcb *block = ostcb_alloc();
    if (block == nullptr) return nullptr;
    tls_blocks.os = block;
    block->os_error = checkOsApi();
    // The first call of a thread also makes sure the client locale of the
    // current GLS environment is initialised; when it cannot be, this call
    // reports failure although the block now exists.
    if (chkglsinit() != 0) return nullptr;
    return block;
}

TARNWICK_API int getoserr(void) noexcept {
    ostcb *block = CheckOsInit();
    return block != nullptr ? block->os_error : 0;
}

TARNWICK_API void *zdx_ossetconn(void *handle) noexcept {
    ostcb *block = CheckOsInit();
    if (block == nullptr) return nullptr;
    block->connection = handle;
    return handle;
}

TARNWICK_API void *zdx_osgetconn(void) noexcept {
    ostcb *block = CheckOsInit();
    return block != nullptr ? block->connection : nullptr;
}

TARNWICK_API void genfill(gentcb *block) noexcept {
    if (block == nullptr) return;
    std::memset(block, 0, sizeof *block);
    block->catalog.fd = -1;
    block->gen_error = checkGenApi();
}

TARNWICK_API gentcb *gentcb_alloc(void) noexcept {
    auto *block = static_cast<gentcb *>(tarnwick::base::allocate_block(sizeof(gentcb)));
    if (block != nullptr) genfill(block);
    return block;
}

TARNWICK_API gentcb *CheckGenInit(void) noexcept {
    if (tls_blocks.gen != nullptr) return tls_blocks.gen;
    gentcb *block = gentcb_alloc();
    if (block == nullptr) return nullptr;
    tls_blocks.gen = block;
    block->gen_error = checkGenApi();
    return block;
}

TARNWICK_API int getgenerr(void) noexcept {
    gentcb *block = CheckGenInit();
    return block != nullptr ? block->gen_error : 0;
}

TARNWICK_API int get_toerrno(void) noexcept {
    gentcb *block = CheckGenInit();
    return block != nullptr ? block->conversion_error : TW_E_NOMEM;
}

TARNWICK_API void set_toerrno(int n) noexcept {
    if (gentcb *block = CheckGenInit()) block->conversion_error = n;
}

TARNWICK_API int get_glserror(void) noexcept {
    gentcb *block = CheckGenInit();
    return block != nullptr ? block->gls_error : TW_E_NOMEM;
}

TARNWICK_API int set_glserror(int n) noexcept {
    gentcb *block = CheckGenInit();
    if (block == nullptr) return TW_E_NOMEM;
    block->gls_error = n;
    return n;
}

TARNWICK_API void gset_dbver(void) noexcept {
    if (gentcb *block = CheckGenInit()) block->switches |= tarnwick::base::kSwitchDbVersion;
}

TARNWICK_API int gget_dbver(void) noexcept {
    gentcb *block = CheckGenInit();
    if (block == nullptr) return 0;
    return block->switches & tarnwick::base::kSwitchDbVersion;
}

TARNWICK_API int zdxGEN_setFloatType(int type) noexcept {
    gentcb *block = CheckGenInit();
    if (block == nullptr) return 0;
    block->float_type = type;
    return type;
}

TARNWICK_API int zdxGEN_getFloatType(void) noexcept {
    gentcb *block = CheckGenInit();
    return block != nullptr ? block->float_type : -1;
}

TARNWICK_API int gen_setansidb(int flag) noexcept {
    ansidb = static_cast<int16_t>(flag);
    return ansidb;
}

TARNWICK_API void AllDestructor(void) noexcept {}

TARNWICK_API void FreeAllTcbs(void) noexcept {
    tls_blocks.release();
    AllDestructor();
}

}  // extern "C"
