#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace cangshu {

// Items handed from one thread to another, at most `capacity` waiting: a producer that runs
// ahead waits, so memory stays bounded however large the input. The producer closes the queue
// after its last item; the consumer stops it when it wants no more (then push returns false
// and the producer ends early).
template <typename T> class BoundedQueue {
public:
    explicit BoundedQueue(std::size_t capacity) : m_capacity(capacity ? capacity : 1) {}

    // Waits for room; false once the consumer stopped the queue.
    bool push(T item) {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [&] { return m_stopped || m_items.size() < m_capacity; });
        if (m_stopped)
            return false;
        m_items.push_back(std::move(item));
        m_ready.notify_one();
        return true;
    }

    // Waits for an item; none once the queue is closed and empty, or stopped.
    std::optional<T> pop() {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return m_stopped || m_closed || !m_items.empty(); });
        if (m_stopped || m_items.empty())
            return std::nullopt;
        T item = std::move(m_items.front());
        m_items.pop_front();
        m_room.notify_one();
        return item;
    }

    // The producer has no more.
    void close() {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_ready.notify_all();
    }

    // The consumer wants no more: what waits is dropped and the producer is let go.
    void stop() {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_items.clear();
        m_room.notify_all();
        m_ready.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_room, m_ready;
    std::deque<T> m_items;
    std::size_t m_capacity;
    bool m_closed = false, m_stopped = false;
};

} // namespace cangshu
