/*
 * Guards the availability readers against changes in what they read. A seeded generator builds 400
 * displays, each goes through three readers, and what they return is written out as text whose
 * SHA-256 is compared with a stored digest. All helpers share one TDraw, passed by reference, so
 * adding, dropping or moving a single draw shifts everything generated after it and changes the
 * digest even if the readers are untouched.
 */
#include "console/pnr/AvParser.h"
#include "support/TestDates.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cstdint>

// A large generated corpus of availability displays read by every reader, described field by field and
// compared with the description the readers gave before they were made faster. Any change in what they
// read changes the digest.
namespace {

// A small generator of our own, so the corpus is the same on every platform and library. Each draw is a
// statement of its own, since the order in which the operands of one expression are evaluated is up to the
// compiler; they come in the order the corpus was first made in (within a line mostly from its end back).
class TDraw {
public:
    explicit TDraw(uint64_t seed) : state(seed) {}
    // A linear congruential step that relies on unsigned 64-bit arithmetic wrapping around. The
    // low bits of such a generator repeat after short periods, so the shift by 33 keeps only the
    // upper 31.
    uint32_t Next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state >> 33);
    }
    // Gives 0 to n - 1. n must be positive, since 0 would divide by zero; the remainder is taken
    // unsigned so the result cannot be negative.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }
    // A character listed twice comes up twice as often: "1123" gives 1 in half of the draws.
    // qstrlen stops at the first zero byte, so a set cannot contain one.
    char From(const char* set) { return set[Below(static_cast<int>(qstrlen(set)))]; }
    QByteArray Word(const char* set, int length) {
        QByteArray text;
        for (int i = 0; i < length; ++i) text += From(set);
        return text;
    }

private:
    uint64_t state;
};

constexpr char kUpper[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr char kDigits[] = "0123456789";
constexpr char kAlnum[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr char kSeats[] = "A0123456789LQSCXZA";
constexpr char kNoise[] = " ABCZaz019+-*#>^'$&~%.()/\x1c\x1d\x1b\n";

// Both ends are included. One draw is used up even when least equals most.
QByteArray Blanks(TDraw& draw, int least, int most) {
    return QByteArray(least + draw.Below(most - least + 1), ' ');
}

// Drawn from the last digit back: draws of 5, 3, 8 and 0 make 0835. The hour can reach 29, so the
// readers also meet times that do not exist.
QByteArray Time(TDraw& draw) {
    const QByteArray minute = draw.Word(kDigits, 1);
    const QByteArray tenMinutes = draw.Word("012345", 1);
    const QByteArray hour = draw.Word(kDigits, 1);
    QByteArray time = draw.Word("012", 1) + hour + tenMinutes + minute;
    if (draw.Chance(15)) time += "+" + draw.Word("1123", 1);
    return time;
}

QByteArray Pairs(TDraw& draw, int count, const char* between) {
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        // An empty pair keeps its width of two, so the columns behind it do not move. It also
        // skips the two draws of a real pair.
        if (draw.Chance(8))
            text += "  ";
        else {
            const QByteArray seats = draw.Word(kSeats, 1);
            text += draw.Word(kUpper, 1) + seats;
        }
        text += between;
    }
    return text;
}

QByteArray Header(TDraw& draw, bool twoLine) {
    const char* month = draw.Chance(50) ? "JUN" : "DEC";
    const QByteArray day = draw.Word(kDigits, 1);
    QByteArray date = draw.Word("0123", 1) + day + month;
    // For the two-line layout the && stops before Chance, so no draw is made there. Swapping the
    // operands would shift the rest of the corpus.
    if (!twoLine && draw.Chance(50)) date += draw.Word(kDigits, 2);
    date += "(" + QByteArray(draw.Chance(90) ? "WED" : "???") + ")";
    if (draw.Chance(20)) date = "\x1c" + date + "\x1d";
    const QByteArray cities = draw.Word(kUpper, 6);
    const QByteArray gap = Blanks(draw, 1, 2);
    QByteArray header = Blanks(draw, 0, 2) + date + gap + cities;
    if (draw.Chance(10)) header = header.toLower();
    // Replaces the header only after its parts are drawn, and after the lower-casing, so this text
    // stays in capitals.
    if (draw.Chance(3)) header = "NO ROUTING";
    return header;
}

// The line number and sign are padded to three columns, so 7+ and 99- put the flight behind them
// at the same place. A connection has no number and starts with a sign or blanks. The flight
// number has two to five digits.
QByteArray FlightStart(TDraw& draw, bool connection) {
    QByteArray text;
    if (!connection) text += QByteArray::number(1 + draw.Below(99));
    if (draw.Chance(20)) text += draw.From("+-");
    text = text.leftJustified(3, ' ') + Blanks(draw, 1, 2);
    if (draw.Chance(15)) text += "*";
    const QByteArray number = draw.Word(kDigits, 2 + draw.Below(4));
    text += draw.Word(kAlnum, 2) + number;
    return text;
}

QByteArray Cities(TDraw& draw, bool connection) {
    // A connection mostly leaves out its first city; three blanks in its place keep the field six
    // characters wide. The chance is drawn for connections only.
    return connection && draw.Chance(70) ? "   " + draw.Word(kUpper, 3) : draw.Word(kUpper, 6);
}

QByteArray TimesAndAircraft(TDraw& draw) {
    const QByteArray eTicket(draw.Chance(80) ? "E " : "  ");
    const char meal = draw.From("M M ");
    const char mark = draw.From(" ^'");
    const QByteArray stops = draw.Word("0012", 1);
    const QByteArray aircraft = draw.Word(kAlnum, 3);
    // The arrival is drawn before the departure although it stands behind it. A time has four
    // characters, or six with a day offset such as +1, and padding to seven keeps the next column
    // in place.
    const QByteArray arrival = Time(draw).leftJustified(7, ' ');
    return Time(draw).leftJustified(7, ' ') + arrival + aircraft + " " + stops + mark + meal + "  " + eTicket;
}

QByteArray OneLineFlight(TDraw& draw, bool connection) {
    const QByteArray blanks = Blanks(draw, 1, 3);
    QByteArray line = FlightStart(draw, connection) + blanks;
    const int mark = draw.Below(4);
    if (mark == 1) line += "DS#";
    if (mark == 2) line += "\x1c" + draw.Word(kUpper, 2) + "!\x1d";
    if (mark == 3) line += "AS";
    const QByteArray times = TimesAndAircraft(draw);
    const QByteArray cities = Cities(draw, connection);
    // leftJustified pads but does not cut, so a long flight start with a mark pushes the later
    // columns to the right. The cities and times were drawn above, so the ten pairs are the only
    // draws in this expression.
    line = line.leftJustified(12, ' ') + " " + Pairs(draw, 10, " ") + cities + " " + times;
    if (draw.Chance(10)) line += " 85%  9.5%";
    if (draw.Chance(10)) {
        const QByteArray arrivalTerminal = draw.Word(kDigits, 1);
        line += "  T" + draw.Word(kDigits, 1) + " T" + arrivalTerminal;
    }
    if (draw.Chance(45)) {
        // The continuation follows a \r, the same byte that ends lines in most displays, so one
        // flight can span two lines of the text.
        line += "\r>" + Blanks(draw, 2, 4);
        if (draw.Chance(40)) {
            const QByteArray number = draw.Word(kDigits, 4);
            line += draw.Word(kUpper, 2) + number;
        }
        // Adds four blanks whatever the length so far, then 0 to 16 pairs. The count is an
        // argument of Pairs and is therefore drawn before them.
        line = line.leftJustified(line.size() + 4, ' ') + Pairs(draw, draw.Below(17), " ");
        if (draw.Chance(30)) {
            const QByteArray letter = draw.Word(kUpper, 1);
            line += draw.From("$#&*~%") + letter + " ";
        }
        if (draw.Chance(50)) {
            // Either half can be a dash, so T2, T-, -3 and -- all turn up in this column.
            const char terminal = draw.From("23-");
            const char kind = draw.From("T-");
            line += Blanks(draw, 2, 14) + kind + terminal + " T2";
        }
    }
    return line;
}

// Built from its end back like the one-line form: pairs, marks, times and cities are drawn first,
// the flight start last. The second part follows a \r and carries 1 to 14 more pairs behind a gap
// of varying width.
QByteArray TwoLineFlight(TDraw& draw, bool connection) {
    const QByteArray pairs = Pairs(draw, 1 + draw.Below(5), " ");
    const char mark = draw.From("#!* ");
    const QByteArray marks = draw.Word("DAS", 2);
    const QByteArray times = TimesAndAircraft(draw);
    const QByteArray cities = Cities(draw, connection);
    QByteArray line = FlightStart(draw, connection) + " " + cities + " " + times + marks + mark + " " + pairs;
    if (draw.Chance(20)) line += "<S1>";
    if (draw.Chance(60)) {
        line += "\r" + Blanks(draw, 0, 4);
        if (draw.Chance(50)) {
            const QByteArray number = draw.Word(kDigits, 4);
            const QByteArray carrier = draw.Word(kUpper, 2);
            line += draw.Word(kUpper, 2) + "-" + carrier + number;
        } else {
            line += QByteArray(8, ' ');
        }
        const QByteArray morePairs = Pairs(draw, 1 + draw.Below(14), " ");
        line += QByteArray(7 + draw.Below(8), ' ') + morePairs;
    }
    return line;
}

// Lines that are no regular flight: class lists behind two asterisks, empty lines, noise, plain
// text, and two fixed flights in unusual columns.
QByteArray OtherLine(TDraw& draw) {
    switch (draw.Below(6)) {
        case 0: {
            QByteArray entries;
            // The loop runs down to 0 inclusive, so there are one to five entries. Each is letter,
            // digit, letter, drawn from the back, and about one in ten takes its first character
            // from a set without capitals.
            for (int i = draw.Below(5); i >= 0; --i) {
                const QByteArray last = draw.Word(kUpper, 1);
                const QByteArray digit = draw.Word(kDigits, 1);
                const QByteArray first = draw.Word(draw.Chance(90) ? kUpper : "abc1", 1);
                entries += Blanks(draw, 1, 2) + first + digit + last;
            }
            return Blanks(draw, 3, 16) + "**" + entries;
        }
        case 1:
            return QByteArray();
        case 2:
            // Zero to 89 characters. The noise set contains \n, so this one line can break into
            // several.
            return draw.Word(kNoise, draw.Below(90));
        case 3:
            return "**  " + draw.Word(kUpper, 30);
        case 4:
            // Puts a flight 330 to 369 columns to the right, far beyond where the other lines
            // place one.
            return QByteArray(330 + draw.Below(40), ' ') + "1 CA1501 PEKSHA 0800 1010 738 0";
        default:
            return "1 CA1501" + QByteArray(draw.Below(40), ' ') + "PEK 0800 1010 738 0#";
    }
}

// Some bytes of a line replaced by others, so the readers also meet lines that almost match.
QByteArray Damaged(TDraw& draw, QByteArray line) {
    // Replaces one to three bytes; the same position may be hit twice. The check for an empty line
    // keeps Below from dividing by zero.
    for (int n = draw.Below(3); n >= 0 && !line.isEmpty(); --n)
        line[draw.Below(static_cast<int>(line.size()))] = draw.From(kNoise);
    return line;
}

QByteArray Display(TDraw& draw, bool twoLine) {
    // One line end is chosen for the whole display, not for each line.
    const char* end = draw.Chance(85) ? "\r" : (draw.Chance(50) ? "\r\n" : "\n");
    QByteArray text = Header(draw, twoLine) + end;
    const int lines = 1 + draw.Below(120);
    for (int i = 0; i < lines; ++i) {
        QByteArray line;
        // One draw settles both questions: below 12 is a connection, 12 to 64 a numbered flight,
        // and from 65 on some other line.
        const int what = draw.Below(100);
        if (what < 65)
            line = twoLine ? TwoLineFlight(draw, what < 12) : OneLineFlight(draw, what < 12);
        else
            line = OtherLine(draw);
        if (draw.Chance(6)) line = Damaged(draw, line);
        if (draw.Chance(5)) line = line.toLower();
        text += line + end;
    }
    return text;
}

QByteArray Text(TDateTime value) {
    // Fixed decimals keep the fraction. The default format has six significant digits in all and
    // would turn 45730.375 into 45730.4.
    return QByteArray::number(value, 'f', 6);
}

// Fields are set apart by bars, so text that slips from one field into its neighbour changes the
// description. The list sizes are written too, because empty entries are left out below and a list
// that grew by blanks would otherwise go unnoticed.
void Describe(const TAVRESULT& result, QByteArray& out) {
    out += "header " + result.DateText + " " + Text(result.Date) + " " + result.FromCity + "-" +
           result.ToCity + " items " + QByteArray::number(result.Items.size()) + "\n";
    for (const TAVRESULT_ITEM& item : result.Items) {
        out += QByteArray::number(item.LineNo) + "|" + item.Flight + "|" + item.FlightMark + "|" +
               item.FromCity + "|" + item.ToCity + "|" + item.DepartureTime + "|" + item.DepartureDayOffset +
               "|" + Text(item.DepartureDate) + "|" + item.ArrivalTime + "|" + item.ArrivalDayOffset + "|" +
               Text(item.ArrivalDate) + "|" + item.Aircraft + "|" + QByteArray::number(item.Stops) + "|" +
               item.ServiceMark + "|" + (item.MealM ? "M" : "-") + (item.ETicket ? "E" : "-") + "|" +
               item.OperatingFlight + "|" + item.DepartureTerminal + "|" + item.ArrivalTerminal + "|" +
               QByteArray::number(item.ClassCodes.size()) + "," + QByteArray::number(item.SeatMarks.size()) +
               "," + QByteArray::number(item.SubClasses.size()) + "," +
               QByteArray::number(item.SubClassStates.size()) + "|";
        // Indexes SeatMarks by the size of ClassCodes, so the readers must keep the two lists
        // equally long; the same holds for SubClasses and SubClassStates. The index is printed so
        // that a shifted entry shows.
        for (int i = 0; i < item.ClassCodes.size(); ++i)
            if (!item.ClassCodes[i].isEmpty() || !item.SeatMarks[i].isEmpty())
                out += " " + QByteArray::number(i) + ":" + item.ClassCodes[i] + "/" + item.SeatMarks[i];
        for (int i = 0; i < item.SubClasses.size(); ++i)
            if (!item.SubClasses[i].isEmpty() || !item.SubClassStates[i].isEmpty())
                out += " " + QByteArray::number(i) + "=" + item.SubClasses[i] + "/" + item.SubClassStates[i];
        out += "\n";
    }
}

// The digest of the corpus's description as read before the readers were made faster.
constexpr char kExpectedDigest[] = "dec661379084323f3b9c8a471d6c633dde49324888c52f1192876aa92c70742e";

// Bytes counts each display once, while Flights adds up the items from all three readers.
struct TCorpusReading {
    QByteArray Description;
    qsizetype Bytes = 0;
    qsizetype Flights = 0;
};

TCorpusReading ReadCorpus() {
    // Holds the current date still for as long as this object lives, so it has to stay in scope
    // while the readers run. Many headers carry no year, and the readings must not depend on the
    // day of the test.
    TFixedToday today(QDate(2025, 3, 14));
    TDraw draw(20260617);
    TCorpusReading reading;
    for (int n = 0; n < 400; ++n) {
        // Displays 2, 5, 8 and so on, 133 of the 400, use the two-line layout.
        const bool twoLine = n % 3 == 2;
        const QByteArray text = Display(draw, twoLine);
        reading.Bytes += text.size();
        // Readers 0 and 1 are ParseAV with its flag off and on, reader 2 is ParseAV2. Each gets
        // both layouts, so how a reader treats a layout that does not suit it is part of the
        // digest.
        for (int reader = 0; reader < 3; ++reader) {
            std::unique_ptr<TAVRESULT> result;
            const bool read = reader == 2 ? TAvParser::ParseAV2(text, result)
                                          : TAvParser::ParseAV(text, reader == 1, result);
            reading.Description += "display " + QByteArray::number(n) + " reader " +
                                   QByteArray::number(reader) + (read ? " read\n" : " not read\n");
            // The returned bool and the presence of a result should agree; a mismatch adds a line
            // and so reaches the digest.
            if (read != bool(result)) reading.Description += "result and answer differ\n";
            if (result) {
                Describe(*result, reading.Description);
                reading.Flights += result->Items.size();
            }
        }
    }
    return reading;
}

}  // namespace

TEST(AvParserCorpus, EveryReaderReadsTheCorpusAsBefore) {
    const TCorpusReading reading = ReadCorpus();
    // The corpus is large and varied enough to mean something.
    EXPECT_GT(reading.Bytes, 1'000'000);
    // Counted over all three readers, so a display read by each of them adds its flights three
    // times.
    EXPECT_GT(reading.Flights, 15'000);
    const QByteArray digest =
        QCryptographicHash::hash(reading.Description, QCryptographicHash::Sha256).toHex();
    if (digest != kExpectedDigest) {
        // Kept for a comparison by hand with the description of an earlier build.
        QFile file(QDir::temp().filePath("av-corpus-reading.txt"));
        // WriteOnly empties an existing file, so a second failing run replaces the first
        // description. Copy it away before running another build.
        if (file.open(QIODevice::WriteOnly)) file.write(reading.Description);
    }
    EXPECT_EQ(digest, kExpectedDigest)
        << "written to " << QDir::temp().filePath("av-corpus-reading.txt").toStdString();
}
