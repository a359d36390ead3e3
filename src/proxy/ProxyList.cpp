#include "proxy/ProxyList.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace veltrane {

namespace {

// Spare room below this is not worth a reallocation or a compaction.
constexpr std::size_t SmallWaste = 64 * 1024;

std::uint64_t Load64(const char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A fast 64-bit hash for short texts (addresses are a dozen bytes).
std::uint64_t HashText(std::string_view text)
{
    constexpr std::uint64_t Multiplier = 0x9E3779B97F4A7C15ull;
    const char* p = text.data();
    std::size_t n = text.size();
    std::uint64_t h = 0x2545F4914F6CDD1Dull ^ (n * Multiplier);
    while (n >= 8) {
        h = (h ^ Load64(p)) * Multiplier;
        h ^= h >> 29;
        p += 8;
        n -= 8;
    }
    if (n > 0) {
        std::uint64_t tail = 0;
        std::memcpy(&tail, p, n);
        h = (h ^ tail) * Multiplier;
    }
    // Final avalanche so that both the low bits (slot) and the high bits (tag) are well mixed.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

inline void Prefetch(const void* p)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// A zero-filled array for the duplicate table. On Linux it asks for huge pages: the table is tens of
// megabytes probed at random, and with 4 KiB pages nearly every probe would also miss the TLB.
template <typename T> class ZeroedBuffer
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    explicit ZeroedBuffer(std::size_t count) : m_bytes(count * sizeof(T))
    {
#ifdef __linux__
        constexpr std::size_t HugePage = std::size_t{2} << 20;
        if (m_bytes >= HugePage) {
            m_bytes = (m_bytes + HugePage - 1) / HugePage * HugePage;
            m_data = static_cast<T*>(std::aligned_alloc(HugePage, m_bytes));
            if (m_data)
                ::madvise(m_data, m_bytes, MADV_HUGEPAGE);
        }
#endif
        if (!m_data)
            m_data = static_cast<T*>(std::malloc(m_bytes));
        if (!m_data)
            throw std::bad_alloc();
        std::memset(static_cast<void*>(m_data), 0, m_bytes);
    }
    ~ZeroedBuffer()
    {
        release();
    }
    ZeroedBuffer(const ZeroedBuffer&) = delete;
    ZeroedBuffer& operator=(const ZeroedBuffer&) = delete;

    T& operator[](std::size_t i)
    {
        return m_data[i];
    }
    void release()
    {
        std::free(m_data);
        m_data = nullptr;
    }

private:
    T* m_data = nullptr;
    std::size_t m_bytes;
};

template <typename T> void ShrinkIfSpare(T& container)
{
    const std::size_t spare = container.capacity() - container.size();
    if (spare > SmallWaste && spare > container.size() / 4)
        container.shrink_to_fit();
}

} // namespace

void ProxyList::reserve(std::size_t entries, std::size_t textBytes)
{
    m_entries.reserve(entries);
    // Removed text that has not been compacted away yet still takes room in the arena.
    m_text.reserve(m_text.size() - m_liveBytes + textBytes);
}

void ProxyList::append(std::string_view address, std::string_view port)
{
    constexpr std::size_t MaxLength = std::numeric_limits<std::uint32_t>::max();
    if (address.size() > MaxLength || port.size() > MaxLength)
        throw std::length_error("ProxyList: address or port too long");

    // Grow the entries first: if that throws, the arena is still as it was.
    const Entry entry{m_text.size(), static_cast<std::uint32_t>(address.size()),
                      static_cast<std::uint32_t>(port.size())};
    m_entries.push_back(entry);
    try {
        m_text.reserve(m_text.size() + textLength(entry));
    } catch (...) {
        m_entries.pop_back();
        throw;
    }
    m_text.append(address);
    m_text.push_back(':');
    m_text.append(port);
    m_liveBytes += textLength(entry);
}

std::string_view ProxyList::address(std::size_t row) const
{
    assert(row < m_entries.size());
    const Entry& e = m_entries[row];
    return std::string_view(m_text.data() + e.offset, e.addressLength);
}

std::string_view ProxyList::port(std::size_t row) const
{
    assert(row < m_entries.size());
    const Entry& e = m_entries[row];
    return std::string_view(m_text.data() + e.offset + e.addressLength + 1, e.portLength);
}

std::string ProxyList::proxyText(std::size_t row) const
{
    return std::string(proxyTextView(row));
}

std::string_view ProxyList::proxyTextView(std::size_t row) const
{
    assert(row < m_entries.size());
    const Entry& e = m_entries[row];
    return std::string_view(m_text.data() + e.offset, textLength(e));
}

// Rows beyond the end of `flags` stay.
void ProxyList::removeFlagged(const std::vector<bool>& flags)
{
    const std::size_t n = m_entries.size();
    std::size_t kept = 0;
    for (std::size_t row = 0; row < n; ++row) {
        if (row < flags.size() && flags[row]) {
            m_liveBytes -= textLength(m_entries[row]);
            continue;
        }
        m_entries[kept++] = m_entries[row];
    }
    m_entries.resize(kept);
    compactIfWasteful();
}

void ProxyList::removeAt(std::size_t row)
{
    if (row >= m_entries.size())
        throw std::out_of_range("ProxyList::removeAt: no such row");
    m_liveBytes -= textLength(m_entries[row]);
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(row));
    compactIfWasteful();
}

void ProxyList::truncate(std::size_t rows)
{
    if (rows >= m_entries.size())
        return;
    for (std::size_t row = rows; row < m_entries.size(); ++row)
        m_liveBytes -= textLength(m_entries[row]);
    m_entries.resize(rows);
    compactIfWasteful();
}

void ProxyList::clear()
{
    // A cleared list of a million entries should give its memory back, not keep it reserved.
    std::string().swap(m_text);
    std::vector<Entry>().swap(m_entries);
    m_liveBytes = 0;
}

std::size_t ProxyList::removeDuplicateAddresses()
{
    if (m_entries.size() < std::numeric_limits<std::uint32_t>::max())
        return removeDuplicatesWith<std::uint32_t>();
    return removeDuplicatesWith<std::uint64_t>();
}

// One pass in list order over an open-addressing table of the kept rows: a row whose address is
// already in the table goes, any other row stays and joins the table. This keeps exactly the first
// entry of every address, as comparing every pair would, without the quadratic work. Kept rows are
// moved down during the same pass, so the table stores their new positions.
template <typename Index> std::size_t ProxyList::removeDuplicatesWith()
{
    struct Slot
    {
        Index tag;        // high bits of the address's hash, to skip most text comparisons
        Index rowPlusOne; // 0 marks an empty slot
    };

    const std::size_t n = m_entries.size();
    if (n < 2)
        return 0;

    // Load factor at most 3/4; linear probing stays short because tags make probes cheap.
    std::size_t capacity = 16;
    while (capacity < n + n / 3 + 1)
        capacity *= 2;
    const std::size_t mask = capacity - 1;
    ZeroedBuffer<Slot> table(capacity);

    const auto hashOf = [this](std::size_t row) {
        const Entry& e = m_entries[row];
        return HashText(std::string_view(m_text.data() + e.offset, e.addressLength));
    };
    // The table is far larger than the caches, so nearly every first probe misses. Hashing a few
    // rows ahead and prefetching their slots lets those misses overlap instead of queueing.
    constexpr std::size_t Ahead = 16;
    std::uint64_t ahead[Ahead];
    for (std::size_t row = 0; row < Ahead && row < n; ++row) {
        ahead[row] = hashOf(row);
        Prefetch(&table[ahead[row] & mask]);
    }

    std::size_t kept = 0;
    for (std::size_t row = 0; row < n; ++row) {
        const Entry entry = m_entries[row];
        const std::uint64_t hash = ahead[row % Ahead];
        if (row + Ahead < n) {
            // Rows ahead of `row` have not been moved yet: kept rows only go to positions <= row.
            ahead[row % Ahead] = hashOf(row + Ahead);
            Prefetch(&table[ahead[row % Ahead] & mask]);
        }
        const char* const text = m_text.data() + entry.offset;
        const auto tag = static_cast<Index>(hash >> 32);

        bool duplicate = false;
        std::size_t slot = static_cast<std::size_t>(hash) & mask;
        for (;; slot = (slot + 1) & mask) {
            const Slot& s = table[slot];
            if (s.rowPlusOne == 0)
                break;
            if (s.tag != tag)
                continue;
            const Entry& other = m_entries[static_cast<std::size_t>(s.rowPlusOne - 1)];
            if (other.addressLength == entry.addressLength &&
                std::memcmp(m_text.data() + other.offset, text, entry.addressLength) == 0) {
                duplicate = true;
                break;
            }
        }

        if (duplicate) {
            m_liveBytes -= textLength(entry);
            continue;
        }
        table[slot] = Slot{tag, static_cast<Index>(kept + 1)};
        m_entries[kept++] = entry;
    }

    const std::size_t removed = n - kept;
    m_entries.resize(kept);
    table.release(); // give the table back before compaction touches the arena
    compactIfWasteful();
    return removed;
}

// Slides the texts of the remaining entries down over removed ones once removed text is a sizeable
// share of the arena. The arena is in row order, so every text moves towards the front and the
// compaction needs no second buffer.
void ProxyList::compactIfWasteful()
{
    assert(m_liveBytes <= m_text.size());
    const std::size_t waste = m_text.size() - m_liveBytes;
    if (waste == 0 || (waste < SmallWaste && !m_entries.empty()) || waste < m_liveBytes / 4) {
        return;
    }

    std::size_t write = 0;
    char* const data = m_text.data();
    for (Entry& e : m_entries) {
        const std::size_t length = textLength(e);
        assert(e.offset >= write);
        if (e.offset != write)
            std::memmove(data + write, data + e.offset, length);
        e.offset = write;
        write += length;
    }
    assert(write == m_liveBytes);
    m_text.resize(write);
    ShrinkIfSpare(m_text);
}

} // namespace veltrane
