/*
 * Turns reply text that carries link tags and control-character markers into styled pieces on a
 * console sink, and returns the plain text without them. ShowReply may wrap the text first;
 * RenderMarkup then cuts it at the links and hands the stretches in between to AddTermText, which
 * resolves highlights and command echoes. Link texts are stored under numbers from NewLinkTag, by
 * which LinkTagText and LinkHint find them later. GetCommandLine goes the other way and reads a
 * typed command back from command-style items. Console, log and hint store may each be null; the
 * plain text is still produced.
 */
#include "console/screen/ConsoleRenderer.h"

#include "console/base/ConsoleStyle.h"
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/base/TextUtil.h"
#include "console/screen/ConsoleSink.h"
#include "console/screen/LinkHints.h"

#include <QByteArrayView>

#include <cstring>
#include <exception>

namespace {

// Three link forms are recognised: a hint alone, a jump target with a hint, and a jump target
// alone. Each ends with the visible text. This start is matched in exact case, while the tags
// checked through TagAt may be in either case.
constexpr QByteArrayView kLinkStart = "<a><href>";
constexpr QByteArrayView kAltTag = "<alt>";
constexpr QByteArrayView kJumpTag = "<jump>";
constexpr QByteArrayView kJumpEnd = "</jump>";
constexpr QByteArrayView kHrefEnd = "</href>";
constexpr QByteArrayView kHintEnd = "</alt></href><tag>";
constexpr QByteArrayView kTextEnd = "</tag></a>";
// "</jump>" "</href>" and the "<tag>" behind them, which is skipped unchecked.
constexpr qsizetype kJumpWithoutHintLength = 7 + 7 + 5;

constexpr QByteArrayView kEscapeB = "\x1b\x62";  // ESC "b"
constexpr char kHighlightOn = '\x1C';
constexpr char kHighlightOff = '\x1D';
constexpr char kEcho = '\x1E';
constexpr int kCommandStyle = ConsoleStyle::Command;
constexpr int kHighlightStyle = ConsoleStyle::Highlight;
constexpr int kJumpStyle = ConsoleStyle::Jump;
constexpr int kHintStyle = ConsoleStyle::Hint;

// One pass, so a large reply costs its length whatever the number of hits.
QByteArray ReplaceAll(const QByteArray& text, QByteArrayView from, QByteArrayView to) {
    // The search runs over the original text, never over what was inserted, so a replacement may
    // contain the searched bytes. The searched bytes must not be empty, or the position would
    // never advance.
    QByteArray out;
    out.reserve(text.size() + text.size() / 8);
    qsizetype pos = 0;
    for (qsizetype at = text.indexOf(from, pos); at >= 0; at = text.indexOf(from, pos)) {
        out.append(text.constData() + pos, at - pos);
        out.append(to);
        pos = at + from.size();
    }
    out.append(text.constData() + pos, text.size() - pos);
    return out;
}

// Every ">" starts a line of its own, with exactly one CR before it.
QByteArray PromptsOnOwnLines(const QByteArray& text) {
    // Dropping the existing CRs first keeps them from doubling: "A\r>B>C" becomes "A>B>C" and then
    // "A\r>B\r>C". A second run over the result changes nothing, so wrapped text can pass through
    // here again in RenderMarkup.
    return ReplaceAll(ReplaceAll(text, "\r>", ">"), ">", "\r>");
}

bool TagAt(const QByteArray& text, qsizetype at, QByteArrayView tag) {
    return at + tag.size() <= text.size() && qstrnicmp(text.constData() + at, tag.data(), tag.size()) == 0;
}

bool IsBlankOrControl(char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and GBK
    // characters would be trimmed as blanks.
    return static_cast<unsigned char>(c) <= ' ';
}

QByteArray TrimBlanksAndControls(const QByteArray& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && IsBlankOrControl(text[from])) ++from;
    while (to > from && IsBlankOrControl(text[to - 1])) --to;
    return text.mid(from, to - from);
}

// Keeps the console in one update while a reply is appended.
class TSinkUpdate {
public:
    explicit TSinkUpdate(IConsoleSink* console) : console(console) {
        if (console) console->BeginUpdate();
    }
    // Runs on an exception too, so each BeginUpdate gets its EndUpdate.
    ~TSinkUpdate() {
        if (console) console->EndUpdate();
    }
    // A copy would end the same update twice.
    TSinkUpdate(const TSinkUpdate&) = delete;
    TSinkUpdate& operator=(const TSinkUpdate&) = delete;

private:
    IConsoleSink* console;
};

QByteArray Slice(const QByteArray& text, qsizetype from, qsizetype to) {
    // The end is exclusive and must not lie before the start, since mid takes a length of -1 as
    // "up to the end".
    return text.mid(from, to - from);
}

}  // namespace

TConsoleRenderer::TConsoleRenderer(IConsoleSink* console, TLog* log, TLinkHints* linkHints)
    : console(console), log(log), linkHints(linkHints) {}

QByteArray TConsoleRenderer::ShowReply(const QByteArray& reply, bool wrap, int style, bool promptAfter,
                                       bool caretToEnd) {
    // Wrapping runs over the mark-up too, so callers that send links turn it off.
    const QByteArray text =
        wrap && lineWidth > 0 ? WrapText(PromptsOnOwnLines(reply), "(?i)\r\n?", "\r", lineWidth) : reply;
    if (caretToEnd) CaretToEnd();
    const QByteArray plain = RenderMarkup(text, style, promptAfter);
    // RenderMarkup's update has ended by now, so this move comes after EndUpdate.
    if (caretToEnd) CaretToEnd();
    if (log) log->WriteLine(plain);
    return plain;
}

QByteArray TConsoleRenderer::RenderMarkup(const QByteArray& text, int style, bool promptAfter) {
    TSinkUpdate update(console);
    // A hint link goes Outside, Hint, HintText and back; a jump link goes Outside, Target, then
    // JumpHint if it has a hint, JumpText and back. When an expected tag is missing, scanning
    // stops and the text from pos on is shown as the tail.
    enum class TState { Outside, Hint, HintText, Target, JumpHint, JumpText };
    TState state = TState::Outside;
    QByteArray plain;
    QByteArray target;
    QByteArray hint;
    qsizetype pos = 0;
    bool scanning = true;
    while (scanning) {
        switch (state) {
            case TState::Outside: {
                const qsizetype at = text.indexOf(kLinkStart, pos);
                if (at < 0) {
                    scanning = false;
                } else if (TagAt(text, at + kLinkStart.size(), kAltTag)) {
                    plain += AddTermText(Slice(text, pos, at), style);
                    pos = at + kLinkStart.size() + kAltTag.size();
                    state = TState::Hint;
                } else if (TagAt(text, at + kLinkStart.size(), kJumpTag)) {
                    plain += AddTermText(Slice(text, pos, at), style);
                    pos = at + kLinkStart.size() + kJumpTag.size();
                    state = TState::Target;
                } else {
                    // pos still lies before this link start, so the unknown link and everything
                    // after it are shown with their tags.
                    scanning = false;
                }
                break;
            }
            case TState::Hint:
            case TState::JumpHint: {
                const qsizetype at = text.indexOf(kHintEnd, pos);
                if (at < 0) {
                    scanning = false;
                    break;
                }
                hint = Slice(text, pos, at);
                pos = at + kHintEnd.size();
                state = state == TState::Hint ? TState::HintText : TState::JumpText;
                break;
            }
            case TState::Target: {
                const qsizetype at = text.indexOf(kJumpEnd, pos);
                if (at < 0) {
                    scanning = false;
                } else if (TagAt(text, at + kJumpEnd.size(), kAltTag)) {
                    target = Slice(text, pos, at);
                    pos = at + kJumpEnd.size() + kAltTag.size();
                    state = TState::JumpHint;
                } else if (TagAt(text, at + kJumpEnd.size(), kHrefEnd)) {
                    target = Slice(text, pos, at);
                    // Otherwise the hint of an earlier link would be registered for this one.
                    hint.clear();
                    // Only the first 14 of the 19 bytes have been checked, so the skip may pass
                    // the end of a cut-off reply and is clamped.
                    pos = qMin(at + kJumpWithoutHintLength, text.size());
                    state = TState::JumpText;
                } else {
                    scanning = false;
                }
                break;
            }
            case TState::HintText:
            case TState::JumpText: {
                const qsizetype at = text.indexOf(kTextEnd, pos);
                if (at < 0) {
                    scanning = false;
                    break;
                }
                const QByteArray shown = Slice(text, pos, at);
                if (state == TState::HintText) {
                    const uint64_t tag = NewLinkTag(hint);
                    if (console) console->AppendLink(shown, kHintStyle, tag);
                } else {
                    // For a jump the tag stands for the target and the hint goes to the hint
                    // store; for a hint link the tag stands for the hint itself.
                    const uint64_t tag = NewLinkTag(target);
                    if (console) console->AppendLink(shown, kJumpStyle, tag);
                    if (linkHints) linkHints->Add(tag, hint);
                }
                plain += shown;
                pos = at + kTextEnd.size();
                state = TState::Outside;
                break;
            }
        }
    }

    const QByteArray tail = ReplaceAll(PromptsOnOwnLines(text.mid(pos)), kEscapeB, "");
    plain += AddTermText(tail, style);
    // The closing line break or prompt is not part of the returned text. It is written in the
    // command style because GetCommandLine looks for its prompt only in items of that style.
    if (console) console->AppendText(promptAfter ? "\r\n>" : "\r\n", kCommandStyle);
    return plain;
}

QByteArray TConsoleRenderer::ShowSystemMessage(const QByteArray& text) {
    return ShowReply(kHighlightOn + text + kHighlightOff + "\r\n", true, ConsoleStyle::Reply, true, true);
}

QByteArray TConsoleRenderer::AddTermText(const QByteArray& text, int style) {
    QByteArray plain;
    plain.reserve(text.size() + 16);
    const auto add = [&](const QByteArray& piece, int pieceStyle) {
        if (console) console->AppendText(piece, pieceStyle);
        plain += piece;
    };
    // The next marker positions are kept between rounds so that many markers of one kind do not make the
    // search for the other kind run over the text again and again.
    qsizetype pos = 0;
    // -2 means not searched yet and -1 means none left, which ends the searching for that marker.
    // A position behind pos is stale and is looked up again.
    qsizetype nextHighlight = -2;
    qsizetype nextEcho = -2;
    for (;;) {
        if (nextHighlight != -1 && nextHighlight < pos) nextHighlight = text.indexOf(kHighlightOn, pos);
        if (nextEcho != -1 && nextEcho < pos) nextEcho = text.indexOf(kEcho, pos);
        if (nextHighlight >= 0 && (nextEcho < 0 || nextHighlight < nextEcho)) {
            add(Slice(text, pos, nextHighlight), style);
            pos = nextHighlight + 1;
            const qsizetype end = text.indexOf(kHighlightOff, pos);
            // An unclosed highlight loses only its marker; the rest is added below in the normal
            // style.
            if (end < 0) break;
            // "a", highlight on, "b", highlight off, "c" gives the pieces "a", " b " and "c", so
            // the plain text is "a b c".
            add(" " + Slice(text, pos, end) + " ", kHighlightStyle);
            pos = end + 1;
        } else if (nextEcho >= 0) {
            add(Slice(text, pos, nextEcho), style);
            pos = nextEcho + 1;
            const qsizetype end = text.indexOf('\r', pos);
            if (end < 0) break;
            // An echo runs up to the next CR, which is consumed and written again with the piece.
            // Highlight markers inside it are not interpreted.
            add(">" + Slice(text, pos, end) + "\r", kCommandStyle);
            pos = end + 1;
        } else {
            break;
        }
    }
    add(text.mid(pos), style);
    return plain;
}

void TConsoleRenderer::CaretToEnd() {
    if (!console) return;
    try {
        console->CaretToEnd();
    } catch (const std::exception&) {
        // Moving the caret is a convenience; the text is already shown.
    }
}

bool TConsoleRenderer::CaretAtEnd() const {
    return !console || console->CaretAtEnd();
}

QByteArray TConsoleRenderer::GetCommandLine() const {
    QByteArray result;
    if (!console) return result;
    // Walks up from the caret item, putting earlier lines in front, until an item holds a prompt
    // or has another style. Items "> RT" and "ABC" give " RT\rABC\r", trimmed to "RT\rABC".
    for (int index = console->CaretItem(); index >= 0; --index) {
        const TConsoleItem item = console->Item(index);
        if (item.Style != kCommandStyle) break;
        const QByteArray text = TrimBlanksAndControls(item.Text);
        const qsizetype prompt = text.lastIndexOf('>');
        if (prompt >= 0) {
            result.prepend(GbkToUpper(text.mid(prompt + 1)) + "\r");
            break;
        }
        if (!text.isEmpty()) result.prepend(text + "\r");
    }
    return TrimBlanksAndControls(result);
}

void TConsoleRenderer::ClearScreen() {
    if (!console) return;
    console->Clear();
    console->AppendText(">", kCommandStyle);
}

uint64_t TConsoleRenderer::NewLinkTag(const QByteArray& text) {
    // All texts share one buffer and only their end offsets are kept. Storing "RT1" and then "AV"
    // gives "RT1AV" with ends 3 and 5; tag 2 then reads from 3 to 5. Tags start at 1, so 0 is
    // never a valid link.
    tagTexts += text;
    tagTextEnds.push_back(tagTexts.size());
    return tagTextEnds.size();
}

QByteArray TConsoleRenderer::LinkTagText(uint64_t tag) const {
    if (tag == 0 || tag > tagTextEnds.size()) return {};
    const qsizetype start = tag == 1 ? 0 : tagTextEnds[tag - 2];
    QByteArray text = tagTexts.mid(start, tagTextEnds[tag - 1] - start);
    // Byte 0x01 stands for a blank in a stored text; only the returned copy is changed.
    return text.replace('\x01', ' ');
}

QByteArray TConsoleRenderer::LinkHint(uint64_t tag) const {
    return linkHints ? linkHints->Hint(tag) : QByteArray();
}
