#pragma once

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

// Text-to-text map with a fixed number of buckets and separate chaining. Adding a key again hides the older
// entry (the newest comes first in its chain); nothing is ever removed except by Clear.
class TStrHashTable {
public:
    struct THashItem {
        std::unique_ptr<THashItem> Next;
        QByteArray Key;
        QByteArray Value;
    };

    explicit TStrHashTable(int bucketCount = 256);
    virtual ~TStrHashTable();
    TStrHashTable(const TStrHashTable&) = delete;
    TStrHashTable& operator=(const TStrHashTable&) = delete;

    virtual uint32_t Hash(const QByteArray& key) const;
    void Add(const QByteArray& key, const QByteArray& value);
    // The link that holds the first item with exactly this key, or the empty link at the chain's end.
    std::unique_ptr<THashItem>* Find(const QByteArray& key);
    QByteArray GetValue(const QByteArray& key);
    void Clear();
    int BucketCount() const { return static_cast<int>(buckets.size()); }

private:
    std::unique_ptr<THashItem>& Bucket(const QByteArray& key);

    std::vector<std::unique_ptr<THashItem>> buckets;
};
