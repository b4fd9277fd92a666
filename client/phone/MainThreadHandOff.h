#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <functional>
#include <mutex>

// Hands the events of a device library's threads to the main thread, where the routine set by the last
// open is called with them. What is still on its way when the routine is dropped is not acted on, even
// when a new routine is set before it arrives. Posted calls refer to the hand-off: it lives as long as the
// process (each adapter keeps one in its unit's state).
template <typename... Args>
class TMainThreadHandOff {
public:
    using TRoutine = std::function<void(Args...)>;

    void SetRoutine(TRoutine next) {
        std::lock_guard lock(mutex);
        routine = std::move(next);
    }

    // Forgets the routine and everything posted so far.
    void Drop() {
        std::lock_guard lock(mutex);
        routine = nullptr;
        ++generation;
    }

    // From any thread; nothing happens without an application object.
    void Post(Args... args) {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application) return;
        unsigned posted;
        {
            std::lock_guard lock(mutex);
            posted = generation;
        }
        QMetaObject::invokeMethod(
            application,
            [this, posted, args...] {
                TRoutine current;
                {
                    std::lock_guard lock(mutex);
                    if (generation != posted) return;
                    current = routine;
                }
                if (current) current(args...);
            },
            Qt::QueuedConnection);
    }

private:
    std::mutex mutex;
    TRoutine routine;
    // Counts the drops, so an event posted before one is not acted on after it.
    unsigned generation = 0;
};
