/*
 * Builds two complete HTML pages as UTF-8 strings and keeps no state between calls. TabPage puts
 * its three arguments through HtmlEscape and joins them with the fixed link table, while HelpPage
 * returns one constant text. Record numbers are written out both in the table and in the help
 * text, so a change to one has to be carried over to the other.
 */
#include "agency/TabPages.h"

#include <utility>

namespace {

std::string HtmlEscape(const std::string& text) {
    std::string out;
    // Works byte by byte, which suits UTF-8: the bytes of a multi-byte character are all 0x80 or
    // above and never equal one of the four ASCII characters replaced here.
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The pointers refer to string literals, which live as long as the program.
struct TLink {
    const char* Id;
    const char* Href;
    const char* Text;
};

// Each link has an id the tests click by, and leads to data of the demo folder: booking HX1234 and group
// booking HX5678 of the reservation, order 10001 (booking HX1234) of the receipts and delivery slips, car
// order 20001, the demo's second phone 8002.
const TLink kLinks[] = {
    {"rt", "cmd://RT HX1234", "提取订座记录 RT HX1234"},
    {"av", "cmd://AV PEKSHA", "查询航班 AV PEKSHA"},
    {"rtgroup", "cmd://RT HX5678", "提取团体订座 RT HX5678"},
    {"voucher", "QKCLIENT:PRINTVOUCHER:10001", "打印行程单 (订单 10001)"},
    {"delivery", "QKCLIENT:PRINTDELIVERY:10001", "打印配送单 (订单 10001)"},
    {"cardelivery", "QKCLIENT:CARPRINTDELIVERY:20001", "打印租车单 (订单 20001)"},
    {"airline", "AIRLINEWEB:MU:HX1234", "东航网站 PNR HX1234"},
    {"pay", "PNRWIN:MU:HX1234:1200.00:10001", "支付 订单 10001 (1200.00)"},
    {"phone", "QKPHONE:8002", "拨打 8002 (演示的另一部电话)"},
};

}  // namespace

// The arguments are escaped here, so callers pass them raw; text escaped beforehand would show its
// entities. The table's entries are inserted as they stand, so a new one must already be valid
// HTML.
std::string TabPage(const std::string& caption, const std::string& who, const std::string& target) {
    std::string links;
    for (const TLink& link : kLinks)
        links += std::string("<li><a id=\"") + link.Id + "\" href=\"" + link.Href + "\">" + link.Text +
                 "</a></li>";
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + HtmlEscape(caption) +
           "</title></head><body><h1>" + HtmlEscape(caption) + "</h1><p id=\"who\">" + HtmlEscape(who) +
           "</p><p id=\"target\">" + HtmlEscape(target) + "</p><ul>" + links +
           "<li><a id=\"newwindow\" href=\"/qkair/index.php?ctl=user&amp;act=info2\" target=\"_blank\">"
           "新窗口打开客户资料</a></li></ul></body></html>";
}

std::string HelpPage() {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>在线帮助</title></head><body>"
           "<h1>在线帮助</h1><p>演示服务器上的数据：</p><ul>"
           "<li>订座记录 HX1234（张三、LI/SI）和团体记录 HX5678：在黑屏输入 RT HX1234</li>"
           "<li>订单 10001（HX1234）、1001（NCEFZ）、1002（HX4KQ）：客票和配送单</li>"
           "<li>租车订单 20001 至 20004：租车配送单</li>"
           "<li>票号 7840000000001、记录编号 NCEFZ：A4行程单</li></ul></body></html>";
}
