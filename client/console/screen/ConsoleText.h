#pragma once

#include "console/screen/ConsoleSink.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The console's text as it is kept: GBK bytes with every line break stored as one LF, where each line
// starts, and runs of (style, link) over the bytes. Positions are byte offsets; every position handed
// out stands between two whole characters, and positions handed in are moved back to one, so a
// double-byte character is never split. Each piece of text (appended or inserted) is read into
// characters on its own: a lead byte that ends a piece never pairs with the first byte of the text that
// comes to stand behind it.
//
// Appended text (replies, messages, links) is protected: the agent's edits go in style 0 only and never
// change, split or remove it. A line break may be removed where the text it joins on both sides is the
// agent's own. Only the agent's edits are undone and redone; appending or restyling drops the history.
//
// The containers grow by an eighth at most, so a reply of megabytes leaves little unused room behind it.
class TConsoleText {
public:
    struct TRun {
        int32_t Start = 0;
        uint8_t Style = 0;
        bool Link = false;
        uint64_t Tag = 0;
    };

    // A piece of one line's text in one run: the sink's item.
    struct TItemSpan {
        int From = 0;
        int To = 0;
        int Style = 0;
        bool Link = false;
        uint64_t Tag = 0;
        bool ParagraphStart = false;
    };

    // Positions are 32-bit: the store keeps at most this many bytes.
    static constexpr int kMostBytes = 1 << 30;

    explicit TConsoleText(int mostBytes = kMostBytes);

    // Appends text (CR, LF and CR LF each break a line) in a style; a link's text is one run of its own.
    // Where the store would hold more than its most, its oldest whole lines go first (and of a piece larger
    // than that, only its last whole lines that fit are kept). Returns how many bytes went from the front.
    int Append(const QByteArray& text, int style, bool link = false, uint64_t tag = 0);
    void Clear();

    int Size() const { return static_cast<int>(bytes.size()); }
    bool IsEmpty() const { return bytes.isEmpty(); }
    // The whole text, lines joined by LF.
    const QByteArray& Bytes() const { return bytes; }
    QByteArray Slice(int from, int to) const;
    // Heap bytes held, used and unused.
    std::size_t Capacity() const;

    int LineCount() const { return static_cast<int>(lineStarts.size()); }
    int LineStart(int line) const { return lineStarts[static_cast<std::size_t>(line)]; }
    // Where a line's text ends (its LF, or the end of the text).
    int LineEnd(int line) const;
    int LineOf(int position) const;

    int RunCount() const { return static_cast<int>(runs.size()); }
    const TRun& Run(int index) const { return runs[static_cast<std::size_t>(index)]; }
    int RunEnd(int index) const;
    // The run holding the byte at position; -1 for none.
    int RunAt(int position) const;
    // The pieces of runs on a line, in order; none for an empty line.
    std::vector<TItemSpan> LineSpans(int line) const;

    int ItemCount() const;
    TItemSpan ItemSpan(int index) const;
    TConsoleItem Item(int index) const;
    // The item a caret at position belongs to: the one it stands behind, or at a line's start the line's
    // first. -1 while the text is empty.
    int ItemAt(int position) const;

    // Character steps; they stay within 0..Size().
    int CharacterStart(int position) const;
    int NextCharacter(int position) const;
    int PreviousCharacter(int position) const;
    int NextWord(int position) const;
    int PreviousWord(int position) const;
    // The bytes of the character starting at position: 2 for a double-byte character, else 1.
    int CharacterLength(int position) const;
    // The word around position (letters, digits and double-byte characters), or the one character there.
    std::pair<int, int> WordAt(int position) const;

    // The protection rules.
    bool IsEditableAt(int position) const;
    bool CanInsertAt(int position) const;
    bool CanRemove(int from, int to) const;

    // The agent's edits, in style 0. Each returns false, changing nothing, where protected text would be
    // changed. Typing, when set, joins the insertion to the typing just before it in one undo step.
    bool Insert(int position, const QByteArray& text, bool typing = false);
    bool Remove(int from, int to);
    // Removes from..to and inserts text there as one undo step.
    bool Replace(int from, int to, const QByteArray& text);

    bool CanUndo() const { return undone < steps.size(); }
    bool CanRedo() const { return undone > 0; }
    // Take back or bring back one step; caret learns where the step's text ends.
    bool Undo(int& caret);
    bool Redo(int& caret);
    void ClearHistory();

private:
    // What one edit removed or inserted, with the runs of the removed text so undo restores them.
    struct TSlice {
        int Length = 0;
        TRun Run;
    };
    struct TEdit {
        bool Insert = false;
        int Position = 0;
        QByteArray Text;
        std::vector<TSlice> Slices;
        // Cuts inside Text, from its start, so taking the edit back or redoing it gives back the
        // characters the text had.
        std::vector<int32_t> Cuts;
    };
    struct TStep {
        std::vector<TEdit> Edits;
        bool Typing = false;
    };

    // Raw changes, without the protection rules or history.
    void InsertRaw(int position, const QByteArray& text, const std::vector<TSlice>& slices,
                   const std::vector<int32_t>& innerCuts = {});
    std::vector<TSlice> RemoveRaw(int from, int to, std::vector<int32_t>* innerCuts = nullptr);
    void SplitRunAt(int position);
    void Normalize(int from, int to);
    // The agent's text inserted (in style 0) or any text removed, applied and kept as an edit to undo.
    TEdit InsertOwnText(int position, const QByteArray& text);
    TEdit RemoveText(int from, int to);
    // The first character boundary at or behind position.
    int CharacterEnd(int position) const;
    void Apply(const TEdit& edit, bool forward, int& caret);
    void Record(TEdit edit, bool typing);
    void Changed();
    bool IsWordCharacter(int position) const;
    // Drops the first whole lines that hold at least `need` bytes; returns how many bytes went.
    int DropFront(int need);
    // Where a character must start although the byte in front is a lead byte: a piece's lone lead byte
    // ends there.
    bool IsCut(int position) const;
    void AddCut(int position);
    // How many lead bytes stand in a row just in front of position, counted back to the last cut; odd
    // where the byte in front of a character start is a lone lead byte.
    int LeadsBefore(int position) const;
    // Whether text starting at position would pair with a lone lead byte in front of it.
    bool NeedsCut(int position, unsigned char next) const;
    // From a character start to the one in front of it; leads holds LeadsBefore(position) and becomes
    // that of the start returned.
    int StepBack(int position, int& leads) const;

    // Starts the walk over items at the line of a cached item when that is not behind the index.
    template <typename Visit>
    void WalkItems(int fromLine, int fromIndex, Visit visit) const;

    int mostBytes = kMostBytes;
    QByteArray bytes;
    std::vector<int32_t> lineStarts;
    std::vector<TRun> runs;
    // Sorted; empty unless broken double-byte text met other text.
    std::vector<int32_t> cuts;
    // Whether the text ends in a lone lead byte, as the last append left it: 1 or 0; -1 after an edit,
    // when it is counted again. Appends one after another so never look back over a long line.
    int endsInLoneLead = 0;

    // The history, newest last; the last `undone` steps were taken back.
    std::vector<TStep> steps;
    std::size_t undone = 0;
    bool typingOpen = false;

    // The first item of the line of the item looked up last, for walks over neighbouring items.
    mutable int cachedLine = -1;
    mutable int cachedIndex = -1;
    mutable int cachedItemCount = -1;
};
