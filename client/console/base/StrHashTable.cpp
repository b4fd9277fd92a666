/*
 * Keeps text pairs in chains hanging off a fixed row of buckets. Find returns the owning link
 * instead of the item, so an empty link means the key is absent.
 */
#include "console/base/StrHashTable.h"

// At least one bucket, because Bucket takes the hash modulo the count.
TStrHashTable::TStrHashTable(int bucketCount)
    : buckets(static_cast<size_t>(bucketCount < 1 ? 1 : bucketCount)) {}

TStrHashTable::~TStrHashTable() {
    Clear();
}

uint32_t TStrHashTable::Hash(const QByteArray& key) const {
    uint32_t h = 0;
    // Rotates left by 2 and mixes in the byte: "ab" gives 97 * 4 = 388, then 388 ^ 98 = 486.
    for (char c : key) h = ((h << 2) | (h >> 30)) ^ static_cast<unsigned char>(c);
    return h;
}

std::unique_ptr<TStrHashTable::THashItem>& TStrHashTable::Bucket(const QByteArray& key) {
    return buckets[Hash(key) % static_cast<uint32_t>(buckets.size())];
}

void TStrHashTable::Add(const QByteArray& key, const QByteArray& value) {
    auto& head = Bucket(key);
    auto item = std::make_unique<THashItem>();
    item->Key = key;
    item->Value = value;
    item->Next = std::move(head);
    head = std::move(item);
}

std::unique_ptr<TStrHashTable::THashItem>* TStrHashTable::Find(const QByteArray& key) {
    std::unique_ptr<THashItem>* link = &Bucket(key);
    while (*link && (*link)->Key != key) link = &(*link)->Next;
    return link;
}

QByteArray TStrHashTable::GetValue(const QByteArray& key) {
    auto* link = Find(key);
    // A missing key and an empty value look alike here.
    return *link ? (*link)->Value : QByteArray();
}

void TStrHashTable::Clear() {
    // Unlink iteratively so long chains cannot exhaust the stack.
    for (auto& head : buckets) {
        while (head) head = std::move(head->Next);
    }
}
