#pragma once

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

// The system's doubly linked list of owned item pointers. Built thread-safe, every operation
// holds the list's lock for its own duration; whole-list operations take it once and work
// through unlocked helpers. Items are plain records: the list deletes what it holds, and
// DeleteAt hands an item back to the caller.
template <typename T> class TLinkedList
{
public:
    explicit TLinkedList(bool threadSafe = false)
    {
        if (threadSafe)
            m_lock = std::make_unique<std::recursive_mutex>();
    }
    ~TLinkedList()
    {
        Guard guard(*this);
        clearUnlocked();
    }
    TLinkedList(const TLinkedList &) = delete;
    TLinkedList &operator=(const TLinkedList &) = delete;

    // The new count, or -1 when no node could be allocated (the list is then unchanged).
    int PushFront(T *item)
    {
        Guard guard(*this);
        Node *node = newNode(item);
        if (!node)
            return -1;
        node->next = m_head;
        if (m_head)
            m_head->prev = node;
        else
            m_tail = node;
        m_head = node;
        return ++m_count;
    }

    int PushBack(T *item)
    {
        Guard guard(*this);
        Node *node = newNode(item);
        if (!node)
            return -1;
        node->prev = m_tail;
        if (m_tail)
            m_tail->next = node;
        else
            m_head = node;
        m_tail = node;
        return ++m_count;
    }

    // Unlinks the item at the index and hands it to the caller; null for a bad index.
    T *DeleteAt(int index)
    {
        Guard guard(*this);
        return deleteAtUnlocked(index);
    }

    int Count() const
    {
        Guard guard(*this);
        return m_count;
    }

    T *GetAt(int index) const
    {
        Guard guard(*this);
        const Node *node = nodeAt(index);
        return node ? node->item : nullptr;
    }

    void Clear()
    {
        Guard guard(*this);
        clearUnlocked();
    }

    // Appends a copy of every non-null item of other, in its order; a list copied onto itself
    // gets each of its items once more.
    void CopyFrom(const TLinkedList *other)
    {
        if (!other)
            return;
        std::vector<std::unique_ptr<T>> copies;
        {
            Guard source(*other);
            for (const Node *n = other->m_head; n; n = n->next) {
                if (n->item)
                    copies.push_back(std::make_unique<T>(*n->item));
            }
        }
        Guard guard(*this);
        for (auto &copy : copies) {
            Node *node = newNode(copy.get());
            if (!node)
                break;
            copy.release();
            node->prev = m_tail;
            if (m_tail)
                m_tail->next = node;
            else
                m_head = node;
            m_tail = node;
            ++m_count;
        }
    }

    bool MoveUp(int index)
    {
        Guard guard(*this);
        if (m_count < 2 || index <= 0 || index >= m_count)
            return false;
        return swapWithNext(index - 1);
    }

    bool MoveDown(int index)
    {
        Guard guard(*this);
        if (m_count < 2 || index < 0 || index >= m_count - 1)
            return false;
        return swapWithNext(index);
    }

private:
    struct Node {
        T *item = nullptr;
        Node *prev = nullptr;
        Node *next = nullptr;
    };

    // Counts how deep the lock is held; a release that leaves it held means it was taken twice,
    // which the list never does to itself.
    class Guard
    {
    public:
        explicit Guard(const TLinkedList &list) : m_list(list)
        {
            if (m_list.m_lock) {
                m_list.m_lock->lock();
                ++m_list.m_depth;
            }
        }
        ~Guard() noexcept(false)
        {
            if (!m_list.m_lock)
                return;
            const int remaining = --m_list.m_depth;
            if (remaining == 0) {
                m_list.m_lock->unlock();
                return;
            }
            for (int i = 0; i <= remaining; ++i)
                m_list.m_lock->unlock();
            m_list.m_depth = 0;
            if (std::uncaught_exceptions() == 0)
                throw std::runtime_error("LinkedList CriticalSection counter " +
                                         std::to_string(remaining));
        }
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;

    private:
        const TLinkedList &m_list;
    };

    static Node *newNode(T *item)
    {
        Node *node = new (std::nothrow) Node;
        if (node)
            node->item = item;
        return node;
    }

    Node *nodeAt(int index) const
    {
        if (index < 0 || index >= m_count)
            return nullptr;
        const int half = (m_count + 1) / 2;
        Node *node = nullptr;
        if (index < half) {
            node = m_head;
            for (int i = 0; i < index && node; ++i)
                node = node->next;
        } else {
            node = m_tail;
            for (int i = 0; i < m_count - 1 - index && node; ++i)
                node = node->prev;
        }
        return node;
    }

    T *deleteAtUnlocked(int index)
    {
        Node *node = index == 0 && m_count > 0 ? m_head : nodeAt(index);
        if (!node)
            return nullptr;
        if (m_count == 1) {
            m_head = m_tail = nullptr;
        } else if (node == m_head) {
            m_head = node->next;
            m_head->prev = nullptr;
        } else if (node == m_tail) {
            m_tail = node->prev;
            m_tail->next = nullptr;
        } else {
            node->prev->next = node->next;
            node->next->prev = node->prev;
        }
        --m_count;
        T *item = node->item;
        delete node;
        return item;
    }

    void clearUnlocked()
    {
        while (m_count > 0)
            delete deleteAtUnlocked(0);
        m_head = m_tail = nullptr;
        m_count = 0;
    }

    // Exchanges the nodes at index and index + 1; the items are not copied.
    bool swapWithNext(int index)
    {
        Node *a = nodeAt(index);
        Node *b = a ? a->next : nullptr;
        if (!b)
            return false;
        Node *before = a->prev;
        Node *after = b->next;
        if (before)
            before->next = b;
        else
            m_head = b;
        if (after)
            after->prev = a;
        else
            m_tail = a;
        b->prev = before;
        b->next = a;
        a->prev = b;
        a->next = after;
        return true;
    }

    std::unique_ptr<std::recursive_mutex> m_lock;
    mutable int m_depth = 0;
    Node *m_head = nullptr;
    Node *m_tail = nullptr;
    int m_count = 0;
};
