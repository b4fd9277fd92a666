#include "TabPages.h"

#include <utility>

namespace {

std::string HtmlEscape(const std::string& text) {
    std::string out;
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

struct TLink {
    const char* Id;
    const char* Href;
    const char* Text;
};

// Each link has an id the tests click by.
const TLink kLinks[] = {
    {"rt", "cmd://RT ABC123", "提取订座记录 RT ABC123"},
    {"av", "cmd://AV PEKSHA", "查询航班 AV PEKSHA"},
    {"rtname", "cmd://RT 张三", "按姓名提取 RT 张三"},
    {"voucher", "QKCLIENT:PRINTVOUCHER:10001", "打印行程单 (订单 10001)"},
    {"delivery", "QKCLIENT:PRINTDELIVERY:10001", "打印配送单 (订单 10001)"},
    {"cardelivery", "QKCLIENT:CARPRINTDELIVERY:20001", "打印租车单 (订单 20001)"},
    {"airline", "AIRLINEWEB:MU:HX1234", "东航网站 PNR HX1234"},
    {"pay", "PNRWIN:MU:HX1234:1200.00:10001", "支付 订单 10001 (1200.00)"},
    {"phone", "QKPHONE:13800138000", "拨打 13800138000"},
};

}  // namespace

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
