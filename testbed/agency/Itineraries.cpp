#include "agency/Itineraries.h"

namespace {

constexpr char kTicket[] = "7840000000001";
constexpr char kBooking[] = "NCEFZ";

std::string XmlElement(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

struct TSegment {
    const char *FromCn, *FromEn, *ToCn, *ToEn, *Flight, *Class, *Date, *Depart, *Arrive;
};

const TSegment kSegments[] = {
    {"北京首都 PEK", "BEIJING PEK", "上海虹桥 SHA", "SHANGHAI SHA", "CA1501", "Y", "2026-03-15", "08:00",
     "10:15"},
    {"上海虹桥 SHA", "SHANGHAI SHA", "北京首都 PEK", "BEIJING PEK", "CA1502", "Y", "2026-03-20", "13:00",
     "15:10"},
};

std::string Itinerary(const std::string& kind, bool english) {
    std::string xml = XmlElement("Kind", kind) + XmlElement("PNR", kBooking);
    if (kind != "PNR") xml += XmlElement("TicketNo", "784-0000000001");
    xml += XmlElement("IssuedBy", english ? "TARNWICK DEMO TICKET CENTRE" : "演示票务中心");
    xml += XmlElement("IssueDate", "2026-03-14");
    xml += XmlElement("Passengers",
                      XmlElement("Passenger", XmlElement("Name", english ? "ZHANG/SAN MR" : "张三") +
                                                  XmlElement("IdNo", "110101198001010011")) +
                          XmlElement("Passenger", XmlElement("Name", english ? "LI/SI MR" : "李四") +
                                                      XmlElement("IdNo", "E12345678")));
    std::string segments;
    for (const TSegment& s : kSegments)
        segments += XmlElement(
            "Segment", XmlElement("From", english ? s.FromEn : s.FromCn) +
                           XmlElement("To", english ? s.ToEn : s.ToCn) + XmlElement("Flight", s.Flight) +
                           XmlElement("Class", s.Class) + XmlElement("Date", s.Date) +
                           XmlElement("Depart", s.Depart) + XmlElement("Arrive", s.Arrive) +
                           XmlElement("Status", kind == "PNR" ? "HK" : "OK") + XmlElement("Baggage", "20K"));
    xml += XmlElement("Segments", segments);
    xml += XmlElement("Fare", XmlElement("Base", "CNY2260.00") + XmlElement("Tax", "CN100.00") +
                                  XmlElement("YQ", "YQ40.00") + XmlElement("Total", "CNY2400.00"));
    xml += XmlElement("Endorsement", english ? "NON-END" : "不得签转");
    if (kind == "PNR") xml += XmlElement("TimeLimit", "2026-03-14 18:00");
    return "\xEF\xBB\xBF<Response>" + XmlElement("Itinerary", xml) + "</Response>";
}

std::string Field(const std::string& command, const std::string& name) {
    const size_t at = command.find(name + "=");
    if (at == std::string::npos) return "";
    const size_t start = at + name.size() + 1;
    return command.substr(start, command.find_first_of(";}", start) - start);
}

}  // namespace

std::string ItineraryReply(const std::string& command) {
    const std::string itin = "VOUCHERCMD:ITIN:TN/", open = "VOUCHERCMD:OPENPNR:";
    const bool english = Field(command, "language") == "EN";
    if (command.rfind(itin, 0) == 0) {
        const std::string ticket = command.substr(itin.size(), command.find(',') - itin.size());
        if (ticket != kTicket) return "<Error><ErrorReason>票号不存在</ErrorReason></Error>";
        return Itinerary(Field(command, "ET") == "Y" ? "ET" : "TN", english);
    }
    if (command.rfind(open, 0) == 0) {
        const std::string booking = command.substr(open.size(), command.find(',') - open.size());
        if (booking != kBooking) return "<Error><ErrorReason>PNR不存在</ErrorReason></Error>";
        return Itinerary("PNR", english);
    }
    return "";
}
