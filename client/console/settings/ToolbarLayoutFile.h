#pragma once

#include <QByteArray>
#include <QList>

class TIniFile;

// One item of a tool bar's kept layout: its object name ("-" for a separator) and whether it shows.
struct TToolbarLayoutItem {
    QByteArray Name;
    bool Visible = true;

    bool operator==(const TToolbarLayoutItem& other) const = default;
};

// Tool bars hold a few dozen items; a file that claims more is cut there, however large its count.
constexpr int kMaxToolbarLayoutItems = 256;

// The layout kept in the section (named like the tool bar): "Count", then "Item<n>" and "Visible<n>" for n
// from 1. Items without a name are left out; a missing section or count gives none.
QList<TToolbarLayoutItem> ReadToolbarLayout(const TIniFile& ini, const QByteArray& section);
// Replaces the section with the items.
void WriteToolbarLayout(TIniFile& ini, const QByteArray& section, const QList<TToolbarLayoutItem>& items);
