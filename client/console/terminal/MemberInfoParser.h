#pragma once

#include <QByteArray>

class TLog;
class TSDList;

// Writes the customer of an ID or CID reply (a tagged text) into the working PNR: name and identity number
// for a one-passenger booking, contact, address, customer and company ids, remark, a summary and the
// frequent-flyer card. Values are stripped of link mark-up, since the PNR is shown with links recognised.
// An error is written to the log (which may be null); elements written before it stay.
class TMemberInfoParser {
public:
    TMemberInfoParser() = delete;

    static void ParseMemberInfo(const QByteArray& reply, TSDList& pnr, TLog* log);
};
