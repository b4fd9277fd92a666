/*
 * Turns the gateway's XML reply from GBK bytes into plain GBK text. ParseWith runs the same steps
 * for both public methods: ParseDocument builds a tree, a walker collects UTF-8 text from the
 * elements under the root, and the result is converted back to GBK. Walk writes labelled lines for
 * the whole reply, while WalkDraw keeps only ticket numbers with their passengers. The tree is
 * freed when ParseWith returns, so only copied text leaves it.
 */
#include "console/payment/GatewayReply.h"

#include "console/base/Gbk.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

constexpr char kLineEnd[] = "\r\n";

struct TDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct TCtxtFree {
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};
using TDoc = std::unique_ptr<xmlDoc, TDocFree>;

bool Is(const xmlNode* node, const char* name) {
    return std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// The node's text content, UTF-8.
QByteArray Content(const xmlNode* node) {
    // libxml2 hands over a new string, which must be freed here once QByteArray has copied it.
    xmlChar* text = xmlNodeGetContent(node);
    QByteArray value(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return value;
}

bool HasElementChild(const xmlNode* node) {
    for (const xmlNode* child = node->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE) return true;
    return false;
}

// An unknown code is returned as it is, so "07" shows as "07".
QByteArray StatusLabel(const QByteArray& code) {
    if (code == "01") return "已经入库";
    if (code == "02") return "支付成功";
    if (code == "03") return "出票完成";
    return code;
}

// Prepares and parses the reply; on success doc holds it, on failure error says why (GBK).
bool ParseDocument(const QByteArray& raw, TDoc& doc, QByteArray& error) {
    QByteArray prepared = raw;
    // A bare & would make the XML malformed; removing each one also turns "&amp;" into plain
    // "amp;". This works on the GBK bytes because & is 0x26, and the second byte of a two-byte GBK
    // character is never below 0x40.
    prepared.replace("&", "");
    const QByteArray utf8 = GbkToUtf8(prepared);
    std::unique_ptr<xmlParserCtxt, TCtxtFree> ctxt(xmlNewParserCtxt());
    if (!ctxt) {
        error = Utf8ToGbk("应答无法解析：内存不足");
        return false;
    }
    // The text is already UTF-8 whatever its declaration says; no network, no entity expansion, no DTD.
    doc.reset(xmlCtxtReadMemory(ctxt.get(), utf8.constData(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (doc && ctxt->wellFormed) return true;
    doc.reset();
    // The error record belongs to ctxt, so its message is copied into why while ctxt still exists.
    const xmlError* last = xmlCtxtGetLastError(ctxt.get());
    QByteArray why = last && last->message ? QByteArray(last->message).trimmed() : QByteArray("parse error");
    if (last && last->line > 0) why += " (line " + QByteArray::number(last->line) + ")";
    error = Utf8ToGbk("应答不是正确的XML文档：") + why;
    return false;
}

// The root's own name is not checked. A root without children gives null, for which the walkers
// add nothing.
const xmlNode* FirstChildOfRoot(const TDoc& doc) {
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    return root ? root->children : nullptr;
}

// Handles node and its following siblings, and goes into children only for elements written as
// blocks. An element that is not listed is skipped with everything inside it. A pnrno holding AB12
// gives the line "PNR编码:AB12". A passenger ends in a space instead of a line end, so a ticketno
// right after it continues the same line.
void Walk(const xmlNode* node, QByteArray& out) {
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        auto line = [&](const char* label) { out += label + Content(node) + kLineEnd; };
        auto block = [&](const char* header) {
            out += header;
            out += kLineEnd;
            Walk(node->children, out);
        };
        if (Is(node, "pnrno"))
            line("PNR编码:");
        else if (Is(node, "message"))
            line("返回信息:");
        else if (Is(node, "respone"))
            line("返回代码:");
        else if (Is(node, "status"))
            out += "状态:" + StatusLabel(Content(node)) + kLineEnd;
        else if (Is(node, "policies"))
            block("=============政策列表=============");
        else if (Is(node, "policy"))
            block("政策：");
        else if (Is(node, "draw"))
            block("=============出票描述=============");
        else if (Is(node, "ticket"))
            block("=============");
        else if (Is(node, "facevalue"))
            line("票面价:");
        else if (Is(node, "agentpct"))
            line("返点:");
        else if (Is(node, "pay")) {
            // A pay element with elements inside lists the payment; one with only its value is the fee.
            if (HasElementChild(node))
                block("支付明细：");
            else
                line("支付费用:");
        } else if (Is(node, "taxfee"))
            line("税:");
        else if (Is(node, "passenger"))
            out += "旅客:" + Content(node) + " ";
        else if (Is(node, "ticketno"))
            line("票号:");
        else if (Is(node, "ordid"))
            line("单号:");
        else if (Is(node, "amt"))
            line("amt:");
    }
}

// Each level of the tree has its own passenger, so a name must come before its ticketno among the
// same siblings. The name stays until the next one: passenger A followed by ticketno 1 and
// ticketno 2 gives "1 A;2 A;".
void WalkDraw(const xmlNode* node, QByteArray& out) {
    QByteArray passenger;
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        if (Is(node, "draw") || Is(node, "ticket"))
            WalkDraw(node->children, out);
        else if (Is(node, "passenger"))
            passenger = Content(node);
        else if (Is(node, "ticketno"))
            out += Content(node) + " " + passenger + ";";
    }
}

bool ParseWith(const QByteArray& raw, QByteArray& text, QByteArray& error,
               const std::function<void(const xmlNode*, QByteArray&)>& walk) {
    TDoc doc;
    if (!ParseDocument(raw, doc, error)) return false;
    QByteArray utf8;
    walk(FirstChildOfRoot(doc), utf8);
    // text is written only on success, and is empty when the walker recognised no element.
    text = Utf8ToGbk(utf8);
    return true;
}

}  // namespace

bool TGatewayReply::Parse(const QByteArray& raw, QByteArray& text, QByteArray& error) {
    return ParseWith(raw, text, error, Walk);
}

bool TGatewayReply::ParseDraw(const QByteArray& raw, QByteArray& text, QByteArray& error) {
    return ParseWith(raw, text, error, WalkDraw);
}
