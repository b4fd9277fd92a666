#pragma once

#include "console/pnr/IBEQDateTime.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// A field of a flight held inside its item: up to max(N, 8) bytes in place, a longer text (never from the
// reader, but a field may be set to anything) on the heap. Reads like a QByteArray (a copy is made when one
// is needed), compares with texts and byte arrays. Movable by its bytes.
template <int N>
class TAvText {
public:
    TAvText() = default;
    TAvText(const char* text) { Assign(QByteArrayView(text)); }  // NOLINT: reads like a QByteArray
    explicit TAvText(QByteArrayView text) { Assign(text); }
    TAvText(const TAvText& other) { Assign(other.View()); }
    TAvText(TAvText&& other) noexcept { Steal(other); }
    TAvText& operator=(const TAvText& other) {
        if (this != &other) Assign(other.View());
        return *this;
    }
    TAvText& operator=(TAvText&& other) noexcept {
        if (this != &other) {
            Release();
            Steal(other);
        }
        return *this;
    }
    TAvText& operator=(const char* text) {
        Assign(QByteArrayView(text));
        return *this;
    }
    TAvText& operator=(const QByteArray& text) {
        Assign(QByteArrayView(text));
        return *this;
    }
    ~TAvText() { Release(); }

    void Assign(QByteArrayView text) {
        if (text.size() <= kInPlace) {
            // Read in whole before written, so a view inside this very field is copied right.
            if (length == kOnHeap) {
                char copy[kInPlace];
                SmallCopy(copy, text.data(), text.size());
                Release();
                SmallCopy(bytes, copy, text.size());
            } else {
                SmallCopy(bytes, text.data(), text.size());
            }
            length = static_cast<uint8_t>(text.size());
            return;
        }
        auto* block = static_cast<char*>(std::malloc(sizeof(qsizetype) + size_t(text.size())));
        if (!block) throw std::bad_alloc();
        const qsizetype size = text.size();
        std::memcpy(block, &size, sizeof size);
        std::memcpy(block + sizeof size, text.data(), size_t(size));
        Release();
        std::memcpy(bytes, &block, sizeof block);
        length = kOnHeap;
    }

    QByteArrayView View() const {
        if (length != kOnHeap) return QByteArrayView(bytes, length);
        const char* block = Block();
        qsizetype size = 0;
        std::memcpy(&size, block, sizeof size);
        return QByteArrayView(block + sizeof size, size);
    }
    QByteArray toByteArray() const { return View().toByteArray(); }
    operator QByteArray() const { return toByteArray(); }  // NOLINT: reads like a QByteArray
    std::string toStdString() const { return std::string(View().data(), size_t(View().size())); }
    bool isEmpty() const { return length == 0; }
    qsizetype size() const { return View().size(); }
    QByteArray left(qsizetype n) const {
        return View().first(std::clamp<qsizetype>(n, 0, size())).toByteArray();
    }

    friend bool operator==(const TAvText& a, const TAvText& b) { return a.View() == b.View(); }
    friend bool operator==(const TAvText& a, const char* b) { return a.View() == QByteArrayView(b); }
    friend bool operator==(const TAvText& a, const QByteArray& b) { return a.View() == QByteArrayView(b); }

private:
    static constexpr int kInPlace = N > 8 ? N : 8;
    static constexpr uint8_t kOnHeap = 0xFF;
    static_assert(kInPlace <= 16);

    // Copies up to 16 bytes with fixed-size moves (the field's texts are short, and a call to memcpy
    // would cost more than the copy); every byte is read before any is written.
    static void SmallCopy(char* to, const char* from, qsizetype size) {
        if (size >= 8)
            CopyEnds<uint64_t>(to, from, size);
        else if (size >= 4)
            CopyEnds<uint32_t>(to, from, size);
        else if (size >= 2)
            CopyEnds<uint16_t>(to, from, size);
        else if (size == 1)
            to[0] = from[0];
    }
    // The first and the last word of a text of one to two words, which together cover it.
    template <typename TWord>
    static void CopyEnds(char* to, const char* from, qsizetype size) {
        TWord head, tail;
        std::memcpy(&head, from, sizeof head);
        std::memcpy(&tail, from + size - sizeof tail, sizeof tail);
        std::memcpy(to, &head, sizeof head);
        std::memcpy(to + size - sizeof tail, &tail, sizeof tail);
    }

    char* Block() const {
        char* block = nullptr;
        std::memcpy(&block, bytes, sizeof block);
        return block;
    }
    void Release() {
        if (length == kOnHeap) std::free(Block());
        length = 0;
    }
    void Steal(TAvText& other) {
        std::memcpy(bytes, other.bytes, kInPlace);
        length = other.length;
        other.length = 0;
    }

    char bytes[kInPlace] = {};
    uint8_t length = 0;
};

// A row of slots of up to Width bytes each (a class letter, a seat mark, a sub-class), held inside the item.
// Reads like a list of byte arrays of size() elements; an empty slot reads as an empty array.
template <int Width>
class TAvSlots {
public:
    static constexpr int kCapacity = 32;

    qsizetype size() const { return count; }
    bool isEmpty() const { return count == 0; }
    QByteArray value(qsizetype i) const { return i >= 0 && i < count ? Text(i) : QByteArray(); }
    QByteArray at(qsizetype i) const { return value(i); }
    QByteArray operator[](qsizetype i) const { return value(i); }

    void Resize(int n) { count = static_cast<uint8_t>(std::clamp(n, 0, kCapacity)); }
    // Keeps at most Width bytes; a slot beyond the row is left alone.
    void Set(qsizetype i, QByteArrayView text) {
        if (i < 0 || i >= count) return;
        if constexpr (Width == 1) {
            cells[i][0] = text.isEmpty() ? '\0' : text[0];
            return;
        }
        std::memset(cells[i], 0, Width);
        if (!text.isEmpty()) std::memcpy(cells[i], text.data(), std::min<qsizetype>(text.size(), Width));
    }

    class const_iterator {
    public:
        const_iterator(const TAvSlots* row, qsizetype i) : row(row), i(i) {}
        QByteArray operator*() const { return row->value(i); }
        const_iterator& operator++() {
            ++i;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return i == other.i; }

    private:
        const TAvSlots* row;
        qsizetype i;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count}; }

private:
    QByteArray Text(qsizetype i) const {
        const char* slot = cells[i];
        const qsizetype length = qsizetype(std::find(slot, slot + Width, '\0') - slot);
        if (length == 1) return QByteArray::fromRawData(SingleByte(slot[0]), 1);
        return QByteArray(slot, length);
    }
    // Every one-byte text, so reading a one-byte slot allocates nothing.
    static const char* SingleByte(char c) {
        static const auto table = [] {
            struct {
                char pairs[256][2];
            } t{};
            for (int b = 0; b < 256; ++b) t.pairs[b][0] = static_cast<char>(b);
            return t;
        }();
        return table.pairs[static_cast<unsigned char>(c)];
    }

    char cells[kCapacity][Width] = {};
    uint8_t count = 0;
};

// One flight of an availability display. Its fields are held inside it, so a display of thousands of
// flights is one block, not hundreds of thousands.
struct TAVRESULT_ITEM {
    int LineNo = 0;  // a connection's further segments carry the number of the line they continue
    TAvText<7> Flight;
    TDateTime ArrivalDate = 0;
    TAvText<4> ArrivalTime;
    TAvText<2> ArrivalDayOffset;
    TAvText<1> ServiceMark;
    // Class/seat pairs, one slot each (32 in the one-line layout, 27 in the two-line one).
    TAvSlots<1> SeatMarks;
    TAvSlots<1> ClassCodes;
    // Per class letter A to Z (slot = letter - 'A'): sub-class code and its state.
    TAvSlots<2> SubClasses;
    TAvSlots<1> SubClassStates;
    TAvText<7> OperatingFlight;
    TDateTime DepartureDate = 0;
    TAvText<4> DepartureTime;
    TAvText<2> DepartureDayOffset;
    TAvText<3> ToCity;
    bool ETicket = false;
    TAvText<3> FlightMark;
    bool MealM = false;
    TAvText<3> FromCity;
    TAvText<3> Aircraft;
    int Stops = 0;
    TAvText<2> DepartureTerminal;
    TAvText<2> ArrivalTerminal;
};

// Its fields hold no pointer into themselves, so a list may move items by their bytes.
Q_DECLARE_TYPEINFO(TAVRESULT_ITEM, Q_RELOCATABLE_TYPE);

// One parsed availability display: the header's date and city pair, then the flights in display order.
struct TAVRESULT {
    QByteArray FromCity;
    QByteArray ToCity;
    QByteArray DateText;  // as written: day, month and, when present, the year's two digits
    TDateTime Date = 0;
    QList<TAVRESULT_ITEM> Items;
};
