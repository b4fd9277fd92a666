/*
 * Feeds byte sequences to THttpRequestReader and turns what comes out into short text lines, so
 * one expected list can cover requests, refusals and waiting. Read() runs the Append and Next loop
 * for the two table tests; the last two tests hold a reader themselves to look at Held(), Status()
 * and Parameter(). The tables run with several chunk sizes, because a result must depend on the
 * bytes and not on where they are cut. A refusal is final: Read() stops at the first one, and the
 * third test checks that later bytes are dropped.
 */
#include "console/callerid/HttpRequestReader.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Each request the reader takes, as "METHOD path [name=value ...] keep|close", then "bad <status>" when it
// refuses the bytes or "more" when it waits for more. The bytes go in chunks of the given size.
QStringList Read(const QByteArray& bytes, qsizetype chunk) {
    THttpRequestReader reader;
    QStringList seen;
    // mid() stops at the end of the bytes, so the last chunk may be shorter. The chunk size must
    // be above zero or the loop would not advance. Empty bytes skip the loop and give just "more".
    for (qsizetype at = 0; at < bytes.size(); at += chunk) {
        reader.Append(bytes.mid(at, chunk));
        // One chunk can complete several requests, so Next is asked until it waits for more. With
        // a single call per chunk, "GET /q" behind the "hello" body would go unseen when
        // everything arrives at once.
        for (;;) {
            THttpRequest request;
            const THttpRequestReader::TState state = reader.Next(request);
            if (state == THttpRequestReader::TState::NeedMore) break;
            if (state == THttpRequestReader::TState::Bad)
                return seen << QString("bad %1").arg(reader.Status());
            QString line = QString::fromLatin1(request.Method + " " + request.Path);
            for (const auto& [name, value] : request.Query)
                line += " " + QString::fromLatin1(name + "=" + value);
            seen << line + (request.KeepAlive ? " keep" : " close");
        }
    }
    return seen << "more";
}

TEST(HttpRequestReaderTest, RequestsAreTheSameHoweverTheirBytesAreSplit) {
    const struct {
        QByteArray Bytes;
        QStringList Seen;
    } cases[] = {
        {"GET /userinfo?tel=138%7C1&x=a+b HTTP/1.1\r\nHost: x\r\n\r\n",
         {"GET /userinfo tel=138|1 x=a b keep", "more"}},
        {"GET /%55serinfo?&&Tel&=v#frag HTTP/1.0\r\n\r\n", {"GET /Userinfo Tel= =v close", "more"}},
        {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", {"GET / keep", "more"}},
        {"GET / HTTP/1.1\r\nConnection: x, close\r\n\r\n", {"GET / close", "more"}},
        // Line ends without CR, and empty lines before a request.
        {"\r\n\nHEAD /a HTTP/1.1\nHost: x\n\n", {"HEAD /a keep", "more"}},
        // A body is read past; the next request follows on the same connection.
        {"POST /p?a=1 HTTP/1.1\r\nContent-Length: 5\r\n\r\nhelloGET /q HTTP/1.1\r\n\r\n",
         {"POST /p a=1 keep", "GET /q keep", "more"}},
        {"GET /a HTTP/1.1\r\n\r\nGET /b HTTP/1.1\r\nHo", {"GET /a keep", "more"}},
        {"", {"more"}},
    };
    for (const auto& c : cases) {
        // Chunks of 1 cut inside each line end and escape, chunks of 3 cut at shifting places, and
        // size + 1 hands over everything in one Append.
        for (const qsizetype chunk : {qsizetype(1), qsizetype(3), c.Bytes.size() + 1}) {
            SCOPED_TRACE(c.Bytes.toStdString() + " in chunks of " + std::to_string(chunk));
            EXPECT_EQ(Read(c.Bytes, chunk), c.Seen);
        }
    }
}

TEST(HttpRequestReaderTest, BytesThatAreNoRequestGetTheStatusThatSaysWhy) {
    // The value alone fills kMaxHead, so this line breaks the bound by itself. The request line
    // before it is short and complete, which is why its row expects 431 and not 414.
    const QByteArray longHeader = "X-Long: " + QByteArray(THttpRequestReader::kMaxHead, 'a') + "\r\n";
    const struct {
        QByteArray Bytes;
        int Status;
    } cases[] = {
        {"NONSENSE\r\n\r\n", 400},
        {"GET  / HTTP/1.1\r\n\r\n", 400},
        {"GET userinfo HTTP/1.1\r\n\r\n", 400},
        {"GET /a\x01 HTTP/1.1\r\n\r\n", 400},
        {"G(T / HTTP/1.1\r\n\r\n", 400},
        {"GET / HTTP/2.0\r\n\r\n", 505},
        {"GET / HTTPS/1.1\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nNo colon\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nBad name: x\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\n folded: x\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nX: a\x01z\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nContent-Length: 4097\r\n\r\n", 413},
        {"GET / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", 413},
        {"GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
        {"GET /" + QByteArray(THttpRequestReader::kMaxHead, 'a') + " HTTP/1.1\r\n\r\n", 414},
        {"GET / HTTP/1.1\r\n" + longHeader + "\r\n", 431},
        // A head that never ends, without a single line end.
        {QByteArray(3 * THttpRequestReader::kMaxHead, 'x'), 414},
        {QByteArray(3 * THttpRequestReader::kMaxHead, '\n'), 414},
    };
    for (const auto& c : cases) {
        for (const qsizetype chunk : {qsizetype(1), c.Bytes.size()}) {
            SCOPED_TRACE(c.Bytes.left(60).toStdString() + " in chunks of " + std::to_string(chunk));
            // The list has exactly one entry, so no request may be reported before the refusal.
            EXPECT_EQ(Read(c.Bytes, chunk), QStringList{QString("bad %1").arg(c.Status)});
        }
    }
}

TEST(HttpRequestReaderTest, WhatItHoldsStaysBoundedAndARefusalKeepsNothing) {
    THttpRequestReader reader;
    THttpRequest request;
    // A head trickled in without end is refused as soon as it passes the bound, not when it stops.
    for (int i = 0; i < THttpRequestReader::kMaxHead; ++i) {
        reader.Append(i == 0 ? "GET / HTTP/1.1\r\n" : "X: y\r\n");
        if (reader.Next(request) != THttpRequestReader::TState::NeedMore) break;
        ASSERT_LE(reader.Held(), THttpRequestReader::kMaxHead);
    }
    // Next already answered Bad inside the loop; asking again must give the same answer.
    EXPECT_EQ(reader.Next(request), THttpRequestReader::TState::Bad);
    EXPECT_EQ(reader.Status(), 431);
    reader.Append(QByteArray(100000, 'z'));
    EXPECT_EQ(reader.Held(), 0);
    EXPECT_EQ(reader.Next(request), THttpRequestReader::TState::Bad);
}

TEST(HttpRequestReaderTest, AParameterIsFoundIgnoringCaseAndTheFirstOneCounts) {
    THttpRequestReader reader;
    reader.Append("GET /x?TEL=1&tel=2&telecode=&other=3 HTTP/1.1\r\n\r\n");
    THttpRequest request;
    ASSERT_EQ(reader.Next(request), THttpRequestReader::TState::Complete);
    EXPECT_EQ(request.Parameter("tel"), "1");
    // "telecode" is there with an empty value and "missing" is not there at all; Parameter gives
    // an empty result for both.
    EXPECT_EQ(request.Parameter("TeleCode"), "");
    EXPECT_EQ(request.Parameter("missing"), "");
}

}  // namespace
