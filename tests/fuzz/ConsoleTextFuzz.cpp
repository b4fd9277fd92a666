// The console's text store under any mix of replies and the agent's edits: positions handed out stand
// between whole characters, reply text keeps its bytes, styles, links and characters in order, items cover
// the text exactly and the line index matches the line breaks.
#include "console/screen/ConsoleText.h"
#include "fuzz/support/FuzzSupport.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

bool IsLead(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}
bool IsTrail(unsigned char b) {
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

// One byte of reply text as it was appended: line breaks are left out (a break between the agent's own
// text may be removed), the rest must stay as it came.
struct TKeptByte {
    char Byte = 0;
    uint8_t Style = 0;
    bool Link = false;
    uint64_t Tag = 0;
    bool CharacterStart = false;
};

bool operator==(const TKeptByte& a, const TKeptByte& b) {
    return a.Byte == b.Byte && a.Style == b.Style && a.Link == b.Link && a.Tag == b.Tag &&
           a.CharacterStart == b.CharacterStart;
}

// Reads the input as a stream of small numbers and byte strings.
class TReader {
public:
    TReader(const uint8_t* data, size_t size) : data(data), size(size) {}
    bool AtEnd() const { return at >= size; }
    unsigned Byte() { return at < size ? data[at++] : 0; }
    int Number(int limit) {
        const unsigned value = Byte() | (Byte() << 8);
        return limit <= 0 ? 0 : static_cast<int>(value % static_cast<unsigned>(limit));
    }
    QByteArray Bytes() {
        const auto length = std::min<size_t>(Byte() % 24, size - std::min(at, size));
        const QByteArray out(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(length));
        at += length;
        return out;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

// Said another way than the store says it, so that the two check each other.
QByteArray WithLineFeeds(QByteArray text) {
    return text.replace("\r\n", "\n").replace('\r', '\n');
}

// The reply bytes a piece adds, its characters read within the piece alone.
void KeepReply(std::vector<TKeptByte>& kept, const QByteArray& text, int style, bool link, uint64_t tag) {
    if (style == 0 && !link) return;  // the agent's own style: editable
    const QByteArray lines = WithLineFeeds(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto b = static_cast<unsigned char>(lines[i]);
        const bool pair = IsLead(b) && i + 1 < lines.size() && IsTrail(static_cast<unsigned char>(lines[i + 1]));
        if (b != '\n') kept.push_back({lines[i], static_cast<uint8_t>(style), link, link ? tag : 0, true});
        if (pair) {
            kept.push_back({lines[i + 1], static_cast<uint8_t>(style), link, link ? tag : 0, false});
            ++i;
        }
    }
}

bool IsOwnRun(const TConsoleText::TRun& run) {
    return run.Style == 0 && !run.Link;
}

// How many kept reply bytes the first `bytes` bytes of the text hold.
std::size_t KeptBytesIn(const TConsoleText& text, int bytes) {
    std::size_t count = 0;
    for (int at = 0; at < bytes && at < text.Size(); ++at)
        if (!IsOwnRun(text.Run(text.RunAt(at))) && text.Bytes()[at] != '\n') ++count;
    return count;
}

// A small store, so that appending often drops its oldest lines.
constexpr int kMostBytes = 1024;

// The character starts, walking forward; checks that every step is a whole character that does not
// straddle text of two kinds, and that stepping back retraces it.
std::vector<bool> CheckCharacters(const TConsoleText& text) {
    const int size = text.Size();
    std::vector<bool> starts(static_cast<size_t>(size) + 1, false);
    int at = 0;
    while (at < size) {
        starts[static_cast<size_t>(at)] = true;
        const int next = text.NextCharacter(at);
        FUZZ_CHECK(next == at + 1 || next == at + 2, "a character is one or two bytes");
        FUZZ_CHECK(next == at + text.CharacterLength(at), "the next character is behind this one");
        FUZZ_CHECK(text.PreviousCharacter(next) == at, "stepping back retraces the step forward");
        if (next == at + 2) {
            FUZZ_CHECK(text.Bytes()[at + 1] != '\n', "no character swallows a line break");
            const auto& first = text.Run(text.RunAt(at));
            const auto& second = text.Run(text.RunAt(at + 1));
            FUZZ_CHECK(IsOwnRun(first) == IsOwnRun(second) && first.Style == second.Style &&
                           first.Link == second.Link && first.Tag == second.Tag,
                       "a double-byte character lies within one run");
        }
        at = next;
    }
    starts[static_cast<size_t>(size)] = true;
    return starts;
}

void CheckPosition(const std::vector<bool>& starts, int position, const char* what) {
    FUZZ_CHECK(position >= 0 && position < static_cast<int>(starts.size()) &&
                   starts[static_cast<size_t>(position)],
               what);
}

void CheckStore(const TConsoleText& text, const std::vector<TKeptByte>& kept, TReader& probe) {
    const QByteArray& bytes = text.Bytes();
    const int size = text.Size();

    // The line index: one line more than there are line breaks, each starting behind one.
    FUZZ_CHECK(text.LineCount() == bytes.count('\n') + 1, "one line per line break and one more");
    FUZZ_CHECK(text.LineStart(0) == 0, "the first line starts the text");
    for (int line = 1; line < text.LineCount(); ++line) {
        const int start = text.LineStart(line);
        FUZZ_CHECK(start > 0 && start <= size && bytes[start - 1] == '\n', "a line starts behind a break");
        FUZZ_CHECK(start > text.LineStart(line - 1), "line starts rise");
    }

    // The runs cover the text from its start without empty runs.
    FUZZ_CHECK((text.RunCount() == 0) == (size == 0), "runs exist exactly while text does");
    for (int run = 0; run < text.RunCount(); ++run) {
        FUZZ_CHECK(run > 0 || text.Run(run).Start == 0, "the first run starts the text");
        FUZZ_CHECK(text.Run(run).Start < text.RunEnd(run), "no run is empty");
    }

    // Reply text: bytes, styles, links and characters as they came, in order.
    const std::vector<bool> starts = CheckCharacters(text);
    std::vector<TKeptByte> found;
    for (int at = 0; at < size; ++at) {
        const auto& run = text.Run(text.RunAt(at));
        if (IsOwnRun(run) || bytes[at] == '\n') continue;
        found.push_back({bytes[at], run.Style, run.Link, run.Tag, starts[static_cast<size_t>(at)]});
    }
    FUZZ_CHECK(found == kept, "reply text keeps its bytes, styles, links and characters in order");

    // The items cover the text exactly, one paragraph a line.
    const int count = text.ItemCount();
    QByteArray joined;
    int paragraphs = 0;
    for (int index = 0; index < count; ++index) {
        const TConsoleItem item = text.Item(index);
        if (item.ParagraphStart) {
            if (index > 0) joined += '\n';
            ++paragraphs;
        }
        FUZZ_CHECK(index > 0 || item.ParagraphStart, "the first item starts a paragraph");
        joined += item.Text;
    }
    FUZZ_CHECK(joined == bytes, "the items cover the text exactly");
    FUZZ_CHECK(size == 0 ? count == 0 : paragraphs == text.LineCount(), "one paragraph a line");
    FUZZ_CHECK(text.Item(count).Text.isEmpty() && text.Item(-1).Text.isEmpty(), "no item beyond the ends");

    // Every position handed out stands between whole characters.
    for (int i = 0; i < 4; ++i) {
        const int p = probe.Number(size + 3) - 1;
        CheckPosition(starts, text.CharacterStart(p), "CharacterStart");
        CheckPosition(starts, text.NextCharacter(p), "NextCharacter");
        CheckPosition(starts, text.PreviousCharacter(p), "PreviousCharacter");
        CheckPosition(starts, text.NextWord(p), "NextWord");
        CheckPosition(starts, text.PreviousWord(p), "PreviousWord");
        const auto [from, to] = text.WordAt(p);
        CheckPosition(starts, from, "WordAt's start");
        CheckPosition(starts, to, "WordAt's end");
        const int item = text.ItemAt(p);
        FUZZ_CHECK(size == 0 ? item == -1 : item >= 0 && item < count, "ItemAt names an item");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    return 0;
}

// Input: a program of steps, each a step kind and its numbers and bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TReader in(data, size);
    TConsoleText text(kMostBytes);
    std::vector<TKeptByte> kept;
    int steps = 0;
    while (!in.AtEnd() && steps++ < 64) {
        const unsigned kind = in.Byte() % 8;
        const int limit = text.Size() + 3;
        switch (kind) {
            case 0:
            case 1: {
                const unsigned how = in.Byte();
                const int style = static_cast<int>(how % 6);
                const bool link = (how & 0x80) != 0;
                const uint64_t tag = (how >> 3) & 3;
                const QByteArray piece = in.Bytes();
                const TConsoleText before = text;
                const int dropped = text.Append(piece, style, link, tag);
                FUZZ_CHECK(text.Size() <= kMostBytes, "the store keeps no more than its most");
                FUZZ_CHECK(dropped == 0 || dropped == before.Size() || before.Bytes()[dropped - 1] == '\n',
                           "only whole lines are dropped");
                kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(KeptBytesIn(before, dropped)));
                KeepReply(kept, piece, style, link, tag);
                break;
            }
            case 2: {
                const int at = in.Number(limit) - 1;
                const bool typing = in.Byte() & 1;
                const int before = text.Size();
                const QByteArray piece = in.Bytes();
                if (!text.Insert(at, piece, typing)) FUZZ_CHECK(text.Size() == before, "a refused insert");
                break;
            }
            case 3: {
                const int from = in.Number(limit) - 1;
                const int to = in.Number(limit) - 1;
                const QByteArray before = text.Bytes();
                if (!text.Remove(from, to)) FUZZ_CHECK(text.Bytes() == before, "a refused removal changes nothing");
                break;
            }
            case 4: {
                const int from = in.Number(limit) - 1;
                const int to = in.Number(limit) - 1;
                const QByteArray before = text.Bytes();
                const QByteArray piece = in.Bytes();
                if (!text.Replace(from, to, piece))
                    FUZZ_CHECK(text.Bytes() == before, "a refused replacement changes nothing");
                break;
            }
            case 5:
            case 6: {
                int caret = -1;
                const bool undo = kind == 5;
                if (undo ? text.Undo(caret) : text.Redo(caret))
                    FUZZ_CHECK(caret >= 0 && caret <= text.Size() && text.CharacterStart(caret) == caret,
                               "undo and redo leave the caret between characters");
                break;
            }
            default:
                if (in.Byte() % 8 == 0) {
                    text.Clear();
                    kept.clear();
                }
                break;
        }
        CheckStore(text, kept, in);
    }
    return 0;
}
