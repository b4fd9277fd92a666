#pragma once

#include "console/base/StrHashTable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>
#include <memory>

// The console's working PNR: one text line per element, "<code><index><name>:<text>", where the two-digit
// code and three-digit index (the sort prefix) keep the elements in booking order whatever order they were
// typed in. A retrieved PNR fills the first RetrievedCount lines (RT1 ... RTk, in display order); every
// later line is an element added locally, and Marks holds the commands that change retrieved lines.
class TSDList {
public:
    TSDList();
    ~TSDList();
    TSDList(const TSDList&) = delete;
    TSDList& operator=(const TSDList&) = delete;

    // A new list with the source's lines and retrieved count only (no marks, sub-lists or header).
    static std::unique_ptr<TSDList> CreateCopy(const TSDList& source);

    int Count() const { return static_cast<int>(lines.size()); }
    const QByteArray& Strings(int index) const { return lines.at(index); }
    const QList<QByteArray>& Lines() const { return lines; }

    // Empties the lines and the booking state; Header, the sub-lists and Ticketing stay for the copy
    // commands.
    void Clear();

    QByteArray ElementCode(const QByteArray& name) const;
    bool AddElement(const QByteArray& name, const QByteArray& text);
    bool ReplaceElement(const QByteArray& name, const QByteArray& text);
    bool SetElement(const QByteArray& name, const QByteArray& text);
    void CopyElements(const TSDList& source, const QByteArray& name);
    bool DeleteLine(int index);
    // 0-based index of the first line whose element text matches the pattern; -1 when none does.
    int FindLine(const QByteArray& pattern) const;
    int CountElement(const QByteArray& name) const;
    int CountNumbered(const QByteArray& name) const;
    bool IsComplete() const;
    bool IsGroupComplete();

    QByteArray GetDisplayText() const;
    // The sell command ("SS:...") of an SD element text; empty when the text is not a segment.
    static QByteArray SegmentToSell(const QByteArray& segment, bool detailed);
    QByteArray BuildCommandText(const QByteArray& name, const QByteArray& separator, bool detailed) const;
    // The whole working PNR as commands for the server. False (text untouched, error set) when the changes
    // of a retrieved PNR need more than the first page and one later page.
    bool BuildRelayText(const QByteArray& separator, bool detailed, QByteArray& text,
                        QByteArray& error) const;
    static const QByteArray& PageSpanError();

    static QList<QByteArray> SplitElementLines(const QByteArray& text);
    // Reads the server's display of a retrieved PNR into this (emptied) list.
    bool ParseRT(const QByteArray& pnrCode, const QByteArray& reply);
    // Adds the lines RT<firstNumber> ... RT<firstNumber + count - 1> (firstNumber > 0) of a retrieved display,
    // the text of line i from textOf(i): the list AddElement would give for each of them in turn, ordered
    // once for all.
    void AddRetrievedLines(int firstNumber, int count, const std::function<QByteArrayView(int)>& textOf);

    void TakeSegments();
    void TakeSegmentsAndNames();
    void TakeAll();
    void SetMark(const QByteArray& lineNumber, const QByteArray& command);
    // 1-based; a number outside the list changes nothing.
    void SetLineText(int lineNumber, const QByteArray& text);

    static QByteArray ElementName(const QByteArray& line);
    static QByteArray ElementText(const QByteArray& line);

    int PassengerCount = 0;
    QByteArray Airline;
    // Lookups in the hash table are not const, but they change nothing.
    mutable TStrHashTable CodeTable{256};
    bool IsGroup = false;
    QByteArray Header;
    QList<QByteArray> NameList;
    QList<QByteArray> SegmentList;
    QList<QByteArray> ContactList;
    QList<QByteArray> FoidList;
    QByteArray Ticketing;
    mutable TStrHashTable Marks{256};
    QByteArray PnrCode;
    int RetrievedCount = 0;

private:
    void InsertLine(const QByteArray& line);
    void Sort();
    // The command of one element; a name (NM<n>) gives none and is appended to names instead.
    static QByteArray ElementCommand(const QByteArray& name, const QByteArray& text, bool detailed,
                                     QByteArray& names);
    // Commands of the lines from index 'from' on, each followed by the separator; names collected apart.
    void AppendElementCommands(int from, const QByteArray& separator, bool detailed, QByteArray& commands,
                               QByteArray& names) const;

    QList<QByteArray> lines;
    // False once a line has been written or appended without sorting.
    bool sorted = true;

};
