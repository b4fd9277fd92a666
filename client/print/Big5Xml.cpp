/*
 * Copies an XML text into Big5 one code point at a time and escapes what the encoding lacks. A
 * small state machine keeps track of where the reader stands, since that decides the escape. Step
 * looks at the current position, writes one character or one delimiter and moves the index on,
 * until the input is used up. Put asks the encoder first and falls back to the escape it was
 * given. The writer holds the whole state of one conversion, so XmlToBig5 makes a fresh one for
 * each call.
 */
#include "print/Big5Xml.h"

#include <QList>

#include <iconv.h>

namespace {

// One character at a time into Big5; false for a character Big5 lacks.
class TBig5Encoder {
public:
    // The input format names its byte order, so iconv expects no byte order mark and Encode can
    // lay the bytes out itself. If the converter cannot be opened, ASCII still passes and every
    // other character is escaped.
    TBig5Encoder() : cd(iconv_open("BIG5", "UTF-32LE")) {}
    ~TBig5Encoder() {
        if (cd != kNone) iconv_close(cd);
    }
    // The descriptor is closed in the destructor, so a copy would close it twice.
    TBig5Encoder(const TBig5Encoder&) = delete;
    TBig5Encoder& operator=(const TBig5Encoder&) = delete;

    // Appends to out only on success. Put relies on this: after a failure it writes the escape
    // straight to the same buffer.
    bool Encode(char32_t code, QByteArray& out) {
        if (code < 0x80) {
            out += char(code);
            return true;
        }
        if (cd == kNone) return false;
        // Lowest byte first, as UTF-32LE asks, whatever the byte order of the machine.
        char in[4] = {char(code & 0xFF), char((code >> 8) & 0xFF), char((code >> 16) & 0xFF),
                      char((code >> 24) & 0xFF)};
        char buffer[8];
        char* inPtr = in;
        size_t inLeft = sizeof in;
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const bool done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0;
        // Puts the converter back into its initial state, so that a failed character leaves
        // nothing behind for the next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (done) out += QByteArray(buffer, qsizetype(sizeof buffer - outLeft));
        return done;
    }

private:
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
    iconv_t cd;
};

// Where the writer stands in the document.
enum class TPlace {
    Text,         // character data between tags
    Tag,          // inside a start or end tag
    CData,        // inside <![CDATA[ ... ]]>
    Comment,      // inside <!-- ... -->
    Instruction,  // inside <? ... ?>
    Doctype,      // inside <!DOCTYPE ... > or another declaration
};

// How a character Big5 lacks is written.
enum class TEscape { Reference, Name, CData };

class TBig5XmlWriter {
public:
    // Works on whole code points, so a character outside the basic plane is one entry and gets one
    // escape, not two for its surrogates.
    explicit TBig5XmlWriter(const QString& xml) : codes(xml.toUcs4()) {}

    QByteArray Write() {
        out.reserve(codes.size() * 2);
        while (i < codes.size()) Step();
        // The input ended inside a section with none open in the output, because it had no
        // characters or the last one was written as a reference.
        if (place == TPlace::CData && !cdataOpen) out += "<![CDATA[";  // as unclosed as it was
        return out;
    }

private:
    // The bounds check lets a delimiter cut off by the end of the text simply not match.
    bool At(const char* ascii) const {
        for (qsizetype k = 0; ascii[k]; ++k)
            if (i + k >= codes.size() || codes[i + k] != char32_t(ascii[k])) return false;
        return true;
    }
    // Moves the index past the delimiter as it writes it; call it only after At has matched the
    // same text.
    void Take(const char* ascii) {
        for (qsizetype k = 0; ascii[k]; ++k) Put(codes[i++], TEscape::Name);
    }

    void Put(char32_t code, TEscape escape) {
        // A section is opened only when a character needs it. If Big5 lacks U+56FD, "a", U+56FD,
        // "b" in a section become <![CDATA[a]]>&#22269;<![CDATA[b]]>, and several lacking
        // characters in a row leave no empty sections between them.
        if (escape == TEscape::CData) {
            QByteArray bytes;
            if (encoder.Encode(code, bytes)) {
                if (!cdataOpen) out += "<![CDATA[";
                cdataOpen = true;
                out += bytes;
                return;
            }
            if (cdataOpen) out += "]]>";
            cdataOpen = false;
            escape = TEscape::Reference;
        } else if (encoder.Encode(code, out)) {
            return;
        }
        // U+56FD becomes &#22269; as a reference and _x56FD_ in a name. The padding sets a minimum
        // of four digits; higher code points keep all of theirs.
        if (escape == TEscape::Reference)
            out += "&#" + QByteArray::number(uint(code)) + ";";
        else
            out += "_x" + QByteArray::number(uint(code), 16).toUpper().rightJustified(4, '0') + "_";
    }

    // Inside a value (text, an attribute value, a quoted DTD literal): a reference's name runs from its "&"
    // (or "%") to its ";".
    TEscape ValueEscape(char32_t code, bool parameterReferences) {
        // A blank, a quote or "<" also ends the name, so a bare "&" does not turn the rest of the
        // text into name escapes.
        if (code == '&' || (parameterReferences && code == '%'))
            inReference = true;
        else if (code == ';' || code == '<' || code == '"' || code == '\'' || code <= ' ')
            inReference = false;
        return inReference ? TEscape::Name : TEscape::Reference;
    }

    // Every branch moves the index forward by at least one character, which is what ends the loop
    // in Write.
    void Step() {
        const char32_t code = codes[i];
        switch (place) {
            case TPlace::Text:
                // The order of the tests matters: "<![CDATA[" and "<!--" both begin with "<!", and
                // every one of them begins with "<".
                if (At("<![CDATA[")) {
                    // The section is opened with its first character Big5 has.
                    i += 9;
                    place = TPlace::CData;
                    cdataOpen = false;
                    sectionEmpty = true;
                } else if (At("<!--")) {
                    Enter(TPlace::Comment, "<!--");
                } else if (At("<?")) {
                    Enter(TPlace::Instruction, "<?");
                } else if (At("<!")) {
                    declarationDepth = 0;
                    Enter(TPlace::Doctype, "<!");
                } else if (code == '<') {
                    Enter(TPlace::Tag, "<");
                } else {
                    Put(code, ValueEscape(code, false));
                    ++i;
                }
                return;
            case TPlace::Tag:
                // Inside quotes a ">" belongs to the value and does not end the tag.
                if (quote) {
                    if (code == quote) quote = 0;
                    Put(code, ValueEscape(code, false));
                } else {
                    if (code == '"' || code == '\'') quote = code;
                    if (code == '>') place = TPlace::Text;
                    Put(code, TEscape::Name);
                }
                ++i;
                return;
            case TPlace::CData:
                if (At("]]>")) {
                    // A section that was empty in the input is kept as an empty one. One that held
                    // only lacking characters has already become references and needs no closing.
                    if (cdataOpen)
                        out += "]]>";
                    else if (sectionEmpty)
                        out += "<![CDATA[]]>";
                    cdataOpen = false;
                    i += 3;
                    place = TPlace::Text;
                } else {
                    Put(code, TEscape::CData);
                    sectionEmpty = false;
                    ++i;
                }
                return;
            case TPlace::Comment:
                if (At("-->")) return Leave("-->");
                Put(code, TEscape::Reference);
                ++i;
                return;
            case TPlace::Instruction:
                if (At("?>")) return Leave("?>");
                Put(code, TEscape::Name);
                ++i;
                return;
            case TPlace::Doctype:
                if (quote) {
                    if (code == quote) quote = 0;
                    Put(code, ValueEscape(code, true));
                    ++i;
                    return;
                }
                // Comments and instructions inside the declaration return here afterwards. Enter
                // leaves declarationDepth alone, so the nesting still holds then.
                if (At("<!--")) return Enter(TPlace::Comment, "<!--", TPlace::Doctype);
                if (At("<?")) return Enter(TPlace::Instruction, "<?", TPlace::Doctype);
                if (code == '"' || code == '\'') quote = code;
                if (code == '[') ++declarationDepth;
                if (code == ']') --declarationDepth;
                // Within the brackets of an internal subset a ">" ends just an inner declaration,
                // so the place changes only at depth zero.
                if (code == '>' && declarationDepth <= 0) place = TPlace::Text;
                Put(code, TEscape::Name);
                ++i;
                return;
        }
    }

    // Clears the quote and reference state, so nothing from the text before carries over into the
    // new place.
    void Enter(TPlace next, const char* opening, TPlace after = TPlace::Text) {
        Take(opening);
        place = next;
        back = after;
        quote = 0;
        inReference = false;
    }
    void Leave(const char* closing) {
        Take(closing);
        place = back;
        back = TPlace::Text;
    }

    const QList<uint> codes;
    qsizetype i = 0;
    QByteArray out;
    TBig5Encoder encoder;
    TPlace place = TPlace::Text;
    TPlace back = TPlace::Text;  // where a comment or instruction returns to
    char32_t quote = 0;          // the quote of the attribute value or DTD literal inside
    bool inReference = false;
    bool cdataOpen = false;     // a section written as open
    bool sectionEmpty = false;  // the section read so far holds no character
    int declarationDepth = 0;   // "[" of an internal subset
};

}  // namespace

QByteArray XmlToBig5(const QString& xml) {
    return TBig5XmlWriter(xml).Write();
}
