// zlib's deflate asks for two blocks of 128 KiB for every stream it starts, and libzip starts one
// for every entry it packs. Such a block is just above the address sanitizer's largest size
// class, so the sanitizer maps it, the stream faults it in page by page and the sanitizer unmaps
// it again, flushing the TLB of every processor the program ran on: on a loaded machine that was
// more than half of what a target that packs messages spent on an input. libFuzzer's program
// therefore gives a stream whose caller chose no allocator of its own memory that is kept for the
// next stream. A kept block is poisoned while it waits, so any use of it between two streams is
// still reported.
#include <sanitizer/asan_interface.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <dlfcn.h>

namespace {

// Room for the block's size that keeps the block's own alignment.
constexpr std::size_t kHeader = 16;
// Smaller blocks come from the sanitizer's size classes, which reuse their memory themselves.
constexpr std::size_t kKeptFrom = std::size_t(128) << 10;

struct Kept
{
    char *block = nullptr;
    std::size_t bytes = 0;
};

std::mutex g_lock;
// A stream's two large blocks, for two streams at a time (the zip thread's and the caller's).
std::array<Kept, 4> g_kept;

char *takeKept(std::size_t bytes)
{
    const std::lock_guard lock(g_lock);
    for (Kept &kept : g_kept) {
        if (kept.block && kept.bytes == bytes) {
            char *block = kept.block;
            kept = Kept();
            ASAN_UNPOISON_MEMORY_REGION(block, bytes);
            return block;
        }
    }
    return nullptr;
}

bool keep(char *block, std::size_t bytes)
{
    const std::lock_guard lock(g_lock);
    for (Kept &kept : g_kept) {
        if (!kept.block) {
            ASAN_POISON_MEMORY_REGION(block, bytes);
            kept = {block, bytes};
            return true;
        }
    }
    return false;
}

voidpf allocate(voidpf, uInt items, uInt size)
{
    if (size != 0 && items > (SIZE_MAX - kHeader) / size)
        return Z_NULL;
    const std::size_t bytes = std::size_t(items) * size + kHeader;
    char *block = bytes > kKeptFrom ? takeKept(bytes) : nullptr;
    if (!block && !(block = static_cast<char *>(std::malloc(bytes))))
        return Z_NULL;
    std::memcpy(block, &bytes, sizeof bytes);
    return block + kHeader;
}

void release(voidpf, voidpf address)
{
    char *block = static_cast<char *>(address) - kHeader;
    std::size_t bytes = 0;
    std::memcpy(&bytes, block, sizeof bytes);
    if (bytes <= kKeptFrom || !keep(block, bytes))
        std::free(block);
}

} // namespace

// Takes the place of zlib's own for every caller in this program; the stream is then started by
// zlib's.
extern "C" int deflateInit2_(z_streamp stream, int level, int method, int windowBits, int memLevel,
                             int strategy, const char *version, int streamSize)
{
    using Init = int (*)(z_streamp, int, int, int, int, int, const char *, int);
    static const auto next = reinterpret_cast<Init>(::dlsym(RTLD_NEXT, "deflateInit2_"));
    if (stream && !stream->zalloc && !stream->zfree) {
        stream->zalloc = allocate;
        stream->zfree = release;
        stream->opaque = Z_NULL;
    }
    return next(stream, level, method, windowBits, memLevel, strategy, version, streamSize);
}
