#include "file_mapping.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The mapped ranges the SIGBUS handler answers for: their starts and lengths, 0 where free.
constexpr int MaxMappings = 16;
std::atomic<std::uintptr_t> MappingStart[MaxMappings];
std::atomic<std::size_t> MappingLength[MaxMappings];
std::atomic<bool> CutShort{false};
std::uintptr_t PageSize = 4096;
struct sigaction PreviousBusAction;
std::once_flag BusHandlerInstalled;

// A read of a mapped page beyond the file's end raises SIGBUS: the file was cut short after it was
// mapped. The page is replaced by one of zeros and the read goes on. Any other SIGBUS goes to
// whatever handled it before, or ends the program as it would have.
void OnBusError(int signal, siginfo_t *info, void *context)
{
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    // Only a read that faulted has an address; a SIGBUS sent by another process has none.
    for (int i = 0; i < MaxMappings && info->si_code == BUS_ADRERR; ++i) {
        const std::uintptr_t start = MappingStart[i].load(std::memory_order_acquire);
        const std::size_t length = MappingLength[i].load(std::memory_order_acquire);
        if (start == 0 || length == 0 || at < start || at - start >= length)
            continue;
        const std::uintptr_t page = at & ~(PageSize - 1);
        if (mmap(reinterpret_cast<void *>(page), PageSize, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_ANONYMOUS, -1, 0)
            != MAP_FAILED) {
            CutShort.store(true, std::memory_order_relaxed);
            return;
        }
        break;
    }
    if ((PreviousBusAction.sa_flags & SA_SIGINFO) && PreviousBusAction.sa_sigaction) {
        PreviousBusAction.sa_sigaction(signal, info, context);
        return;
    }
    if (!(PreviousBusAction.sa_flags & SA_SIGINFO) && PreviousBusAction.sa_handler != SIG_DFL
        && PreviousBusAction.sa_handler != SIG_IGN) {
        PreviousBusAction.sa_handler(signal);
        return;
    }
    // The default action: a faulting read runs again and ends the program with SIGBUS; a SIGBUS
    // that was sent is sent once more, and ends it once this handler returns.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGBUS, &fallback, nullptr);
    if (info->si_code <= 0)
        raise(signal);
}

void InstallBusHandler()
{
    std::call_once(BusHandlerInstalled, [] {
        PageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
        struct sigaction action = {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &PreviousBusAction);
    });
}

bool Register(void *start, size_t length)
{
    for (int i = 0; i < MaxMappings; ++i) {
        std::uintptr_t free = 0;
        // The handler skips a slot until its length is there.
        if (MappingStart[i].compare_exchange_strong(free, reinterpret_cast<std::uintptr_t>(start))) {
            MappingLength[i].store(length, std::memory_order_release);
            return true;
        }
    }
    return false;
}

void Unregister(void *start)
{
    for (int i = 0; i < MaxMappings; ++i)
        if (MappingStart[i].load() == reinterpret_cast<std::uintptr_t>(start)) {
            MappingLength[i].store(0, std::memory_order_release);
            MappingStart[i].store(0, std::memory_order_release);
        }
}

} // namespace

TFileMapping::~TFileMapping() { Clear(); }

qint64 TFileMapping::Load(int fd, qint64 length)
{
    Clear();
    if (length <= 0)
        return 0;
    InstallBusHandler();
    void *mapped = mmap(nullptr, size_t(length), PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped != MAP_FAILED) {
        if (Register(mapped, size_t(length))) {
            FMapped = mapped;
            FMappedLength = size_t(length);
            FData = static_cast<const char *>(mapped);
            FSize = length;
            return FSize;
        }
        munmap(mapped, size_t(length));
    }
    // A file system that maps no files (or too many mappings at once): one buffer, one read.
    FBuffer.resize(length);
    qint64 got = 0;
    while (got < length) {
        const ssize_t n = ::read(fd, FBuffer.data() + got, size_t(length - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    FBuffer.truncate(got);
    FData = FBuffer.constData();
    FSize = got;
    return FSize;
}

void TFileMapping::Clear()
{
    if (FMapped) {
        Unregister(FMapped);
        munmap(FMapped, FMappedLength);
        FMapped = nullptr;
        FMappedLength = 0;
    }
    FBuffer = QByteArray();
    FData = nullptr;
    FSize = 0;
}

void TFileMapping::Release(qint64 from, qint64 to) const
{
    if (!FMapped)
        return;
    const qint64 page = qint64(PageSize);
    const qint64 start = (std::max<qint64>(from, 0) + page - 1) / page * page;
    const qint64 end = std::min<qint64>(to, FSize) / page * page;
    if (end > start)
        madvise(static_cast<char *>(FMapped) + start, size_t(end - start), MADV_DONTNEED);
}

bool FileMappingCutShort() { return CutShort.load(std::memory_order_relaxed); }
