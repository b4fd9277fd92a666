#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class TSessionState;

// The check-code exchange of a relay: a reply "NEEDCODE:<pid>:<picture path>" means the reservation system
// wants the code of a picture. The picture is fetched from the session's server into the client folder's
// "temp", shown through the session's check-code prompt, and the code the agent types is posted back; the
// answer to that post becomes the reply.
class TCheckCodeExchange {
public:
    explicit TCheckCodeExchange(TSessionState& session) : session(session) {}

    // Runs the exchange when reply asks for a code and replaces reply by the answer (left as it was when
    // that post fails, or when the session has no prompt). False when the picture cannot be shown: the relay
    // then ends without a reply.
    bool Answer(QByteArray& reply);

    // The picture path of a reply, safe to put behind the server's "qkair/": taken up to the line end,
    // refused (false) when it holds control bytes or a "." or ".." step (also escaped). Its query ("?",
    // "=", "&") and its "%" escapes stay; any other byte but letters, digits, "-", ".", "_", "~" and "/" is
    // percent-encoded.
    static bool PicturePath(const QByteArray& text, QByteArray& path);
    // "temp/yyyymmddhhnnss.bmp" of the given local time, relative to the client folder.
    static QString PictureFileName(const QDateTime& time);

private:
    // Empties or creates the file, then fetches the address into it; false on any failure.
    bool DownloadFile(const QByteArray& address, const QString& fileName);

    TSessionState& session;
    bool tooLarge = false;  // the picture is over the reply limit
};
