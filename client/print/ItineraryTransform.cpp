/*
 * Turns an XML document into HTML by running an XSLT style sheet over it with libxml2 and libxslt.
 * Transform parses the style sheet first, then the document in the encoding its caller declares,
 * strips entity references from the tree, and applies the sheet under a set of forbidden file and
 * network operations. The helpers above it free the C objects, silence the libraries' own output
 * and build the error text. On a failure Transform returns false with a reason, and html stays
 * empty.
 */
#include "print/ItineraryTransform.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <QFile>

#include <memory>

namespace {

// Without XML_PARSE_NOENT the parser keeps entity references as nodes, which DropEntityReferences
// relies on. NOERROR and NOWARNING only stop the reporting; the context still stores the error for
// LastError.
constexpr int kDocumentOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
// Reading stops at 1048576 bytes, so a sheet whose closing root tag lies beyond that fails to
// parse.
constexpr qint64 kLargestStyleSheet = 1 << 20;

struct TDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct TStyleFree {
    void operator()(xsltStylesheet* style) const { xsltFreeStylesheet(style); }
};
struct TContextFree {
    void operator()(xsltTransformContext* context) const { xsltFreeTransformContext(context); }
};
struct TPrefsFree {
    void operator()(xsltSecurityPrefs* prefs) const { xsltFreeSecurityPrefs(prefs); }
};
struct TParserFree {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

using TDoc = std::unique_ptr<xmlDoc, TDocFree>;

void Quiet(void*, const char*, ...) {}

// A null context or an empty error record gives the general text. Otherwise the message is
// trimmed, because libxml2 ends it with a newline, and the line number follows in brackets.
QString LastError(xmlParserCtxt* context) {
    const xmlError* error = context ? xmlCtxtGetLastError(context) : nullptr;
    if (!error || !error->message) return QString::fromUtf8("无法解析");
    return QString::fromUtf8(error->message).trimmed() + QString(" (%1)").arg(error->line);
}

// Entity references stay as nodes when not substituted; removing them keeps any declared text (and the
// growth of nested entities) out of the rendering.
void DropEntityReferences(xmlNode* node) {
    while (node) {
        // The sibling is taken first, since the node may be freed below.
        xmlNode* next = node->next;
        if (node->type == XML_ENTITY_REF_NODE) {
            xmlUnlinkNode(node);
            xmlFreeNode(node);
        } else if (node->type == XML_ELEMENT_NODE) {
            DropEntityReferences(node->children);
            // Attribute values are node lists of their own and can hold references too.
            for (xmlAttr* attribute = node->properties; attribute; attribute = attribute->next)
                DropEntityReferences(attribute->children);
        }
        node = next;
    }
}

// The result overrides the encoding in the document's own XML declaration; anything but big5,
// empty included, is read as GBK.
const char* ParseEncoding(const QByteArray& declared) {
    return declared.compare("big5", Qt::CaseInsensitive) == 0 ? "BIG5" : "GBK";
}

}  // namespace

bool TItineraryTransform::Transform(const QByteArray& document, const QByteArray& encoding,
                                    const QString& styleSheet, QByteArray& html, QString& error) {
    html.clear();
    xsltSetGenericErrorFunc(nullptr, Quiet);
    xmlSetGenericErrorFunc(nullptr, Quiet);

    QFile sheetFile(styleSheet);
    if (!sheetFile.open(QIODevice::ReadOnly)) {
        error = QString::fromUtf8("找不到样式表 ") + styleSheet;
        return false;
    }
    const QByteArray sheetText = sheetFile.read(kLargestStyleSheet);
    std::unique_ptr<xmlParserCtxt, TParserFree> sheetContext(xmlNewParserCtxt());
    xmlDoc* sheetDoc = xmlCtxtReadMemory(sheetContext.get(), sheetText.constData(), int(sheetText.size()),
                                         "style.xsl", nullptr, kDocumentOptions);
    if (!sheetDoc) {
        error = QString::fromUtf8("样式表有误：") + LastError(sheetContext.get());
        return false;
    }
    // On success the style sheet owns sheetDoc and frees it; on failure it still belongs to the
    // caller, hence the raw pointer and the xmlFreeDoc below.
    std::unique_ptr<xsltStylesheet, TStyleFree> style(xsltParseStylesheetDoc(sheetDoc));
    if (!style) {
        xmlFreeDoc(sheetDoc);
        error = QString::fromUtf8("样式表有误：") + styleSheet;
        return false;
    }

    std::unique_ptr<xmlParserCtxt, TParserFree> context(xmlNewParserCtxt());
    if (!context) {
        error = QString::fromUtf8("内存不足");
        return false;
    }
    TDoc doc(xmlCtxtReadMemory(context.get(), document.constData(), int(document.size()), "temp.xml",
                               ParseEncoding(encoding), kDocumentOptions));
    if (!doc) {
        error = QString::fromUtf8("行程单数据有误：") + LastError(context.get());
        return false;
    }
    DropEntityReferences(doc->children);

    std::unique_ptr<xsltSecurityPrefs, TPrefsFree> prefs(xsltNewSecurityPrefs());
    for (xsltSecurityOption option :
         {XSLT_SECPREF_READ_FILE, XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
          XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
        xsltSetSecurityPrefs(prefs.get(), option, xsltSecurityForbid);
    // Declared after style, doc and prefs so that it is destroyed before them, as it points to all
    // three.
    std::unique_ptr<xsltTransformContext, TContextFree> transform(
        xsltNewTransformContext(style.get(), doc.get()));
    if (!transform || xsltSetCtxtSecurityPrefs(prefs.get(), transform.get()) != 0) {
        error = QString::fromUtf8("无法转换行程单");
        return false;
    }
    xsltSetTransformErrorFunc(transform.get(), nullptr, Quiet);
    TDoc result(xsltApplyStylesheetUser(style.get(), doc.get(), nullptr, nullptr, nullptr, transform.get()));
    // A result tree can exist even when the transform stopped half way, so the state is checked as
    // well.
    if (!result || transform->state != XSLT_STATE_OK) {
        error = QString::fromUtf8("无法转换行程单");
        return false;
    }
    xmlChar* text = nullptr;
    int size = 0;
    if (xsltSaveResultToString(&text, &size, result.get(), style.get()) != 0) {
        error = QString::fromUtf8("无法转换行程单");
        return false;
    }
    // The buffer belongs to libxml2, so it is copied and then released with xmlFree.
    html = QByteArray(reinterpret_cast<const char*>(text), size);
    xmlFree(text);
    return true;
}
