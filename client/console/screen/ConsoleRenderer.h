#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

class IConsoleSink;
class TLog;
class TLinkHints;

// Renders replies and messages into the console: link mark-up, terminal control bytes, wrapping, prompt.
// The session owns one and forwards its console operations to it. The sink and log may be null (headless
// use); every operation then does what it can without them.
class TConsoleRenderer {
public:
    TConsoleRenderer(IConsoleSink* console, TLog* log, TLinkHints* linkHints);

    void SetConsole(IConsoleSink* console) { this->console = console; }
    void SetLog(TLog* log) { this->log = log; }
    // Console wrap width; 0 or less: no wrapping.
    void SetLineWidth(int width) { lineWidth = width; }

    // Returns the plain text shown (mark-up and control bytes removed); also written to the log.
    QByteArray ShowReply(const QByteArray& text, bool wrap, int style, bool promptAfter, bool caretToEnd);
    QByteArray ShowSystemMessage(const QByteArray& text);
    QByteArray AddTermText(const QByteArray& text, int style);
    void CaretToEnd();
    bool CaretAtEnd() const;
    QByteArray GetCommandLine() const;
    void ClearScreen();

    // Link tags are ids that grow through the session; each holds a copy of its text.
    uint64_t NewLinkTag(const QByteArray& text);
    QByteArray LinkTagText(uint64_t tag) const;
    QByteArray LinkHint(uint64_t tag) const;

private:
    // Appends the links, the text around them and the line end or prompt in one console update.
    QByteArray RenderMarkup(const QByteArray& text, int style, bool promptAfter);

    IConsoleSink* console;
    TLog* log;
    TLinkHints* linkHints;
    int lineWidth = 80;
    // Every tag's text, one after the other: tag n's text ends at tagTextEnds[n - 1]. Tags count up from 1
    // and are never given back, so this costs a link little more than its text.
    QByteArray tagTexts;
    std::vector<qsizetype> tagTextEnds;
};
