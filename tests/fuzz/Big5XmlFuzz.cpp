// The traditional itinerary written in Big5: whatever the server's XML holds, a document that is well-formed
// stays well-formed in Big5 and keeps every character of its text (characters Big5 lacks escaped).
// Input: the document in UTF-8.
#include "fuzz/support/FuzzSupport.h"
#include "print/Big5Xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace {

constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

struct TDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using TDoc = std::unique_ptr<xmlDoc, TDocFree>;

void Quiet(void*, const char*, ...) {}

TDoc Read(const QByteArray& text, const char* encoding) {
    return TDoc(xmlReadMemory(text.constData(), int(text.size()), "fuzz.xml", encoding, kOptions));
}

// The characters of the text and CDATA nodes, in document order; entity references are not followed.
qsizetype TextLength(const xmlNode* node) {
    qsizetype length = 0;
    for (; node; node = node->next) {
        if ((node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) && node->content)
            length += QString::fromUtf8(reinterpret_cast<const char*>(node->content)).toUcs4().size();
        else if (node->type == XML_ELEMENT_NODE)
            length += TextLength(node->children);
    }
    return length;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    xmlSetGenericErrorFunc(nullptr, Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = FuzzBytes(data, size);
    const TMemoryWatch watch;
    const QByteArray big5 = XmlToBig5(QString::fromUtf8(input));
    // At worst a byte that is no character ends a CDATA section, stands as "&#65533;" and reopens it.
    FUZZ_CHECK(big5.size() <= 24 * input.size() + 16, "the Big5 text stays a small multiple of the document");
    watch.Check(size, 64, "Big5 itinerary");

    const TDoc utf8Doc = Read(input, "UTF-8");
    if (!utf8Doc) return 0;
    const TDoc big5Doc = Read(big5, "BIG5");
    FUZZ_CHECK(big5Doc != nullptr, "a well-formed document stays well-formed in Big5");
    FUZZ_CHECK(TextLength(xmlDocGetRootElement(utf8Doc.get())) == TextLength(xmlDocGetRootElement(big5Doc.get())),
               "every character of the text is kept");
    return 0;
}
